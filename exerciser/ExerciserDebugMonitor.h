#pragma once
// The debug monitor: a console onto the instrument's firmware memory and
// raw trace. It turns the lines typed at its prompt into debug memory
// accesses (command 13) and raw trace reads (command 41), decodes their
// replies into the console, saves the raw trace with the problem report's
// checked reader and writer, and runs and records scripts of its own
// commands. The console widget is reached through IDebugMonitorConsole, the
// device through the frame services. GUI thread only; every step waits for
// a reply, so nothing here runs inside a send.

#include "comm/RawTraceDump.h"
#include "exerciser/ExerciserDebugCommands.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class CMessage;
namespace appbase { class IFrameServices; }

namespace exer {

class IDebugMonitorConsole {
public:
    virtual ~IDebugMonitorConsole() = default;
    // Appends at the end; the input starts after it.
    virtual void Print(const std::string& text) = 0;
    // Prints "\r\n" and the prompt; the input starts after it.
    virtual void ShowPrompt(const std::string& prompt) = 0;
    // Replaces the input (history lines, script lines).
    virtual void SetInput(const std::string& text) = 0;
    virtual void Beep() = 0;
    // The chosen file, or none on Cancel.
    virtual std::optional<std::string> OpenFile(const std::string& title, const std::string& filter) = 0;
    virtual std::optional<std::string> SaveFile(const std::string& title, const std::string& filter) = 0;
};

class CExerciserDebugMonitor {
public:
    static constexpr std::size_t kHistoryLines = 25;
    static constexpr std::uint64_t kScriptFileLimit = 1 << 20;

    // frame null: the registered frame services.
    CExerciserDebugMonitor(IDebugMonitorConsole& console, appbase::IFrameServices* frame = nullptr);
    ~CExerciserDebugMonitor();
    CExerciserDebugMonitor(const CExerciserDebugMonitor&) = delete;
    CExerciserDebugMonitor& operator=(const CExerciserDebugMonitor&) = delete;

    // The help text with its prompt request, and one more prompt request.
    void Start();
    // Replies of commands 13 and 41 (true: taken); other commands are not.
    bool OnReply(const CMessage& message);

    // ---- Keys
    // Enter: the text of the line under the caret and the input typed since
    // the input start.
    void Enter(const std::string& caretLine, const std::string& input);
    void Escape();
    // q or Q: true when the key is to be typed.
    bool QuitKey();
    // h, H or ?: true when the key is to be typed; then HelpKeyTyped shows the help.
    bool HelpKeyAllowed();
    void HelpKeyTyped();
    // Up and Down: the history line that replaces the input ("" clears it).
    std::string HistoryUp();
    std::string HistoryDown();

    // ---- State
    bool IsReady() const { return ready_; }                   // input accepted
    bool IsCommandRunning() const { return command_.has_value(); }
    std::optional<DebugCommand> CurrentCommand() const { return command_; }
    bool IsRunningScript() const { return running_; }
    bool IsRecording() const { return recording_; }
    bool IsSavingRawTrace() const { return dump_.IsOpen(); }
    const std::string& Prompt() const { return prompt_; }
    const std::deque<std::string>& History() const { return history_; }
    std::uint32_t LoopCount() const { return loopCount_; }

private:
    appbase::IFrameServices& Frame() const;
    void Print(const std::string& text) { console_.Print(text); }
    bool Send(std::uint16_t command, const std::vector<std::uint8_t>& payload);
    bool SendAccess(std::uint32_t operation, std::uint32_t address, std::uint32_t count,
                    std::optional<std::uint32_t> data = std::nullopt);
    bool RequestPrompt();
    void ShowPrompt();
    void EndCommand();
    void EndCommandAndPrompt();
    void AddHistory(const std::string& line);

    void RunLine(const std::string& line);
    bool StartCommand(const DebugCommandInfo& info);   // true while it runs on
    void Continue(const std::string& input);
    void OnAccessReply(const CMessage& message);
    void OnRawTraceReply(const CMessage& message);
    void StartRawTrace();
    void EndRawTrace(const std::string& text);
    void StartRunScript();
    void StartRecording();
    void EndRecording();
    std::optional<std::string> NextScriptLine();
    void RunNextScriptLine();
    void FeedWaitingCommand();
    void EndScript();
    std::uint32_t ElementWidth() const;
    void ReadTraceBlock();
    void ReadTimeBlock();

    IDebugMonitorConsole& console_;
    appbase::IFrameServices* frame_;

    std::optional<DebugCommand> command_;
    std::vector<std::string> tokens_;
    bool ready_ = false;
    bool noTarget_ = false;

    // Command state.
    std::uint32_t nextAddress_ = 0;
    std::uint32_t shownAddress_ = 0;
    std::uint32_t elementSize_ = 4;
    std::uint32_t blockSize_ = 0x100;
    bool pcie_ = false;
    bool upstream_ = true;
    std::uint32_t tracePage_ = 0;
    std::uint32_t traceLine_ = 0;      // line within the page
    std::uint32_t traceLines_ = 8;     // lines per read
    std::uint32_t traceBase_ = 0;
    std::uint64_t traceStop_ = 0;
    std::uint32_t timeBlock_ = 0;
    std::int64_t timeSum_ = 0;

    std::string prompt_ = "UNDEF: ";
    std::string busName_ = "UNDEF";
    std::deque<std::string> history_;
    int historyPosition_ = -1;

    // Raw trace save.
    std::string rawTraceName_;
    std::string rawTraceTemp_;
    qb::comm::CRawTraceDump dump_;
    bool rawTraceWaiting_ = false;   // the header is asked for

    // Scripts.
    bool running_ = false;
    bool recording_ = false;
    std::uint32_t loopCount_ = 1;
    std::deque<std::string> script_;          // lines still to run, or the recording
    std::vector<std::string> scriptCopy_;     // the whole script for the next pass
};

} // namespace exer
