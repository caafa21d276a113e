/*
 * Carries typed and scripted exerciser commands to the device and keeps track of which one is
 * running. A parsed line goes through ExecuteParsedLine, SendCommand and SendCommandMessage; once
 * the frame accepts the message, OnCommandSent marks the document busy and awaiting a reply.
 * OnInitAnswer takes the device's state block into m_state, which the readiness queries and the
 * prompt keys are judged by. EndCommand returns to the resting state and prints the lines held
 * back meanwhile. A refused send counts as a lost connection and goes through SetConnected(false),
 * which also aborts a script.
 */
#include "exerciser/ExerciserDoc.h"

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/ExerciserFileFormats.h"
#include "exerciser/ExerciserReplyTexts.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <cinttypes>
#include <cstdlib>

using plat::Format;

namespace {


} // namespace

// Takes the frame's data consumer slot 1 if it is empty. A second document leaves the slot to its
// owner, and OnNewDocument then refuses to open it.
CExerciserDoc::CExerciserDoc(const ExerciserDocSeams& seams)
    : m_seams(seams), m_files(seams.files ? seams.files : &PlatformExerciserDocFileSystem()) {
    if (Frame().GetDataConsumer(1) == nullptr) {
        Frame().SetDataConsumer(1, this);
        m_registered = true;
    }
    EndCommand();
    m_state.Reset();
}

CExerciserDoc::~CExerciserDoc() {
    // The slot may have been given to another consumer since, so it is cleared just when this
    // document took it and still holds it.
    if (m_registered && Frame().GetDataConsumer(1) == this) Frame().SetDataConsumer(1, nullptr);
    m_deferred.clear();
    if (m_recordFile) {
        std::fclose(m_recordFile);
        m_recordFile = nullptr;
    }
    if (m_waitTimer && m_seams.windows) m_seams.windows->KillTimer(m_waitTimer);
    // Closed before its temporary path is removed, because some platforms refuse to delete an open
    // file.
    if (m_xfer.file) std::fclose(m_xfer.file);
    if (!m_xfer.tempPath.empty()) plat::RemoveFile(m_xfer.tempPath);
}

appbase::IFrameServices& CExerciserDoc::Frame() const {
    return m_seams.frame ? *m_seams.frame : appbase::FrameServices();
}

ExerciserFileDialog CExerciserDoc::FileDialog(const char* title, std::vector<ExerciserFileFilter> filters) const {
    ExerciserFileDialog dialog;
    dialog.title = title;
    dialog.filters = std::move(filters);
    dialog.folder = Frame().GetDocumentsFolder(false);
    return dialog;
}

std::vector<ExerciserFileFilter> CExerciserDoc::ScriptFilters() {
    return {{"Exerciser Script Files (*.scr)", "*.scr"}, {"All Files (*.*)", "*.*"}};
}

std::vector<ExerciserFileFilter> CExerciserDoc::MemoryFileFilters() {
    return {{"Exerciser Memory ASCII Files (*.drd)", "*.drd"},
            {"Exerciser Memory Binary Files (*.bin)", "*.bin"},
            {"All Files (*.*)", "*.*"}};
}

// ---- Output

void CExerciserDoc::Cmd(const std::string& t) { if (!IsRunningSilent() && m_seams.output) m_seams.output->WriteCommand(t); }
void CExerciserDoc::Text(const std::string& t) { if (!IsRunningSilent() && m_seams.output) m_seams.output->WriteText(t); }
void CExerciserDoc::Status(const std::string& t) { if (!IsRunningSilent() && m_seams.output) m_seams.output->WriteStatus(t); }
// Does not ask IsRunningSilent as the other writers do, so errors show during a silent script too.
void CExerciserDoc::Error(const std::string& t) { if (m_seams.output) m_seams.output->WriteError(t); }
void CExerciserDoc::Append(const std::string& t) { if (!IsRunningSilent() && m_seams.output) m_seams.output->AppendText(t); }
void CExerciserDoc::StatusLog(int kind, const std::string& t) { Frame().AddStatusLog(kind, t); }

void CExerciserDoc::SetTitleText(const std::string& title) {
    m_title = title;
    if (m_seams.windows) m_seams.windows->SetTitle(title);
}

void CExerciserDoc::PostCommandDone() {
    if (m_seams.windows) m_seams.windows->PostCommandDone();
}

