/*
 * Holds a chart's numbered data sets together with its label lists, captions, legend and
 * annotations, and works out the extents that an engine scales by. Numbers are one-based on the
 * outside and are shifted to zero-based slots here; most items are made when first asked for.
 * AddValue writes to the current set, which GetDataSet selects, and fills the label lists beside
 * it. Changes to values, axis titles and annotations raise dirty_, and Notify turns that mark into
 * a scene build followed by the later stages in order.
 */
#include "chart/cf_ChartData.h"

#include "chart/cf_ChartEngine.h"

#include <algorithm>

namespace {
const std::array<bf_Color, 16> kPalette = {
    BF_RGB(255, 0, 0), BF_RGB(0, 255, 0), BF_RGB(0, 0, 255), BF_RGB(255, 255, 0),
    BF_RGB(255, 0, 255), BF_RGB(0, 255, 255), BF_RGB(128, 0, 0), BF_RGB(0, 0, 128),
    BF_RGB(0, 128, 0), BF_RGB(255, 128, 0), BF_RGB(0, 128, 255), BF_RGB(128, 0, 255),
    BF_RGB(164, 200, 240), BF_RGB(128, 128, 128), BF_RGB(255, 255, 100), BF_RGB(192, 220, 192)};

// Maps a one-based number onto the 16 palette slots and wraps: 1 gives 0, 16 gives 15, 17 gives 0
// again. n must be at least 1, because 0 would give -1 and cast to a huge index; callers check or
// clamp first.
std::size_t PaletteIndex(int n) { return static_cast<std::size_t>((n - 1) % 16); }

// Makes a black item already marked assigned, so the first-use defaults in GetAnnotation do not
// overwrite it later.
std::unique_ptr<cf_DataSet> MakeTextItem(const std::string& name = std::string())
{
    auto item = std::make_unique<cf_DataSet>(name);
    item->SetAssigned(1);
    item->GetAttributes()->SetLineColor(BF_RGB(0, 0, 0));
    item->GetAttributes()->SetFillColor(BF_RGB(0, 0, 0));
    return item;
}
} // namespace

// The palette is copied before the body runs, because GetDataSet(1) takes the first set's fill
// colour from it. Set 1 therefore exists and is current from the start.
cf_ChartData::cf_ChartData(cf_ChartView* owner, int kind) : owner_(owner), kind_(kind), palette_(kPalette)
{
    RestoreLabelLists();
    GetDataSet(1);
}

cf_ChartData::~cf_ChartData() = default;

// Replaces the three lists with empty ones, which destroys the old lists and leaves pointers from
// GetGroups, GetDomain or GetRange dangling.
void cf_ChartData::RestoreLabelLists()
{
    groups_ = std::make_unique<cf_DataSet>("Groups");
    domain_ = std::make_unique<cf_DataSet>("Domain");
    range_ = std::make_unique<cf_DataSet>("Range");
}

// Looks up without creating a set or moving the current one, unlike GetDataSet.
cf_DataSet* cf_ChartData::SetAt(int n) const
{
    if (n < 1 || n > static_cast<int>(sets_.size()))
        return nullptr;
    return sets_[static_cast<std::size_t>(n - 1)].get();
}

// Returns set n, creating it if needed, and makes it current, so a plain lookup belongs in
// FindDataSet. Numbers below 1 mean set 1.
cf_DataSet* cf_ChartData::GetDataSet(int n)
{
    if (n < 1)
        n = 1;
    // Fills any gap with unassigned sets. Asking for set 3 when only set 1 exists also makes set
    // 2, which gets its colours and markers when it is asked for by number. Growing the vector
    // moves the owning pointers, not the sets, so earlier set pointers stay valid.
    while (static_cast<int>(sets_.size()) < n)
        sets_.push_back(std::make_unique<cf_DataSet>());
    currentSet_ = n;
    cf_DataSet* set = SetAt(n);
    if (!set->IsAssigned()) {
        set->SetAssigned(1);
        set->GetAttributes()->SetLineColor(BF_RGB(0, 0, 0));
        set->GetAttributes()->SetFillColor(palette_[PaletteIndex(n)]);
        set->GetAttributes()->SetMarker(markerA_ == 1 ? 1 : 0);
        set->GetAttributes()->SetMarker2(0);
    }
    lastSet_ = std::max(lastSet_, n);
    // Zero means no set has been used yet, so it must not take part in the minimum.
    firstSet_ = firstSet_ == 0 ? n : std::min(firstSet_, n);
    return set;
}

