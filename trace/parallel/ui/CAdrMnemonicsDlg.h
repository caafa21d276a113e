#pragma once
// "Address Mnemonics": the editor of one list of address mnemonics (a name
// for an address range of one space of the bus). A caller gives it a
// caption and copies of its mnemonics, runs it and, on OK, takes copies of
// the edited list back. The list can be loaded from and saved to ".amn"
// files, filled from an exerciser configuration scan of the bus (device
// command 108, whose reply comes back through the modal dialogs' consumer
// slot 6 while the dialog exists), and read from or written to the default
// list of a bus mode in the settings. The bus mode (0 PCI, 1 PCI-X, 2 VME,
// 4 PCI Express, other: none) decides the space list, which space index the
// grid shows and which files are accepted.
//
//   CAdrMnemonicsDlg dlg(busMode, parent);
//   dlg.SetCaption("Address Mnemonics for the Active Trace Document");
//   dlg.SetMnemonics(trace.MnemonicCopies());
//   if (dlg.DoModal() == uikit::IDOK) trace.SetAddrMnemonics(dlg.GetMnemonics());

#include "appbase/FrameServices.h"
#include "comm/DeviceMessageConsumer.h"
#include "model/CAddrMnemonic.h"
#include "setup/ui/CResizableDialog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CAddrMnemonicsGrid;
class QPushButton;
namespace plat { class Archive; }

class CAdrMnemonicsDlg : public CResizableDialog, public IDeviceMessageConsumer {
    Q_OBJECT
public:
    // Settings section of the window placement, and the slot of the replies.
    static constexpr const char* kSection = "AdrMnemonicsDlg";
    static constexpr int kConsumerSlot = 6;
    static constexpr const char* kRegistryValue = "Mnemonics";
    // Control numbers (object names "c<number>").
    enum : int { kScan = 2021, kLoad = 2022, kSave = 2023, kDelete = 2024, kAdd = 2025, kInsert = 2026, kGrid = 2027 };

    // What the dialog asks of the program beyond the frame services: whether
    // the scan may run now (an exerciser document, when one is registered,
    // is idle; the exerciser may run on the board; the frame's bus-scan
    // check passes) and the Exerciser options' font of the grid. The main
    // frame sets it once; unset, the scan stays disabled and the grid uses
    // the default option font.
    struct Environment {
        std::function<bool()> scanAllowed;
        std::function<appbase::FontInfo()> gridFont;
    };
    static void SetEnvironment(Environment environment);

    // Registers the dialog as the receiver of slot 6 until destruction, when
    // the slot goes back to the receiver it had before (when still its own).
    explicit CAdrMnemonicsDlg(int busMode, QWidget* parent = nullptr);
    ~CAdrMnemonicsDlg() override;

    // Window caption, set before the run.
    void SetCaption(const std::string& caption) { caption_ = caption; }
    const std::string& GetCaption() const { return caption_; }
    int GetBusMode() const { return busMode_; }

    // The list being edited: copies in (before the run) and out (after OK).
    void SetMnemonics(const std::vector<CAddrMnemonic>& mnemonics);
    const std::vector<CAddrMnemonic>& GetMnemonics() const { return mnemonics_; }

    // 1 OK (uikit::IDOK), 2 Cancel (through uikit::RunModal).
    using CResizableDialog::DoModal;

    // One run: the edited list on OK, nothing on Cancel.
    static std::optional<std::vector<CAddrMnemonic>> Edit(QWidget* parent, const std::string& caption, int busMode,
                                                          const std::vector<CAddrMnemonic>& mnemonics);

    // The default list of a bus mode: the value "Mnemonics" under the
    // program's settings key and subkey ("AdrMnemonicsDlg\\PCI", ...\\PCIX,
    // ...\\VME, ...\\PCIe). 1 on success, 0 without a settings store or when
    // the value cannot be used (a refused value keeps the list).
    int LoadFromRegistry(const std::string& subkey);
    int SaveToRegistry(const std::string& subkey);
    const std::string& GetRegistrySubkey() const { return registrySubkey_; }
    // Reads the default list of a bus mode without showing a dialog: the
    // list read (empty without a value), or nothing without a settings store
    // or when the value is refused.
    static std::optional<std::vector<CAddrMnemonic>> ReadDefaults(const std::string& subkey, int busMode);

    // Reads (a loading archive) or writes (a storing one) the ".amn" form of
    // the list. Reading: 1 when the file was taken; 0 when refused, after the
    // refusal's message box, with the list kept.
    int ReadMnemonicsFile(plat::Archive& archive);
    // 1 after the file was opened and read (whatever the reader decided), 0
    // when it cannot be opened; nothing shown for that.
    int LoadFile(const std::string& path);
    // 1 when written; failures are silent.
    int SaveFile(const std::string& path);

    // A configuration scan reply (108) fills the list; others are not taken.
    bool OnDeviceMessage(CMessage* message) override;
    int OnDeviceReply(CMessage* message) { return OnDeviceMessage(message) ? 1 : 0; }

    // The buttons.
    void OnScanAndUpdate();
    void OnLoad();
    void OnSave();
    void OnDelete();
    void OnAdd();
    void OnInsert();

    // Row operations of the grid.
    bool GetMnemonic(std::int32_t row, CAddrMnemonic& copy) const;
    void SetMnemonic(std::int32_t row, const CAddrMnemonic& mnemonic);
    void ShowMnemonic(std::int32_t row, const CAddrMnemonic& mnemonic);

    CAddrMnemonicsGrid* Grid() const { return grid_; }
    QPushButton* Button(int control) const;

    // The grid shows the list again: all rows, columns fitted.
    void Refill();

protected:
    void OnInitDialog() override;

private:
    void NewMnemonic(std::int32_t row);
    bool PromptMnemonicsFile(bool load, std::string& path);
    void FitColumns();

    int busMode_;
    std::string caption_;
    std::string registrySubkey_;
    std::vector<CAddrMnemonic> mnemonics_;
    CAddrMnemonicsGrid* grid_ = nullptr;
    IDeviceMessageConsumer* previousConsumer_ = nullptr;
};
