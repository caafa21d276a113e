#pragma once
// The grid of the command list executer: one row per transfer, one column
// per field, in the form of the exerciser's bus. Drop lists offer the bus's
// commands and data kinds, hex cells are edited with the grid's hex edit,
// and a change of a cell runs the column rules of its row (cells disabled
// by them are silver and refuse edits). Rows move through the clipboard
// and by drag and drop ("QUORBIT_CMDLIST_ROW"), single cells as
// "QUORBIT_EVENT_CELL". The rows' records belong to the dialog.

#include "exerciser/commandlist/CommandListRow.h"
#include "uikit/GridDragCtrl.h"

#include <cstdint>
#include <memory>
#include <string>

class CCommandExecuterDlg;
class CCommandListSource;
class QMenu;
namespace grid { class CGridHexEdit; }
namespace uikit {
class CSHCellDropTargetExe;
class CUGHexType;
}

class CCommandExecuterGrid : public uikit::GridDragCtrl {
    Q_OBJECT
public:
    static constexpr int kEditId = 2119;
    static constexpr std::uint32_t kDropListStyle = 0x200;
    static constexpr std::uint32_t kDisabledStyle = 0x80000000u;

    CCommandExecuterGrid(CCommandExecuterDlg* dialog, const cmdlist::CmdListBus& bus, QWidget* parent = nullptr);
    ~CCommandExecuterGrid() override;

    const cmdlist::CmdListBus& Bus() const { return bus_; }
    int Columns() const { return cmdlist::ColumnCount(bus_); }
    grid::CGridHexEdit* HexEdit() const { return hexEdit_; }
    int HexTypeIndex() const { return hexIndex_; }

    // Rows of the source: inserted (filled from the record) and deleted.
    void InsertGridRow(std::int32_t row, const VmeExerciserDmaCommand_T& record);
    void DeleteGridRow(std::int32_t row);
    CCommandListSource* Source() const { return source_.get(); }
    // A row's cells as texts, and back (the cells redrawn).
    cmdlist::CommandListRow GetRow(std::int32_t row);
    void SetRow(std::int32_t row, const cmdlist::CommandListRow& cells);
    void FillRow(std::int32_t row, const VmeExerciserDmaCommand_T& record);
    bool IsCellDisabled(int col, std::int32_t row);
    std::string CellText(int col, std::int32_t row);

    // Commands.
    void OnEditCopy() { CopyToClipboard(false); }
    void OnEditCut() { CopyToClipboard(true); }
    void OnEditPaste();
    bool IsCutEnabled();
    QMenu* MakeContextMenu();
    QMimeData* SelectionData();
    // Pasted rows' text from the current cell on; no column rule runs.
    void PasteText(const std::string& text);
    // The selected rows deleted, from the last to the first.
    void CutSelectedRows();

    // Notifications.
    void OnSetup() override;
    void OnLClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnRClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnSH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnCB_LClicked(int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons, int processed) override;
    void OnCharDown(QChar* character, int processed) override;
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;
    int OnEditContinue(int oldCol, std::int32_t oldRow, int* newCol, std::int32_t* newRow) override;
    int OnDragEnter(const QMimeData* data) override { return 1; }
    int OnDragOver(const QMimeData* data, int col, std::int32_t row) override { return DragHook(data, col, row); }
    int OnDragDrop(const QMimeData* data, int col, std::int32_t row) override { return DragHook(data, col, row); }
    int OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply) override;
    void ClearSelectedCells() override;

private:
    int DragHook(const QMimeData* data, int col, std::int32_t row);
    void CopyToClipboard(bool cut);
    // A single cell's text pasted or dropped into the current cell.
    void ApplyCellText(const std::string& text);
    // count default rows at row (stops at the row limit); the rows inserted.
    int InsertRows(std::int32_t row, std::size_t count);
    bool IsHexColumn(int col) const;

    std::unique_ptr<CCommandListSource> source_;

    CCommandExecuterDlg* dialog_;
    cmdlist::CmdListBus bus_;
    grid::CGridHexEdit* hexEdit_ = nullptr;
    uikit::CUGHexType* hex_ = nullptr;
    int hexIndex_ = -1;
    uikit::CSHCellDropTargetExe* rowTarget_ = nullptr;
};