// Appends y to the current set at the next position and keeps the domain list long enough to label
// that position.
void cf_ChartData::AddValue(double y, const char* domainLabel, const char* valueLabel)
{
    const int n = currentSet_ < 1 ? 1 : currentSet_;
    cf_DataSet* set = GetDataSet(n);
    // Positions count from 0 for kind 2 and from 1 otherwise: the third value gets x = 2 or x = 3.
    // The count has to be read before AddPoint raises it.
    const double x = kind_ == 2 ? set->GetCount() : set->GetCount() + 1;
    cf_DataPoint* point = set->AddPoint(x, y, n);
    if (domainLabel) {
        cf_DataPoint* label = domain_->AddPoint(x, 0, 0);
        label->SetLabel(domainLabel);
        point->ShareLabel(label->GetLabel());
    } else {
        const int count = domain_->GetCount();
        // Adds a numeric label when the list does not reach x yet. With two labels present, a
        // third value has x = 3 (or 2 for kind 2) and adds one; the first value of a second set
        // finds its label there and adds none.
        const bool missing = kind_ == 2 ? x >= count : count < x;
        if (missing)
            domain_->AddPoint(x, 0, 0)->SetLabelNumber(x, "%g");
    }
    if (valueLabel) {
        cf_DataPoint* label = range_->AddPoint(x, y, 0);
        label->SetLabel(valueLabel);
        point->ShareLabel(label->GetLabel());
    }
    dirty_ = 1;
}

// Drops the sets and the label lists, while palette, captions, axis titles, legend, annotations
// and user limits stay.
void cf_ChartData::ClearData()
{
    RestoreLabelLists();
    sets_.clear();
    // Must be zeroed before GetDataSet(1), which merges the new number into the old bounds: a
    // former last set of 5 would otherwise survive.
    lastSet_ = firstSet_ = currentSet_ = 0;
    GetDataSet(1);
    dirty_ = 1;
}

// Switches the kind and replaces the domain labels with numbers; label texts in the old list are
// lost. Points already in the sets keep their x.
void cf_ChartData::SetDataKind(int kind, int notify)
{
    kind_ = kind;
    // The old length is read before the list is replaced, because the other kinds rebuild the same
    // number of labels: 4 labels become 0 to 3 for kind 2, or 1 to 4 for kind 1.
    const int k = domain_->GetCount();
    domain_ = std::make_unique<cf_DataSet>("Domain");
    if (kind == 3) {
        // Kind 3 labels the real x values of set 1, so the new length follows that set and not the
        // old list.
        if (cf_DataSet* first = SetAt(1)) {
            for (int i = 1; i <= first->GetCount(); ++i) {
                const double x = first->GetPoint(i)->x;
                domain_->AddPoint(x, 0, 0)->SetLabelNumber(x, "%g");
            }
        }
    } else {
        const int from = kind == 2 ? 0 : 1;
        for (int i = 0; i < k; ++i)
            domain_->AddPoint(from + i, 0, 0)->SetLabelNumber(from + i, "%g");
    }
    if (notify == 1)
        Notify(1, 1, 1, 1, 1);
}

void cf_ChartData::SetMarkerOptions(int a, int b, int apply)
{
    markerA_ = a;
    markerB_ = b;
    // Without apply, the existing sets keep their markers and a affects sets assigned later.
    if (apply == 1)
        for (auto& set : sets_) {
            set->GetAttributes()->SetMarker(a);
            set->GetAttributes()->SetMarker2(b);
        }
}

void cf_ChartData::AddDomainLabel(double x, const char* text)
{
    domain_->AddPoint(x, 0, currentSet_)->SetLabel(text);
}

// The point's y enters the range list's statistics, so a label can widen the limits from
// GetValueMax, GetStackMax and GetStackMin.
void cf_ChartData::AddRangeLabel(double y, const char* text)
{
    range_->AddPoint(0, y, currentSet_)->SetLabel(text);
}

// x is a running number starting at 1, while the position given by the caller goes into z.
void cf_ChartData::AddGroupLabel(double z, const char* text)
{
    groups_->AddPoint(groups_->GetCount() + 1, 0, z)->SetLabel(text);
}

bf_Color cf_ChartData::GetPaletteColor(int n) const
{
    return n < 1 ? BF_RGB(0, 0, 0) : palette_[PaletteIndex(n)];
}

// Slots are shared by numbers 16 apart: colouring set 18 changes the slot of set 2 as well, but
// apply recolours set 18 alone. Numbers below 1 are ignored.
void cf_ChartData::SetPaletteColor(int n, bf_Color color, int apply)
{
    if (n < 1)
        return;
    palette_[PaletteIndex(n)] = color;
    if (apply == 1)
        if (cf_DataSet* set = SetAt(n))
            set->GetAttributes()->SetFillColor(color);
}

