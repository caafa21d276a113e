/*
 * Paints a chart in a Qt widget. Each paint takes an image from Render, which runs the prepare
 * hook, draws the chart and lets DrawOverlay draw on top. When a subclass turns on KeepsRenders,
 * the drawing is first recorded in a log, and only the box where it differs from the previous log
 * is painted again. The last image, its log, overlay key and background describe one another and
 * must change together. The setters pass their values to the chart and have no effect on it before
 * CreateChartView.
 */
#include "chart/ui/CChartCtrl.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_ChartView.h"
#include "chart/ui/bf_QtDisplay.h"
#include "platform/Log.h"
#include "uikit/MessageBox.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace {
bf_Color ToBf(const QColor& c) { return BF_RGB(c.red(), c.green(), c.blue()); }
} // namespace

CChartCtrl::CChartCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Chart Control"));
    setWindowTitle(QStringLiteral("Chart Control"));
    // Tells Qt not to erase the widget before a paint, which holds because Render returns an image
    // that covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    background_ = palette().color(QPalette::Base);
}

CChartCtrl::~CChartCtrl() = default;

int CChartCtrl::CreateChartView(int chartType, int displayMode, int dataKind)
{
    // An earlier chart is destroyed here, so engine, data and style pointers taken from it are no
    // longer valid.
    chart_ = std::make_unique<cf_ChartView>(chartType, displayMode, dataKind);
    return 1;
}

cf_ChartEngine* CChartCtrl::GetEngine() const { return chart_ ? chart_->GetEngine() : nullptr; }
cf_ChartData* CChartCtrl::GetChartData() const { return chart_ ? &chart_->GetData() : nullptr; }
int CChartCtrl::GetDisplayMode() const { return chart_ && chart_->GetEngine() ? chart_->GetEngine()->GetDisplayMode() : 0; }

void CChartCtrl::ReportFailure(const char* what)
{
    // One box per window: a chart that cannot draw fails at every paint.
    if (failures_++ == 0)
        uikit::MessageBox("Caught a Resource Exception!", {}, uikit::MB_OK, this);
    else
        plat::LogF(plat::LogLevel::Warning, "Chart %s: drawing failed again (%s)", qPrintable(objectName()), what);
}

namespace {
constexpr int kDotsPerMeter = 3780;   // 96 dots per inch

QImage NewImage(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return image;
}
} // namespace

QImage CChartCtrl::Render(const QSize& size)
{
    // A widget of zero width or height still gets an image of at least one pixel, because a
    // painter cannot open on a null image.
    const QSize area = size.expandedTo(QSize(1, 1));
    lastPainted_ = QRect(QPoint(0, 0), area);
    // Runs before shown_ is tested, since the hook may itself switch the chart on or off.
    if (prepare_)
        prepare_();
    // The kept image is dropped as well on this path, so the next kept render starts with a whole
    // one.
    if (!shown_ || !chart_ || !KeepsRenders()) {
        // Drawn straight on the image, nothing kept.
        last_ = QImage();
        QImage image = NewImage(area);
        image.fill(background_);
        // A chart that is not shown gives plain background, without the overlay.
        if (!shown_)
            return image;
        try {
            if (chart_) {
                // The display goes out of scope before the overlay's painter opens; an image takes
                // only one active painter at a time.
                bf_QtDisplay display(image);
                chart_->Paint(display, ToBf(background_));
            }
            QPainter painter(&image);
            DrawOverlay(painter, image.rect());
        } catch (const std::bad_alloc&) {
            ReportFailure("out of memory");
        } catch (const std::exception& e) {
            ReportFailure(e.what());
        }
        return image;
    }
    QImage image;
    try {
        LogChart(area, image);
        std::string overlay;
        OverlayKey(overlay);
        // Same size, background, drawing and overlay: the old image is still right, and the empty
        // lastPainted_ says that nothing was painted.
        if (!last_.isNull() && last_.size() == area && lastBackground_ == background_ && log_ == lastLog_ &&
            overlay == lastOverlay_) {
            lastPainted_ = QRect();
            return last_;
        }
        // The last image is painted over when nobody holds it any more (the
        // paint event has drawn it and let it go): a new one of 8 MB would
        // be zeroed page by page by the system on every changed frame.
        const bool reuse = !last_.isNull() && last_.size() == area && last_.isDetached();
        std::optional<QRect> box;
        // Old pixels outside the box can stay only if the size, the background and the overlay are
        // unchanged; otherwise box stays unset and the whole image is painted.
        if (reuse && lastBackground_ == background_ && overlay == lastOverlay_)
            box = ChangedBox(area);
        if (reuse) {
            // Moving the image out leaves a single holder, so painting on it does not make Qt copy
            // the shared pixels. It also leaves last_ null, so a failure below makes the next
            // render a whole one.
            image = std::exchange(last_, QImage());
        } else {
            last_ = QImage();
            image = NewImage(area);
        }
        if (box)
            lastPainted_ = *box;
        // A filled box is repainted alone, an unset one means the whole image, and an empty one
        // means that the old pixels already match.
        if (box && !box->isEmpty()) {
            // Only where the two logs differ: there the image is painted
            // as a whole one would be, and elsewhere it already is.
            FillBox(image, *box);
            {
                bf_QtDisplay display(image);
                display.ClipTo(*box);
                // The whole log is replayed; the clip keeps the result inside the box.
                log_.Replay(display);
            }
            QPainter painter(&image);
            painter.setClipRect(*box);
            DrawOverlay(painter, image.rect());
        } else if (!box) {
            image.fill(background_);
            {
                bf_QtDisplay display(image);
                log_.Replay(display);
            }
            QPainter painter(&image);
            DrawOverlay(painter, image.rect());
        }
        // Done only after the painting succeeded, so that the kept log describes the pixels in
        // last_.
        lastLog_.Swap(log_);
        lastOverlay_.swap(overlay);
        lastBackground_ = background_;
        // Shares the pixels with the returned image. Once the caller lets go of its copy, last_ is
        // the only holder and can be painted over next time.
        last_ = image;
    } catch (const std::bad_alloc&) {
        ReportFailure("out of memory");
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    }
    // A failure before any image was made still has to return one of the right size.
    if (image.isNull()) {
        image = NewImage(area);
        image.fill(background_);
    }
    return image;
}

