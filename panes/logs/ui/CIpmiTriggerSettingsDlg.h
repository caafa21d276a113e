#pragma once
// The IPMI log's "Trigger Settings" dialog: halt on trigger, and the
// conditions on data (address, direction, value), on the ENABLE# event, on
// the GA and present-signal event and on reset. The bar fills the texts and
// rebuilds its trigger from them afterwards.

#include "panes/logs/IpmiTrigger.h"
#include "setup/ui/CResizableDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class CBinEdit;
class CGaEdit;
class CRwEdit;
namespace grid { class CHexEdit; }

class CIpmiTriggerSettingsDlg : public CResizableDialog {
    Q_OBJECT
public:
    explicit CIpmiTriggerSettingsDlg(QWidget* parent = nullptr);

    void SetRightAlign(bool on) { rightAlign_ = on; }
    void SetTexts(const logs::IpmiTriggerTexts& texts) { texts_ = texts; }
    // The dialog's fields as they stand (also after Cancel: what it showed).
    logs::IpmiTriggerTexts Texts() const;

    QCheckBox* HaltBox() const { return halt_; }
    QCheckBox* DataBox() const { return data_; }
    QCheckBox* Event1Box() const { return event1_; }
    QCheckBox* Event2Box() const { return event2_; }
    QCheckBox* ResetBox() const { return reset_; }
    grid::CHexEdit* AddressEdit() const { return address_; }
    CRwEdit* DirectionEdit() const { return direction_; }
    QLabel* DirectionLabel() const { return directionLabel_; }
    grid::CHexEdit* ValueEdit() const { return value_; }
    CBinEdit* EnableEdit() const { return enable_; }
    CGaEdit* GaEdit() const { return ga_; }
    CBinEdit* Ps0Edit() const { return ps0_; }
    CBinEdit* Ps1Edit() const { return ps1_; }

protected:
    void OnInitDialog() override;

private:
    bool rightAlign_ = false;
    logs::IpmiTriggerTexts texts_;
    QCheckBox* halt_ = nullptr;
    QCheckBox* data_ = nullptr;
    QCheckBox* event1_ = nullptr;
    QCheckBox* event2_ = nullptr;
    QCheckBox* reset_ = nullptr;
    grid::CHexEdit* address_ = nullptr;
    QLabel* directionLabel_ = nullptr;
    CRwEdit* direction_ = nullptr;
    grid::CHexEdit* value_ = nullptr;
    CBinEdit* enable_ = nullptr;
    CGaEdit* ga_ = nullptr;
    CBinEdit* ps0_ = nullptr;
    CBinEdit* ps1_ = nullptr;
};
