/*
 * Draws a stretch of a trace's link history over time and lets the user scroll, zoom and pick a
 * packet. viewStart_, span_ and zoom_ fix the stretch; zooming, panning and scrolling change them
 * and end in Recalculate, which invalidates the picture and asks for a paint. paintEvent requests
 * the picture from worker_ and shows it with the markers on a copy, or a waiting state until the
 * worker's callback or the animation timer causes the next paint. The scroll bar follows
 * viewStart_ through scrollState_, so the two must change together. Until SetTrace has supplied a
 * trace, the area stays blank.
 */
#include "trace/serial/ui/CLineHistoryCtrl.h"

#include "uikit/GridBitmaps.h"

#include <QBitmap>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Pixels left of the time axis: a mapped x of 0 is drawn at 5, and mouse positions have the margin
// subtracted.
constexpr int kMargin = 5;

// The zoom cursor: a magnifier, hot spot at the lens' centre.
QCursor ZoomCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(3, 3, 16, 16);
    p.drawLine(17, 17, 28, 28);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(7, 11, 15, 11);
    p.drawLine(11, 7, 11, 15);
    p.end();
    return QCursor(pixmap, 11, 11);
}

std::uint32_t Rgb(const QColor& c) { return c.rgb() & 0xFFFFFFu; }

} // namespace

CLineHistoryCtrl::CLineHistoryCtrl(ILineHistoryBar* bar, QWidget* parent)
    : QWidget(parent), bar_(bar), worker_([this] {
          // The worker's picture is ready: on the GUI thread the bar's
          // times and packet count follow it at once (before the paint
          // that shows the picture, which may come in a later frame than
          // the bar's own), then the picture is painted.
          QMetaObject::invokeMethod(
              this,
              [this] {
                  UpdateRangeTexts();
                  update();
              },
              Qt::QueuedConnection);
      })
{
    markers_.fill(linktime::kMarkerUnset);
    previousMarkers_.fill(linktime::kMarkerUnset);
    // Qt no longer clears the background, so each branch of paintEvent has to cover the client
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setRange(0, 0);
    connect(scroll_, &QScrollBar::valueChanged, this, &CLineHistoryCtrl::OnScrollValue);
    animation_ = new QTimer(this);
    animation_->setInterval(kAnimationMs);
    connect(animation_, &QTimer::timeout, this, &CLineHistoryCtrl::OnAnimationTick);
    CopyColours();
}

CLineHistoryCtrl::~CLineHistoryCtrl()
{
    worker_.Abort();
    StopAnimation();
    // The worker's callback captures this, so the worker must have ended before the members go.
    worker_.StopAndWait();
}

int CLineHistoryCtrl::ClientWidth() const { return width(); }

int CLineHistoryCtrl::ClientHeight() const { return std::max(height() - scroll_->sizeHint().height(), 0); }

linktime::Mapping CLineHistoryCtrl::CurrentMapping() const
{
    // Start and span are scaled by the lane factor, so a time passed to X() must be multiplied by
    // it too, as SetMarkers and DrawMarkers do.
    const std::uint32_t f = linktime::LaneFactor(facts_.linkWidth);
    return {ClientWidth(), viewStart_ * f, span_ * f, zoom_};
}

void CLineHistoryCtrl::CopyColours()
{
    std::array<std::uint32_t, 5> colours{};
    for (int c = 0; c < 5; ++c)
        colours[std::size_t(c)] = view_ ? Rgb(view_->GetPacketClassColor(c)) : 0xFFFFFFu;
    worker_.SetColours(colours, Rgb(palette().color(QPalette::Base)));
}

void CLineHistoryCtrl::Recalculate()
{
    // Needed when the trace or the visible stretch changes. Markers and the drag box are drawn
    // over the picture at each paint, so a plain update() does for them.
    worker_.Invalidate();
    update();
}

void CLineHistoryCtrl::SetTrace(ILineHistoryView* view, LinkPacketRecords records, std::int64_t span)
{
    if (!view || !records || span == 0)
        return;
    if (view == view_ && records == records_ && span == span_)
        return;
    EndDrag();
    view_ = view;
    records_ = records;
    span_ = span;
    facts_ = view->GetLinkTimeFacts();
    CopyColours();
    worker_.Attach({records_, span_, facts_});
    markers_.fill(linktime::kMarkerUnset);
    previousMarkers_.fill(linktime::kMarkerUnset);
    ranks_.fill(0);
    Recalculate();
}

