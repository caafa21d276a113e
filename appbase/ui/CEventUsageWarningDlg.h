#pragma once
// A warning with the choice to see it only while the CONTROL key is held:
// "CtrlDown" 1 in the profile section of the warning. One class serves
// several warnings, each under its own section; the dialog writes its choice
// back when it goes, shown or not.

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QLabel;

class CEventUsageWarningDlg : public QDialog {
    Q_OBJECT
public:
    // The analyzer run's warning under "EventUsageWarningDlg".
    explicit CEventUsageWarningDlg(QWidget* parent = nullptr);
    // Another warning: its text under its own section.
    CEventUsageWarningDlg(const std::string& text, const std::string& section, QWidget* parent = nullptr);
    ~CEventUsageWarningDlg() override;

    static const char* const kDefaultText;
    static const char* const kDefaultSection;   // "EventUsageWarningDlg"

    // The profile key of a section.
    static std::string SectionKey(const std::string& section);
    // Makes section the dialog's and reads its "CtrlDown" into the box's value.
    void LoadDontShowAgain(const std::string& section);
    int GetCtrlDown() const { return ctrlDown_; }
    // "CtrlDown" is 1 in the section: the warning shows only with CONTROL held.
    static bool IsSuppressed(const std::string& section);
    // Whether the CONTROL key is down now (tests set the answer).
    static bool ControlKeyDown();
    static void SetControlKeyForTesting(std::optional<bool> down);
    // Whether the warning is due: always while "CtrlDown" is 0, else only with CONTROL.
    bool ShouldShow() const { return ctrlDown_ == 0 || ControlKeyDown(); }
    // Runs the dialog (through the kit's modal runs): "Continue" takes the
    // box's state, Escape leaves the value as it was.
    int DoModal();

    QCheckBox* DontShowBox() const { return ctrlBox_; }
    QLabel* TextLabel() const { return text_; }

private:
    void Build(const std::string& text);

    std::string section_;
    int ctrlDown_ = 0;
    QLabel* text_ = nullptr;
    QCheckBox* ctrlBox_ = nullptr;
};
