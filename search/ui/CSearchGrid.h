#pragma once
// The field-pattern grid of the search sheet: one row per search pattern of
// a search setup, one column per field; the row headings are check boxes
// (the pattern's enabled flag) labelled with the pattern name and "*" when
// the pattern compares anything. Edits go through the fields' parsers.

#include "model/FieldTypes.h"
#include "setup/FieldPropertiesRules.h"
#include "uikit/GridDragCtrl.h"

#include <QFont>

#include <cstdint>
#include <string>
#include <vector>

class CSearchField;
class CSearchSetup;
class QMimeData;
namespace grid { class CMaskedEdit; }
namespace uikit {
class CUGHexType;
class GridSpinType;
}

class CSearchGrid : public uikit::GridDragCtrl {
    Q_OBJECT
public:
    // At most this many patterns are searched at once.
    static constexpr int kMaxSearchPatterns = 8;

    static constexpr int kEditId = 2135;
    static constexpr std::uint32_t kStyleReadOnly = 0x80000000u;
    static constexpr std::uint32_t kStyleButtonOnCurrent = 512;

    explicit CSearchGrid(QWidget* parent = nullptr);
    ~CSearchGrid() override;

    // The cell type of a field display kind (0..8).
    int CellTypeOfKind(int kind) const;
    // Styles every cell of a row from its fields (type, style, choices).
    void SetupRow(std::int32_t row);
    grid::CMaskedEdit* Edit() const { return edit_; }
    // The mask the last edit started with.
    const std::string& LastEditMask() const { return lastMask_; }

    // Commands (the page's accelerators and popup menu).
    void OnEditClear();     // 57632: the editor's Delete key, else clears the selected cells
    void OnEditDelete() override;    // 34009: whole rows: Delete Event(s); everything: Delete Field(s)
    void OnEditInsert();    // 34010: the editor's insert mode; else Insert Event or Insert Field(s)
    void OnDeleteEvents();  // 34119
    void OnDeleteFields();  // 34118
    // Insert Event at the current row (after it with after); the message
    // and false for an empty or taken name.
    bool InsertEvent(const std::string& name, bool after);
    // Rename Event of the current row; the message and false when refused.
    bool RenameEvent(const std::string& name);
    void ClearSelectedCells() override;

    // The insert and rename dialogs live above this library: the program
    // sets these hooks (the name typed and, for Insert Event, the insert
    // mode 0 "&Before" / 1 "&After", both in and out). True on OK. Unset:
    // the commands do nothing.
    using InsertEventDialog = bool (*)(QWidget* parent, std::string& name, int& insertAfter);
    using RenameEventDialog = bool (*)(QWidget* parent, std::string& name);
    static void SetInsertEventDialog(InsertEventDialog dialog);
    static void SetRenameEventDialog(RenameEventDialog dialog);
    // The insert-fields dialog (the analyzer setup's, same form): parent,
    // the insertable columns, the columns shown, the remembered position
    // (0 before, 1 after) and hide choice (updated), the chosen columns,
    // last chosen first. True on OK.
    using InsertFieldsDialog = bool (*)(QWidget* parent, const CFieldDefinitionArray& all,
                                        const CFieldDefinitionArray& shown, int& insertMode, int& hideInserted,
                                        CFieldDefinitionArray& chosen);
    static void SetInsertFieldsDialog(InsertFieldsDialog dialog);
    // The model's columns that can be inserted: table 2 in the waveform
    // view, else 1, for the setup's sampling mode and packet type 0.
    const CFieldDefinitionArray* GetColumnDefinitions() const;
    // 34116: the dialog, then each chosen column at the current column
    // (one further right with "&After"; appended at the end).
    void OnInsertFields();
    // One column of a definition in every pattern; false when refused.
    bool InsertFieldColumn(CFieldDefinition* column, bool after);
    // The field properties dialog (the analyzer setup's): starts from the
    // choice and leaves the answer there; true on OK.
    using FieldPropertiesDialog = bool (*)(QWidget* parent, setup::FieldPropertiesChoice& choice);
    static void SetFieldPropertiesDialog(FieldPropertiesDialog dialog);
    // 34176, enabled on an editable current cell; true when the field changed.
    bool IsFieldPropertiesEnabled() const;
    bool OnFieldProperties();
    // 34117 and 34120: the dialog until it is cancelled or the name is taken.
    void OnInsertEvent();
    void OnRenameEvent();

