#pragma once
// The command list executer: a modeless dialog of the exerciser window in
// which the engineer edits a list of transfers in a grid, saves and loads
// it as a ".rcl" command list, and runs it as one command 551 with a repeat
// count. It shows no progress itself: the exerciser document reports the
// replies, and the frame enables Execute and Quit from the exerciser status.
// Close only hides it; the frame keeps it for the life of the window.

#include "exerciser/commandlist/CommandListTables.h"
#include "exerciser/commandlist/VmeExerciserDmaCommand.h"

#include <QDialog>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CCommandExecuterGrid;
class CExerciserDoc;
class QLineEdit;
class QPushButton;
namespace uikit { class PushPinButton; }

class CCommandExecuterDlg : public QDialog {
    Q_OBJECT
public:
    // Control identifiers (object names "c<id>").
    enum : int {
        kExecuteId = 1, kCloseId = 2, kSave = 1751, kLoad = 1752, kInsertImport = 1753, kPin = 1754, kInsert = 1755, kDelete = 1756,
        kGrid = 1757, kAdd = 1758, kAddImport = 1759, kRepeat = 1760, kQuit = 1763
    };

    // The bus comes from the frame services' HwInfo_T.
    CCommandExecuterDlg(CExerciserDoc* document, QWidget* parent);
    ~CCommandExecuterDlg() override;

    void EnableRunButtons(bool execute, bool quit);

    // Rows. Insertion stops at the row limit with its message (false).
    bool InsertDefaultRow(std::int32_t index);
    bool InsertRow(std::int32_t index, const VmeExerciserDmaCommand_T& record);
    void DeleteRow(std::int32_t index);
    void RenumberRows();
    std::uint32_t RowLimit() const { return cmdlist::RowLimit(bus_.busType); }

    // The grid read back into the records.
    void UpdateRowsFromGrid();
    const std::vector<VmeExerciserDmaCommand_T>& Records() const { return records_; }
    // Between the grid and a CommandListBlock.
    std::vector<std::uint8_t> BuildCommandList();
    bool InsertCommandList(std::span<const std::uint8_t> block, bool after);

    // The buttons.
    void OnOK();
    void OnQuit();
    void OnInsert();
    void OnAdd();
    void OnDelete();
    void OnSave();
    void OnLoad();
    void OnInsertImport() { Import(false); }
    void OnAddImport() { Import(true); }

    std::uint32_t RepeatCount() const;
    void SetRepeatCount(std::uint32_t count);
    const std::string& Path() const { return path_; }
    const cmdlist::CmdListBus& Bus() const { return bus_; }
    // The list's bus as the frame services' HwInfo_T gives it now.
    static cmdlist::CmdListBus CurrentBus();

    CCommandExecuterGrid* Grid() const { return grid_; }
    uikit::PushPinButton* Pin() const { return pin_; }
    QPushButton* Button(int id) const;
    QPushButton* ExecuteButton() const { return execute_; }
    QLineEdit* RepeatEdit() const { return repeat_; }

    void reject() override;   // Close and the close box: hide

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool AskCommandListFile(bool load);
    bool ReadList(std::vector<std::uint8_t>& block);
    void Import(bool after);
    void ShowFileError(const std::string& text, bool load);
    void CloseUnlessPinned();
    void FitColumns(std::int32_t rows);

    CExerciserDoc* document_;
    cmdlist::CmdListBus bus_;
    std::vector<VmeExerciserDmaCommand_T> records_;
    std::string path_;
    CCommandExecuterGrid* grid_ = nullptr;
    uikit::PushPinButton* pin_ = nullptr;
    QLineEdit* repeat_ = nullptr;
    QPushButton* execute_ = nullptr;
    QPushButton* quit_ = nullptr;
    bool fitted_ = false;
};
