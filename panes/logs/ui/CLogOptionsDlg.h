#pragma once
// The options dialog of a log bar: line limit, time-stamp format and log
// file. The bar fills the fields, runs the dialog and reads them back; the
// dialog keeps nothing but its own placement. The status log and IPMI log
// dialogs differ only in caption and placement name.

#include "setup/ui/CResizableDialog.h"

#include <array>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

class CLogOptionsDlg : public CResizableDialog {
    Q_OBJECT
public:
    struct Fields {
        std::string fileName;
        bool logToFile = false;
        int timeFormat = 1;          // index 0 to 6
        unsigned entries = 500;      // 1 to 32000
        std::string logFolder;       // the file dialog's start folder
    };

    CLogOptionsDlg(const QString& caption, std::string placement, QWidget* parent);

    void SetFields(const Fields& fields) { fields_ = fields; }
    const Fields& GetFields() const { return fields_; }

    QLineEdit* EntriesEdit() const { return entries_; }
    QCheckBox* LogToFileBox() const { return logToFile_; }
    QLineEdit* FileNameEdit() const { return fileName_; }
    QToolButton* BrowseButton() const { return browse_; }
    QRadioButton* FormatButton(int index) const { return formats_.at(static_cast<std::size_t>(index)); }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void OnLogToFile();
    void OnBrowse();
    bool ReadControls();

    Fields fields_;
    QLineEdit* entries_ = nullptr;
    std::array<QRadioButton*, 7> formats_{};
    QCheckBox* logToFile_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QToolButton* browse_ = nullptr;
};