    // Selection kind (setup::kSel...: whole columns counted too).
    int SelectionKind();
    // Clipboard (57634 copy, 57635 cut, 57637 paste).
    void CopyToClipboard(bool cut);
    void OnEditPaste();
    bool OnUpdateEditPaste();
    // The selection's data as Copy puts it on the clipboard; null without
    // one. The caller owns it.
    QMimeData* SelectionData(int* clipKind);
    int OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply) override;
    // The analyzer setup display settings the grid takes (the defaults
    // until the options dialog sets them).
    struct DisplayOptions {
        QFont eventFont;
        bool fieldTooltips = true;
    };
    // Event font, row height fitted to it, field tooltips; with redraw the
    // whole grid is drawn again.
    void ApplyDisplayOptions(const DisplayOptions& options, bool redraw);
    void SetShowHints(bool on) { showHints_ = on; }
    bool GetShowHints() const { return showHints_; }

    // Selection helpers.
    void SelectRows(std::int32_t first, std::int32_t last);

    // Binds to a setup (not owned; null empties the grid) and fills it.
    void SetSetup(CSearchSetup* setup);
    CSearchSetup* GetSetup() const { return setup_; }
    void Fill();

    // The check state of every row heading.
    std::vector<bool> CheckedRows();
    bool IsRowChecked(std::int32_t row);
    // Sets a row heading's box as a click would (the check limit applies).
    void SetRowChecked(std::int32_t row, bool checked);

    // The name a pasted copy of a pattern gets ("Copy_of_", "Copy2_of_", ...).
    std::string PasteName(const std::string& name) const;
    // Pastes a copy of pattern row after the last row; its name by PasteName.
    bool PasteRowCopy(std::int32_t row);

    // Parses text into a cell as a finished edit does: 0, or the refusal
    // (-2, -3) after its message.
    int ParseIntoCell(int col, std::int32_t row, const std::string& text);

    void OnSetup() override;
    void OnGetCell(int col, std::int32_t row, uikit::GridCell* cell) override;
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;
    void OnCharDown(QChar* character, int processed) override;
    void OnKeyDown(int* key, int processed) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    // A left click clears the selection and, on an editable cell that is no
    // spin cell, arms a drag of the cell's data (without Shift or Ctrl).
    void OnLClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons, int processed) override;
    void OnRClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnSH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    int OnTH_Hint(int col, std::int32_t row, int section, QString* text) override;
    // A column heading moved by dragging moves the field in every pattern.
    void OnColSwapped(int fromCol, int toCol) override;

signals:
    // A right click asks the page for the popup menu of an area (0 cell,
    // 1 event heading, 2 field heading, 3 corner), at a viewport point.
    void PopupRequested(const QPoint& point, int area);

private:
    CSearchField* FieldAt(int col, std::int32_t row) const;
    bool Editable(int col, std::int32_t row) const;
    int KindOf(int col) const;
    std::uint32_t FlagsOf(int col) const;
    void Message(const std::string& text);
    std::string ColumnName(int col) const;
    std::vector<std::string> AllColumnNames() const;
    int ReadClipboard(std::string* text);
    void PasteCellsText(int startCol, std::int32_t startRow, const std::string& text,
                        const std::vector<std::int32_t>* rowMap = nullptr);
    void PasteRows(const std::string& text);
    void PasteColumns(const std::string& text);
    std::string RowLabel(std::int32_t row) const;
    void SetupHeading(std::int32_t row);
    void EnabledFromBoxes();

    CSearchSetup* setup_ = nullptr;
    grid::CMaskedEdit* edit_ = nullptr;
    uikit::CUGHexType* hex_ = nullptr;
    uikit::GridSpinType* spinBit_ = nullptr;
    uikit::GridSpinType* spinEdge_ = nullptr;
    int types_[9] = {};
    int insertEventAfter_ = 0;
    int insertFieldPosition_ = 0;
    int insertFieldOption_ = 1;
    std::string lastMask_;
    bool showHints_ = true;
};
