#pragma once
// The "Operating Modes" page of the protocol checker's options: the clear
// on analyzer run box, the lock modes and the clear modes.

#include "checker/protocol/BatLayoutRules.h"
#include "uikit/PropertyPage.h"

class QButtonGroup;
class QCheckBox;
class QRadioButton;

namespace pchk {

class CBATOptionsOperatingModesPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CBATOptionsOperatingModesPropPg(QWidget* parent = nullptr);

    // The controls preset from the fields, and the fields read back.
    void SetControls(const OperatingModeControls& controls);
    OperatingModeControls Controls() const;

    QCheckBox* ClearOnAnalyzerRunBox() const { return clearOnRun_; }
    QRadioButton* LockOnFirstButton() const { return lockFirst_; }
    QRadioButton* AccumulateButton() const { return accumulate_; }
    QRadioButton* ManualClearButton() const { return manualClear_; }
    QRadioButton* AutomaticClearButton() const { return automaticClear_; }

private:
    QCheckBox* clearOnRun_;
    QRadioButton* lockFirst_;
    QRadioButton* accumulate_;
    QRadioButton* manualClear_;
    QRadioButton* automaticClear_;
    QButtonGroup* lockGroup_;
    QButtonGroup* clearGroup_;
};

} // namespace pchk
