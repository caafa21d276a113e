#pragma once
// The memory self test: chooses the tests (automatically for the board in
// normal mode, from the test tree in debug mode), starts them, follows the
// results and progress, and answers failures. Consumer slot 6 from
// construction to destruction.

#include "comm/DeviceMessageConsumer.h"
#include "comm/SelfTestRules.h"
#include "comm/ui/DeviceDialogContext.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CSelftestDlg : public QDialog, public IDeviceMessageConsumer {
    Q_OBJECT
public:
    static constexpr int kConsumerSlot = 6;
    static constexpr const char* kSettingsSection = "SelftestDialog";

    CSelftestDlg(DeviceDialogContext context, QWidget* parent, bool debug);
    ~CSelftestDlg() override;

    int DoModal();
    bool OnDeviceMessage(CMessage* message) override;
    // A result taken by the main frame before the dialog existed; processed on opening.
    void SetPendingMessage(CMessage* message);
    void AbortOnDisconnect();
    bool TestRan() const { return testRan_; }
    bool IsRunning() const { return running_; }

    // The controls, for tests.
    QTreeWidget* Tree() const { return tree_; }
    QTreeWidgetItem* TestItem(int root, int area, int test) const;
    QLineEdit* RepeatEdit() const { return repeat_; }
    QCheckBox* VerifyOnly() const { return verify_; }
    QRadioButton* ErrorHandlingButton(int choice) const { return errorButtons_[static_cast<std::size_t>(choice)]; }
    QPushButton* RunButton() const { return run_; }
    // The entries a Run would send now, in tree order.
    std::vector<selftest::Entry> CheckedEntries() const;
    void Run();

    // Cancel: closes when idle, otherwise asks the instrument to stop and waits.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Initialise();
    void EnableControls(bool on);
    void OnResult(const selftest::Result& result);
    // The error question: its answer goes to the instrument unless the
    // link went while it was up.
    void AskAboutError(const std::string& text);
    void Finish();
    bool Send(std::uint16_t command, const void* payload, std::uint32_t length);
    void SendStop(std::uint32_t instruction);
    int ErrorHandling() const;
    std::string CurrentTestName() const;

    DeviceDialogContext context_;
    bool debug_;
    bool initialised_ = false;
    bool running_ = false, testRan_ = false, errors_ = false, allErrorsAnswer_ = false;
    bool stopAsked_ = false;   // Cancel asked the running test to stop; the board has not answered yet
    QTreeWidgetItem* current_ = nullptr;
    std::unique_ptr<CMessage> pending_;
    // While the error question is up, the results that arrive wait for it.
    QPointer<QDialog> errorBox_;
    std::vector<selftest::Result> waitingResults_;
    bool aborted_ = false;
    QTreeWidget* tree_;
    QLineEdit* repeat_;
    QCheckBox* verify_;
    std::array<QRadioButton*, 3> errorButtons_{};
    QPushButton* run_;
};