// ---- Construction and frame

bool CExerciserDoc::OnNewDocument(const std::string& baseTitle) {
    if (Frame().GetDataConsumer(1) != this) {
        if (m_seams.prompts) m_seams.prompts->Beep();
        return false;
    }
    m_baseTitle = baseTitle;
    const HwInfo_T record = Frame().GetHwInfo();
    if (record.capabilityFlags & kHwCapHostExerciser) m_baseTitle = "Host " + m_baseTitle;
    SetTitleText(m_baseTitle);
    return true;
}

// Does nothing when the state is unchanged. On connecting, the bus type, variant and host mode are
// read from the hardware record before the info request is built, as the request carries the bus
// type; for bus type 5 no request is sent. Either way m_initialised drops to false, so the
// document is not ready until OnInitAnswer has taken a new state block.
void CExerciserDoc::SetConnected(bool on) {
    if (on == m_connected) return;
    m_connected = on;
    if (on) {
        const HwInfo_T record = Frame().GetHwInfo();
        const CExerciserCmdParser::Target target = CExerciserCmdParser::TargetOf(record);
        m_busType = target.busType;
        m_variant = target.variant;
        m_hostMode = target.hostMode != 0;
        if (m_busType == 5) {
            Error("Undefined Bus");
        } else {
            auto* message = new CMessage(HOST_CMD_EXER_GET_INFO, static_cast<std::uint8_t>(m_busType), 0);
            if (!Frame().SendDeviceMessage(&message)) {   // a refused message is deleted
                // Cleared directly: calling SetConnected(false) here would run the disconnect
                // branch as well and print the error twice.
                m_connected = false;
                Error("No Exerciser");
            }
        }
    } else {
        Error("No Exerciser");
        if (m_running || m_recording) {
            ReportScriptStatus("Script aborted", 2);
            StopAllScripting(false);
        }
        // A memory file command stays current with its abort flag raised. EndCommand would clear
        // both the flag and the command code.
        if (IsMemoryFileCode(m_currentCommand)) m_abortRequested = true;
        else EndCommand();
    }
    m_initialised = false;
    PostCommandDone();
}

// Leaves m_connected alone, so messages can still be sent, but IsInitialised stays false until the
// next state block arrives.
void CExerciserDoc::ResetExerciser() {
    m_initialised = false;
    EndCommand();
    StopAllScripting(false);
    m_state.Reset();
    CloseMemoryFile(true);
    Status("Exerciser reset called");
    StatusLog(0, "Exerciser reset called");
    PostCommandDone();
}

// The result is read from m_state, which is why OnInitAnswer writes a 1 back there when the user
// accepts a result of 0.
bool CExerciserDoc::IsInitialised() const {
    return m_connected && m_initialised && m_state.U32(kExerStateInitResult) == 1;
}

bool CExerciserDoc::IsReady() const {
    return IsInitialised() && m_currentCommand == 0 && m_busy == 0 && !m_awaitingReply && !m_running && !m_verifying;
}

// Stricter than IsReady: both DMA channels must also be in a state from 2 to 4.
bool CExerciserDoc::IsIdle() const {
    const auto done = [](std::uint32_t s) { return s >= 2 && s <= 4; };
    return IsReady() && done(m_state.DmaState(1)) && done(m_state.DmaState(2));
}

void CExerciserDoc::GetStatus(ExerciserStatus_T& status) const {
    status.ready = IsReady() ? 1 : 0;
    status.busy = m_busy;
    status.state = m_state.Array();
    // The running command in the state block dates from the last answer, so it is replaced with
    // the one this document is tracking.
    exer::PutLe32(status.state, kExerStateRunningCommand, m_currentCommand);
}

// Tells which prompt keys apply now. A script can be quit at any time, but next needs a pause or a
// test (501 or 506) with user input. Outside a script the keys depend on whether a reply is due:
// command 501 with user input offers quit and next once its reply is in, but just quit while it is
// awaited. After an abort request, quit remains for 501 and 506 alone during that wait.
ExerciserPromptState CExerciserDoc::GetPromptState() const {
    ExerciserPromptState s;
    if (!IsInitialised()) return s;
    const std::uint32_t c = m_currentCommand;
    const bool userInput = m_state.U32(kExerStateUserInput) != 0;
    const bool testWithInput = (c == 501 || c == 506) && userInput;
    if (m_running) {
        s.quit = 1;
        s.next = m_paused || testWithInput;
    } else if (!m_awaitingReply) {
        const bool p = IsPromptingCode(c);
        s.quit = p || c == 501 || c == 506 || c == 507 || c == 508 || c == 551;
        s.next = p || testWithInput;
        s.newAddress = s.same = s.previous = p;
        s.newValue = TakesNewValue(c);
    } else if (m_abortRequested) {
        s.quit = c == 501 || c == 506;
    } else {
        s.quit = c == 501 || c == 506 || IsMemoryFileCode(c);
    }
    return s;
}

