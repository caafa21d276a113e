#pragma once
// The exerciser document: the one place where exerciser command lines become
// device messages and where the exerciser's answers (commands 501 to 600,
// consumer slot 1) are read into the state block and the output window. It
// runs scripts, records them, runs command lists and moves memory files in
// chunks. The windows around it are reached through the seams of
// ExerciserDocSeams.h; device messages through the frame services. GUI
// thread only: a script step or a pane refresh is always posted, never run
// from inside a reply handler.

#include "comm/DeviceMessageConsumer.h"
#include "exerciser/ExerciserCmdDocument.h"
#include "exerciser/ExerciserDocSeams.h"
#include "exerciser/ExerciserStateBlock.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CExerciserCmdParser;
class CMessage;
namespace appbase { class IFrameServices; }

struct ExerciserDocSeams {
    appbase::IFrameServices* frame = nullptr;   // null: the registered frame services
    IExerciserOutput* output = nullptr;
    IExerciserPane* pane = nullptr;
    IExerciserPrompts* prompts = nullptr;
    IExerciserDocFileSystem* files = nullptr;   // null: the real file system
    IExerciserWindows* windows = nullptr;
};

// One "loop" line of a loaded script: positions counted from 1 over the
// stored lines; end -1 while open; count 0 forever; counter -1 until entered.
struct _ScriptLoopInfo {
    std::int32_t start = 0;
    std::int32_t end = -1;
    std::int32_t count = 0;
    std::int32_t counter = -1;
};

// The continue answers that the exerciser accepts now.
struct ExerciserPromptState {
    std::uint32_t newAddress = 0;
    std::uint32_t newValue = 0;
    std::uint32_t same = 0;
    std::uint32_t previous = 0;
    std::uint32_t next = 0;
    std::uint32_t quit = 0;
    bool operator==(const ExerciserPromptState&) const = default;
};

class CExerciserDoc final : public IDeviceMessageConsumer, public IExerciserCmdDocument {
public:
    static constexpr std::uint32_t kChunkSize = 10240;
    static constexpr std::uint32_t kMessageLimit = 0x1400000;   // the largest payload a message may carry

    explicit CExerciserDoc(const ExerciserDocSeams& seams);
    ~CExerciserDoc() override;
    CExerciserDoc(const CExerciserDoc&) = delete;
    CExerciserDoc& operator=(const CExerciserDoc&) = delete;

    // ---- Construction and frame
    // false (with a beep) when another exerciser document holds slot 1.
    bool OnNewDocument(const std::string& baseTitle);
    const std::string& GetTitle() const { return m_title; }
    void OnConnectionChanged(int state) { SetConnected(state == 1); }
    void SetConnected(bool on);
    void ResetExerciser();
    void GetStatus(ExerciserStatus_T& status) const;
    bool IsReady() const;
    bool IsIdle() const;
    ExerciserPromptState GetPromptState() const;
    bool IsConnected() const { return m_connected; }
    bool IsInitialised() const;
    bool IsHostMode() const { return m_hostMode; }
    int GetBusType() const { return m_busType; }
    int GetVariant() const { return m_variant; }
    std::uint32_t GetCurrentCommand() const { return m_currentCommand; }
    bool IsAwaitingReply() const { return m_awaitingReply; }
    const CExerciserStateBlock& StateBlock() const { return m_state; }

    // ---- IExerciserCmdDocument (the parser's questions)
    bool IsScriptRunning() const override { return m_running; }
    bool IsVerifyingScript() const override { return m_verifying; }
    bool IsRecordingScript() const override { return m_recording; }
    bool IsScriptLoaded() const override { return m_loaded; }
    std::span<const std::uint8_t> GetStateBlock() const override { return m_state.Bytes(); }
    // The file system the parsers of this document use: relative names in a
    // running or verified script count from the script's folder.
    const IExerciserFileSystem& ParserFileSystem() const { return m_parserFiles; }

    // ---- Replies (consumer slot 1)
    bool OnDeviceMessage(CMessage* message) override;

