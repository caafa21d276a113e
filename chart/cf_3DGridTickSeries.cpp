/*
 * Turns chart data into the ticks, grid lines and labels along one face of the chart box.
 * BuildLabels drops the old ticks, takes styles from the data and extents from the engine, then
 * goes by label mode: modes 1 to 4 walk a list of data points, modes 5 to 7 step through a range.
 * Both ways place markers with AddTick, on the face the axis id selects, and settle label and grid
 * line with Finish. Layout, projection, mapping, scaling, moving and drawing are then passed on to
 * the ticks and the title.
 */
#include "chart/cf_3DGridTickSeries.h"

#include "chart/bf_Display.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_ChartEngine.h"

#include <algorithm>
#include <cmath>

cf_3DGridTickSeries::cf_3DGridTickSeries(cf_ChartEngine* engine, int axisId, int labelMode)
    : engine_(engine), axisId_(axisId), labelMode_(labelMode)
{
    ticks_.reserve(25);
    const bf_Color bk = engine ? engine->GetTextBackground() : BF_RGB(255, 255, 255);
    CreateOwnAttributes();
    CreateOwnTextStyle();
    style_->SetSizePercent(4);
    style_->SetTextColor(BF_RGB(0, 0, 0));
    style_->SetBackgroundColor(bk);
    title_ = std::make_unique<cf_3DTextMarker>();
    title_->CreateOwnTextStyle();
    title_->GetTextStyle()->SetSizePercent(5);
    title_->GetTextStyle()->SetBackgroundColor(bk);
}

cf_3DGridTickSeries::~cf_3DGridTickSeries() = default;

int cf_3DGridTickSeries::SetGridInterval(int n)
{
    const int ok = n < 0 ? 0 : 1;
    gridInterval_ = std::max(n, 0);
    // The counter starts full so that the first tick gets a line: interval 3 marks ticks 1, 4 and
    // 7. Interval 0 takes the line from every tick.
    int counter = gridInterval_;
    for (auto& t : ticks_)
        t->SetGridLine(Reaches(counter, gridInterval_) ? 1 : 0);
    return ok;
}

int cf_3DGridTickSeries::SetLabelInterval(int n)
{
    const int ok = n < 0 ? 0 : 1;
    labelInterval_ = std::max(n, 0);
    // Interval 0 also drops the forced labels of the end ticks, and a later call with a higher
    // interval does not bring them back.
    if (labelInterval_ == 0)
        labelMax_ = labelMin_ = 0;
    int counter = labelInterval_;
    for (auto& t : ticks_)
        t->ShowText(Reaches(counter, labelInterval_) ? 1 : 0);
    return ok;
}

void cf_3DGridTickSeries::SetTickMarksHidden(int flag)
{
    tickMarksHidden_ = flag;
    for (auto& t : ticks_)
        t->SetTickMark(flag ? 0 : 1);
}

// Counts one tick and tells whether it completes an interval. The caller's starting value sets the
// phase: from 0 the first hit is on call number interval, from interval it is on the first call.
// An interval of 0 or less gives no hit and leaves the counter alone.
bool cf_3DGridTickSeries::Reaches(int& counter, int interval) const
{
    if (interval <= 0)
        return false;
    if (++counter >= interval) {
        counter = 0;
        return true;
    }
    return false;
}

void cf_3DGridTickSeries::SetDivisions(cf_ChartData& data, int n)
{
    recomputeStep_ = 1;
    if (n < 0) {
        divisions_ = 0;
        step_ = 0;
        return;
    }
    divisions_ = n;
    double span = 0;
    const int kind = data.GetDataKind();
    switch (labelMode_) {
    case 5:
        // A domain of 1 to 10 spans 10 here unless the kind is 3, so 5 divisions give a step of 2.
        span = data.GetDomainMax() - data.GetDomainMin() + (kind == 3 ? data.GetMinSpacing() : 1);
        break;
    case 6: span = data.GetValueMax() - data.GetValueMin(); break;
    case 7: span = data.GetStackMax() - data.GetStackMin(); break;
    default: span = 0; break;
    }
    step_ = n > 0 ? span / n : 0;
    // Kinds 1 and 2 do not step by less than 1: a span of 10 in 20 divisions would give 0.5 and is
    // raised to 1. This also lifts the 0 that no divisions give.
    if (labelMode_ == 5 && (kind == 1 || kind == 2))
        step_ = std::max(step_, 1.0);
}

