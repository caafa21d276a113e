// The main frame's forwarders to the serial panes: the packet details pane
// and the packet distribution bar. The frame also keeps what each
// forwarder handed on.
#include "app/ui/MainFrame.h"

#include "app/Profile.h"
#include "trace/serial/ui/CSerialDetails.h"
#include "trace/serial/ui/CSerialPacketTimeCtrl.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CSerialTraceViewTimeLine.h"
#include "uikit/DockPane.h"

// The packet details pane is there: the frame forwards to it and still
// keeps what it handed on (GetSerialPaneInput).
void CMainFrame::CreatePacketDetailsPane(uikit::DockPane* pane)
{
    details_ = new CSerialDetails(pane);
    pane->SetContent(details_);
    details_->BuildStyleSheet(false);
    // The pane's context menu commands and their states: the frame only forwards.
    const std::pair<res::Id, res::Id> ranges[] = {
        {CSerialDetails::kCopy, CSerialDetails::kCopy},
        {CSerialDetails::kColumnsAuto, CSerialDetails::kColumnsLast},
        {CSerialDetails::kTypeNoData, CSerialDetails::kTypeLast},
        {CSerialDetails::kIntHex, CSerialDetails::kIntLast},
        {CSerialDetails::kHeaderDataDecoded, CSerialDetails::kHeaderDataDecoded},
        {CSerialDetails::kMoveToTop, CSerialDetails::kMoveToTop},
        {CSerialDetails::kShowText, CSerialDetails::kShowText},
        {CSerialDetails::kBigEndian, CSerialDetails::kBigEndian},
    };
    for (const auto& [first, last] : ranges) {
        OnCommandRange(first, last, [this](res::Id id) {
            if (details_) details_->OnCmdMsg(id);
        });
        OnUpdateRange(first, last, [this](uikit::CmdUI& ui) {
            if (!details_ || !details_->OnUpdateCmdUI(ui)) ui.Enable(false);
        });
    }
}

void CMainFrame::ShowPacketDetails(uikit::View* view, const std::string& html)
{
    serialPaneInput_.detailsView = view;
    serialPaneInput_.detailsHtml = html;
    ++serialPaneInput_.detailsCount;
    if (!details_)
        return;
    // (a view that clears the pane does not bring it up)
    if (view && details_->GetMoveToTop())
        if (uikit::DockPane* pane = FindDockPane(res::ID_VIEW_PACKET_DETAILS); pane && !pane->isVisible()) {
            pane->show();
            pane->raise();
        }
    details_->SetDetails(view, html);
}

void CMainFrame::BuildPacketDetailsPayloadText(std::uint64_t address, const std::vector<std::uint8_t>& payload,
                                               int payloadDwords, int firstByteEnables, int lastByteEnables)
{
    serialPaneInput_.payloadAddress = address;
    serialPaneInput_.payload = payload;
    serialPaneInput_.payloadDwords = payloadDwords;
    serialPaneInput_.firstByteEnables = firstByteEnables;
    serialPaneInput_.lastByteEnables = lastByteEnables;
    if (details_)
        details_->BuildPayloadText(address, payload, payloadDwords, firstByteEnables, lastByteEnables);
}

// The pane's "HeaderDataDecoded" setting.
bool CMainFrame::IsHeaderDataDecoded() const { return details_ && details_->IsHeaderDataDecoded(); }

// ---- The packet distribution bar ------------------------------------------------------

void CMainFrame::CreatePacketTimePane(uikit::DockPane* pane)
{
    app::CProfile profile;
    packetTime_ = new CSerialPacketTimeCtrl(&profile.Store(), profile.SectionKey(CSerialPacketTimeCtrl::kSection), pane);
    pane->SetContent(packetTime_);
    packetTime_->ApplyDisplayOptions(false);
}

void CMainFrame::ApplyPacketTimeOptions()
{
    if (packetTime_)
        packetTime_->ApplyDisplayOptions(true);
}

