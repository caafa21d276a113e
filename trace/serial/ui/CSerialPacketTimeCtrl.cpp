#include "trace/serial/ui/CSerialPacketTimeCtrl.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "platform/SettingsStore.h"
#include "resources/MenuResources.h"
#include "uikit/MdiFrame.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>

namespace {

constexpr const char* kClassTexts[4] = {"  TLP:", " DLLP:", "  PLP:", "OTHER:"};
const QColor kLabelColour(0, 0, 168);

QRect ToQRect(const serialtimebar::Rect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The scroll code of a scroll-bar action (-1 for none).
int ScrollCodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return serialtimebar::kLineLeft;
    case QAbstractSlider::SliderSingleStepAdd: return serialtimebar::kLineRight;
    case QAbstractSlider::SliderPageStepSub: return serialtimebar::kPageLeft;
    case QAbstractSlider::SliderPageStepAdd: return serialtimebar::kPageRight;
    case QAbstractSlider::SliderMove: return serialtimebar::kThumbTrack;
    case QAbstractSlider::SliderToMinimum: return serialtimebar::kLeft;
    case QAbstractSlider::SliderToMaximum: return serialtimebar::kRight;
    default: return -1;
    }
}

} // namespace

CSerialPacketTimeCtrl::CSerialPacketTimeCtrl(plat::SettingsStore* store, std::string key, QWidget* parent)
    : QWidget(parent), store_(store), key_(std::move(key))
{
    setObjectName(QStringLiteral("PacketDistribution"));
    if (store_)
        zoomFactor_ = std::int32_t(store_->GetDword(key_, kZoomFactorValue, 0));
    zoomLabel_ = MakeLabel("     Zoom:");
    sliderBar_ = new QScrollBar(Qt::Horizontal, this);
    sliderBar_->setObjectName(QString::number(res::IDC_PACKET_TIME_SLIDER));
    slider_ = serialtimebar::InitialSlider(zoomFactor_);
    WriteSlider();
    connect(sliderBar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        const int code = ScrollCodeOf(action);
        if (code >= 0)
            OnSliderScroll(code, sliderBar_->sliderPosition());
    });
    const char* timeTexts[2] = {" Low Time:", "High Time:"};
    for (int i = 0; i < 2; ++i) {
        timeLabels_[i] = MakeLabel(timeTexts[i]);
        timeValues_[i] = MakeValue();
        timeValues_[i]->setObjectName(QString::fromLatin1(i == 0 ? "LowTime" : "HighTime"));
    }
    packetLabel_ = MakeLabel("# Packets:");
    packetValue_ = MakeValue();
    packetValue_->setObjectName(QStringLiteral("PacketCount"));
    const char* directionTexts[2] = {"  Up", "Down"};
    for (int d = 0; d < 2; ++d) {
        directionLabels_[d] = MakeLabel(directionTexts[d]);
        for (int c = 0; c < 4; ++c)
            classLabels_[std::size_t(d * 4 + c)] = MakeLabel(kClassTexts[c]);
    }
    timeLine_ = new CLineHistoryCtrl(this, this);
    timeLine_->setObjectName(QString::number(kTimeLineId));
    RegisterCommands();
    LayOutBar();
}

CSerialPacketTimeCtrl::~CSerialPacketTimeCtrl()
{
    ReadSlider();
    if (store_)
        store_->SetDword(key_, kZoomFactorValue, std::uint32_t(zoomFactor_));
}

QLabel* CSerialPacketTimeCtrl::MakeLabel(const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), this);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelColour);
    label->setPalette(palette);
    return label;
}

// A value field: sunken, its text aligned right, empty at first.
QLabel* CSerialPacketTimeCtrl::MakeValue()
{
    auto* value = new QLabel(this);
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return value;
}

// ---- The views' calls -----------------------------------------------------------------

void CSerialPacketTimeCtrl::SetTrace(ILineHistoryView* view, LinkPacketRecords records, std::int64_t span)
{
    if (!view || !records) {
        timeLine_->SetTrace(view, records, span);
        return;
    }
    span_ = span;
    ReadSlider();
    const serialtimebar::Attach attach = serialtimebar::AttachSpan(slider_, span, zoomFactor_);
    if (!attach.sliderChanged) {
        timeLine_->SetTrace(view, records, span);
        return;
    }
    slider_ = attach.slider;
    WriteSlider();
    timeLine_->SetTrace(view, records, span);
    timeLine_->SetZoomFromSlider(slider_.position);
    timeLine_->update();
}