ILineHistoryView* CLineHistoryCtrl::RemoveTrace(ILineHistoryView* view)
{
    // A view that isn't attached leaves the control untouched; the argument is returned either
    // way.
    if (!view || view != view_)
        return view;
    worker_.Detach();
    view_ = nullptr;
    records_.reset();
    span_ = 0;
    EndDrag();
    if (bar_) {
        bar_->SetTimeText(0, {});
        bar_->SetTimeText(1, {});
        bar_->SetPacketCountText({});
    }
    facts_ = {};
    StopAnimation();
    update();
    return view;
}

void CLineHistoryCtrl::RefreshColours()
{
    CopyColours();
    update();
}

void CLineHistoryCtrl::SetMarkers(const std::array<std::int64_t, 5>& markers, const std::array<int, 5>& ranks,
                                  int moved)
{
    previousMarkers_ = markers_;
    markers_ = markers;
    ranks_ = ranks;
    const bool changed = previousMarkers_ != markers_;
    // Brings a just moved marker 2, 3 or 4 into view when it lies to the left or in the last 10
    // pixels: at a width of 800, x 790 pans and 789 doesn't. Other values of moved never pan.
    if (view_ && moved >= 2 && moved <= 4 && markers_[std::size_t(moved)] != linktime::kMarkerUnset) {
        const std::uint32_t f = linktime::LaneFactor(facts_.linkWidth);
        const std::int64_t x =
            CurrentMapping().X((markers_[std::size_t(moved)] + worker_.GetOriginOffset()) * std::int64_t(f));
        if (x < 0 || x >= ClientWidth() - 10) {
            PanToMarker(moved);
            return;
        }
    }
    if (changed)
        update();
}

void CLineHistoryCtrl::SetTimeMode(int mode)
{
    timeMode_ = mode;
    UpdateRangeTexts();
}

void CLineHistoryCtrl::SetTimeZero(std::int64_t time)
{
    timeZero_ = time;
    UpdateRangeTexts();
}

void CLineHistoryCtrl::UpdateRangeTexts()
{
    if (!view_ || !bar_)
        return;
    bar_->SetTimeText(0, FormatTime(viewStart_ - timeZero_));
    bar_->SetTimeText(1, FormatTime(viewStart_ + linktime::VisibleSpan(span_, zoom_) - timeZero_));
    const int packets = worker_.GetPacketsInView();
    bar_->SetPacketCountText(packets < 0 ? std::string() : std::to_string(packets));
}

int CLineHistoryCtrl::ApplyScroll()
{
    // Without the blocker the bar's signal would reach OnScrollValue, which overwrites viewStart_
    // from the bar's position and starts another recalculation.
    const QSignalBlocker block(scroll_);
    // Qt's maximum is the last start position, while scrollState_.maximum includes the page: 0 to
    // 999 with a page of 100 gives a bar of 0 to 900.
    scroll_->setRange(scrollState_.minimum,
                      std::max(scrollState_.minimum, scrollState_.maximum - scrollState_.page + 1));
    scroll_->setPageStep(scrollState_.page);
    scroll_->setSingleStep(1);
    scroll_->setValue(scrollState_.position);
    scrollState_.position = scroll_->value();
    return scrollState_.position;
}

void CLineHistoryCtrl::SetZoomFromSlider(int position)
{
    // Taken with the old zoom, so that the middle of the view stays put.
    const std::int64_t centre = viewStart_ + linktime::VisibleSpan(span_, zoom_) / 2;
    int maximum = 1, minimum = 1;
    if (bar_)
        bar_->GetScrollRange(maximum, minimum);
    const double zoom = linktime::ZoomFromSlider(position, maximum, span_);
    // The first call goes through even when the zoom is unchanged, so that the scroll bar gets its
    // range.
    if (zoom == zoom_ && zoomApplied_)
        return;
    zoomApplied_ = true;
    zoom_ = zoom;
    viewStart_ = centre - linktime::VisibleSpan(span_, zoom_) / 2;
    scrollState_ = linktime::ScrollForZoom(span_, zoom_, std::max<std::int64_t>(viewStart_, 0));
    const int read = ApplyScroll();
    const double range = double(scrollState_.maximum) - double(scrollState_.minimum) + 1.0;
    // Derived from the position the bar really took, so that both agree: position 250 in a range
    // of 1000 with a span of 5000 starts at 1250.
    viewStart_ = std::int64_t(std::floor(double(read) * double(span_) / range));
    UpdateRangeTexts();
    Recalculate();
}

