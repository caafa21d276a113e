#pragma once
// "Field Properties": how one event-pattern field is matched: Not, Range,
// 64 bit, one or two DWORDs and the sequence rule. The caller fills the
// values and options, runs the dialog and reads the values after OK.
// Widen-only; placement under "FieldPropertiesDialog".

#include "panes/ui/FieldColumnRules.h"
#include "setup/ui/CResizableDialog.h"

#include <array>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;

class CFieldPropertiesDlg : public CResizableDialog {
    Q_OBJECT
public:
    explicit CFieldPropertiesDlg(QWidget* parent = nullptr);

    std::string description;
    panes::FieldPropertiesValues values;
    panes::FieldPropertiesOptions options;

    QCheckBox* NotBox() const { return not_; }
    QCheckBox* RangeBox() const { return range_; }
    QCheckBox* WideBox() const { return wide_; }
    QButtonGroup* DwordButtons() const { return dwords_; }
    QButtonGroup* SequenceButtons() const { return sequence_; }
    QGroupBox* DwordGroup() const { return dwordGroup_; }
    QGroupBox* SequenceGroup() const { return sequenceGroup_; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ToControls();
    void FromControls();
    void OnDwordClicked();
    void OnRangeClicked();

    panes::FieldPropertiesShown shown_;
    QLabel* description_;
    QCheckBox* not_;
    QCheckBox* range_;
    QCheckBox* wide_;
    QGroupBox* dwordGroup_;
    QButtonGroup* dwords_;
    QGroupBox* sequenceGroup_;
    QButtonGroup* sequence_;
};
