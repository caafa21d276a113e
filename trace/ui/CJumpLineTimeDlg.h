#pragma once
// "Jump to Line/Time": an absolute or relative line (or packet) number, or
// an absolute or relative time with its unit. Both trace views run it: the
// caller fills the members, runs the dialog and, on OK, reads them back.
// Focus on a field chooses its kind; numbers that do not parse keep the
// dialog open.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

class CJumpLineTimeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CJumpLineTimeDlg(QWidget* parent = nullptr);

    // The units of both combo boxes; the eighth is "symbols" in packet mode,
    // else "clocks".
    static constexpr int kUnitCount = 8;
    static const char* UnitText(int unit, bool packetMode);

    int m_nJumpKind = -1;   // 0 line, 1 relative line, 2 time, 3 relative time; -1 none
    int m_nAbsLine = 0;
    int m_nRelLine = 0;
    double m_dRelTime = 0.0;
    double m_dAbsTime = 0.0;
    int m_nAbsTimeUnit = 2;
    int m_nRelTimeUnit = 2;
    int m_bPacketMode = 0;

    // 1 OK, 2 Cancel, 3 ended from outside.
    int DoModal();
    void EndDialog(int result) { done(result); }

    QRadioButton* KindButton(int kind) const { return kinds_[kind]; }
    QLineEdit* AbsLineEdit() const { return absLine_; }
    QLineEdit* RelLineEdit() const { return relLine_; }
    QLineEdit* AbsTimeEdit() const { return absTime_; }
    QLineEdit* RelTimeEdit() const { return relTime_; }
    QComboBox* AbsUnitCombo() const { return m_AbsTimeUnitCombo; }
    QComboBox* RelUnitCombo() const { return m_RelTimeUnitCombo; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    // Members to controls, and back (false, with the message shown and the
    // field focused, when a number does not parse).
    void ShowValues();
    bool ReadValues();
    void SelectKind(int kind);

    QComboBox* m_RelTimeUnitCombo;
    QComboBox* m_AbsTimeUnitCombo;
    QRadioButton* kinds_[4];
    QLineEdit* absLine_;
    QLineEdit* relLine_;
    QLineEdit* relTime_;
    QLineEdit* absTime_;
    int m_bInitializing = 0;
};