void cf_3DGridTickSeries::SetTextBackground(bf_Color color)
{
    GetTextStyle()->SetBackgroundColor(color);
    title_->GetTextStyle()->SetBackgroundColor(color);
}

void cf_3DGridTickSeries::SetTitlePosition(double x, double y, double z)
{
    if (title_ && engine_)
        engine_->PlacePoint(&title_->Label(), x, y, z, 0);
}

cf_3DTextMarker* cf_3DGridTickSeries::GetTick(int index) const
{
    return cf_At(ticks_, index);
}

void cf_3DGridTickSeries::TakeEngineExtents()
{
    if (!engine_)
        return;
    dataMin_[0] = engine_->GetDataXMin(); dataMax_[0] = engine_->GetDataXMax();
    dataMin_[1] = engine_->GetDataYMin(); dataMax_[1] = engine_->GetDataYMax();
    dataMin_[2] = engine_->GetDataZMin(); dataMax_[2] = engine_->GetDataZMax();
    const cf_ViewGeometry& g = engine_->Geometry();
    boxMin_[0] = g.GetXMin(); boxMax_[0] = g.GetXMax();
    boxMin_[1] = g.GetYMin(); boxMax_[1] = g.GetYMax();
    boxMin_[2] = g.GetZMin(); boxMax_[2] = g.GetZMax();
    for (int i = 0; i < 3; ++i) {
        dataDim_[i] = dataMax_[i] - dataMin_[i];
        boxDim_[i] = boxMax_[i] - boxMin_[i];
    }
}

cf_3DTextMarker* cf_3DGridTickSeries::AddTick(double v, int minor)
{
    const double W = boxDim_[0], H = boxDim_[1], D = boxDim_[2];
    // Maps a data value to a box coordinate, divided by the series scale because tick->Scale below
    // multiplies it in again. With data from 10 to 30, a box edge of 100 and scale 2, the value 15
    // gives 5 * 5 / 2 = 12.5, which scales to 25. A range or factor near zero counts as 1, to
    // avoid dividing by it.
    auto faceCoord = [&](int axis) {
        double range = dataDim_[axis];
        double factor = state_.scale[axis];
        if (std::fabs(range) < CF_NUM_ZERO_IF_LT)
            range = 1;
        if (std::fabs(factor) < CF_NUM_ZERO_IF_LT)
            factor = 1;
        return (v - dataMin_[axis]) * (boxDim_[axis] / range) / factor;
    };
    // The tick length is a fraction of the box edge, halved for a minor tick and negated when
    // reversed, so that it points the other way.
    auto length = [&](double size) {
        double t = tickFraction_ * size;
        if (minor)
            t /= 2;
        return reversed_ ? -t : t;
    };
    double p[3][3] = {};
    // On the six flat faces the first two points run across the face at the tick's coordinate, and
    // the third lies off its edge by the tick length. An unknown axis id leaves all three at the
    // origin.
    switch (axisId_) {
    case 1: { const double c = faceCoord(0), t = length(H);
        double q[3][3] = {{c, 0, 0}, {c, H, 0}, {c, H + t, 0}}; std::copy(&q[0][0], &q[0][0] + 9, &p[0][0]); break; }
    case 2: { const double c = faceCoord(0), t = length(H);
        double q[3][3] = {{c, 0, 0}, {c, 0, D}, {c, -t, D}}; std::copy(&q[0][0], &q[0][0] + 9, &p[0][0]); break; }
    case 3: { const double c = faceCoord(1), t = length(W);
        double q[3][3] = {{0, c, 0}, {W, c, 0}, {W + t, c, 0}}; std::copy(&q[0][0], &q[0][0] + 9, &p[0][0]); break; }
    case 4: { const double c = faceCoord(1), t = length(W);
        double q[3][3] = {{0, c, 0}, {0, c, D}, {-t, c, D}}; std::copy(&q[0][0], &q[0][0] + 9, &p[0][0]); break; }
    case 5: { const double c = faceCoord(2), t = length(W);
        double q[3][3] = {{0, 0, c}, {W, 0, c}, {W + t, 0, c}}; std::copy(&q[0][0], &q[0][0] + 9, &p[0][0]); break; }
    case 6: { const double c = faceCoord(2), t = length(W);
        double q[3][3] = {{0, 0, c}, {0, H, c}, {-t, H, c}}; std::copy(&q[0][0], &q[0][0] + 9, &p[0][0]); break; }
    // Here v is an angle in radians, not a value to map: the points are the centre, the rim and 3
    // percent beyond it. With r = 50 and v a quarter turn, z is -50 at the rim and -51.5 outside.
    // Minor and reversed have no effect on this length.
    case 7: { const double r = boxMax_[0];
        double q[3][3] = {{0, 0, 0}, {r * std::cos(v), 0, -r * std::sin(v)},
                          {1.03 * r * std::cos(v), 0, -1.03 * r * std::sin(v)}};
        std::copy(&q[0][0], &q[0][0] + 9, &p[0][0]); break; }
    default: break;
    }
    auto tick = std::make_unique<cf_3DTextMarker>(std::make_unique<cf_3DPoint>(p[0][0], p[0][1], p[0][2]),
                                                  std::make_unique<cf_3DPoint>(p[1][0], p[1][1], p[1][2]),
                                                  std::make_unique<cf_3DPoint>(p[2][0], p[2][1], p[2][2]));
    tick->SetTickMark(tickMarksHidden_ ? 0 : 1);
    tick->SetAttributes(attr_);
    tick->SetTextStyle(style_);
    tick->SetUseContainerFont(1);
    tick->Scale(state_.scale[0], state_.scale[1], state_.scale[2]);
    tick->Translate(state_.anchor[0], state_.anchor[1], state_.anchor[2]);
    if (reversed_ && axisId_ >= 1 && axisId_ <= 6)
        tick->SetTextAtSecondPoint(1);
    currentMinor_ = minor;
    // Ticks and values grow together, so the same position in both vectors belongs to the same
    // tick.
    ticks_.push_back(std::move(tick));
    values_.push_back(v);
    return ticks_.back().get();
}