// (A view the bar does not show leaves its span: the bar stays usable.)
ILineHistoryView* CSerialPacketTimeCtrl::RemoveTrace(ILineHistoryView* view)
{
    if (view && timeLine_->GetView() == view)
        span_ = 0;
    return timeLine_->RemoveTrace(view);
}

ILineHistoryView* CSerialPacketTimeCtrl::GetView() const { return timeLine_->GetView(); }

void CSerialPacketTimeCtrl::PanToCentre(std::int64_t centre) { timeLine_->PanToCentre(centre); }

void CSerialPacketTimeCtrl::SetMarkers(const std::array<std::int64_t, 5>& times, const std::array<int, 5>& ranks,
                                       int moved)
{
    timeLine_->SetMarkers(times, ranks, moved);
}

void CSerialPacketTimeCtrl::SetDecodeFlag(int mode) { timeLine_->SetTimeMode(mode); }

void CSerialPacketTimeCtrl::SetTimeZero(std::int64_t time) { timeLine_->SetTimeZero(time); }

int CSerialPacketTimeCtrl::GetTimeMode() const { return timeLine_->GetTimeMode(); }

void CSerialPacketTimeCtrl::ApplyDisplayOptions(bool relayout)
{
    const QFont font = appbase::ToQFont(appbase::FrameServices().GetTraceOptions().font);
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->setFont(font);
    setFont(font);
    timeLine_->RefreshColours();
    if (relayout) {
        LayOutBar();
        update();
    }
}

// ---- What the time line calls ---------------------------------------------------------

void CSerialPacketTimeCtrl::SetTimeText(int index, const std::string& text)
{
    std::lock_guard<std::mutex> guard(timeTextLock_);
    timeValues_[index == 0 ? 0 : 1]->setText(QString::fromStdString(text));
}

void CSerialPacketTimeCtrl::SetPacketCountText(const std::string& text)
{
    std::lock_guard<std::mutex> guard(packetTextLock_);
    packetValue_->setText(QString::fromStdString(text));
}

void CSerialPacketTimeCtrl::GetScrollRange(int& maximum, int& minimum)
{
    if (!sliderBar_) {
        maximum = minimum = 1;
        return;
    }
    ReadSlider();
    maximum = slider_.maximum;
    minimum = slider_.minimum;
}

void CSerialPacketTimeCtrl::SetScrollPosition(int position)
{
    if (span_ == 0)
        return;
    ReadSlider();
    if (position == slider_.position)
        return;
    slider_.position = serialtimebar::LimitPosition(slider_, position);
    zoomFactor_ = serialtimebar::ZoomFactorOf(slider_.position, slider_.maximum, zoomFactor_);
    WriteSlider();
}

// ---- The slider ------------------------------------------------------------------------

// The scroll bar shows the record: its range ends at the highest position.
void CSerialPacketTimeCtrl::WriteSlider()
{
    writingSlider_ = true;
    sliderBar_->setRange(slider_.minimum, std::max(serialtimebar::HighestPosition(slider_), slider_.minimum));
    sliderBar_->setPageStep(slider_.page);
    sliderBar_->setSingleStep(1);
    sliderBar_->setValue(slider_.position);
    sliderBar_->setSliderPosition(slider_.position);
    writingSlider_ = false;
}

void CSerialPacketTimeCtrl::ReadSlider()
{
    if (sliderBar_ && !writingSlider_ && !sliderBar_->isSliderDown())
        slider_.position = serialtimebar::LimitPosition(slider_, sliderBar_->value());
}

void CSerialPacketTimeCtrl::OnSliderScroll(int code, int tracked)
{
    const std::optional<int> position = serialtimebar::ScrollPosition(slider_, code, tracked, span_ != 0);
    if (!position) {
        // The scroll bar moved on its own: back to the record.
        sliderBar_->setSliderPosition(slider_.position);
        return;
    }
    slider_.position = *position;
    zoomFactor_ = serialtimebar::ZoomFactorOf(slider_.position, slider_.maximum, zoomFactor_);
    WriteSlider();
    timeLine_->SetZoomFromSlider(slider_.position);
    timeLine_->update();
}

