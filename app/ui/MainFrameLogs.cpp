// The main frame's two log bars: the status log with its Current Status
// page and the IPMI log, and what they need of the frame.

#include "app/Profile.h"
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "comm/Message.h"
#include "panes/logs/IpmiDecoderLibrary.h"
#include "panes/logs/ui/CIpmiLog.h"
#include "panes/logs/ui/CStatusLog.h"
#include "panes/options/FileLocationsStore.h"
#include "platform/Files.h"
#include "uikit/DockPane.h"

namespace {

// The log folder of the File Locations options: the bars open their files
// in it when they are made, before the options pages are set up.
void ReadLogFolder(CQuorbit2000App& app)
{
    app::CProfile profile;
    options::FileLocations f = options::DefaultFileLocations(plat::DocumentsFolder(), options::UserDataFolder());
    options::ReadFileLocations(profile.Store(), profile.SectionKey("CustomizeFileLocationPage"), f);
    app.SetLogFolder(f.log);
}

logs::LogBarServices LogServices(CMainFrame& frame, const CQuorbit2000App& app, const HwInfo_T& hwInfo,
                                 const char* section)
{
    app::CProfile profile;
    logs::LogBarServices s;
    s.store = &profile.Store();
    s.sectionKey = profile.SectionKey(section);
    s.logFolder = app.GetLogFolder(true);
    s.board = [&hwInfo] {
        return logs::BoardFacts{hwInfo.busType, hwInfo.adapterType, hwInfo.capabilityFlags};
    };
    s.exerciserEnabled = [&frame] { return frame.IsExerciserEnabled(1); };
    s.connectionState = [&frame] { return frame.GetConnectionState(); };
    s.debugMode = [&frame] { return frame.GetDebugMode() != 0; };
    s.send = [&frame](std::uint16_t command, const std::vector<std::uint8_t>& payload) {
        auto* message = new CMessage(command, 0, static_cast<std::uint32_t>(payload.size()), payload.data());
        return frame.SendDeviceMessage(&message);
    };
    // The context menu is the bar's; its docking items come back as commands.
    const uikit::DockingMenuItems::Target docking = frame.DockingTarget(0);
    s.setContextBarId = docking.setContextBarId;
    s.command = docking.command;
    return s;
}

} // namespace

void CMainFrame::CreateStatusLogPane(uikit::DockPane* pane)
{
    ReadLogFolder(app_);
    logs::LogBarServices s = LogServices(*this, app_, hwInfo_, "StatusLog");
    s.barId = res::ID_VIEW_STATUS_LOG;
    statusLog_ = new CStatusLog(std::move(s), pane);
    pane->SetContent(statusLog_);
}

void CMainFrame::CreateIpmiLogPane(uikit::DockPane* pane)
{
    ReadLogFolder(app_);
    logs::LogBarServices s = LogServices(*this, app_, hwInfo_, "IpmiLog");
    s.decoderPath = app_.GetIpmiDecoderFolder() + logs::kIpmiDecoderFileName;
    s.barId = res::ID_VIEW_IPMI_LOG;
    ipmiLog_ = new CIpmiLog(std::move(s), pane);
    pane->SetContent(ipmiLog_);
}