// Writes to image only on failure: it then holds the part drawn so far, and the exception goes on
// to Render, which reports it and returns that image.
void CChartCtrl::LogChart(const QSize& area, QImage& image)
{
    // The chart draws on the log; a surface of the image's area and
    // resolution answers its questions (text sizes, area, resolution) and
    // paints nothing (its painter is on an image of one pixel).
    try {
        if (measureImage_.isNull()) {
            measureImage_ = NewImage(QSize(1, 1));
            measureImage_.fill(Qt::white);
        }
        QPainter painter(&measureImage_);
        // The resolution comes to 3780 * 0.0254 = 96.01, rounded to 96, the same as that of the
        // images from NewImage.
        bf_QtDisplay measures(painter, QRect(QPoint(0, 0), area),
                              static_cast<int>(std::lround(kDotsPerMeter * 0.0254)));
        log_.Begin(measures);
        chart_->Paint(log_, ToBf(background_));
        log_.End();
    } catch (...) {
        // What was drawn before the failure shows, as when drawing straight
        // on the image.
        log_.End();
        // The partial image matches no complete log, so nothing may be compared with it at the
        // next render.
        last_ = QImage();
        image = NewImage(area);
        image.fill(background_);
        bf_QtDisplay display(image);
        log_.Replay(display);
        throw;
    }
}

// Returns no value when the whole image has to be painted, an empty rectangle when nothing
// differs, and otherwise the box to repaint.
std::optional<QRect> CChartCtrl::ChangedBox(const QSize& area)
{
    // A box of more than half the image is painted whole: the clip saves
    // little there.
    QPainter painter(&measureImage_);
    bf_QtDisplay measures(painter, QRect(QPoint(0, 0), area), static_cast<int>(std::lround(kDotsPerMeter * 0.0254)));
    bf_Rect d;
    if (!log_.Damage(lastLog_, measures, d))
        return std::nullopt;
    if (d.IsEmpty())
        return QRect();
    // Cut to the image because FillBox writes to the scan lines without a check of its own.
    const QRect box = QRect(d.left, d.top, d.Width(), d.Height()).intersected(QRect(QPoint(0, 0), area));
    // For an image of 800 by 600, a box of 500 by 480 is exactly half and is kept, while 500 by
    // 481 is painted whole. The products are 64 bits wide so that large sizes do not overflow.
    if (2LL * box.width() * box.height() > 1LL * area.width() * area.height())
        return std::nullopt;
    return box;
}

void CChartCtrl::FillBox(QImage& image, const QRect& box) const
{
    // The pixel value QImage::fill writes for the background.
    QImage one(1, 1, image.format());
    one.fill(background_);
    const QRgb value = *reinterpret_cast<const QRgb*>(one.constBits());
    // QRect's bottom is the last row inside the rectangle, hence the "<=".
    for (int y = box.top(); y <= box.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + box.left(), box.width(), value);
}

// A subclass that returns true must also put everything its DrawOverlay depends on into
// OverlayKey. With an unchanged key and log, Render returns the old image and a changed overlay
// would not show.
bool CChartCtrl::KeepsRenders() const { return false; }
void CChartCtrl::OverlayKey(std::string&) {}

// Draws on a painter of the caller's, at its resolution. It does not run the prepare hook and
// keeps no image, so the chart must be up to date beforehand.
void CChartCtrl::DrawOn(QPainter& painter, const QRect& area, int dpi)
{
    painter.fillRect(area, background_);
    if (!shown_)
        return;
    try {
        if (chart_) {
            bf_QtDisplay display(painter, area, dpi);
            chart_->Paint(display, ToBf(background_));
        }
        DrawOverlay(painter, area);
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    }
}

void CChartCtrl::DrawOverlay(QPainter&, const QRect&) {}

