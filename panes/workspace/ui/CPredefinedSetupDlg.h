#pragma once
// "Load Predefined Setup": the examples of the connected board's bus with
// their descriptions. After OK the caller opens folder + file name.

#include "setup/ui/CResizableDialog.h"

#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace workspace {

class CPredefinedSetupDlg : public CResizableDialog {
    Q_OBJECT
public:
    // programFolder with its trailing slash; busType of the connected board (0 without one).
    CPredefinedSetupDlg(const std::string& programFolder, int busType, QWidget* parent = nullptr);

    std::string description;
    std::string fileName;
    std::string folder;

    QListWidget* List() const { return list_; }
    QLabel* Description() const { return description_; }
    QPushButton* OkButton() const { return ok_; }
    void OnSelChange();
    void accept() override;

private:
    QListWidget* list_;
    QLabel* description_;
    QPushButton* ok_;
};

} // namespace workspace
