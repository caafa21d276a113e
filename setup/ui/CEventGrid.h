#pragma once
// The event pattern editor of a parallel-bus sub-setup: one row per event
// (row 0 "Anything"), one column per field, each cell the field's pattern
// in that event as text. The grid keeps no event data: every text is read
// from the setup document's event pattern interface when it is drawn, and
// every change goes there and marks the document modified.

#include "model/FieldTypes.h"
#include "setup/EventGridRules.h"
#include "setup/FieldPropertiesRules.h"
#include "setup/ui/EventNameCommands.h"
#include "uikit/GridDragCtrl.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CEventView;
class CEventPatternInterface;
class CSetupDoc;
class QMimeData;
namespace grid { class CMaskedEdit; }
namespace uikit {
class CUGBinDropListType;
class CUGHexDropListType;
class CUGHexType;
class GridSpinType;
}

class CEventGrid : public uikit::GridDragCtrl {
    Q_OBJECT
public:
    static constexpr int kEditId = 125;
    static constexpr std::uint32_t kStyleNotApplicable = 0x80000000u;
    static constexpr std::uint32_t kStyleButtonOnCurrent = 512;
    // Commands.
    static constexpr unsigned kCmdClear = 57632;
    static constexpr unsigned kCmdCopy = 57634;
    static constexpr unsigned kCmdCut = 57635;
    static constexpr unsigned kCmdPaste = 57637;
    static constexpr unsigned kCmdDelete = 34009;
    static constexpr unsigned kCmdInsert = 34010;

    // The insert-fields dialog lives above this library: the program sets
    // this hook (parent, the bus model's fields for the sampling mode, the
    // fields shown, the remembered position (0 before, 1 after) and
    // "&Hide Inserted Fields" switch, which it updates; the chosen fields,
    // the last chosen first). True on OK. Unset: Insert Field(s) does nothing.
    // The events view runs the same dialog for the packet event editor.
    using InsertFieldsDialog = bool (*)(QWidget* parent, const CFieldDefinitionArray& all,
                                        const CFieldDefinitionArray& shown, int& insertMode, int& hideInserted,
                                        CFieldDefinitionArray& chosen);
    static void SetInsertFieldsDialog(InsertFieldsDialog dialog);
    static InsertFieldsDialog GetInsertFieldsDialog();
    // The field properties dialog, likewise: it starts from the choice and
    // leaves the answer there; true on OK. Unset: Field Properties does
    // nothing. The events view runs it for the packet event editor too.
    using FieldPropertiesDialog = bool (*)(QWidget* parent, setup::FieldPropertiesChoice& choice);
    static void SetFieldPropertiesDialog(FieldPropertiesDialog dialog);
    static FieldPropertiesDialog GetFieldPropertiesDialog();

    explicit CEventGrid(CEventView* view, QWidget* parent = nullptr);
    ~CEventGrid() override;

    // The cell type of a field display kind (the grid's table).
    int CellTypeOfKind(int kind) const;
    // Sets up every cell of a row (alignment, type, styles, choices).
    void SetupRow(std::int32_t row);
    // Fills rows, columns and cells from the sub-setup.
    void Fill();

    // Selection kind (setup::kSel...).
    int GetSelectionType();
    void SelectRows(std::int32_t first, std::int32_t last);
    void SelectColumns(int first, int last);
    void SelectAll();

    // Commands.
    void OnEditClear();
    void OnEditCopy() { CopyToClipboard(false); }
    void OnEditCut() { CopyToClipboard(true); }
    void OnEditPaste();
    void OnEditDelete() override;
    void OnEditInsert();
    bool OnUpdateEditPaste();
    void OnInsertEvent();
    void OnRenameEvent();
    void OnDeleteEvents();
    void OnDeleteFields();
    bool IsFieldPropertiesEnabled();
    // Field Properties of the current cell (an applicable field): the
    // dialog (hook above); true when the field changed.
    bool OnFieldProperties();
    void CopyToClipboard(bool cut);
    // The selection's event data as Copy puts it on the clipboard (plain
    // text and the private format of its clipboard kind, also returned);
    // null without a selection kind to copy. The caller owns it.
    QMimeData* SelectionData(int* clipKind);
    // The event data on the clipboard: its kind (setup::kClip...) and text.
    int ReadClipboard(std::string* text);
    // Inserts an event at the current row (after it with after); false when the name exists.
    bool InsertEvent(const std::string& name, bool after);
    // Insert Field(s): the dialog (hook above), then each chosen field as a column.
    void OnInsertFields();
    // A column of the definition at the current column (after it with after;
    // appended at or past the end) in every event.
    bool InsertFieldColumn(CFieldDefinition* definition, bool after);
    // Clears the selected cells (the Delete key).
    void ClearSelectedCells() override;