void CChartCtrl::paintEvent(QPaintEvent*)
{
    // The image lives only until the end of this function, which leaves last_ as its single holder
    // for the next render.
    const QImage image = Render(size());
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

int CChartCtrl::SetChartType(int type)
{
    if (chart_)
        chart_->ChangeChartType(type);
    update();
    return 1;
}

int CChartCtrl::SetDisplayMode(int mode)
{
    if (chart_)
        chart_->SetDisplayMode(mode);
    update();
    return 1;
}

int CChartCtrl::SetDataKind(int kind)
{
    if (chart_)
        chart_->SetDataKind(kind);
    update();
    return 1;
}

// Unlike the three setters above, this one and those for margins, perspective, proportions and
// angles do not call update(), so the caller has to ask for the repaint.
void CChartCtrl::SetMatchProportions(int flag) { if (chart_) chart_->SetStretch(flag); }
void CChartCtrl::SetMargins(double top, double bottom, double left, double right)
{
    if (chart_)
        chart_->SetMargins(top, bottom, left, right);
}
void CChartCtrl::SetPerspective(double perspective) { if (chart_) chart_->SetPerspective(perspective); }
void CChartCtrl::SetProportions(double hw, double dw) { if (chart_) chart_->SetProportions(hw, dw); }
void CChartCtrl::SetViewAngles(double x, double y) { if (chart_) chart_->SetViewAngles(x, y); }

void CChartCtrl::AddValue(int dataSet, double value) { if (chart_) chart_->AddValue(dataSet, value); }
void CChartCtrl::AddAnnotation(const std::string& text, double x, double y, double z)
{
    if (chart_)
        chart_->AddAnnotation(text.c_str(), x, y, z);
}
void CChartCtrl::AddAxisLabel(const std::string& text, int kind, double position)
{
    if (chart_)
        chart_->AddAxisLabel(text.c_str(), kind, position);
}
void CChartCtrl::AddTitle(const std::string& text, int place) { if (chart_) chart_->AddTitle(text.c_str(), place); }
void CChartCtrl::AddTitleAt(const std::string& text, int place, double x, double y, double z)
{
    if (chart_)
        chart_->AddTitleAt(text.c_str(), place, x, y, z);
}
void CChartCtrl::ClearData(int update) { if (chart_) chart_->ClearData(update); }
void CChartCtrl::ClearAnnotations(int update) { if (chart_) chart_->ClearAnnotations(update); }
int CChartCtrl::SetDomainRange(double minimum, double maximum)
{
    // Without a chart the result is 0; otherwise it is the chart's own answer.
    return chart_ ? chart_->SetDomainLimits(minimum, maximum) : 0;
}
int CChartCtrl::SetRangeLimits(double minimum, double maximum)
{
    return chart_ ? chart_->SetValueLimits(minimum, maximum) : 0;
}

// This getter and those below return null without a chart, so callers have to test the result.
cf_TextStyle* CChartCtrl::GetAnnotationStyle(int n) { return chart_ ? chart_->GetAnnotationStyle(n) : nullptr; }
cf_TextStyle* CChartCtrl::GetAxisLabelTextStyle(int n) { return chart_ ? chart_->GetAxisLabelTextStyle(n) : nullptr; }
cf_DrawAttr* CChartCtrl::GetAxisLabelAttributes(int n) { return chart_ ? chart_->GetAxisLabelAttributes(n) : nullptr; }
cf_TextStyle* CChartCtrl::GetAxisTitleStyle(int n) { return chart_ ? chart_->GetAxisTitleStyle(n) : nullptr; }
cf_DrawAttr* CChartCtrl::GetDataSetAttributes(int n) { return chart_ ? chart_->GetDataSetAttributes(n) : nullptr; }
cf_TextStyle* CChartCtrl::GetDataSetStyle(int n) { return chart_ ? chart_->GetDataSetStyle(n) : nullptr; }
cf_TextStyle* CChartCtrl::GetCaptionStyle(int n) { return chart_ ? chart_->GetCaptionStyle(n) : nullptr; }

void CChartCtrl::SetAxisLabelMode(int axis, int mode) { if (chart_) chart_->SetTickLabelMode(AxisNumber(axis), mode); }
void CChartCtrl::SetAxisGridInterval(int axis, int n, int flags)
{
    if (chart_)
        chart_->SetGridInterval(AxisNumber(axis), n, flags);
}
void CChartCtrl::SetAxisLabelInterval(int axis, int n, int flags)
{
    if (chart_)
        chart_->SetLabelInterval(AxisNumber(axis), n, flags);
}

void CChartCtrl::ShowAxis(int axis, int on)
{
    cf_3DGridTickSeries* s = chart_ ? chart_->GetTickSeries(AxisNumber(axis)) : nullptr;
    if (!s)
        return;
    // Only the value 1 switches the axis on; any other, such as 2 or -1, switches it off.
    if (on == 1)
        s->Enable();
    else
        s->Disable();
}

bool CChartCtrl::IsAxisShown(int axis) const
{
    const cf_3DGridTickSeries* s = chart_ ? chart_->GetTickSeries(AxisNumber(axis)) : nullptr;
    // No chart and no tick series both count as not shown.
    return s && s->IsEnabled();
}