cf_3DTextMarker* cf_3DGridTickSeries::AddNumberTick(double value, double labelValue, int minor)
{
    cf_3DTextMarker* tick = AddTick(value, minor);
    tick->SetNumber(labelValue, GetTextStyle()->GetNumberFormat());
    tick->ShowText(1);
    return tick;
}

void cf_3DGridTickSeries::Finish(cf_3DTextMarker* tick, bool label, bool grid)
{
    tick->SetTickMark(tickMarksHidden_ ? 0 : 1);
    tick->ShowText(label ? 1 : 0);
    tick->SetGridLine(grid ? 1 : 0);
}

void cf_3DGridTickSeries::BuildLabels(cf_ChartData& data)
{
    ticks_.clear();
    values_.clear();
    // These two point into ticks_, which has just destroyed its markers, so they must not outlive
    // the clear.
    maxTick_ = minTick_ = nullptr;
    if (!enabled_)
        return;
    if (axisId_ >= 1 && axisId_ <= 7) {
        cf_DataSet* labels = data.GetAxisLabelStyle(axisId_);
        // Attributes and style are set before any tick is made, because AddTick hands each new
        // tick the ones held at that moment.
        SetAttributes(labels->GetAttributes());
        SetTextStyle(labels->GetTextStyle());
    }
    TakeEngineExtents();
    if (labelMode_ >= 1 && labelMode_ <= 4)
        BuildFromList(data);
    else if (labelMode_ >= 5 && labelMode_ <= 7)
        BuildRange(data);
}

