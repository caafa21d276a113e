#pragma once
// "Trace Verifcation": the CRC and sequence number check of a range of a
// serial trace on the dialog's worker thread, its lines in a report (a
// history control) that can be copied. "&Verify" starts a check, Cancel
// stops it at the next packet and closes the dialog. Ctrl+C in the report
// copies its selection (the history control does that itself).

#include "trace/serial/SerialPacketChecker.h"

#include <QDialog>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CSerialTrace;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace grid { class CHistoryCtrl; }

class CTraceCheckDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kCopyCommand = 57634;
    static constexpr unsigned kClearReportCommand = 34191;

    // source: the packets to check (a test's, or null for the trace's own).
    explicit CTraceCheckDlg(CSerialTrace& trace, QWidget* parent = nullptr, ISerialCheckSource* source = nullptr);
    ~CTraceCheckDlg() override;

    // Set by the caller before exec (mode 0 CRCs, 1 sequence numbers, 2 both).
    void SetRange(int from, int to) { from_ = from; to_ = to; }
    void SetMode(int mode) { mode_ = mode; }
    void SetCrcOnly(bool on) { crcOnly_ = on; }

    // The "&Verify" button: takes the controls and starts a check.
    void StartCheck();
    bool IsChecking() const { return checking_.load(); }
    // Stops a check and joins the worker: the trace may go after it.
    void StopWorker();
    // The edits' leave handlers ("From" then "To" follow one another).
    void OnFromLeft();
    void OnToLeft();
    void CopyReport();

    grid::CHistoryCtrl* Report() const { return report_; }
    QLineEdit* FromEdit() const { return fromEdit_; }
    QLineEdit* ToEdit() const { return toEdit_; }
    QPushButton* VerifyButton() const { return verifyButton_; }
    QRadioButton* ModeButton(int mode) const { return modeButtons_[mode]; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void WorkerLoop();
    void RunCheck(int from, int to, int mode);
    int ClampLine(int line) const;

    CSerialTrace& trace_;
    ISerialCheckSource* source_ = nullptr;
    int from_ = 0;
    int to_ = 0;
    int mode_ = -1;
    bool crcOnly_ = false;
    std::uint32_t trigger_ = 0;
    std::uint32_t count_ = 0;
    grid::CHistoryCtrl* report_ = nullptr;   // 2263
    QProgressBar* progress_ = nullptr;       // 2261
    QLabel* percent_ = nullptr;              // 2264
    QLineEdit* fromEdit_ = nullptr;          // 2256
    QLineEdit* toEdit_ = nullptr;            // 2257
    QRadioButton* modeButtons_[3] = {};      // 2258
    QPushButton* verifyButton_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<bool> checking_{false};
    std::mutex lock_;                        // the start request and the worker
    std::condition_variable wake_;
    bool startPending_ = false;
    int runFrom_ = 0, runTo_ = 0, runMode_ = 0;
    std::thread worker_;
};
