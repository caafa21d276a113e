#pragma once
// "Conditions": chooses any set of the named conditions of a conditions
// field, one check item per condition; the choice is a 64-bit condition
// word (bit i for condition i). Title and settings section are the field's
// name. The caller loads the members, runs the dialog and reads the word
// after OK.

#include "setup/ui/CResizableDialog.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class CMnemonicConditionsDlg : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int kFirstItemId = 10000;

    explicit CMnemonicConditionsDlg(QWidget* parent = nullptr);

    std::string fieldName;
    std::vector<std::string> conditions;
    std::array<std::uint32_t, 2> conditionWord{};   // low, high

    QTreeWidget* Tree() const { return tree_; }
    void OnSelectAll() { SetAll(true); }
    void OnSelectNone() { SetAll(false); }

protected:
    void OnInitDialog() override;

private:
    void SetAll(bool checked);
    void OnItemChanged(QTreeWidgetItem* item);

    QTreeWidget* tree_;
    bool filling_ = false;
};