void CLineHistoryCtrl::SetZoom(double zoom)
{
    if (span_ == 0)
        return;
    int maximum = 1, minimum = 1;
    if (bar_)
        bar_->GetScrollRange(maximum, minimum);
    // std::clamp needs a low bound not above the high one, hence the inner max. The zoom applied
    // is that of the slider position, so it can differ from the zoom asked for.
    const int position = std::clamp(linktime::SliderFromZoom(zoom, maximum, span_), minimum, std::max(minimum, maximum));
    if (bar_)
        bar_->SetScrollPosition(position);
    // Compared as whole numbers, so from 2.3 a request for 2.8 makes no call here.
    if (std::int64_t(zoom) != std::int64_t(zoom_))
        SetZoomFromSlider(position);
}

void CLineHistoryCtrl::ApplyViewStartToScroll()
{
    scrollState_.position = linktime::ScrollPositionFor(scrollState_, viewStart_, span_);
    ApplyScroll();
    UpdateRangeTexts();
    Recalculate();
}

void CLineHistoryCtrl::PanToMarker(int index)
{
    // An unset marker passes this test, so the caller has to rule it out before, as CanPanToMarker
    // does.
    if (!CanPan() || index < 0 || index > 4)
        return;
    viewStart_ = linktime::PanViewStart(markers_[std::size_t(index)], worker_.GetOriginOffset(), span_, zoom_);
    ApplyViewStartToScroll();
}

void CLineHistoryCtrl::PanToCentre(std::int64_t centre)
{
    if (!view_ || span_ == 0)
        return;
    viewStart_ = linktime::CentredViewStart(centre, span_, zoom_);
    ApplyViewStartToScroll();
}

void CLineHistoryCtrl::ZoomBetweenMarkers(int a, int b)
{
    if (!view_ || a < 0 || a > 4 || b < 0 || b > 4)
        return;
    const std::int64_t ma = markers_[std::size_t(a)], mb = markers_[std::size_t(b)];
    if (ma == mb)
        return;
    // The zoom comes first: SetZoom moves viewStart_ to keep the centre, and LimitViewStart needs
    // the new zoom_. The difference is negative when a is the earlier marker.
    SetZoom(linktime::ZoomForRange(span_, ma - mb));
    viewStart_ = linktime::LimitViewStart(std::min(ma, mb) + worker_.GetOriginOffset(), span_, zoom_);
    ApplyViewStartToScroll();
}

bool CLineHistoryCtrl::CanPan() const { return view_ && zoom_ != 1.0; }

bool CLineHistoryCtrl::CanPanToMarker(int index) const
{
    return CanPan() && index >= 0 && index <= 4 && markers_[std::size_t(index)] != linktime::kMarkerUnset;
}

bool CLineHistoryCtrl::CanZoomBetweenMarkers(int a, int b) const
{
    if (!view_ || a < 0 || a > 4 || b < 0 || b > 4)
        return false;
    const std::int64_t ma = markers_[std::size_t(a)], mb = markers_[std::size_t(b)];
    return ma != linktime::kMarkerUnset && mb != linktime::kMarkerUnset && ma != mb;
}

std::string CLineHistoryCtrl::FormatTime(std::int64_t value) const
{
    return linktime::FormatTime(value, timeMode_, facts_.clockPeriodPs);
}

std::string CLineHistoryCtrl::GetPacketTypeName(std::uint16_t flags) const
{
    return linktime::PacketTypeName(flags, facts_.typeNames, !facts_.typeNames.empty());
}

bool CLineHistoryCtrl::BuildPacketInfo(int x, int y, std::string& html)
{
    linktime::TooltipArea area;
    if (!view_ || !worker_.FindArea(x, y, area))
        return false;
    html = linktime::PacketInfoHtml(area, facts_, timeZero_, timeMode_, !facts_.typeNames.empty());
    tooltipText_ = html;
    return true;
}