void cf_3DGridTickSeries::BuildFromList(cf_ChartData& data)
{
    cf_DataSet* list = labelMode_ == 1 ? data.GetDomain() : labelMode_ == 4 ? data.GetGroups() : data.GetRange();
    // The fraction is cut off: a step of 2.7 visits items 1, 3, 5. A step below 1 would become 0
    // and the loop would not advance.
    const int step = static_cast<int>(step_);
    if (!list || step < 1)
        return;
    // Counters start full so that the first item is major, labelled and gridded wherever the
    // interval is above 0.
    Counters c{gridInterval_, labelInterval_, majorInterval_};
    double sum = 0;
    for (int f = 1; f <= list->GetCount(); f += step) {
        cf_DataPoint* item = list->GetPoint(f);
        double value = 0;
        switch (labelMode_) {
        case 1: value = item->x; break;
        case 2: value = item->y; break;
        // Mode 3 places ticks at running totals: y values 2, 3, 4 at step 1 give ticks at 2, 5, 9.
        case 3: sum += item->y; value = sum; break;
        default: value = item->z; break;
        }
        const int minor = Reaches(c.major, majorInterval_) ? 0 : 1;
        cf_3DTextMarker* tick = AddTick(value, minor);
        if (item->HasLabel() && item->GetLabel())
            tick->SetText(item->GetLabel());
        else
            tick->SetNumber(value, "%g");
        const bool label = Reaches(c.label, labelInterval_);
        const bool grid = Reaches(c.grid, gridInterval_);
        Finish(tick, label, grid);
    }
}

void cf_3DGridTickSeries::BuildRange(cf_ChartData& data)
{
    double lo = 0, hi = 0;
    const int kind = data.GetDataKind();
    switch (labelMode_) {
    case 5:
        lo = data.GetDomainMin();
        hi = data.GetDomainMax();
        // SetDivisions adds the same 1 to the span for this kind: a domain of 1 to 5 in 5
        // divisions has step 1 and now ends at 6.
        if (engine_ && engine_->IsBlockChart() && kind == 2)
            hi += 1;
        break;
    case 6: lo = data.GetValueMin(); hi = data.GetValueMax(); break;
    default: lo = data.GetStackMin(); hi = data.GetStackMax(); break;
    }
    // The step is worked out again from the current data, which may have changed since the
    // divisions were set.
    SetDivisions(data, divisions_);
    const double s = step_;
    if (hi - lo <= 0 || s <= 0)
        return;
    bool zeroMade = false;
    // Ticks are made outward from 0 when the range crosses it: -5 to 10 with step 5 gives 0, 5,
    // 10, then -5, if both end ticks are on. A range above 0 is one upward run from lo, and one
    // below 0 is one downward run from hi.
    if (kind == 1 || lo > 0) {
        if (hi > 0)
            zeroMade = Run(std::max(lo, 0.0), hi, s, false, true);
    } else if (hi >= 0) {
        ZeroTick();
        zeroMade = true;
        if (hi > 0)
            Run(0, hi, s, true, true);
    }
    // A run across 0 shares the zero tick the positive run made.
    if (lo < 0)
        Run(std::min(hi, 0.0), lo, s, zeroMade, false);
}

void cf_3DGridTickSeries::ZeroTick()
{
    cf_3DTextMarker* tick = AddTick(0, 0);
    tick->SetNumber(0, GetTextStyle()->GetNumberFormat());
    // The zero tick stands outside the counting, so it gets a label and a grid line whenever their
    // intervals are above 0.
    Finish(tick, labelInterval_ > 0, gridInterval_ > 0);
}

// A run from a toward b (up: b above a) with step s: a first tick at a
// unless it continues after the zero tick, the steps strictly before b,
// and the end tick at b. Returns whether the first tick was at 0.
bool cf_3DGridTickSeries::Run(double a, double b, double s, bool continuing, bool up)
{
    // Counting starts after the first tick or the zero tick, so with interval 2 the second step is
    // the next one marked.
    counters_ = {0, 0, 0};
    const double dir = up ? 1 : -1;
    bool firstAtZero = false;
    if (continuing) {
        a = 0;
    } else {
        const double at = dir * a > 0 ? a : 0;
        cf_3DTextMarker* tick = AddNumberTick(at, at, majorInterval_ > 0 ? 0 : 1);
        Finish(tick, labelInterval_ > 0, gridInterval_ > 0);
        firstAtZero = at == 0;
    }
    for (int k = 1;; ++k) {
        // Each value is computed from a, not from the previous tick, so rounding errors do not
        // pile up.
        const double v = a + dir * k * s;
        // A step that lands on b is left to the end tick: from 0 to 10 by 4 the loop makes 4 and
        // 8, and 10 comes below if its flag is on.
        if (!(dir * (b - v) > 0))
            break;
        const int minor = Reaches(counters_.major, majorInterval_) ? 0 : 1;
        cf_3DTextMarker* tick = AddNumberTick(v, v, minor);
        const bool label = Reaches(counters_.label, labelInterval_);
        const bool grid = Reaches(counters_.grid, gridInterval_);
        Finish(tick, label, grid);
    }
    if (up ? endTickMax_ : endTickMin_) {
        // The end tick looks one count ahead, without changing the counters, to see whether it
        // would complete an interval. For labels, labelMax_ or labelMin_ can force one regardless.
        const int minor = majorInterval_ > 0 && counters_.major + 1 >= majorInterval_ ? 0 : 1;
        cf_3DTextMarker* tick = AddNumberTick(b, b, minor);
        const bool label = (up ? labelMax_ : labelMin_) || (labelInterval_ > 0 && counters_.label + 1 >= labelInterval_);
        Finish(tick, label, gridInterval_ > 0 && counters_.grid + 1 >= gridInterval_);
        (up ? maxTick_ : minTick_) = tick;
    }
    return firstAtZero;
}

