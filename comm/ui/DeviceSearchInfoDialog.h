#pragma once
// The search wait box: shown, modeless, while a device search runs. Its
// close box cancels the search (the dispatcher then destroys the box).

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;
namespace plat { class MessageBus; }

class CDeviceSearchInfoDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimerPeriodMs = 250;

    // Shows the box at once; the cancel request goes to bus (the main bus when null).
    explicit CDeviceSearchInfoDialog(QWidget* parent = nullptr, plat::MessageBus* bus = nullptr);

    QString Text() const;
    QProgressBar* Progress() const { return progress_; }
    // One step of the progress bar; it starts over past its end.
    void Step();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RequestCancel();

    QLabel* text_;
    QProgressBar* progress_;
    QTimer* timer_;
    plat::MessageBus* bus_;
};
