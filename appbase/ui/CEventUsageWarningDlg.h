#pragma once
// A warning with the choice not to show it again, kept in the profile
// section named by the caller ("DontShowAgain" 1 once chosen). Once chosen
// it shows only when the caller says so (the Ctrl key held).

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;

class CEventUsageWarningDlg : public QDialog {
    Q_OBJECT
public:
    CEventUsageWarningDlg(const std::string& text, const std::string& section, QWidget* parent = nullptr);

    // The profile key of a section.
    static std::string SectionKey(const std::string& section);
    // The user chose not to see the warning of this section again.
    static bool IsSuppressed(const std::string& section);
    // Runs the dialog (through the kit's modal runs); stores the choice.
    int DoModal();

    QCheckBox* DontShowBox() const { return dontShow_; }
    QLabel* TextLabel() const { return text_; }

private:
    std::string section_;
    QLabel* text_;
    QCheckBox* dontShow_;
};
