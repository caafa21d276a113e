#include "trace/serial/ui/CLineHistoryCtrl.h"

#include <QScrollBar>
#include <QTimer>

CLineHistoryCtrl::CLineHistoryCtrl(ILineHistoryBar* bar, QWidget* parent) : QWidget(parent), bar_(bar)
{
    markers_.fill(linktime::kMarkerUnset);
    previousMarkers_.fill(linktime::kMarkerUnset);
}

CLineHistoryCtrl::~CLineHistoryCtrl() = default;

void CLineHistoryCtrl::SetTrace(ILineHistoryView*, LinkPacketRecords, std::int64_t) {}
ILineHistoryView* CLineHistoryCtrl::RemoveTrace(ILineHistoryView* view) { return view; }
void CLineHistoryCtrl::RefreshColours() {}
void CLineHistoryCtrl::SetMarkers(const std::array<std::int64_t, 5>&, const std::array<int, 5>&, int) {}
void CLineHistoryCtrl::SetTimeMode(int mode) { timeMode_ = mode; }
void CLineHistoryCtrl::SetTimeZero(std::int64_t time) { timeZero_ = time; }
void CLineHistoryCtrl::UpdateRangeTexts() {}
void CLineHistoryCtrl::SetZoomFromSlider(int) {}
void CLineHistoryCtrl::SetZoom(double) {}
void CLineHistoryCtrl::PanToMarker(int) {}
void CLineHistoryCtrl::ZoomBetweenMarkers(int, int) {}
void CLineHistoryCtrl::PanToCentre(std::int64_t) {}
bool CLineHistoryCtrl::CanPan() const { return false; }
bool CLineHistoryCtrl::CanPanToMarker(int) const { return false; }
bool CLineHistoryCtrl::CanZoomBetweenMarkers(int, int) const { return false; }
std::string CLineHistoryCtrl::FormatTime(std::int64_t value) const
{
    return linktime::FormatTime(value, timeMode_, facts_.clockPeriodPs);
}
std::string CLineHistoryCtrl::GetPacketTypeName(std::uint16_t flags) const
{
    return linktime::PacketTypeName(flags, facts_.typeNames, !facts_.typeNames.empty());
}
bool CLineHistoryCtrl::BuildPacketInfo(int, int, std::string&) { return false; }
bool CLineHistoryCtrl::IsAnimating() const { return false; }
void CLineHistoryCtrl::paintEvent(QPaintEvent*) {}
void CLineHistoryCtrl::resizeEvent(QResizeEvent*) {}
void CLineHistoryCtrl::mousePressEvent(QMouseEvent*) {}
void CLineHistoryCtrl::mouseMoveEvent(QMouseEvent*) {}
void CLineHistoryCtrl::mouseReleaseEvent(QMouseEvent*) {}
bool CLineHistoryCtrl::event(QEvent* e) { return QWidget::event(e); }