    void SetFieldTooltips(bool on) { tooltips_ = on; }
    bool GetFieldTooltips() const { return tooltips_; }
    void SetInsertMode(bool insert) { insertMode_ = insert; }
    bool GetInsertMode() const { return insertMode_; }
    grid::CMaskedEdit* Edit() const { return edit_; }
    // The mask the last edit started with.
    const std::string& LastEditMask() const { return lastMask_; }
    // How often typing changed the shape of the edited value (and the mask).
    int GetTypedRestarts() const { return restarts_; }

    // Kit notifications.
    void OnSetup() override;
    void OnGetCell(int col, std::int32_t row, uikit::GridCell* cell) override;
    void OnRowChange(std::int32_t oldRow, std::int32_t newRow) override;
    // A press on an applicable cell of an event row (not a spin cell) arms
    // a drag of that cell, which starts when the pressed mouse moves on.
    void OnLClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons, int processed) override;
    void OnRClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnSH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnSH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnCB_LClicked(int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnKeyDown(int* key, int processed) override;
    void OnCharDown(QChar* character, int processed) override;
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;
    int OnHint(int col, std::int32_t row, int section, QString* text) override;
    int OnTH_Hint(int col, std::int32_t row, int section, QString* text) override;
    int OnCanColSwap(int fromCol, int toCol) override;
    int OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply) override;

    // The columns first to last (-1 the row headings) fitted to their texts
    // over rowsToScan rows, headings included.
    void FitColumns(int first, int last, int rowsToScan);

    // Parses text into a cell as a finished edit would; the parse result
    // (0, or the refused -2 / -3 after its message).
    int ParseIntoCell(int col, std::int32_t row, const std::string& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;

    // What another setup's grid does its own way (the statistics setup's
    // overrides them). Here: the analyzer document's event source and the
    // view's sub-setup; row 0 the fixed "Anything" event; the sequencer told
    // of every change.
    virtual CEventPatternInterface* Events() const;
    virtual int Sub() const;
    virtual void SetModified();
    virtual bool HasAnythingRow() const { return true; }
    // After events were inserted, renamed, deleted or pasted; row is the
    // one changed (or now current).
    virtual void OnEventsChanged(std::int32_t row);
    // The current row moved to the event of row.
    virtual void OnCurrentEventChanged(std::int32_t row);
    virtual std::string EventInUseMessage(const std::string& name) const;
    virtual std::string FieldRequiredMessage(const std::string& name) const;
    // The bus model's field definitions Insert Field(s) and pasted columns choose from.
    virtual const CFieldDefinitionArray* AvailableFieldDefinitions() const;
    virtual setupui::EventNameRules NameRules() const { return {}; }
    // The address mnemonics the cells' tooltips name.
    virtual const CAddrMnemonicArray* Mnemonics() const { return nullptr; }
    CEventView* View() const { return view_; }

private:
    CSetupDoc* Doc() const;
    bool Applicable(int col, std::int32_t row) const;
    setup::EventCellEditor EditorOf(int col) const;
    unsigned FlagsOf(int col) const;
    std::string RowHeading(std::int32_t row) const;
    std::string ColumnName(int col) const;
    std::vector<std::string> AllColumnNames() const;
    void RefreshSequencer(std::int32_t row, bool all);
    // Values from a start cell: a tab one column right, a line break the
    // next row; with rowMap, line n goes to row rowMap[n] (-1: dropped).
    void PasteCellsText(int startCol, std::int32_t startRow, const std::string& text,
                        const std::vector<std::int32_t>* rowMap = nullptr);
    void PasteRows(const std::string& text);
    void PasteColumns(const std::string& text);
    void ShowMenu(const QPoint& point, int kind);
    void Message(const std::string& text);
    void OnEditTextEdited(const QString& text);

    CEventView* view_;
    grid::CMaskedEdit* edit_ = nullptr;
    uikit::CUGHexType* hexA_ = nullptr;
    uikit::CUGHexType* hexB_ = nullptr;
    uikit::GridSpinType* spinA_ = nullptr;
    uikit::GridSpinType* spinB_ = nullptr;
    uikit::CUGBinDropListType* binList_ = nullptr;
    uikit::CUGHexDropListType* hexList_ = nullptr;
    int types_[9] = {};
    int editVariantCol_ = -1;
    std::int32_t editVariantRow_ = -1;
    bool insertMode_ = false;
    int lastInsertPosition_ = 0;
    int insertFieldsPosition_ = 0;   // Before
    int insertFieldsHide_ = 1;
    bool tooltips_ = true;
    Qt::KeyboardModifiers mouseModifiers_;
    std::int32_t anchorRow_ = -1;
    int anchorCol_ = -1;
    std::string lastMask_;
    int restarts_ = 0;
    std::set<std::int32_t>* deferRows_ = nullptr;   // while many values are pasted
};