    // ---- Execution
    // One command line that the parser has parsed: the empty line
    // terminates, help is the pane's, the rest is routed by code. false when
    // nothing was done.
    bool ExecuteParsedLine(const CExerciserCmdParser& parser, const std::string& text);
    std::unique_ptr<CMessage> MakeMessage(const CExerciserCmdParser& parser) const;
    bool SendCommand(std::unique_ptr<CMessage> message, const std::string& text);
    bool ExecuteScriptCommand(std::unique_ptr<CMessage> message, const std::string& text);
    bool ExecuteMemoryFileCommand(std::unique_ptr<CMessage> message, const std::string& text);
    bool ExecuteCommandListCommand(std::unique_ptr<CMessage> message, const std::string& text);
    bool SendStepCommand(std::uint32_t code, const std::string& text);
    bool SendAbort(bool reportReady);
    static bool IsHelpCode(std::uint32_t c) { return c == 540; }
    static bool IsScriptControlCode(std::uint32_t c) { return c >= 541 && c <= 550; }
    static bool IsMemoryFileCode(std::uint32_t c) { return c >= 534 && c <= 537; }
    static bool IsCommandListCode(std::uint32_t c) { return c == 551 || c == 552; }
    // The commands that prompt for a continue answer (m, d, w, lm, ld, pm, pd, cm, cd, cw).
    static bool IsPromptingCode(std::uint32_t c) {
        return c == 502 || c == 503 || c == 505 || c == 519 || c == 520 || c == 566 || c == 567 ||
               (c >= 570 && c <= 572);
    }
    static bool TakesNewValue(std::uint32_t c) {
        return c == 502 || c == 505 || c == 519 || c == 566 || c == 570 || c == 572;
    }
    static bool IsLocalMemoryCode(std::uint32_t c) { return (c >= 519 && c <= 522) || c == 536 || c == 537; }
    bool IsLocalMemoryCommandCurrent() const { return IsLocalMemoryCode(m_currentCommand); }
    bool IsConfigSpaceCommandCurrent() const { return m_currentCommand >= 570 && m_currentCommand <= 572; }
    void PostCommandDone();

    // ---- Scripts and recording
    bool LoadScript(const std::string& path);
    bool RunScript(std::uint32_t loopCount, bool silent);
    void OnRunNextScriptLine();
    bool ContinueScript();
    void StopScript();
    void UnloadScript();
    bool RecordScript(const std::string& path);
    void StopRecording();
    void RecordCommand(const std::string& text);
    bool IsRunningSilent() const { return m_running && m_silent; }
    bool IsWaiting() const { return m_waitTimer != 0; }
    unsigned GetWaitTimerId() const { return m_waitTimer; }
    void OnWaitTimer();
    bool IsPaused() const { return m_paused; }
    const std::vector<std::string>& ScriptLines() const { return m_lines; }
    const std::vector<_ScriptLoopInfo>& LoopTable() const { return m_loops; }
    const std::string& ScriptName() const { return m_scriptName; }
    std::uint32_t Pass() const { return m_pass; }

    // ---- Command lists
    std::unique_ptr<CMessage> RunCommandList(const std::string& path, std::uint32_t repeatCount);
    bool ReadCommandList(const std::string& path, std::vector<std::uint8_t>& buffer, std::string& error) const;
    bool WriteCommandList(const std::string& path, std::span<const std::uint8_t> buffer, std::string& error) const;

    // ---- Memory files
    bool IsTransferActive() const { return m_xfer.active; }
    void CloseMemoryFile(bool deletePartial);

private:
    // Output through the silent rule.
    void Cmd(const std::string& text);
    void Text(const std::string& text);
    void Status(const std::string& text);
    void Error(const std::string& text);
    void Append(const std::string& text);
    void StatusLog(int kind, const std::string& text);
    void SetTitleText(const std::string& title);
    appbase::IFrameServices& Frame() const;
    // A file dialog of this title and these filters, starting in the documents folder.
    ExerciserFileDialog FileDialog(const char* title, std::vector<ExerciserFileFilter> filters) const;
    static std::vector<ExerciserFileFilter> ScriptFilters();
    static std::vector<ExerciserFileFilter> MemoryFileFilters();

    bool SendCommandMessage(std::unique_ptr<CMessage> message, const std::string& text);
    void OnCommandSent(std::uint32_t code, const std::string& text);
    void FinishCommand();
    void EndCommand();
    void ReportCommandError(std::span<const std::uint8_t> payload, bool finish);
    void ReportScriptStatus(const std::string& text, int kind);
    void OnDmaStateChanged(int channel, std::uint32_t state);
    void StopAllScripting(bool unload);
    void FailInitialisation();

