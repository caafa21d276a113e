// The Help menu's "Tip of the Day..." and the tip at start-up: the tips of
// the help folder, with the page of a tip's help topic when the manual has one.
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"

#include "app/Profile.h"
#include "comm/CommDispatcher.h"
#include "panes/dialogs/ui/CTipDlg.h"
#include "platform/Files.h"
#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <QDesktopServices>
#include <QUrl>

void CMainFrame::RegisterTipCommands() {
    OnCommand(res::ID_TIP_OF_THE_DAY, [this] { ShowTipOfTheDay(false); });
}

void CMainFrame::ShowTipOfTheDay(bool atStartUp) {
    app::CProfile profile;
    const std::string helpFolder = app_.GetHelpFolder();
    CTipDlg::Help help;
    help.topicPage = [helpFolder](std::uint32_t topic) {
        const std::string page = helpFolder + std::to_string(topic) + ".htm";
        return plat::FileExists(page) ? page : std::string();
    };
    help.showPage = [](const std::string& page) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
    };
    CTipDlg dialog(profile.Store(), profile.SectionKey("Tip"), helpFolder, help, this);
    if (!atStartUp || dialog.StartUpCheck()->isChecked())
        uikit::RunModal(dialog);
}

void CMainFrame::ShowTipWhenNoDialogIsOpen(int quietChecks) {
    // Checked four times a second; the connection sheet and the bus choice
    // follow each other within a moment.
    constexpr int kQuietChecks = 4;
    const bool busy = QApplication::activeModalWidget() || (dispatcher_ && dispatcher_->IsLookingForDevices());
    quietChecks = busy ? 0 : quietChecks + 1;
    if (quietChecks < kQuietChecks) {
        QTimer::singleShot(250, this, [this, quietChecks] { ShowTipWhenNoDialogIsOpen(quietChecks); });
        return;
    }
    ShowTipOfTheDay(true);
}

void CQuorbit2000App::ShowTipAtStartup() {
    // After the start's queued work, which may open the connection sheet.
    if (CMainFrame* frame = GetMainFrame())
        QTimer::singleShot(0, frame, [frame] { frame->ShowTipWhenNoDialogIsOpen(); });
}