// ---- Execution

std::unique_ptr<CMessage> CExerciserDoc::MakeMessage(const CExerciserCmdParser& parser) const {
    return std::make_unique<CMessage>(static_cast<std::uint16_t>(parser.GetCommandCode()),
                                      static_cast<std::uint8_t>(m_busType), parser.GetPayloadLength(),
                                      parser.GetPayload(), 0);
}

// Codes 523 and 540 are dealt with before a message is built: the abort makes its own, and help
// sends nothing. The rest go to the handler of their group, and a code in no group is sent as a
// plain command.
bool CExerciserDoc::ExecuteParsedLine(const CExerciserCmdParser& parser, const std::string& text) {
    const std::uint32_t code = parser.GetCommandCode();
    if (code == 523) return SendAbort(true);
    if (code == 540) return true;   // the pane shows the help
    auto message = MakeMessage(parser);
    if (IsScriptControlCode(code)) return ExecuteScriptCommand(std::move(message), text);
    if (IsMemoryFileCode(code)) return ExecuteMemoryFileCommand(std::move(message), text);
    if (IsCommandListCode(code)) return ExecuteCommandListCommand(std::move(message), text);
    return SendCommand(std::move(message), text);
}

// Gives 527 (quit) and 525 (next) a special meaning while a script or a memory file command runs.
// False does not always mean failure: a quit that just raises a flag or stops the script sends
// nothing and returns false too.
bool CExerciserDoc::SendCommand(std::unique_ptr<CMessage> message, const std::string& text) {
    bool result = false;
    if (m_connected && message) {
        const std::uint16_t code = message->GetCommand();
        if (code == 527 && m_running) {
            // The question can let the window close and destroy this document. The weak pointer
            // outlives it, and once it has expired no member may be touched, so that path also
            // skips PostCommandDone.
            const std::weak_ptr<const char> alive = m_alive;
            const bool stop = m_seams.prompts && m_seams.prompts->AskYesNo("Stop Script", "Do you want to stop the script?");
            if (alive.expired()) return false;   // the window closed while asked
            if (stop) {
                const std::uint32_t c = m_currentCommand;
                // With one of these commands current in an unpaused script, the quit goes to the
                // device and the script is marked to stop after it. A memory file command is
                // flagged instead, and in the remaining cases the script stops at once with
                // nothing sent.
                const bool stoppable = (c >= 501 && c <= 503) || (c >= 505 && c <= 508) || c == 519 || c == 520 ||
                                       c == 551 || c == 566 || c == 567 || (c >= 570 && c <= 572);
                if (!m_paused && stoppable) {
                    m_stopAfterCurrent = true;
                    result = SendCommandMessage(std::move(message), text);
                } else if (IsMemoryFileCode(c)) {
                    m_abortRequested = true;
                    m_stopAfterCurrent = true;
                } else {
                    StopAllScripting(false);
                    ReportScriptStatus("Script stopped", 0);
                }
            }
        } else if (code == 527 && IsMemoryFileCode(m_currentCommand)) {
            m_abortRequested = true;
        } else if (code == 525 && m_running && m_paused) {
            // Next resumes a paused script here; the message is dropped unsent.
            m_paused = false;
            result = ContinueScript();
        } else {
            result = SendCommandMessage(std::move(message), text);
        }
    }
    PostCommandDone();
    return result;
}

bool CExerciserDoc::SendCommandMessage(std::unique_ptr<CMessage> message, const std::string& text) {
    if (!m_connected || !message) return false;
    // Read before the send, since the message belongs to the frame afterwards.
    const std::uint16_t code = message->GetCommand();
    CMessage* raw = message.release();
    if (Frame().SendDeviceMessage(&raw)) {   // the frame owns it now
        OnCommandSent(code, text);
        return true;
    }
    delete raw;
    SetConnected(false);
    return false;
}