void cf_ChartData::SetPalette(const std::array<bf_Color, 16>& colors, int apply)
{
    palette_ = colors;
    // i counts from 0, so i % 16 picks the same slot as PaletteIndex(i + 1).
    if (apply == 1)
        for (std::size_t i = 0; i < sets_.size(); ++i)
            sets_[i]->GetAttributes()->SetFillColor(palette_[i % 16]);
}

// Cycles through three styles: 1, 2, 3 give 0, 1, 2, and 4 gives 0 again. Numbers below 1 give 0.
int cf_ChartData::GetLineStyle(int n) const
{
    return n < 1 ? 0 : lineStyles_[static_cast<std::size_t>((n - 1) % 3)];
}

// Any number other than 2 selects the first caption, which matches FindCaption.
cf_DataSet* cf_ChartData::GetCaption(int n)
{
    auto& slot = captions_[n == 2 ? 1 : 0];
    if (!slot)
        slot = MakeTextItem();
    return slot.get();
}

// Falls back to place 2 just as GetAxisTitle does, so both agree on the slot, but makes nothing
// and may return null.
cf_DataSet* cf_ChartData::FindAxisTitle(int place) const
{
    if (place < 1 || place > 7)
        place = 2;
    return axisTitles_[static_cast<std::size_t>(place - 1)].get();
}

cf_DataSet* cf_ChartData::GetAxisTitle(int place)
{
    if (place < 1 || place > 7)
        place = 2;
    auto& slot = axisTitles_[static_cast<std::size_t>(place - 1)];
    // Alignment and rotation are set at creation only, so later changes by a caller survive
    // further calls.
    if (!slot) {
        slot = MakeTextItem();
        cf_TextStyle& s = *slot->GetTextStyle();
        switch (place) {
        case 1: case 6: s.AlignRight(); s.AnchorBottom(); break;
        case 3: s.AlignLeft(); s.AnchorTop(); s.SetRotation(-90); break;
        case 4: s.AlignRight(); s.AnchorBottom(); s.SetRotation(90); break;
        case 2: case 5: s.AlignLeft(); s.AnchorTop(); break;
        case 7: s.AnchorTop(); break;
        }
    }
    return slot.get();
}

// Moves and renames the title at a place, keeping its style. The text is stored as the item's
// name, and null becomes an empty name.
void cf_ChartData::SetAxisTitle(const char* text, int place, double x, double y, double z)
{
    cf_DataSet* item = GetAxisTitle(place);
    // Clearing first keeps repeated calls from piling up points; the item ends with exactly three
    // points at the same position.
    item->Clear();
    for (int i = 0; i < 3; ++i)
        item->AddPoint(x, y, z);
    item->SetName(text ? text : "");
    dirty_ = 1;
}

// Numbers outside 1 to 7 mean 2. The alignment defaults are applied once, when the style is made.
cf_DataSet* cf_ChartData::GetAxisLabelStyle(int series)
{
    if (series < 1 || series > 7)
        series = 2;
    auto& slot = axisLabelStyles_[static_cast<std::size_t>(series - 1)];
    if (!slot) {
        slot = MakeTextItem();
        cf_TextStyle& s = *slot->GetTextStyle();
        switch (series) {
        case 1: s.AnchorBottom(); break;
        case 2: case 7: s.AnchorTop(); break;
        case 3: s.AlignLeft(); break;
        case 4: s.AlignRight(); break;
        case 5: s.AlignLeft(); s.AnchorTop(); break;
        case 6: s.AlignRight(); s.AnchorBottom(); break;
        }
    }
    return slot.get();
}

// Returns entry n, padding the list with placeholders up to it; GetLegendCount includes those
// placeholders.
cf_DataSet* cf_ChartData::GetLegendEntry(int n)
{
    if (n < 1)
        n = 1;
    while (static_cast<int>(legend_.size()) < n)
        legend_.push_back(std::make_unique<cf_DataSet>("Un-assigned Legend!"));
    cf_DataSet* entry = legend_[static_cast<std::size_t>(n - 1)].get();
    if (!entry->IsAssigned()) {
        entry->SetAssigned(1);
        cf_DrawAttr& a = *entry->GetAttributes();
        a.SetLineColor(BF_RGB(0, 0, 0));
        // The colour is copied at this moment, so a later palette change does not reach an entry
        // already assigned.
        a.SetFillColor(GetPaletteColor(n));
        a.SetLineStyle(GetLineStyle(1));
        a.SetMarker(1);
        a.SetMarker2(1);
        a.SetLineWidth(lineWidth_);
    }
    return entry;
}

