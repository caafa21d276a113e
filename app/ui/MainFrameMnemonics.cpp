// The main frame's default address mnemonics: the list each new trace
// document gets copies of, read from the connected bus's settings section
// after a connection and edited by Tools > Address Mnemonics while no trace
// document takes the command.

#include "app/ui/MainFrame.h"

#include "app/BoardInfoRules.h"
#include "trace/parallel/ui/CAdrMnemonicsDlg.h"
#include "uikit/MessageBox.h"

#include <QPointer>

namespace {
constexpr const char* kDefaultsCaption = "Default Address Mnemonics for a New Trace Document";
} // namespace

void CMainFrame::RegisterMnemonicsCommands() {
    OnCommand(res::ID_TOOLS_ADDRESS_MNEMONICS, [this] { OnAddressMnemonics(); });
    OnUpdate(res::ID_TOOLS_ADDRESS_MNEMONICS, [this](uikit::CmdUI& ui) {
        ui.Enable(app::IsAddrMnemonicsCommandEnabled(hwInfo_), "no address mnemonics on this board");
    });
    // The dialog's scan asks the board as the bus devices pane's exerciser
    // scan does; no firmware level is required yet.
    // The grid keeps the default option font until the Exerciser options exist.
    QPointer<CMainFrame> self(this);
    CAdrMnemonicsDlg::SetEnvironment({[self] { return self && self->CanScanWithExerciser(); }, {}});
}

void CMainFrame::LoadAddressMnemonics(const std::string& section) {
    if (section.empty()) return;
    // A stored list that cannot be used gives no defaults.
    addrMnemonics_ = CAdrMnemonicsDlg::ReadDefaults(section, hwInfo_.busType).value_or(CAddrMnemonicArray{});
}

void CMainFrame::OnAddressMnemonics() {
    CAdrMnemonicsDlg dialog(hwInfo_.busType, this);
    dialog.SetCaption(kDefaultsCaption);
    const std::string section = app::AddrMnemonicsSection(hwInfo_.busType);
    if (section.empty()) return;
    dialog.LoadFromRegistry(section);
    if (dialog.DoModal() != uikit::IDOK) return;
    dialog.SaveToRegistry(section);
    addrMnemonics_ = dialog.GetMnemonics();
}