    // Replies.
    void OnInitAnswer(std::uint16_t code, std::span<const std::uint8_t> payload);
    void OnTestReply(std::span<const std::uint8_t> p);
    void OnMemoryRead(std::uint16_t code, std::span<const std::uint8_t> p);
    void OnAddressPrompt(std::span<const std::uint8_t> p);
    void OnMemoryDump(std::uint16_t code, std::span<const std::uint8_t> p);
    void OnConfigReply(std::uint16_t code, std::span<const std::uint8_t> p);
    void OnStateUpdate(std::uint16_t code, std::span<const std::uint8_t> p);
    void OnDmaReply(std::uint16_t code, std::span<const std::uint8_t> p);
    void OnIntack(std::span<const std::uint8_t> p);
    void OnPort(std::span<const std::uint8_t> p);
    void ErrorEnd(std::span<const std::uint8_t> p);   // non-zero status: ReportCommandError with finish
    void PromptShown();                               // awaiting reply cleared, the script goes on
    void WriteSplitCompletion(std::uint32_t attribute);

    // Scripts.
    std::unique_ptr<CExerciserCmdParser> MakeParser() const;
    std::string ScriptTitle() const;
    bool OnLoopStart();
    bool OnLoopEnd(const std::string& text);
    void WriteListing();
    std::string ResolvePath(const std::string& name) const;
    bool RouteScriptLine(const CExerciserCmdParser& parser, const std::string& text);

    // Memory files.
    struct Transfer {
        bool active = false, local = false, saving = false, binary = false;
        std::uint64_t done = 0, total = 0, start = 0, end = 0;
        std::string path;      // the file the user named
        std::string tempPath;  // a save writes here and renames at the end
        std::FILE* file = nullptr;
        std::uint32_t vmeModifier = 0, vmeSlaveSelect = 0;
        std::uint16_t code = 0;
        std::uint32_t pending = 0;   // bytes asked for by the chunk in flight
    };
    bool StartMemoryFile(std::uint16_t code, std::span<const std::uint8_t> payload);
    bool LoadMemoryFile(std::span<const std::uint8_t> payload, bool local);
    bool SaveMemoryFile(std::span<const std::uint8_t> payload, bool local);
    bool SendNextLoadChunk();
    bool RequestNextSaveChunk();
    bool StoreSaveChunk(std::span<const std::uint8_t> p);
    void OnMemoryFileReply(std::uint16_t code, std::span<const std::uint8_t> p);
    void ShowProgress();
    std::string OperationName() const;   // "Local Save", "PCI Load", ...
    void EndTransferCommand();
    bool CommitSave();
    void FailStart();

    ExerciserDocSeams m_seams;
    // A prompt runs the event loop, where the window may close and free this
    // document: the code after a prompt holds a weak reference to this.
    std::shared_ptr<const char> m_alive = std::make_shared<const char>(0);
    IExerciserDocFileSystem* m_files;
    class CParserFiles final : public IExerciserFileSystem {
    public:
        explicit CParserFiles(const CExerciserDoc& doc) : m_doc(doc) {}
        bool FileExists(const std::string& path) const override;
    private:
        const CExerciserDoc& m_doc;
    } m_parserFiles{*this};

    // Connection.
    bool m_connected = false;
    bool m_initialised = false;
    int m_busType = 5;
    int m_variant = 0;
    bool m_hostMode = false;
    bool m_registered = false;

    // Command state.
    std::uint32_t m_busy = 0;
    bool m_awaitingReply = false;
    std::uint32_t m_currentCommand = 0;
    std::uint32_t m_lastAnswer = 0;
    bool m_reportReady = false;
    bool m_abortRequested = false;
    std::vector<std::string> m_deferred;
    CExerciserStateBlock m_state;

    // Script.
    bool m_running = false, m_loaded = false, m_verifying = false, m_silent = false, m_paused = false,
         m_stopAfterCurrent = false;
    std::string m_scriptName, m_scriptFolder;
    std::vector<std::string> m_lines;
    std::vector<_ScriptLoopInfo> m_loops;
    std::uint32_t m_loopTotal = 0, m_pass = 0, m_nextLine = 0;
    std::unique_ptr<CExerciserCmdParser> m_parser;
    unsigned m_waitTimer = 0;
    std::string m_baseTitle, m_title;

    // Recording.
    bool m_recording = false;
    std::string m_recordName;
    std::FILE* m_recordFile = nullptr;

    Transfer m_xfer;
};