// Works like GetLegendEntry but fills in black. Items from AddAnnotation arrive assigned and keep
// their own look.
cf_DataSet* cf_ChartData::GetAnnotation(int n)
{
    if (n < 1)
        n = 1;
    while (static_cast<int>(annotations_.size()) < n)
        annotations_.push_back(std::make_unique<cf_DataSet>("Un-assigned Annotation!"));
    cf_DataSet* entry = annotations_[static_cast<std::size_t>(n - 1)].get();
    if (!entry->IsAssigned()) {
        entry->SetAssigned(1);
        cf_DrawAttr& a = *entry->GetAttributes();
        a.SetLineColor(BF_RGB(0, 0, 0));
        a.SetFillColor(BF_RGB(0, 0, 0));
        a.SetLineStyle(GetLineStyle(1));
        a.SetMarker(1);
        a.SetMarker2(1);
        a.SetLineWidth(lineWidth_);
    }
    return entry;
}

// Appends after whatever is in the list, placeholders included, so the new item's number equals
// the new count. Null text gives an empty name.
void cf_ChartData::AddAnnotation(const char* text, double x, double y, double z)
{
    auto item = MakeTextItem(text ? text : "");
    item->GetTextStyle()->AlignLeft();
    item->GetTextStyle()->SetTextColor(item->GetAttributes()->GetFillColor());
    for (int i = 0; i < 3; ++i)
        item->AddPoint(x, y, z);
    annotations_.push_back(std::move(item));
    dirty_ = 1;
}

// Destroys the items, so pointers from GetAnnotation must not be used afterwards.
void cf_ChartData::ClearAnnotations()
{
    annotations_.clear();
    dirty_ = 1;
}

// Extents. Sets without points have no statistics and are passed over.

template <typename Value, typename Pick>
bool cf_ChartData::Fold(int first, int last, Value value, Pick pick, double& result) const
{
    // The first set found replaces result instead of being compared with it, so a starting 0 does
    // not distort the answer: maxima of -5 and -2 give -2. first may be 0 and is raised to 1.
    bool any = false;
    for (int n = std::max(first, 1); n <= last; ++n) {
        cf_DataSet* s = SetAt(n);
        if (!s || s->GetCount() == 0)
            continue;
        result = any ? pick(result, value(*s)) : value(*s);
        any = true;
    }
    return any;
}

namespace {
// Plain functions can be passed as a template argument, whereas the overloaded std::max and
// std::min cannot be deduced by name alone.
double Larger(double a, double b) { return std::max(a, b); }
double Smaller(double a, double b) { return std::min(a, b); }
} // namespace

// Kind 3 uses the largest x; other kinds use the longest set's count, less 1 for kind 2, so five
// values end at 5 or 4. A user limit can widen this but not cut data off.
double cf_ChartData::GetDomainMax()
{
    double c = 0;
    if (kind_ == 3) {
        Fold(1, lastSet_, [](const cf_DataSet& s) { return s.xMax; }, Larger, c);
    } else {
        for (int n = 1; n <= lastSet_; ++n)
            if (cf_DataSet* s = SetAt(n))
                c = std::max(c, double(s->GetCount()));
        if (kind_ == 2)
            c -= 1;
    }
    if (hasUserDomainMax_)
        c = std::max(c, userDomainMax_);
    return c;
}

double cf_ChartData::GetDomainMin()
{
    // For kind 3 this start is overwritten by the smallest x, or by 0 when no set has points.
    double c = kind_ == 2 ? 0 : 1;
    if (kind_ == 3 && !Fold(1, lastSet_, [](const cf_DataSet& s) { return s.xMin; }, Smaller, c))
        c = 0;
    if (hasUserDomainMin_)
        c = std::min(c, userDomainMin_);
    return c;
}

double cf_ChartData::GetValueMax()
{
    double c = range_->yMax, setMax = 0, setMin = 0;
    if (Fold(firstSet_, lastSet_, [](const cf_DataSet& s) { return s.yMax; }, Larger, setMax))
        c = std::max(c, setMax);
    Fold(firstSet_, lastSet_, [](const cf_DataSet& s) { return s.yMin; }, Smaller, setMin);
    // Pulls an all-negative range up to zero when zero is near enough. With ratio 1, -50 to -10
    // gives 40 >= 10 and ends at 0, while -50 to -40 gives 10 >= 40, which fails, and stays at
    // -40. A ratio of 0 turns this off.
    if (c < 0 && (c - setMin) * zeroBaseRatio_ >= -c)
        c = 0;
    if (hasUserValueMax_)
        c = std::max(c, userValueMax_);
    return c;
}

