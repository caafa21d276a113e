#pragma once
// The packet-pattern editor of the search sheet: each row one search
// pattern of a PCI Express search setup, drawn as a packet. Column 0 is the
// pattern's check box with its name ("*" when a field compares) above its
// packet type name and class picture, column 1 the direction, then the
// pattern's fields. A member of the packet-editor family: selection, copy
// and paste come from the shared base.

#include "grid/ui/CPacketEditorCtrl.h"

#include <functional>
#include <string>
#include <vector>

class CSearchSetup;

class CSearchPacketCtrl : public grid::CPacketEditorCtrl {
    Q_OBJECT
public:
    static constexpr int kEditId = 2136;
    static constexpr int kCheckBoxType = 2;
    static constexpr int kCheckNotify = 53;

    explicit CSearchPacketCtrl(QWidget* parent = nullptr);

    // The field page sets the setup, then fills the rows.
    void SetSetup(CSearchSetup* setup) { setup_ = setup; }
    void Fill();
    // The model's maximum of simultaneously searched patterns.
    void SetMaxSearchPatterns(int n) { maxPatterns_ = n; }
    // Messages go to a box unless a hook takes them.
    void SetMessageHook(std::function<void(const std::string&)> hook) { message_ = std::move(hook); }

    // Insert Event with the dialog's answers: class 0 TLP, 1 DLLP, 2 PLP;
    // before the current row or after it. False (with its message) when the
    // name is empty or taken.
    bool InsertEvent(const std::string& name, int packetClass, bool after);
    void OnDeleteEvents();   // 34119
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

    int OnCellTypeEvent(int typeIndex, int col, std::int32_t row, int code, long long parameter) override;

protected:
    std::string FieldName(int col, std::int32_t row) override;
    std::string FieldCopyText(int col, std::int32_t row) override;

private:
    void BuildRow(std::int32_t row);
    void Message(const std::string& text);

    CSearchSetup* setup_ = nullptr;
    int maxPatterns_ = 8;
    std::function<void(const std::string&)> message_;
    std::vector<int> classBitmaps_;
};
