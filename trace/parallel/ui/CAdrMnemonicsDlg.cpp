#include "trace/parallel/ui/CAdrMnemonicsDlg.h"

#include "trace/parallel/ui/CAddrMnemonicsGrid.h"
#include "uikit/MessageBox.h"

#include <QPushButton>

namespace {
CAdrMnemonicsDlg::Environment& Env()
{
    static CAdrMnemonicsDlg::Environment env;
    return env;
}
} // namespace

void CAdrMnemonicsDlg::SetEnvironment(Environment environment) { Env() = std::move(environment); }

CAdrMnemonicsDlg::CAdrMnemonicsDlg(int busMode, QWidget* parent) : QDialog(parent), busMode_(busMode) {}
CAdrMnemonicsDlg::~CAdrMnemonicsDlg() = default;

void CAdrMnemonicsDlg::SetMnemonics(const std::vector<CAddrMnemonic>& mnemonics) { mnemonics_ = mnemonics; }
int CAdrMnemonicsDlg::DoModal() { return uikit::IDCANCEL; }

std::optional<std::vector<CAddrMnemonic>> CAdrMnemonicsDlg::Edit(QWidget* parent, const std::string& caption,
                                                                 int busMode,
                                                                 const std::vector<CAddrMnemonic>& mnemonics)
{
    CAdrMnemonicsDlg dlg(busMode, parent);
    dlg.SetCaption(caption);
    dlg.SetMnemonics(mnemonics);
    if (dlg.DoModal() != uikit::IDOK)
        return std::nullopt;
    return dlg.GetMnemonics();
}

int CAdrMnemonicsDlg::LoadFromRegistry(const std::string& subkey) { registrySubkey_ = subkey; return 0; }
int CAdrMnemonicsDlg::SaveToRegistry(const std::string&) { return 0; }
std::optional<std::vector<CAddrMnemonic>> CAdrMnemonicsDlg::ReadDefaults(const std::string&, int) { return std::nullopt; }
int CAdrMnemonicsDlg::ReadMnemonicsFile(plat::Archive&) { return 0; }
int CAdrMnemonicsDlg::LoadFile(const std::string&) { return 0; }
int CAdrMnemonicsDlg::SaveFile(const std::string&) { return 0; }
bool CAdrMnemonicsDlg::OnDeviceMessage(CMessage*) { return false; }
void CAdrMnemonicsDlg::OnScanAndUpdate() {}
void CAdrMnemonicsDlg::OnLoad() {}
void CAdrMnemonicsDlg::OnSave() {}
void CAdrMnemonicsDlg::OnDelete() {}
void CAdrMnemonicsDlg::OnAdd() {}
void CAdrMnemonicsDlg::OnInsert() {}
bool CAdrMnemonicsDlg::GetMnemonic(std::int32_t, CAddrMnemonic&) const { return false; }
void CAdrMnemonicsDlg::SetMnemonic(std::int32_t, const CAddrMnemonic&) {}
void CAdrMnemonicsDlg::ShowMnemonic(std::int32_t, const CAddrMnemonic&) {}
QPushButton* CAdrMnemonicsDlg::Button(int) const { return nullptr; }
void CAdrMnemonicsDlg::OnInitDialog() {}
void CAdrMnemonicsDlg::NewMnemonic(std::int32_t) {}
void CAdrMnemonicsDlg::Refill() {}
bool CAdrMnemonicsDlg::PromptMnemonicsFile(bool, std::string&) { return false; }
