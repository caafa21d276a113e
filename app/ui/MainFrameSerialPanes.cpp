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
