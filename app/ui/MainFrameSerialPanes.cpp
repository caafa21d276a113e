// The main frame's forwarders to the serial panes: the packet details pane
// and the packet distribution bar. The panes are not built yet; the frame
// keeps what each forwarder would hand on, so that they find it when they
// come.
#include "app/ui/MainFrame.h"

#include "trace/serial/ui/CSerialDetails.h"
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

void CMainFrame::SetPacketTimeMarkers(const std::array<std::int64_t, 5>& times, const std::array<int, 5>& levels,
                                      int active)
{
    serialPaneInput_.markerTimes = times;
    serialPaneInput_.markerLevels = levels;
    serialPaneInput_.activeMarker = active;
    ++serialPaneInput_.markerCount;
}

// The link time line's texts are in seconds until it is there.
int CMainFrame::GetTimeLineTimeMode() const { return 1; }

void CMainFrame::SetPacketTimeTrace(uikit::View* view, std::uint64_t packetCount, std::int64_t spanStart,
                                    std::int64_t spanEnd)
{
    serialPaneInput_.timeView = view;
    serialPaneInput_.timePackets = packetCount;
    serialPaneInput_.timeSpanStart = spanStart;
    serialPaneInput_.timeSpanEnd = spanEnd;
    ++serialPaneInput_.timeTraceCount;
}

// Only the view the bar shows detaches it.
void CMainFrame::RemovePacketTimeTrace(uikit::View* view)
{
    if (!view || serialPaneInput_.timeView != view)
        return;
    serialPaneInput_.timeView = nullptr;
    serialPaneInput_.timePackets = 0;
    serialPaneInput_.timeSpanStart = serialPaneInput_.timeSpanEnd = 0;
}

void CMainFrame::SetPacketTimeDecodeFlag(int timeUnits)
{
    serialPaneInput_.timeDecodeFlag = timeUnits;
    ++serialPaneInput_.timeDecodeCount;
}

void CMainFrame::SetPacketTimeZero(std::int64_t zero)
{
    serialPaneInput_.timeZero = zero;
    ++serialPaneInput_.timeZeroCount;
}
