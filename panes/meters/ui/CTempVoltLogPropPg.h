#pragma once
// The "Log" page of the temperature and voltage options: whether each sample
// is written to a ".tvf" file, and its name (typed or browsed for).

#include "panes/meters/TempVoltModel.h"
#include "uikit/PropertyPage.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

class CTempVoltLogPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    CTempVoltLogPropPg(std::string logFolder, QWidget* parent = nullptr);

    void Load(const meters::TempVoltSettings& s);
    void Save(meters::TempVoltSettings& s) const;

    QCheckBox* LogCheck() const { return log_; }
    QLineEdit* FileEdit() const { return file_; }
    QToolButton* BrowseButton() const { return browse_; }

private:
    void OnLogToFile();
    void OnBrowse();

    std::string logFolder_;
    QCheckBox* log_;
    QLineEdit* file_;
    QToolButton* browse_;
};