void cf_3DGridTickSeries::Layout(const cf_ViewGeometry& geometry)
{
    cf_ForAll(ticks_, &cf_Virt3DObj::Layout, geometry);
    title_->Layout(geometry);
    cf_Virt3DObj::Layout(geometry);
}

void cf_3DGridTickSeries::Project(const cf_ViewGeometry& geometry)
{
    cf_ForAll(ticks_, &cf_Virt3DObj::Project, geometry);
    title_->Project(geometry);
    // The ranges are taken from the ticks alone; the title is projected but not counted in.
    state_.ProjectedFrom(ticks_);
}

void cf_3DGridTickSeries::Map(const cf_ViewGeometry& geometry)
{
    cf_ForAll(ticks_, &cf_Virt3DObj::Map, geometry);
    title_->Map(geometry);
    cf_Virt3DObj::Map(geometry);
}

void cf_3DGridTickSeries::Scale(double sx, double sy, double sz)
{
    const double ax = state_.anchor[0], ay = state_.anchor[1], az = state_.anchor[2];
    // The title is not in ticks_, so it is scaled about the anchor by hand: with anchor 10 and
    // factor 2, a title at 14 goes to 4, 8 and then 18.
    title_->Translate(-ax, -ay, -az);
    title_->Scale(sx, sy, sz);
    title_->Translate(ax, ay, az);
    cf_ScaleParts(state_, ticks_, sx, sy, sz);
}

void cf_3DGridTickSeries::Translate(double dx, double dy, double dz)
{
    for (auto& t : ticks_)
        t->Translate(dx, dy, dz);
    title_->Translate(dx, dy, dz);
    state_.Translated(dx, dy, dz);
}

void cf_3DGridTickSeries::Draw(bf_Display& display)
{
    if (enabled_) {
        cf_TextStyle& style = *GetTextStyle();
        const bf_Color oldText = display.SetTextColor(style.GetTextColor());
        const bf_Color oldBk = display.SetBkColor(style.GetBackgroundColor());
        // Ticks are told to use the container's font, so this one selection serves them all.
        display.SelectOwnedFont(style.CreateScaledFont(display));
        SelectPen(display);
        SelectBrush(display);
        auto above = std::make_shared<cf_TextStyle>();
        above->AnchorBottom();
        auto below = std::make_shared<cf_TextStyle>();
        below->AnchorTop();
        const bool stagger = style.HasAlternativeAnchor();
        bool nextAbove = true;
        for (auto& t : ticks_) {
            // Labels take turns above and below, and a tick without visible text does not use up a
            // turn. The temporary styles supply the anchor, while the colours and font are those
            // already selected on the display.
            if (stagger && t->HasText() && t->IsTextShown()) {
                t->SetTextStyle(nextAbove ? above : below);
                nextAbove = !nextAbove;
            }
            t->Draw3D(display);
            // The shared style goes back on each tick, so the temporary one does not last beyond
            // this drawing.
            t->SetTextStyle(style_);
        }
        display.SetTextColor(oldText);
        display.SetBkColor(oldBk);
        RestoreBrush(display);
        RestorePen(display);
        display.RestoreFont();
    }
    // The title is drawn even when the series is disabled.
    title_->Draw3D(display);
}