// Records what an accepted send means for the state. Ordinary commands are echoed, recorded and
// become current; memory file and command list codes become current without echo or recording.
// Codes 524 to 529 answer the command already running, so m_currentCommand keeps its value and the
// code goes to m_lastAnswer. Script control codes and help change nothing.
void CExerciserDoc::OnCommandSent(std::uint32_t code, const std::string& text) {
    if (code == 540 || IsScriptControlCode(code)) return;
    if (IsMemoryFileCode(code) || IsCommandListCode(code)) {
        m_busy = 1;
        m_currentCommand = code;
    } else if (code < 523 || code > 529) {
        Cmd(text);
        RecordCommand(text);
        m_busy = 1;
        m_currentCommand = code;
    } else if (code == 523) {
        // A typed abort is recorded; the one FinishCommand sends by itself has the flag off and
        // stays out of the recording.
        if (m_reportReady) RecordCommand(text);
        m_busy = 1;
        m_currentCommand = 523;
    } else {
        const std::uint32_t c = m_currentCommand;
        m_lastAnswer = code;
        if (code == 525) {
            if (c != 501 && c != 506) RecordCommand(text);
        } else if (code == 527) {
            if (c != 501 && c != 506 && c != 507 && c != 508 && c != 552) RecordCommand(text);
        } else if (code == 528) {
            // The slash tells the two value answers apart in a recording: for the text 1F, code
            // 528 records "1F/" and code 529 records "1F".
            RecordCommand(text + "/");
        } else if (code == 529) {
            Append(" " + text);
            RecordCommand(text);
        } else {
            RecordCommand(text);
        }
    }
    m_awaitingReply = true;
}

bool CExerciserDoc::SendStepCommand(std::uint32_t code, const std::string& text) {
    std::unique_ptr<CMessage> message;
    const auto bus = static_cast<std::uint8_t>(m_busType);
    switch (code) {
    case 524: case 525: case 526: case 527: {
        static const char* const kTexts[] = {"s", "n", "p", "q"};
        message = std::make_unique<CMessage>(static_cast<std::uint16_t>(code), bus, 0);
        return SendCommand(std::move(message), kTexts[code - 524]);
    }
    case 528: case 529: {
        const char* begin = text.c_str();
        char* end = nullptr;
        // Hexadecimal, with or without 0x. Reading stops at the first other character, so "1G"
        // gives 1; text without a hex digit gives 0, and a value beyond 64 bits becomes all ones.
        // The payload is eight bytes, lowest first: "12" is sent as 12 followed by seven zero
        // bytes.
        std::uint64_t value = std::strtoull(begin, &end, 16);
        if (end == begin) value = 0;
        std::uint8_t bytes[8];
        exer::PutLe64(bytes, 0, value);
        message = std::make_unique<CMessage>(static_cast<std::uint16_t>(code), bus, 8, bytes);
        return SendCommand(std::move(message), text);
    }
    default: return false;
    }
}

bool CExerciserDoc::SendAbort(bool reportReady) {
    // Set before the send because OnCommandSent reads it to decide on recording.
    m_reportReady = reportReady;
    return SendCommand(std::make_unique<CMessage>(HOST_CMD_EXER_ABORT, 0, 0), " ");
}

// ---- Ending a command

void CExerciserDoc::FinishCommand() {
    // Must come before the abort: sending makes 523 the current command and sets busy, which
    // EndCommand would wipe out.
    EndCommand();
    SendAbort(false);
}

void CExerciserDoc::EndCommand() {
    m_busy = 0;
    m_awaitingReply = false;
    m_currentCommand = 0;
    m_lastAnswer = 0;
    m_reportReady = false;
    m_abortRequested = false;
    std::vector<std::string> lines;
    // The list is emptied before printing, so a line deferred during the output waits for the next
    // end instead of disturbing this loop.
    lines.swap(m_deferred);
    for (const std::string& line : lines) Text(line);
}

// An empty error text prints and logs nothing, but finish still ends the command. The abort goes
// last so that its own busy state survives EndCommand.
void CExerciserDoc::ReportCommandError(std::span<const std::uint8_t> payload, bool finish) {
    const std::string text = exer::StatusErrorText(payload);
    if (!text.empty()) {
        Error(text);
        StatusLog(2, (m_hostMode ? "Host Exerciser: " : "Exerciser: ") + text);
    }
    if (finish) {
        EndCommand();
        CloseMemoryFile(true);
        SendAbort(false);
    }
}

