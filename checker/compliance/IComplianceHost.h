#pragma once
// What the compliance test executer needs of its owner (the compliance
// sheet): the posts that step a run, result lines, the test items and the
// catalogue, the connection state, the modal prompts and a one-shot timer.
// Everything is called on the GUI thread.

#include "checker/compliance/ComplianceDevice.h"
#include "checker/compliance/ComplianceScript.h"
#include "comm/HwInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCommDispatcher;

namespace compliance {

// The messages the executer posts to its owner, which hands them back.
inline constexpr unsigned kMsgEndOfTest = 0x820E;       // OnEndOfTest
inline constexpr unsigned kMsgNextStep = 0x820F;        // OnNextStep
inline constexpr unsigned kMsgExecuteStatement = 0x8210; // ExecuteStatement(wParam)

// Result line kinds.
enum ResultKind : int { kResultInfo = 0, kResultError = 1, kResultPassed = 2, kResultPassedNa = 3, kResultFailed = 4 };

// Message box styles and answers.
enum BoxStyle : int { kBoxOk = 0, kBoxOkCancel = 1, kBoxYesNo = 4 };
enum BoxIcon : int { kIconInformation = 0x40, kIconQuestion = 0x20, kIconWarning = 0x30 };
enum BoxAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// What the IUT transaction dialog is given.
struct IutRequest {
    std::vector<std::string> lines;
    std::string testName;
    std::string title;
    std::string description;
    std::uint32_t halvarexConfigAddress = 0;
    std::uint64_t ioBase = 0;
    std::uint64_t memoryBase = 0;
    std::uint64_t memoryBase64 = 0;
    std::uint64_t addrOffset = 0;
};
enum class IutAnswer { Ok, Cancel, Stop };

class IComplianceHost {
public:
    virtual ~IComplianceHost() = default;

    // Queues a message for the GUI thread; it comes back to the executer
    // (OnEndOfTest, OnNextStep, ExecuteStatement) in the order posted.
    virtual void PostMessage(unsigned message, int wParam) = 0;
    virtual void AddResult(int kind, const std::string& text, const std::string& testName) = 0;
    // The setup page's item at an index; false when there is none.
    virtual bool GetTestItem(int index, CCompTestItem& item) = 0;
    virtual std::string GetTestTitle(const std::string& testId) = 0;
    virtual std::string GetTestDescription(const std::string& testId) = 0;
    virtual bool IsConnected() = 0;
    // A modal box owned by the sheet; returns a BoxAnswer.
    virtual int MessageBox(const std::string& text, const std::string& caption, int style, int icon) = 0;
    virtual IutAnswer ShowIutDialog(const IutRequest& request) = 0;
    // A one-shot timer (a precise GUI-thread timer in the program, an
    // injected clock in tests): fire runs once after ms milliseconds unless
    // cancelled first. Returns its token, never 0.
    virtual std::uint64_t StartOneShotTimer(unsigned ms, std::function<void()> fire) = 0;
    virtual void CancelOneShotTimer(std::uint64_t token) = 0;
    // The run state changed: the sheet updates its buttons.
    virtual void UpdateButtons() {}
    // The run controls, switched off when the exerciser is not ready.
    virtual void EnableRunControls(bool /*enable*/) {}
    // The sheet's device list (the scanned functions).
    virtual int GetDeviceCount() { return 0; }
    virtual bool GetDeviceInfo(int /*index*/, CompCheckDeviceInfo& /*device*/) { return false; }
    // ---- The setup page's tests and the catalogue (a run's selection and report)
    // The item indices of the implemented and checked tests, and of all tests.
    virtual std::vector<int> GetSelectedTestIndices() { return {}; }
    virtual std::vector<int> GetAllTestIndices() { return {}; }
    // The catalogue index of a test ID; -1 when the catalogue has none.
    virtual int FindTestIndex(const std::string& /*testId*/) { return -1; }
    // The setup page's Repeat flag: a failed test may run again.
    virtual bool GetRepeat() { return false; }
    // The sheet's caption, its test pages emptied and loaded again.
    virtual void SetCaption(const std::string& /*caption*/) {}
    virtual void ClearTests() {}
    virtual void ReloadTests() {}
    // The notice's layout: the flowing one, or the tabbed one.
    virtual bool UseFlowingNotice() { return true; }
    // Shows the written report in the desktop's viewer.
    virtual void OpenReport(const std::string& /*path*/) {}
    // Moves a file or folder (a link itself, never its target) to the
    // desktop's trash: 0 moved, 1 there is no trash, -1 it failed.
    virtual int MoveToTrash(const std::string& /*path*/) { return 1; }
    // The script debugger window, made on demand with the sheet as parent.
    virtual std::unique_ptr<IComplianceDebugger> CreateDebugger() { return nullptr; }

    // ---- The main frame's calls to an open sheet (it sits in consumer slot 8)
    // 1 the analyzer triggered, 2 the protocol checker found violations.
    virtual void OnTriggered(int /*kind*/) {}
    // A completed or halted trace, to be read through the dispatcher.
    virtual void OnTraceCompleted(CCommDispatcher* /*dispatcher*/) {}
    // The trace load ended with a trace, or with an empty one.
    virtual void OnTraceLoaded() {}
    virtual void OnTraceEmpty() {}
    virtual void OnConnectionChanged(int /*state*/) {}
    virtual void OnBoardInfoChanged(const HwInfo_T& /*record*/) {}
};

} // namespace compliance
