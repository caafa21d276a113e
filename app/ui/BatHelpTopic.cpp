// The protocol checker's per-check help: the help folder's page named by the
// topic id ("<id>.htm"), shown in the program's help window.
#include "app/ui/Quorbit2000App.h"

#include "app/ui/HelpWindow.h"
#include "app/ui/MainFrame.h"
#include "comm/HwInfo.h"
#include "platform/Files.h"

#include <string>

bool CQuorbit2000App::ShowHelpTopic(int topic, int helpBus) {
    if (topic <= 0) return false;
    const std::string page = std::to_string(topic) + ".htm";
    if (!plat::FileExists(GetHelpFolder() + page)) return false;
    SelectHelpFile(helpBus);
    if (!helpWindow_) helpWindow_ = new CHelpWindow(MainWindow());
    const bool shown = helpWindow_->LoadManual(GetHelpFolder()) && helpWindow_->ShowPage(page, CHelpWindow::Tab::Contents);
    // Back to the help of the connected board.
    int bus = 0;
    if (CMainFrame* frame = GetMainFrame()) {
        HwInfo_T record{};
        const HwInfo_T& info = frame->GetHwInfo(record);
        bus = (info.capabilityFlags & kHwCapHostExerciser) != 0 ? 4 : info.busType;
    }
    SelectHelpFile(bus);
    return shown;
}
