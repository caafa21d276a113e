#pragma once
// The release countdown: shown by the host that holds an instrument when
// another host asks for it. Yes releases, No keeps; after 120 seconds
// without an answer the device is released as if Yes had been pressed.

#include <QDialog>

#include <string>

class QLabel;
class QTimer;

class CRemoteCtrlInfoDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 120;

    explicit CRemoteCtrlInfoDlg(QWidget* parent = nullptr);

    void SetMessageText(const std::string& text);
    // IDOK (1) release, IDCANCEL (2) keep.
    int DoModal();

    // One second of the countdown.
    void Tick();
    int RemainingSeconds() const { return remaining_; }
    QString RemainingText() const;
    QString MessageText() const;
    int Beeps() const { return beeps_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* message_;
    QLabel* remainingLabel_;
    QTimer* timer_;
    int remaining_ = kCountdownSeconds;
    int beeps_ = 0;
};
