#pragma once
// The base of the packet editors (analyzer setup, statistics and search):
// the bodies they share on top of the drag-and-drop packet grid. The shape
// of the selection and its rows, the event clipboard (read, copy, paste of
// tab- and newline-separated values), Clear, the enabling of Paste and the
// selection that follows the current column (whole rows in column 0).
// Editors supply the field names and texts and commit pasted values.

#include "grid/CPacketEditRules.h"
#include "grid/ui/CPacketDragCtrl.h"

#include <QPoint>

#include <string>
#include <vector>

class QMimeData;

namespace uikit {
struct CmdUI;
}

namespace grid {

class CPacketEditorCtrl : public CPacketDragCtrl {
    Q_OBJECT
public:
    explicit CPacketEditorCtrl(QWidget* parent = nullptr);

    // The selected cells that exist, in the grid's selection order.
    std::vector<CPacketEditRules::Cell> GetSelectedCells();
    // 0 to 6 (CPacketEditRules::SelectionShape).
    int GetSelectionShape();
    // The distinct rows of the selection, ascending.
    std::vector<std::int32_t> GetSelectedRows();
    // The distinct columns of the selection in the current row, ascending.
    std::vector<int> GetSelectedColumnsInCurrentRow();

    // 1 and the text with cell data on the clipboard, else 2 with row data,
    // else 0 (text untouched).
    int ReadEventClipboard(std::string* text);
    // Whether Paste must be disabled; the update handler enables it otherwise.
    bool IsPasteRefused();
    void OnUpdateEditPaste(uikit::CmdUI* cmd);
    // The Delete key to the in-cell edit when it has the focus, else to the
    // editor's own key handling.
    void OnEditClear();

    // The clipboard data of the selection: the plain text and, unless the
    // selection is empty, the event block under the format of its shape.
    // Null when nothing is selected and there is no text.
    QMimeData* BuildSelectionData();

    // Writes tab- and newline-separated values from the current cell on:
    // each value existing cell's text, committed through OnEndEdit; a
    // direction cell (cell type 3) also takes its arrow flags. Then the
    // selection follows the current column.
    void PasteEventText(const std::string& text);

    // The selection cleared; row selection on exactly in column 0 or less,
    // where the whole current row is selected.
    void SelectionFollowsColumn();
    void SelectWholeRow(std::int32_t row);
    void SetRowSelectionMode(bool on);

    void OnColumnChanged(int oldCol, int newCol) override;

    // Drags of the selection between and within editors: any data enters;
    // over the pressed cell nothing drops, elsewhere column 0 and the active
    // fields take it. Dropped cells go where they fit the current cell's
    // label, rows where their field names are the row's; a drop that lands
    // pastes the values.
    int OnDragEnterGrid(const QMimeData*) override { return 1; }
    int OnDragOverCell(const QMimeData* data, int col, std::int32_t row) override;
    int OnDropOnCell(const QMimeData* data, int col, std::int32_t row) override { return OnDragOverCell(data, col, row); }
    int OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply) override;

    // Paste of the event clipboard at the current cell: cells where they fit
    // its label; rows (refused on a column selection, and with
    // rowsNeedSelection on no selection) where their field names are the
    // row's, else the message why.
    void PasteClipboard(bool rowsNeedSelection);
    // Copy (and with cut, delete) of the selection: the clipboard data of
    // BuildSelectionData; then cells are cleared, columns delete their
    // fields, rows their events.
    void CopySelection(bool cut);
    virtual void OnDeleteEvents() = 0;
    virtual void OnDeleteFields() = 0;

    // How often typing changed the shape of the edited value, so that the
    // edit went on with a new mask.
    int GetEditRestarts() const { return editRestarts_; }

protected:
    // Whether a field cell takes edits, pastes and drops.
    virtual bool IsActive(int col, std::int32_t row) const = 0;
    // A field cell back to its empty (don't care) value.
    virtual void ClearCell(int col, std::int32_t row) = 0;
    // A message to the user.
    virtual void Message(const std::string& text) = 0;
    // Pasted or dropped values were written.
    virtual void OnTextPasted() {}
    // The cut of a cell selection: the Delete key to the grid.
    virtual void CutCells();

    // Clears each selected active field (the current cell without a
    // selection); the caller holds painting and refreshes.
    void ClearSelectedCells();

    // A press on column 0 or an active field arms a drag of the selection.
    void ArmSelectionDrag(int col, std::int32_t row, const QPoint& point);
    void DisarmSelectionDrag() { dragArmed_ = false; }
    // With the left button down and the mouse moved past the drag distance
    // from the press, the armed drag starts with the selection's data; true
    // when a drag started.
    bool DragOnMove(const QPoint& point, bool leftDown);

    // Typing changed the shape of the value in the in-cell edit of (col,
    // row): the edit begins again (OnBeginEdit, which takes the edit's text
    // through TakeRestartText) with the new mask, the typed text and the
    // selection or caret where they were.
    void RestartEdit(int col, std::int32_t row, const QString& typed);
    // During a restart: the edit's text, once (true); else false.
    bool TakeRestartText(std::string* text);
    // A restart is under way (its own edit updates and end are not judged).
    bool IsRestartingEdit() const { return restarting_; }
    bool IsRestartPending() const { return restartEdit_; }

    // The display name of field col of row (the header line's names).
    virtual std::string FieldName(int col, std::int32_t row) = 0;
    // A field's text as it is copied.
    virtual std::string FieldCopyText(int col, std::int32_t row) = 0;
    // The field names of a whole row.
    std::vector<std::string> RowFieldNames(std::int32_t row);
    int CurrentCol() const;
    std::int32_t CurrentRow() const;

private:
    int pressedCol_ = -1;
    std::int32_t pressedRow_ = -1;
    bool dragArmed_ = false;
    QPoint pressPoint_;
    bool restartEdit_ = false;
    bool restarting_ = false;
    int editRestarts_ = 0;
};

} // namespace grid
