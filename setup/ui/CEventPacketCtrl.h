#pragma once
// The packet event editor: the PCI Express form of the analyzer setup's
// event editor. Each row is one event pattern of a sub-setup drawn as a
// packet: the event cell (name and packet type), the direction cell and the
// fields of the packet type, each with its name on top and its pattern
// below. Every change goes straight into the setup through the document's
// event pattern interface and is reported through the modified hook.
//
// The events view makes it with the document's accessors and the
// sub-setup it shows, sets its hooks and calls Fill().

#include "grid/ui/CPacketEditorCtrl.h"
#include "setup/ui/EventNameCommands.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEventPattern;
class CEventPatternInterface;
class CField;
class CFieldDefinition;
class CModelDefinition;
class CSequencerTextEditInterface;
class CSetupDoc;
class CSetupInterface;

namespace grid {
class CPCCellType;
class CPCEllipsisType;
class CPCSpinButtonType;
class CPCDropListType;
} // namespace grid

namespace uikit {
struct CmdUI;
}
namespace setup {
struct FieldPropertiesChoice;
}

class CEventPacketCtrl : public grid::CPacketEditorCtrl {
    Q_OBJECT
public:
    static constexpr int kEditId = 125;
    // Commands of the editor beside the edit commands.
    static constexpr int kCmdInsertFields = 34116;
    static constexpr int kCmdInsertEvent = 34117;
    static constexpr int kCmdDeleteFields = 34118;
    static constexpr int kCmdDeleteEvents = 34119;
    static constexpr int kCmdRenameEvent = 34120;
    static constexpr int kCmdFieldProperties = 34176;
    static constexpr int kCmdOptions = 34079;
    static constexpr int kCmdCustomize = 34138;

    CEventPacketCtrl(CSetupInterface* setup, CEventPatternInterface* events, CSequencerTextEditInterface* text,
                     int subSetup, QWidget* parent = nullptr);
    // The same on a document's accessors; changes mark the document modified.
    CEventPacketCtrl(CSetupDoc* doc, int subSetup, QWidget* parent = nullptr);
    ~CEventPacketCtrl() override;

    // Hooks of the hosting view: a change of the model (after the change),
    // the first sequencer's program changed, the event context menu asked
    // for at a point of the drawing window.
    void SetModifiedHook(std::function<void()> hook) { modified_ = std::move(hook); }
    void SetSequencerChangedHook(std::function<void()> hook) { sequencerChanged_ = std::move(hook); }
    void SetContextMenuHook(std::function<void(const QPoint&)> hook) { contextMenu_ = std::move(hook); }
    // Commands whose dialogs or pages live above this library (Insert
    // Field(s), Field Properties, Options, Customize): the host runs them,
    // Insert Field(s) ending in InsertFields.
    void SetHostCommandHook(std::function<void(int command)> hook) { hostCommand_ = std::move(hook); }

    // Routes a command id (the edit commands and the editor's own); false
    // when the id is not the editor's.
    bool OnCommand(int id);
    void OnUpdateCommand(uikit::CmdUI& cmd);

    // Builds every row from the sub-setup.
    void Fill();
    int GetSubSetup() const { return sub_; }
    // The current cell, for the hosting view.
    int GetCurrentCol() const { return CurrentCol(); }
    std::int32_t GetCurrentRow() const { return CurrentRow(); }

    bool InsertEventRow(const std::string& name, int packetType, bool after, bool notify);
    void InsertFieldColumn(int position, CFieldDefinition* definition);
    const std::vector<CFieldDefinition*>* GetTypeFieldDefinitions();
    grid::CPCCellType* GetCellTypeForKind(int kind) const;
    int GetCellTypeIndexForKind(int kind) const;
    std::vector<int> GetSelectedFieldColumns() { return GetSelectedColumnsInCurrentRow(); }
    void EnableHints(bool on) { hints_ = on; }
    void SetInsertMode(bool on) { insertMode_ = on; }
    bool GetInsertMode() const { return insertMode_; }
    void UpdateRowHeight();
    // Every cell's colours from the customize Packet page's lists (see
    // setup::PacketColourEntry): the key of a field cell is its field's
    // name, of the event cell its packet category; a cell without a
    // matching entry, or with the system default, keeps its colour.
    void ApplyPacketColours(const std::vector<std::vector<std::string>>& lists,
                            const std::vector<std::uint32_t>& textColours, const std::vector<std::uint32_t>& backColours);
    // The field labels again from the fields' display names (external
    // input names may have changed).
    void RefreshFieldLabels();

