#pragma once
// The packet-pattern editor of the search sheet: each row one search
// pattern of a PCI Express search setup, drawn as a packet. Column 0 is the
// pattern's check box with its name ("*" when a field compares) above its
// packet type name and class picture, column 1 the direction, then the
// pattern's fields. A member of the packet-editor family: selection, copy
// and paste come from the shared base.

#include "grid/ui/CPacketEditorCtrl.h"
#include "model/FieldTypes.h"
#include "setup/FieldPropertiesRules.h"

#include <QFont>
#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSearchField;
class CSearchSetup;
namespace grid {
class CPCCellType;
class CPCEllipsisType;
class CPCSpinButtonType;
} // namespace grid

class CSearchPacketCtrl : public grid::CPacketEditorCtrl {
    Q_OBJECT
public:
    static constexpr int kEditId = 2136;
    static constexpr int kCheckBoxType = 2;
    static constexpr int kCheckNotify = 53;

    // Commands of the editor beside the edit commands.
    static constexpr int kCmdInsertFields = 34116;
    static constexpr int kCmdInsertEvent = 34117;
    static constexpr int kCmdDeleteFields = 34118;
    static constexpr int kCmdDeleteEvents = 34119;
    static constexpr int kCmdRenameEvent = 34120;
    static constexpr int kCmdFieldProperties = 34176;

    explicit CSearchPacketCtrl(QWidget* parent = nullptr);
    ~CSearchPacketCtrl() override;

    // The dialogs live above this library; the program sets these hooks.
    // Insert Event: the analyzer setup's packet form (current row, the
    // remembered position and class in and out); it calls insert with the
    // trimmed name, class (0 TLP, 1 DLLP, 2 PLP) and position until that
    // succeeds or the dialog is cancelled. True when a pattern came in.
    using InsertEventDialog = bool (*)(QWidget* parent, int currentRow, int& lastPosition, int& lastClass,
                                       const std::function<bool(const std::string&, int, bool)>& insert);
    // Rename: the name in and out; true on OK.
    using RenameEventDialog = bool (*)(QWidget* parent, std::string& name);
    // Insert Field(s): the packet type's columns, those the pattern has, the
    // remembered position and hide choice (in and out), the chosen columns
    // in list order. True on OK.
    using InsertFieldsDialog = bool (*)(QWidget* parent, const CFieldDefinitionArray& all,
                                        const CFieldDefinitionArray& shown, int& insertMode, int& hideInserted,
                                        CFieldDefinitionArray& chosen);
    // Field Properties: starts from the choice, leaves the answer; true on OK.
    using FieldPropertiesDialog = bool (*)(QWidget* parent, setup::FieldPropertiesChoice& choice);
    // Ellipsis cells: the mnemonic conditions dialog for a field with
    // choices, else the payload dialog; the field takes the answer. True on
    // OK.
    using EllipsisDialog = bool (*)(QWidget* parent, CSearchField& field);
    static void SetEllipsisDialog(EllipsisDialog dialog);
    static void SetInsertEventDialog(InsertEventDialog dialog);
    static void SetRenameEventDialog(RenameEventDialog dialog);
    static void SetInsertFieldsDialog(InsertFieldsDialog dialog);
    static void SetFieldPropertiesDialog(FieldPropertiesDialog dialog);

    // Routes the edit commands and the editor's own; false when the id is
    // not the editor's.
    bool OnCommand(int id);
    bool IsPasteEnabled() { return !IsPasteRefused(); }
    bool IsFieldPropertiesEnabled();

    // The cell type of a field display kind 0..8 (std::invalid_argument
    // outside).
    int GetCellTypeIndexForKind(int kind) const;
    grid::CPCCellType* GetCellTypeForKind(int kind) const;
    void EnableHints(bool on) { fieldTooltips_ = on; }
    bool GetInsertMode() const { return insertMode_; }
    // The overwrite indicator: on while the cell editor overwrites (insert
    // mode 0); the in-cell editor's own Insert key counts too.
    bool IsOverwriteIndicatorOn();

    // The display options the field page gives: the event font, the field
    // tooltips and the packet colours (the customize Packet page's name
    // lists and, per entry counted across them, a text and a background
    // colour); every cell of a row takes the entry of the row's packet
    // class, "TLP", "DLLP", "PLP" or "Other".
    struct DisplayOptions {
        QFont eventFont;
        bool fieldTooltips = true;
        std::vector<std::vector<std::string>> colourLists;
        std::vector<std::uint32_t> textColours;
        std::vector<std::uint32_t> backColours;
    };
    void ApplyDisplayOptions(const DisplayOptions& options);

    // The field page sets the setup, then fills the rows.
    void SetSetup(CSearchSetup* setup) { setup_ = setup; }
    CSearchSetup* GetSetup() const { return setup_; }
    void Fill();
    // The model's maximum of simultaneously searched patterns.
    void SetMaxSearchPatterns(int n) { maxPatterns_ = n; }
    // Messages go to a box unless a hook takes them.
    void SetMessageHook(std::function<void(const std::string&)> hook) { message_ = std::move(hook); }

