#pragma once
// The table of the address mnemonics dialog: one row per mnemonic with its
// name, space (a drop-down list of the bus mode's spaces), low and high
// address (hexadecimal). Edits go back to the dialog's list row by row;
// cells and rows can be copied, cut, pasted and dragged in the private
// clipboard formats, rows also onto the (hidden) row heading.

#include "uikit/GridDragCtrl.h"

#include <cstdint>
#include <string>

class CAdrMnemonicsDlg;
class QMenu;
namespace grid { class CGridHexEdit; }
namespace uikit {
class CSHCellDropTargetExe;
class CUGHexType;
}

class CAddrMnemonicsGrid : public uikit::GridDragCtrl {
    Q_OBJECT
public:
    static constexpr int kEditId = 127;
    static constexpr int kColumns = 4;
    enum : int { kColName = 0, kColSpace = 1, kColLow = 2, kColHigh = 3 };
    static constexpr unsigned kCmdCopy = 57634;
    static constexpr unsigned kCmdCut = 57635;
    static constexpr unsigned kCmdPaste = 57637;

    CAddrMnemonicsGrid(CAdrMnemonicsDlg* dialog, QWidget* parent = nullptr);
    ~CAddrMnemonicsGrid() override;

    CAdrMnemonicsDlg* Dialog() const { return dialog_; }
    int HexTypeIndex() const { return hexIndex_; }
    grid::CGridHexEdit* HexEdit() const { return hexEdit_; }
    uikit::CSHCellDropTargetExe* RowDropTarget() const { return rowTarget_; }
    // The heading of a column ("Name", "Space", "Low Address", "High Address").
    static const char* Heading(int col);

    // Commands (the context menu and the keys Ctrl+X, Ctrl+C, Ctrl+V).
    void OnEditCopy() { CopyToClipboard(false); }
    void OnEditCut() { CopyToClipboard(true); }
    void OnEditPaste();
    // Pasted text from the current cell on: a tab moves one column right, a
    // line end starts the next row back at the starting column; fields off
    // the grid are dropped. Each field takes effect as an edit of its cell
    // would (a space as its drop-down choice); the block is then selected.
    void PasteText(const std::string& text);
    // The context menu (Cut, Copy, Paste), enabled for the selection now.
    QMenu* MakeContextMenu();
    // The drag data of the selection: plain text and the kind's private
    // format; none for a kind without one.
    QMimeData* SelectionData();

    // Notifications.
    void OnSetup() override;
    void OnLClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnRClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnSH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnCB_LClicked(int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons, int processed) override;
    void OnKeyDown(int* key, int processed) override;
    void OnCharDown(QChar* character, int processed) override;
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;
    int OnEditContinue(int oldCol, std::int32_t oldRow, int* newCol, std::int32_t* newRow) override { return 1; }
    int OnCanSizeSideHdg() override { return 0; }
    int OnHint(int col, std::int32_t row, int section, QString* text) override { return 0; }
    int OnDragEnter(const QMimeData* data) override { return 1; }
    int OnDragOver(const QMimeData* data, int col, std::int32_t row) override { return DragHook(col, row); }
    int OnDragDrop(const QMimeData* data, int col, std::int32_t row) override { return DragHook(col, row); }
    int OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply) override;

private:
    int DragHook(int col, std::int32_t row);
    void CopyToClipboard(bool cut);
    // A pasted or dropped field into a cell, taking effect in the row's mnemonic.
    void ApplyField(int col, std::int32_t row, const std::string& text);
    std::string CellText(int col, std::int32_t row);

    CAdrMnemonicsDlg* dialog_;
    uikit::CUGHexType* hex_ = nullptr;
    int hexIndex_ = -1;
    grid::CGridHexEdit* hexEdit_ = nullptr;
    uikit::CSHCellDropTargetExe* rowTarget_ = nullptr;
};