double cf_ChartData::GetValueMin()
{
    double c = 0, big = 0;
    Fold(firstSet_, lastSet_, [](const cf_DataSet& s) { return s.yMin; }, Smaller, c);
    Fold(firstSet_, lastSet_, [](const cf_DataSet& s) { return s.yMax; }, Larger, big);
    // Mirror of the test in GetValueMax: with ratio 1, 10 to 50 starts at 0, but 40 to 50 starts
    // at 40.
    if (c > 0 && c <= (big - c) * zeroBaseRatio_)
        c = 0;
    if (hasUserValueMin_)
        c = std::min(c, userValueMin_);
    return c;
}

namespace {
// Adds up the i-th points across the sets, by position and not by x, taking one sign at a time.
// Values 3 and -2 in one set with 4 and 5 in another give positive sums 7 and 5 and negative sums
// 0 and -2. Starting at 0 means the maximum is never below 0 and the minimum never above it.
template <typename Pick>
double StackSum(cf_ChartData& data, int first, int last, Pick pick, bool positive)
{
    int longest = 0;
    // The n >= 1 test covers a first number of 0: longest then stays 0 and the summing loop does
    // not run.
    for (int n = first; n <= last && n >= 1; ++n)
        longest = std::max(longest, data.GetDataSet(n)->GetCount());
    double best = 0;
    for (int i = 1; i <= longest; ++i) {
        double sum = 0;
        for (int n = first; n <= last; ++n) {
            cf_DataSet* s = data.GetDataSet(n);
            // Shorter sets add nothing to the later stacks.
            if (s->GetCount() < i)
                continue;
            const double y = s->GetPoint(i)->y;
            if (positive ? y > 0 : y < 0)
                sum += y;
        }
        best = pick(best, sum);
    }
    return best;
}
} // namespace

double cf_ChartData::GetStackMax()
{
    double c = StackSum(*this, firstSet_, lastSet_, [](double a, double b) { return std::max(a, b); }, true);
    c = std::max(c, range_->yMax);
    if (hasUserValueMax_)
        c = std::max(c, userValueMax_);
    return c;
}

double cf_ChartData::GetStackMin()
{
    double c = StackSum(*this, firstSet_, lastSet_, [](double a, double b) { return std::min(a, b); }, false);
    c = std::min(c, range_->yMin);
    if (hasUserValueMin_)
        c = std::min(c, userValueMin_);
    return c;
}

double cf_ChartData::GetZMax()
{
    // AddValue stores the set number as z, so for these kinds the last set number is the depth.
    if (kind_ != 3)
        return lastSet_;
    double c = 0;
    Fold(1, lastSet_, [](const cf_DataSet& s) { return s.zMax; }, Larger, c);
    return c;
}

double cf_ChartData::GetZMin()
{
    if (kind_ != 3)
        return 0;
    double c = 0;
    Fold(1, lastSet_, [](const cf_DataSet& s) { return s.zMin; }, Smaller, c);
    return c;
}

// Smallest gap between neighbouring domain positions. Positions are one apart except for kind 3,
// where the result is capped at 1: a gap of 0.25 gives 0.25, a gap of 5 gives 1.
double cf_ChartData::GetMinSpacing()
{
    if (kind_ != 3)
        return 1;
    double c = 1;
    for (int n = firstSet_; n <= lastSet_ && n >= 1; ++n) {
        cf_DataSet* s = SetAt(n);
        if (s && s->GetCount() > 1)
            c = std::min(c, s->MinGap());
    }
    return c;
}

// Runs the requested stages in their fixed order. With no listener it returns before touching
// dirty_, so the pending change is still built once an engine is attached.
void cf_ChartData::Notify(int build, int rescale, int project, int map, int layout)
{
    if (!listener_)
        return;
    if (build == 1 || dirty_) {
        listener_->BuildScene(*this);
        dirty_ = 0;
        // A build replaces scene content, so the later stages must all run whatever the caller
        // asked for.
        rescale = project = map = layout = 1;
    }
    if (rescale == 1)
        listener_->RescaleScene();
    if (project == 1)
        listener_->ProjectScene();
    if (map == 1)
        listener_->MapScene();
    if (layout == 1)
        listener_->LayoutScene();
}

void cf_ChartData::Rebuild()
{
    if (!listener_)
        return;
    listener_->BuildScene(*this);
    // Clearing the mark keeps the next Notify from building the same data again.
    dirty_ = 0;
    listener_->RescaleScene();
}