    // Insert Event with the dialog's answers: class 0 TLP, 1 DLLP, 2 PLP;
    // before the current row or after it. False (with its message) when the
    // name is empty or taken.
    bool InsertEvent(const std::string& name, int packetClass, bool after);
    void OnDeleteEvents() override;   // 34119
    void OnDeleteFields() override;   // 34118
    void OnDelete();         // 34009
    void OnInsert();         // 34010
    bool OnInsertEvent();    // 34117 through the dialog
    bool OnRenameEvent();    // 34120 through the dialog
    // Rename of the current row; false (with its message) when refused.
    bool RenameEvent(const std::string& name);
    void OnInsertFields();   // 34116 through the dialog
    // The chosen columns, each where the model's order puts it, in every
    // pattern of the current row's packet type.
    void InsertFields(const CFieldDefinitionArray& chosen);
    bool OnFieldProperties();   // 34176; true when the field changed
    // The dialog's start for the current field (the packet editor's flags).
    setup::FieldPropertiesChoice FieldPropertiesStart();
    void OnPaste();                 // 57637
    // The check box of row took checked (code 53).
    void OnCheckRow(std::int32_t row, bool checked);
    bool IsRowChecked(std::int32_t row);

    // "!" in a drop-list cell toggles a negatable field's negation; "!" on
    // a field that refuses negation (flag 0x20000) or a read-only cell beeps.
    void OnGridChar(QChar* character, int handled) override;
    // Parses the edited text into the field; a type-selecting field (flag 4)
    // whose value denotes another packet type rebuilds the row for it. -3
    // and -2 keep the edit open with their message, -1 without one.
    int OnEndEdit(int col, std::int32_t row, grid::CPCEditBase* edit, const std::string& text, int* cancel) override;
    // The text the end of an edit judges (also without the in-cell editor).
    int FinishEdit(int col, std::int32_t row, const std::string& text, bool cancelled);

    int OnCellTypeEvent(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& parameter) override;
    int OnBeginEdit(int col, std::int32_t row, grid::CPCEditBase** edit) override;
    void OnGridKeyDown(int* key, int handled) override;
    void OnRowChanged(std::int32_t oldRow, std::int32_t newRow) override;
    // A press on column 0 or an editable field (not a spin or ellipsis
    // cell) arms a copy drag of the selection, which starts when the
    // pressed mouse moves on.
    void OnLeftButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point,
                      int handled) override;
    void OnMouseOverCell(int col, std::int32_t row, const QPoint& point, int keyFlags, int handled) override;
    void OnRightButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point,
                       int handled) override;
    void OnDoubleClick(int col, std::int32_t row, const QRect& rect, const QPoint& point, int handled) override;
    int GetHintText(int col, std::int32_t row, int labelHalf, int section, QString* text, QRect* rect,
                    QPoint* point) override;
    // The drags started so far (a left press, then a move).
    int DragsStarted() const { return dragsStarted_; }

signals:
    // A right click asks the page for the popup menu (area 0) at a point.
    void PopupRequested(const QPoint& point, int area);
    // A row or a field came in: the field page applies its display options
    // again.
    void DisplayOptionsNeeded();

protected:
    std::string FieldName(int col, std::int32_t row) override;
    std::string FieldCopyText(int col, std::int32_t row) override;

private:
    void BuildRow(std::int32_t row);
    void BuildFieldCell(int col, std::int32_t row);
    void Message(const std::string& text) override;
    CSearchField* FieldAt(int col, std::int32_t row) const;
    bool IsActive(int col, std::int32_t row) const override;
    int KindOf(int col, std::int32_t row) const;
    bool Commit(int col, std::int32_t row, const std::string& text);
    void ClearCell(int col, std::int32_t row) override;
    bool InsertPatternRow(const std::string& name, int packetClass, bool after);
    void InsertFieldColumn(int position, CFieldDefinition* column);
    // Typing that changes the shape of the edited value restarts the edit
    // with the editor's text, a new mask and the caret where it was.
    void OnEditUpdate(const QString& typed);

    CSearchSetup* setup_ = nullptr;
    int maxPatterns_ = 8;
    std::function<void(const std::string&)> message_;
    std::vector<int> classBitmaps_;
    std::unique_ptr<grid::CPCSpinButtonType> bitSpin_;
    std::unique_ptr<grid::CPCSpinButtonType> edgeSpin_;
    std::unique_ptr<grid::CPCEllipsisType> ellipsis_;
    std::vector<int> cellTypes_;
    std::string editShape_;
    QFont font_;
    bool insertMode_ = false;
    int insertEventAfter_ = 0;
    int insertEventClass_ = 0;
    int insertFieldPosition_ = 0;
    int insertFieldOption_ = 1;
    bool fieldTooltips_ = true;
    int dragsStarted_ = 0;
};