// ---- Layout ----------------------------------------------------------------------------

void CSerialPacketTimeCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutBar();
}

void CSerialPacketTimeCtrl::LayOutBar()
{
    const QFontMetrics fm(zoomLabel_->font());
    const serialtimebar::Metrics metrics{fm.horizontalAdvance(QStringLiteral("High Time:")),
                                         fm.horizontalAdvance(QStringLiteral("-0 000.000 000 000s")),
                                         fm.horizontalAdvance(QStringLiteral("Down:")), fm.height()};
    layout_ = serialtimebar::LayOut(metrics, width(), height());
    zoomLabel_->setGeometry(ToQRect(layout_.zoomLabel));
    sliderBar_->setGeometry(ToQRect(layout_.slider));
    for (int i = 0; i < 2; ++i) {
        timeLabels_[i]->setGeometry(ToQRect(layout_.timeLabels[i]));
        timeValues_[i]->setGeometry(ToQRect(layout_.timeValues[i]));
        directionLabels_[i]->setGeometry(ToQRect(layout_.directionLabels[i]));
    }
    packetLabel_->setGeometry(ToQRect(layout_.packetLabel));
    packetValue_->setGeometry(ToQRect(layout_.packetValue));
    for (std::size_t i = 0; i < classLabels_.size(); ++i) {
        classLabels_[i]->setGeometry(ToQRect(layout_.classLabels[i]));
        classLabels_[i]->setVisible(layout_.classLabelsShown);
    }
    ReadSlider();
    timeLine_->SetZoomFromSlider(slider_.position);
    timeLine_->setGeometry(ToQRect(layout_.timeLine));
    timeLine_->update();
}

// ---- Commands and the context menu -----------------------------------------------------

void CSerialPacketTimeCtrl::RegisterCommands()
{
    const struct {
        res::Id id;
        int marker;
    } pans[] = {{res::ID_PACKET_TIME_PAN_X, 4}, {res::ID_PACKET_TIME_PAN_Y, 3}, {res::ID_PACKET_TIME_PAN_Z, 2}};
    for (const auto& pan : pans) {
        const int marker = pan.marker;
        OnCommand(pan.id, [this, marker] { timeLine_->PanToMarker(marker); });
        OnUpdate(pan.id, [this, marker](uikit::CmdUI& ui) { ui.Enable(timeLine_->CanPanToMarker(marker)); });
    }
    // The trigger marker whenever it is set, else the halt marker.
    OnCommand(res::ID_PACKET_TIME_PAN_TRIGGER, [this] { timeLine_->PanToMarker(timeLine_->GetMarker(1) != linktime::kMarkerUnset ? 1 : 0); });
    for (res::Id id : {res::ID_PACKET_TIME_PAN_TRIGGER, res::ID_PACKET_TIME_PAN_VIEW})
        OnUpdate(id, [this](uikit::CmdUI& ui) { ui.Enable(timeLine_->CanPan()); });
    const struct {
        res::Id id;
        int a, b;
    } zooms[] = {{res::ID_PACKET_TIME_ZOOM_XY, 4, 3}, {res::ID_PACKET_TIME_ZOOM_XZ, 4, 2}, {res::ID_PACKET_TIME_ZOOM_YZ, 3, 2}};
    for (const auto& zoom : zooms) {
        const int a = zoom.a, b = zoom.b;
        OnCommand(zoom.id, [this, a, b] { timeLine_->ZoomBetweenMarkers(a, b); });
        OnUpdate(zoom.id, [this, a, b](uikit::CmdUI& ui) { ui.Enable(timeLine_->CanZoomBetweenMarkers(a, b)); });
    }
}

QMenu* CSerialPacketTimeCtrl::ShowContextMenu(const QPoint& globalPos)
{
    uikit::MdiFrame* frame = nullptr;
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget())
        frame = dynamic_cast<uikit::MdiFrame*>(w);
    const auto popups = res::ContextMenu(res::IDR_PACKET_TIME_MENU);
    if (!frame || popups.empty())
        return nullptr;
    QMenu* menu = frame->CreateContextMenu(popups[0].children, this, contextMenu_, QStringLiteral("PacketTime"));
    menu->popup(globalPos);
    return menu;
}

void CSerialPacketTimeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
    event->accept();
}