// The bar's context-menu commands: each handler only forwards ("To &Current
// View" is the frame's own: it reads the bound view).
void CMainFrame::RegisterPacketTimeCommands()
{
    for (res::Id id : {res::ID_PACKET_TIME_PAN_X, res::ID_PACKET_TIME_PAN_Y, res::ID_PACKET_TIME_PAN_Z,
                       res::ID_PACKET_TIME_PAN_TRIGGER, res::ID_PACKET_TIME_ZOOM_XY, res::ID_PACKET_TIME_ZOOM_XZ,
                       res::ID_PACKET_TIME_ZOOM_YZ})
        OnCommand(id, [this, id] {
            if (packetTime_)
                packetTime_->OnCmdMsg(id);
        });
    OnCommand(res::ID_PACKET_TIME_PAN_VIEW, [this] { OnPanToCurrentView(); });
    for (res::Id id : {res::ID_PACKET_TIME_PAN_VIEW, res::ID_PACKET_TIME_PAN_X, res::ID_PACKET_TIME_PAN_Y,
                       res::ID_PACKET_TIME_PAN_Z, res::ID_PACKET_TIME_PAN_TRIGGER, res::ID_PACKET_TIME_ZOOM_XY,
                       res::ID_PACKET_TIME_ZOOM_XZ, res::ID_PACKET_TIME_ZOOM_YZ})
        OnUpdate(id, [this](uikit::CmdUI& ui) {
            if (!packetTime_ || !packetTime_->OnUpdateCmdUI(ui))
                ui.Enable(false, "no packet distribution pane");
        });
}

void CMainFrame::OnPanToCurrentView()
{
    if (!packetTime_ || !packetTime_->GetTimeLine()->CanPan())
        return;
    std::int64_t centre = 0;
    if (packetTimeView_ && packetTime_->GetView() == packetTimeView_.get() &&
        packetTimeView_->View().GetMiddleRowTime(centre))
        packetTime_->PanToCentre(centre);
}

void CMainFrame::SetPacketTimeMarkers(const std::array<std::int64_t, 5>& times, const std::array<int, 5>& levels,
                                      int active)
{
    serialPaneInput_.markerTimes = times;
    serialPaneInput_.markerLevels = levels;
    serialPaneInput_.activeMarker = active;
    ++serialPaneInput_.markerCount;
    if (packetTime_)
        packetTime_->SetMarkers(times, levels, active);
}

int CMainFrame::GetTimeLineTimeMode() const { return packetTime_ ? packetTime_->GetTimeMode() : 1; }

void CMainFrame::SetPacketTimeTrace(uikit::View* view, std::uint64_t packetCount, std::int64_t spanStart,
                                    std::int64_t spanEnd)
{
    serialPaneInput_.timeView = view;
    serialPaneInput_.timePackets = packetCount;
    serialPaneInput_.timeSpanStart = spanStart;
    serialPaneInput_.timeSpanEnd = spanEnd;
    ++serialPaneInput_.timeTraceCount;
    // The bar reads the trace's packet table through a handle of its own;
    // the same view with the same packet count keeps both (the same three
    // again leave the time line as it is).
    auto* serialView = dynamic_cast<CSerialTraceView*>(view);
    if (!packetTime_ || !serialView || packetCount == 0)
        return;
    std::shared_ptr<CSerialTraceViewTimeLine> lineView = packetTimeView_;
    LinkPacketRecords records = packetTimeRecords_;
    if (!lineView || &lineView->View() != serialView || !records || records->GetCount() != packetCount) {
        lineView = std::make_shared<CSerialTraceViewTimeLine>(*serialView);
        records = lineView->MakeRecords();
    }
    packetTime_->SetTrace(lineView.get(), records, spanEnd - spanStart);
    // Kept while the time line holds them (a refused attach keeps the old ones).
    if (packetTime_->GetView() == lineView.get()) {
        packetTimeView_ = std::move(lineView);
        packetTimeRecords_ = std::move(records);
    }
}

// Only the view the bar shows detaches it (the view calls this from its
// destructor: compared, never cast).
void CMainFrame::RemovePacketTimeTrace(uikit::View* view)
{
    if (!view)
        return;
    if (packetTimeView_ && static_cast<uikit::View*>(&packetTimeView_->View()) == view)
        DetachPacketTimeView();
    if (serialPaneInput_.timeView != view)
        return;
    serialPaneInput_.timeView = nullptr;
    serialPaneInput_.timePackets = 0;
    serialPaneInput_.timeSpanStart = serialPaneInput_.timeSpanEnd = 0;
}

void CMainFrame::DetachPacketTimeView()
{
    if (packetTime_ && packetTimeView_)
        packetTime_->RemoveTrace(packetTimeView_.get());
    packetTimeView_.reset();
    packetTimeRecords_.reset();
}

void CMainFrame::SetPacketTimeDecodeFlag(int timeUnits)
{
    serialPaneInput_.timeDecodeFlag = timeUnits;
    ++serialPaneInput_.timeDecodeCount;
    if (packetTime_)
        packetTime_->SetDecodeFlag(timeUnits);
}

void CMainFrame::SetPacketTimeZero(std::int64_t zero)
{
    serialPaneInput_.timeZero = zero;
    ++serialPaneInput_.timeZeroCount;
    if (packetTime_)
        packetTime_->SetTimeZero(zero);
}