void CExerciserDoc::ReportScriptStatus(const std::string& text, int kind) {
    if (kind == 2) Error(text);
    else Status(text);
    StatusLog(kind, "Exerciser: " + text);
}

// Ignored in host mode and for states without a text. While the document is not ready, the line
// waits in m_deferred for EndCommand so that it does not break into a command's output; the log
// and the frame's status get it at once.
void CExerciserDoc::OnDmaStateChanged(int channel, std::uint32_t state) {
    if (m_hostMode) return;
    const std::string line = exer::DmaStateLine(channel, state);
    if (line.empty()) return;
    if (!IsReady()) m_deferred.push_back(line);
    else Text(line);
    StatusLog(0, line);
    Frame().SetCurrentStatus(3, 0, line);
}

void CExerciserDoc::FailInitialisation() {
    EndCommand();
    StopAllScripting(true);
    CloseMemoryFile(true);
    m_state.Reset();
    Error("Unable to initialize Exerciser!");
    Error("No Exerciser");
}

// Handles both the initial answer (511) and a refresh (538). Result 1 is success, 0 leaves the
// decision to the user and 2 is a failure; with other values the block is kept, but IsInitialised
// stays false and the current command is untouched.
void CExerciserDoc::OnInitAnswer(std::uint16_t code, std::span<const std::uint8_t> payload) {
    if (!m_state.Assign(payload)) {
        // Too short to be a state block: nothing taken; a refresh still ends.
        if (code == 538) {
            EndCommand();
            ContinueScript();
        }
        return;
    }
    m_initialised = true;
    std::uint32_t result = m_state.U32(kExerStateInitResult);
    // Taken before the dialogs below, either of which can end with this document destroyed.
    const std::weak_ptr<const char> alive = m_alive;
    if (result == 0) {
        const bool yes = m_seams.prompts &&
                         m_seams.prompts->AskYesNo("Exerciser as Master",
                                                   "The exerciser could not do config cycles to set the master enable "
                                                   "bit.\nDo you want to enable for commands (YES requires that the "
                                                   "test system set the master enable bit)?");
        if (alive.expired()) return;   // the window closed while asked
        if (!yes) {
            FailInitialisation();
            return;
        }
        result = 1;
    }
    if (result == 2) {
        if (m_seams.prompts)
            m_seams.prompts->ShowError("Exerciser Error", "The exerciser does not respond, possibly due to no grant!");
        if (alive.expired()) return;
        FailInitialisation();
        return;
    }
    if (result != 1) return;
    m_state.SetU32(kExerStateInitResult, 1);
    // The device may already be running a command when it answers. That command is adopted as
    // current with no reply awaited, so for a running 501 GetPromptState offers quit straight
    // away.
    const std::uint32_t running = m_state.U32(kExerStateRunningCommand);
    if (running == 0) {
        EndCommand();
    } else {
        m_busy = 1;
        m_awaitingReply = false;
        m_currentCommand = running;
    }
    if (code == 511) {
        Status("Exerciser Ready");
        if (running) {
            // The bus type comes from the block just received, as does the running code. The
            // message falls back to the keyword alone, or to no name, when the lookup finds none.
            const int bus = static_cast<int>(m_state.U32(kExerStateBusType));
            const std::string keyword = CExerciserCmdParser::GetCommandName(bus, m_hostMode, running, false);
            const std::string name = CExerciserCmdParser::GetCommandName(bus, m_hostMode, running, true);
            if (keyword.empty())
                Text("A command is currently running, select 'Quit' to terminate the command");
            else if (name.empty())
                Text(Format("Command %s is currently running, select 'Quit' to terminate the command", keyword.c_str()));
            else
                Text(Format("Command %s (%s) is currently running, select 'Quit' to terminate the command",
                            keyword.c_str(), name.c_str()));
        }
    } else {
        // The report is printed before the script goes on, so its lines come ahead of the next
        // command's output.
        for (const std::string& line : exer::StatusReportLines(m_state, m_busType, m_variant, m_hostMode)) Text(line);
        // A refresh ends without a terminate exchange: a script goes on from here.
        ContinueScript();
    }
}
