#pragma once
// Loads the link: after the block interval sends one block of the number of
// echo messages asked for, of a chosen size, then is idle again; counts the
// messages handed over and the echoes received. Consumer slot 6 from
// construction to destruction.

#include "comm/DeviceMessageConsumer.h"
#include "comm/ui/DeviceDialogContext.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class CCommunicationTestDlg : public QDialog, public IDeviceMessageConsumer {
    Q_OBJECT
public:
    static constexpr int kConsumerSlot = 6;

    explicit CCommunicationTestDlg(DeviceDialogContext context, QWidget* parent = nullptr);
    ~CCommunicationTestDlg() override;

    int DoModal();
    bool OnDeviceMessage(CMessage* message) override;

    QLineEdit* CountEdit() const { return count_; }
    QLineEdit* SizeEdit() const { return size_; }
    QLineEdit* IntervalEdit() const { return interval_; }
    QLabel* RxText() const { return rxText_; }
    QLabel* TxText() const { return txText_; }
    QPushButton* OkButton() const { return ok_; }
    bool IsRunning() const;
    int Sent() const { return sent_; }
    int Received() const { return received_; }

    // OK: starts the test.
    void accept() override;
    // Cancel: stops a running test, closes an idle or failed one.
    void reject() override;
    // The timer's tick: the one block, then idle.
    void SendBlock();

private:
    void Refresh();
    void EnableStart(bool on);

    DeviceDialogContext context_;
    QLineEdit *count_, *size_, *interval_;
    QLabel *rxText_, *txText_;
    QPushButton* ok_;
    QTimer* timer_;
    int blockCount_ = 1;
    std::vector<std::uint8_t> payload_;
    int sent_ = 0, received_ = 0;
    bool failed_ = false;
};