void CLineHistoryCtrl::OnScrollValue(int position)
{
    // ApplyScroll blocks the signal of its own changes, so here the bar leads and viewStart_
    // follows it.
    scrollState_.position = position;
    viewStart_ = linktime::ViewStartFromScroll(scrollState_, span_, zoom_);
    UpdateRangeTexts();
    Recalculate();
}

bool CLineHistoryCtrl::IsAnimating() const { return animation_->isActive(); }

void CLineHistoryCtrl::StartAnimation()
{
    if (animation_->isActive())
        return;
    animationStep_ = 0;
    animation_->start();
}

void CLineHistoryCtrl::StopAnimation() { animation_->stop(); }

void CLineHistoryCtrl::OnAnimationTick()
{
    // An idle worker leaves nothing to wait for; the repaint then asks for the picture again.
    if (worker_.IsIdle()) {
        StopAnimation();
        update();
        return;
    }
    animationStep_ = animationStep_ >= 5 ? 0 : animationStep_ + 1;
    update();
}

void CLineHistoryCtrl::DrawCalculating(QPainter& p) const
{
    const QRect client(0, 0, ClientWidth(), ClientHeight());
    p.fillRect(client, palette().color(QPalette::Base));
    std::string text = linktime::kCalculatingText;
    // Dots and spaces add up to 5, so the centred text keeps its length: step 2 gives two dots and
    // three spaces.
    text += std::string(std::size_t(animationStep_), '.') + std::string(std::size_t(5 - animationStep_), ' ');
    p.setPen(palette().color(QPalette::Text));
    p.drawText(client, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, QString::fromStdString(text));
}

void CLineHistoryCtrl::DrawMarkers(QImage& image) const
{
    QPainter p(&image);
    const linktime::Mapping map = CurrentMapping();
    const std::int64_t f = linktime::LaneFactor(facts_.linkWidth);
    const std::int64_t offset = worker_.GetOriginOffset();
    // Drawn by ascending rank, so a higher rank lies on top of a lower one. Of markers that share
    // a rank just the one with the lowest index is drawn, so the ranks have to differ.
    for (int rank = 0; rank < 5; ++rank) {
        int marker = -1;
        for (int m = 0; m < 5 && marker < 0; ++m)
            if (ranks_[std::size_t(m)] == rank)
                marker = m;
        if (marker < 0)
            continue;
        // The offset moves a marker's time onto the axis of the picture; a marker that falls
        // before its start is left out.
        const std::int64_t t = markers_[std::size_t(marker)] + offset;
        if (markers_[std::size_t(marker)] == linktime::kMarkerUnset || t < 0)
            continue;
        const std::int64_t x = map.X(t * f);
        if (x < 0 || x >= map.Edge())
            continue;
        const int cx = int(x) + kMargin;
        p.drawPixmap(cx - 5, 1, uikit::GridBitmap(uikit::LineMarkerBitmapId(marker)));
        p.setPen(QPen(uikit::GridMarkerColor(marker), 1, Qt::SolidLine));
        p.drawLine(cx, 15, cx, image.height() - 1);
    }
    if (dragging_ && dragStart_ != dragEnd_) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(std::min(dragStart_, dragEnd_), 1),
                         QPoint(std::max(dragStart_, dragEnd_), image.height() - 2)));
    }
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // The dotted line lies 5 pixels below the middle: y 55 at a height of 100.
    const int y = int(std::floor(image.height() * 0.5 + 5));
    p.drawLine(0, y, image.width() - 1, y);
}

void CLineHistoryCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client(0, 0, ClientWidth(), ClientHeight());
    if (!view_ || span_ == 0) {
        p.fillRect(client, palette().color(QPalette::Base));
        return;
    }
    const CLinkTimeLineWorker::Request request{client.width(), client.height(), viewStart_, zoom_};
    CLinkTimeLineWorker::Picture picture;
    switch (worker_.Paint(request, &picture)) {
    case CLinkTimeLineWorker::PaintResult::Copied: {
        StopAnimation();
        // Only wraps the picture's buffer; copy() makes an image with its own pixels for the
        // markers to be drawn on.
        QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                     int(picture.width * sizeof(std::uint32_t)), QImage::Format_RGB32);
        QImage copy = image.copy();
        DrawMarkers(copy);
        p.drawImage(0, 0, copy);
        UpdateRangeTexts();
        break;
    }
    case CLinkTimeLineWorker::PaintResult::Busy:
        StartAnimation();
        DrawCalculating(p);
        break;
    case CLinkTimeLineWorker::PaintResult::Building:
    case CLinkTimeLineWorker::PaintResult::Requested:
        // A build under way shows the waiting text only while the animation already runs, else a
        // blank area.
        if (animation_->isActive())
            DrawCalculating(p);
        else
            p.fillRect(client, palette().color(QPalette::Base));
        break;
    case CLinkTimeLineWorker::PaintResult::Detached: p.fillRect(client, palette().color(QPalette::Base)); break;
    }
}

void CLineHistoryCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = scroll_->sizeHint().height();
    scroll_->setGeometry(0, std::max(height() - h, 0), width(), h);
    // No Recalculate here: paintEvent hands the new size to the worker in its request.
    update();
}

void CLineHistoryCtrl::EndDrag()
{
    if (dragging_)
        unsetCursor();
    dragging_ = false;
    dragStart_ = dragEnd_ = 0;
}

void CLineHistoryCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !view_ || span_ == 0 || zoom_ == 0.0)
        return QWidget::mousePressEvent(event);
    const int x = int(event->position().x()), y = int(event->position().y());
    // The time axis leaves 5 pixels on the left and 6 on the right, 11 in all.
    const int l = ClientWidth() - 11;
    if (event->modifiers() & Qt::ShiftModifier) {
        dragging_ = true;
        dragStart_ = x <= kMargin ? int(std::floor(zoom_ * double(worker_.GetOriginOffset()) * l / double(span_))) + kMargin
                                  : x;
        dragEnd_ = dragStart_;
        setCursor(ZoomCursor());
        return;
    }
    // A width of 11 or less leaves no axis, and the division below needs a positive length.
    if (l <= 0)
        return;
    // The inverse of the drawing: with l 800, span 8000, zoom 2, view start 1000 and offset 0, x
    // 405 gives 400 / 800 * 8000 / 2 + 1000 = 3000.
    const double time =
        double(x - kMargin) / l * double(span_) / zoom_ + double(viewStart_) - double(worker_.GetOriginOffset());
    linktime::TooltipArea area;
    const bool hit = worker_.FindArea(x, y, area);
    view_->GoToTime(std::int64_t(time), hit, hit ? std::int64_t(area.packet) : 0);
}

void CLineHistoryCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    const int end = std::min(int(event->position().x()), ClientWidth() - 6);
    if (end != dragEnd_) {
        dragEnd_ = end;
        if (std::abs(dragEnd_ - dragStart_) > 4)
            update();
    }
}

void CLineHistoryCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int end = std::min(int(event->position().x()), ClientWidth() - 6);
    // Saved first, since EndDrag sets both ends to 0.
    const int start = dragStart_;
    EndDrag();
    std::int64_t t1 = 0;
    const double zoom = linktime::DragZoom(start, end, ClientWidth() - 11, span_, zoom_, viewStart_, t1);
    // 0.0 means that the drag gives no zoom; otherwise t1 is where the new view starts.
    if (zoom != 0.0) {
        const double old = zoom_;
        SetZoom(zoom);
        // viewStart_ is set after SetZoom, which recentres it, and stays put if SetZoom kept the
        // old zoom.
        if (zoom_ != old) {
            viewStart_ = linktime::LimitViewStart(t1, span_, zoom_);
            ApplyViewStartToScroll();
        }
    }
    // Done without a new zoom too, which removes the drag box.
    Recalculate();
}

bool CLineHistoryCtrl::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        std::string html;
        // The tip belongs to the 100 by 100 pixels right of and below the pointer and hides once
        // the pointer leaves them.
        if (BuildPacketInfo(help->pos().x(), help->pos().y(), html))
            QToolTip::showText(help->globalPos(), QString::fromStdString(html), this,
                               QRect(help->pos(), QSize(100, 100)));
        else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QWidget::event(e);
}