    // Commands.
    void OnDelete();          // 34009
    void OnDeleteEvents() override;    // 34119
    void OnDeleteFields() override;    // 34118
    void OnInsert();          // 34010
    bool OnInsertEvent();     // 34117: the Insert Event dialog
    bool OnRenameEvent();     // 34120: the Rename Event dialog
    // The definitions chosen in Insert Field(s), in list order: each goes
    // where the model's order puts it among the current row's fields.
    void InsertFields(const std::vector<CFieldDefinition*>& chosen);
    // Field Properties of the current cell (an active field) through the
    // dialog runner, which starts from the choice and leaves the answer
    // there (true on OK); true when the field changed.
    bool OnFieldProperties(const std::function<bool(setup::FieldPropertiesChoice&)>& dialog);
    void OnCopy() { CopySelection(false); }
    void OnCut() { CopySelection(true); }
    void OnPaste();

    // Notifications.
    int CanMoveTo(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) override;
    void OnRowChanged(std::int32_t oldRow, std::int32_t newRow) override;
    void OnLeftButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point,
                      int handled) override;
    // A press on the event cell or an active field arms a drag of the
    // selection, which starts when the pressed mouse moves on.
    void OnMouseOverCell(int col, std::int32_t row, const QPoint& point, int keyFlags, int handled) override;
    void OnRightButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point,
                       int handled) override;
    void OnDoubleClick(int col, std::int32_t row, const QRect& rect, const QPoint& point, int handled) override;
    void OnGridKeyDown(int* key, int handled) override;
    void OnGridChar(QChar* character, int handled) override;
    int OnCellTypeEvent(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& parameter) override;
    int OnBeginEdit(int col, std::int32_t row, grid::CPCEditBase** edit) override;
    int OnEditKey(int col, std::int32_t row, grid::CPCEditBase* edit, int* key) override;
    int OnEndEdit(int col, std::int32_t row, grid::CPCEditBase* edit, const std::string& text, int* cancel) override;
    int GetHintText(int col, std::int32_t row, int labelHalf, int section, QString* text, QRect* rect,
                    QPoint* point) override;

protected:
    // What another setup's packet editor does its own way (the statistics
    // setup's overrides them). Here: the analyzer setup's model and
    // sampling mode, row 0 the fixed "Anything" event, the sequencer told of
    // a new current event (which marks the document modified).
    virtual const CModelDefinition* Model() const;
    virtual int SamplingMode() const;
    virtual bool HasAnythingRow() const { return true; }
    std::int32_t FirstEventRow() const { return HasAnythingRow() ? 1 : 0; }
    // After events were inserted, renamed or deleted.
    virtual void OnEventsChanged() {}
    virtual void OnCurrentEventChanged(std::int32_t row);
    virtual std::string EventInUseMessage(const std::string& name) const;
    virtual setupui::EventNameRules NameRules() const { return {}; }
    CEventPatternInterface* EventSource() const { return events_; }

    std::string FieldName(int col, std::int32_t row) override;
    std::string FieldCopyText(int col, std::int32_t row) override;
    void OnTextPasted() override;
    // The cut of cells goes through Clear (to the in-cell edit when it has
    // the focus).
    void CutCells() override;

private:
    void Setup();
    // The in-cell edit's update (control 125): a text of another shape than
    // its mask asks for a new mask; the edit goes on with it, keeping text,
    // selection and caret.
    void OnEditUpdate(const QString& text);
    void OpenEllipsisDialog(int col, std::int32_t row);
    CEventPattern* Event(std::int32_t row) const;
    CField* FieldAt(int col, std::int32_t row) const;
    int KindOf(int col, std::int32_t row) const;
    bool IsActive(int col, std::int32_t row) const override;
    void BuildFieldCell(int col, std::int32_t row, bool refresh);
    void BuildEventCell(std::int32_t row);
    void BuildRow(std::int32_t row);
    void RebuildOtherCells(int col, std::int32_t row);
    void MarkModified();
    void HandEventToSequencer(std::int32_t row);
    bool RetypeEvent(int col, std::int32_t row, int newType);
    void ClearCell(int col, std::int32_t row) override;
    bool Commit(int col, std::int32_t row, const std::string& text);
    void Message(const std::string& text) override;
    std::string LabelOf(int col, std::int32_t row) const;

    CSetupInterface* setup_ = nullptr;
    CEventPatternInterface* events_ = nullptr;
    CSequencerTextEditInterface* text_ = nullptr;
    int sub_ = 0;
    std::function<void()> modified_;
    std::function<void()> sequencerChanged_;
    std::function<void(const QPoint&)> contextMenu_;
    std::function<void(int)> hostCommand_;
    int insertAfter_ = 0;
    int packetKind_ = 0;

    std::vector<int> kindTable_;
    std::unique_ptr<grid::CPCSpinButtonType> bitSpin_;
    std::unique_ptr<grid::CPCSpinButtonType> edgeSpin_;
    std::unique_ptr<grid::CPCEllipsisType> ellipsis_;
    int bitSpinIndex_ = 0, edgeSpinIndex_ = 0, ellipsisIndex_ = 0;
    std::string editShape_;   // the shape of the open edit's mask
    bool insertMode_ = false;
    bool hints_ = true;
    std::vector<int> rowBitmaps_;
};
