// The Help menu's "Tip of the Day...": the tips of the help folder, with the
// page of a tip's help topic when the manual has one.
#include "app/ui/MainFrame.h"

#include "app/Profile.h"
#include "panes/dialogs/ui/CTipDlg.h"
#include "platform/Files.h"
#include "uikit/ModalDialog.h"

#include <QDesktopServices>
#include <QUrl>

void CMainFrame::RegisterTipCommands() {
    OnCommand(res::ID_TIP_OF_THE_DAY, [this] {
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
        uikit::RunModal(dialog);
    });
}
