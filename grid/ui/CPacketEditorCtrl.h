#pragma once
// The base of the packet editors (analyzer setup, statistics and search):
// the bodies they share on top of the drag-and-drop packet grid. The shape
// of the selection and its rows, the event clipboard (read, copy, paste of
// tab- and newline-separated values), Clear, the enabling of Paste and the
// selection that follows the current column (whole rows in column 0).
// Editors supply the field names and texts and commit pasted values.

#include "grid/CPacketEditRules.h"
#include "grid/ui/CPacketDragCtrl.h"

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

protected:
    // The display name of field col of row (the header line's names).
    virtual std::string FieldName(int col, std::int32_t row) = 0;
    // A field's text as it is copied.
    virtual std::string FieldCopyText(int col, std::int32_t row) = 0;
    // The field names of a whole row.
    std::vector<std::string> RowFieldNames(std::int32_t row);
    int CurrentCol() const;
    std::int32_t CurrentRow() const;
};

} // namespace grid
