#pragma once
// The IPMI log bar: records the IPMI bus traffic and the module management
// events that the instrument captures (device command 314), one decoded
// line per transaction or event, with triggers and the optional decoder
// library. Data replies may arrive on any thread: OnIpmiData only queues
// their words and posts the decoding to the GUI thread, which drains the
// queue in slices so that the window stays responsive.

#include "panes/logs/IpmiDecoder.h"
#include "panes/logs/IpmiDecoderLibrary.h"
#include "panes/logs/IpmiWordQueue.h"
#include "panes/logs/LogServices.h"

#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class QAction;
class QMenu;
namespace uikit { class DockingMenuItems; }
class CLogBarLines;
namespace grid { class CHistoryCtrl; }

class CIpmiLog : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "ipmi_status.log";
    // Words decoded between two looks at the clock, and the longest slice.
    static constexpr std::size_t kBatchWords = 2048;
    static constexpr std::chrono::milliseconds kSliceBudget{20};

    CIpmiLog(logs::LogBarServices services, QWidget* parent = nullptr);
    ~CIpmiLog() override;

    // A command 314 reply's payload; any thread.
    void OnIpmiData(const std::uint8_t* payload, std::size_t length);
    // 1 connected, 2 lost (being re-established), else disconnected.
    void OnConnectionChanged(int state);
    bool IsLogging() const { return logging_.load(); }
    bool IsIpmiAvailable() const;

    void OnStartLogging();
    void OnStopLogging() { StopLogging(false); }
    void OnTriggerSettings();
    void OnOptions();
    void OnMoveToTop();

    QMenu* ContextMenu();
    QAction* StartAction() const { return start_; }
    QAction* StopAction() const { return stop_; }
    QAction* TriggerAction() const { return trigger_; }
    QAction* AdvancedAction() const { return advanced_; }
    QAction* RightAlignAction() const { return rightAlign_; }
    QAction* ShowDataAction() const { return showData_; }
    QAction* ShowEventAction() const { return showEvent_; }
    QAction* ShowResetAction() const { return showReset_; }
    QAction* CopyAction() const { return copy_; }
    QAction* ClearAction() const { return clear_; }
    QAction* MoveToTopAction() const { return moveToTop_; }
    QAction* OptionsAction() const { return options_; }
    uikit::DockingMenuItems& Docking() const { return *docking_; }

    grid::CHistoryCtrl* List() const { return list_; }
    CLogBarLines& Lines() const { return *lines_; }
    // The log folder (with its trailing '/') after a change in the options.
    void SetLogFolder(const std::string& folder);
    const logs::CIpmiDecoder& Decoder() const { return decoder_; }
    bool DecoderLoaded() const { return library_.IsLoaded(); }
    std::size_t QueuedWords() const { return queue_.Size(); }

    // The Log lines, one "\n" between two; a line's colour by index.
    QString toPlainText() const;
    std::uint32_t LineColor(int index) const;
    // The longest time one decoding slice took since the last call.
    std::chrono::microseconds TakeLongestSlice();

private:
    bool StopLogging(bool byTrigger);
    bool SendLogging(bool on);
    void ResetForStart();
    void PostStateLine(const char* text);
    void ProcessQueue();
    void PostProcess();
    void AddLine(int kind, const std::string& text, int result);
    void UpdateActions();
    void SaveDisplay();

    logs::LogBarServices services_;
    grid::CHistoryCtrl* list_ = nullptr;
    std::unique_ptr<CLogBarLines> lines_;
    logs::CIpmiDecoder decoder_;
    logs::CIpmiDecoderLibrary library_;
    logs::CIpmiWordQueue queue_;
    std::mutex dataLock_;
    std::atomic<bool> logging_{false};
    std::atomic<bool> posted_{false};
    std::chrono::microseconds longestSlice_{0};
    std::vector<logs::IpmiLine> pending_;

    QMenu* menu_ = nullptr;
    QAction* start_ = nullptr;
    QAction* stop_ = nullptr;
    QAction* trigger_ = nullptr;
    QAction* advanced_ = nullptr;
    QAction* rightAlign_ = nullptr;
    QAction* showData_ = nullptr;
    QAction* showEvent_ = nullptr;
    QAction* showReset_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* clear_ = nullptr;
    QAction* moveToTop_ = nullptr;
    QAction* options_ = nullptr;
    uikit::DockingMenuItems* docking_ = nullptr;
};
