#pragma once
// "Protocol Checker Options": the checker's operating mode, sent to the
// instrument at once on OK, and the workspace's run control. PCI Express
// checkers have no operating modes to choose; OK still sends the mode,
// unchanged.

#include "uikit/PropertySheet.h"

namespace pchk {

class CBatDocument;
class CBATOptionsControlPropPg;
class CBATOptionsOperatingModesPropPg;

class CBATOptionsPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    explicit CBATOptionsPropSheet(CBatDocument& document, QWidget* parent = nullptr);
    ~CBATOptionsPropSheet() override;

    CBATOptionsOperatingModesPropPg* OperatingModesPage() const { return modes_; }
    CBATOptionsControlPropPg* RunControlPage() const { return control_; }

    // Runs the sheet; on OK the workspace takes the run control, the
    // document takes the new mode, is marked modified and the mode goes to
    // the instrument (404).
    static bool Run(CBatDocument& document, QWidget* parent);

private:
    CBatDocument& document_;
    CBATOptionsOperatingModesPropPg* modes_ = nullptr;
    CBATOptionsControlPropPg* control_ = nullptr;
};

} // namespace pchk
