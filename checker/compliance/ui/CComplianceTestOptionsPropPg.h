#pragma once
// The compliance sheet's "Transcript" page: the run's result lines in a
// history control of 1024 lines, coloured by kind and echoed to the main
// frame's status log; its context menu copies the selection or clears it.

#include "uikit/PropertyPage.h"

#include <string>

class QGroupBox;
namespace grid { class CHistoryCtrl; }

namespace compliance {

class CComplianceTestOptionsPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CComplianceTestOptionsPropPg(QWidget* parent = nullptr);

    // One line: kind 1 a failure note, 2 passed, 3 passed N/A, 4 failed,
    // others a note. closing: the line only goes to the status log.
    void AddResult(int kind, const std::string& comment, const std::string& name, bool closing = false);
    grid::CHistoryCtrl* History() const { return history_; }
    void ClearReport();

private:
    void ShowMenu(const QPoint& globalPos);

    QGroupBox* group_;
    grid::CHistoryCtrl* history_;
};

} // namespace compliance
