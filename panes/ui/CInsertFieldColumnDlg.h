#pragma once
// "Insert Fields": offers the fields of a bus model that can still become
// columns of a grid, filtered by the kind of name source and by the board
// the data comes from, and returns the chosen fields (the last chosen
// first) with the insert position. Placement under "InsertFieldColumnDialog".

#include "model/FieldTypes.h"
#include "panes/ui/FieldColumnRules.h"
#include "setup/ui/CResizableDialog.h"

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QListWidget;
class QRadioButton;

class CInsertFieldColumnDlg : public CResizableDialog {
    Q_OBJECT
public:
    using NameExpander = std::function<std::string(const std::string&)>;

    // insertMode (0 before, 1 after) and hideInserted (0 or 1) are read at
    // start and written after OK.
    CInsertFieldColumnDlg(QWidget* parent, panes::FieldNameSource source, NameExpander expand,
                          const CFieldDefinitionArray& allFields, const CFieldDefinitionArray& shownFields,
                          int& insertMode, int& hideInserted);

    // The serial trace views: "&Hide Inserted Fields" checked and hidden with the insert mode.
    void SetHideOptions(bool hide) { hideOptions_ = hide; }
    // The hardware information text of the parent's trace (read when its cache is ready).
    void SetTraceHardwareText(std::optional<std::string> text) { traceText_ = std::move(text); }

    int GetSelectedCount() const { return static_cast<int>(selected_.size()); }
    const CFieldDefinitionArray& GetSelectedFields() const { return selected_; }
    const panes::BoardIdentity& GetBoard() const { return board_; }

    QListWidget* List() const { return list_; }
    QCheckBox* HideBox() const { return hide_; }
    void FillList();
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    panes::FieldNameSource source_;
    NameExpander expand_;
    const CFieldDefinitionArray& all_;
    const CFieldDefinitionArray& shown_;
    int& insertMode_;
    int& hideInserted_;
    bool hideOptions_ = false;
    std::optional<std::string> traceText_;
    panes::BoardIdentity board_;
    CFieldDefinitionArray selected_;
    QListWidget* list_;
    QCheckBox* hide_;
    QWidget* separator_;
    QRadioButton* before_;
    QRadioButton* after_;
};
