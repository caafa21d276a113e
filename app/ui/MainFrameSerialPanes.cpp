// The main frame's forwarders to the serial panes: the packet details pane
// and the packet distribution bar. The panes are not built yet; the frame
// keeps what each forwarder would hand on, so that they find it when they
// come.
#include "app/ui/MainFrame.h"

void CMainFrame::ShowPacketDetails(uikit::View* view, const std::string& html)
{
    serialPaneInput_.detailsView = view;
    serialPaneInput_.detailsHtml = html;
    ++serialPaneInput_.detailsCount;
}

void CMainFrame::BuildPacketDetailsPayloadText(std::uint64_t address, const std::vector<std::uint8_t>& payload,
                                               int payloadDwords, int firstByteEnables, int lastByteEnables)
{
    serialPaneInput_.payloadAddress = address;
    serialPaneInput_.payload = payload;
    serialPaneInput_.payloadDwords = payloadDwords;
    serialPaneInput_.firstByteEnables = firstByteEnables;
    serialPaneInput_.lastByteEnables = lastByteEnables;
}

// The pane's "HeaderDataDecoded" setting: off until the pane is there.
bool CMainFrame::IsHeaderDataDecoded() const { return false; }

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
