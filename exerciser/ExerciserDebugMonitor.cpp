/*
 * Runs the debug prompt as a state machine driven by keys and device replies. Enter hands a line
 * to RunLine when no command is active and to Continue when one waits for input; a request that
 * goes out clears ready_, and its reply prints the result and sets ready_ again. A command ends
 * through a prompt request, and the prompt appears when that is answered. Scripts use the same
 * path: their next line is fed to Enter when a prompt is shown or a command starts waiting. The
 * members command_, ready_, running_ and script_ carry the state between these events.
 */
#include "exerciser/ExerciserDebugMonitor.h"

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "exerciser/ExerciserDebugDecoders.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <span>

using plat::Format;

namespace exer {

namespace {

// Lowest byte first whatever the host order; 0x1234 becomes 34 12 00 00.
void PutLe32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The dot must come after the last slash, or "dir.d/trace" would pass as having an extension.
bool HasExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

} // namespace

CExerciserDebugMonitor::CExerciserDebugMonitor(IDebugMonitorConsole& console, appbase::IFrameServices* frame)
    : console_(console), frame_(frame)
{
}

// A dump still open here is an unfinished transfer, so its partial file is removed. It is closed
// first so that no open handle is left on it.
CExerciserDebugMonitor::~CExerciserDebugMonitor()
{
    if (dump_.IsOpen()) {
        dump_.Close();
        plat::RemoveFile(rawTraceTemp_);
    }
}

// The frame given to the constructor wins; without one the application-wide services are used,
// looked up afresh at each call.
appbase::IFrameServices& CExerciserDebugMonitor::Frame() const
{
    return frame_ ? *frame_ : appbase::FrameServices();
}

// Just the help text is printed here. The prompt follows from ShowPrompt when a reply comes, and
// until then ready_ holds typed lines back.
void CExerciserDebugMonitor::Start()
{
    Print(DebugHelpText());
    RequestPrompt();
    RequestPrompt();
}

// ---- Sending

bool CExerciserDebugMonitor::Send(std::uint16_t command, const std::vector<std::uint8_t>& payload)
{
    auto* message = new CMessage(command, 0, static_cast<std::uint32_t>(payload.size()), payload.data(), 0);
    // The message is handed over only while connected. After a successful send it is no longer
    // ours to delete.
    if (Frame().GetConnectionState() == 1 && Frame().SendDeviceMessage(&message)) {
        // Cleared until the reply arrives, so Enter beeps instead of sending a second request on
        // top of the first.
        ready_ = false;
        noTarget_ = false;
        return true;
    }
    delete message;   // null when the frame deleted it
    console_.Beep();
    Print("No Debug Target\r\n");
    ready_ = false;
    // Tells Enter that no reply is pending, so the next press asks for a prompt again and serves
    // as a retry.
    noTarget_ = true;
    // Callers see the failure in the false result and in the empty command_; StartCommand relies
    // on the latter for the raw trace.
    command_.reset();
    // Without a reply nothing would feed the script its next line, so it ends here.
    if (running_) EndScript();
    return false;
}

bool CExerciserDebugMonitor::SendAccess(std::uint32_t operation, std::uint32_t address, std::uint32_t count,
                                        std::optional<std::uint32_t> data)
{
    std::vector<std::uint8_t> payload;
    // Six words make up the 24 bytes of kDebugHeaderBytes. A data word follows only when one is
    // given, so the payload is 24 or 28 bytes long.
    for (std::uint32_t word : {0u, 4u, operation, address, count, 1u}) PutLe32(payload, word);
    if (data) PutLe32(payload, *data);
    return Send(HOST_CMD_DEBUG_MEMORY_ACCESS, payload);
}

bool CExerciserDebugMonitor::RequestPrompt()
{
    // Must come before the send: OnAccessReply shows the prompt only when no command is active.
    command_.reset();
    return SendAccess(kDebugPrompt, 0, 0);
}

// Completes the return to the prompt. The bus name is read anew each time, and prompt_ must be
// exactly the text shown, because RunLine strips it from the typed line by comparison.
void CExerciserDebugMonitor::ShowPrompt()
{
    const HwInfo_T record = Frame().GetHwInfo();
    busName_ = DebugBusName(record.busType);
    prompt_ = busName_ + " (Debug)" + ": ";
    console_.ShowPrompt(prompt_);
    // -1 means no line is selected, so the next HistoryUp starts at the newest entry.
    historyPosition_ = -1;
    command_.reset();
    ready_ = true;
    noTarget_ = false;
    // Comes last, since the script line goes through Enter, which refuses input while ready_ is
    // false.
    if (running_) RunNextScriptLine();
}

void CExerciserDebugMonitor::EndCommand() { command_.reset(); }

void CExerciserDebugMonitor::EndCommandAndPrompt()
{
    EndCommand();
    RequestPrompt();
}

void CExerciserDebugMonitor::AddHistory(const std::string& line)
{
    if (history_.size() >= kHistoryLines) history_.pop_front();
    history_.push_back(line);
}

// Uses the size from the latest reply and the same rule as the formatters, so addresses step by
// the width that was printed.
std::uint32_t CExerciserDebugMonitor::ElementWidth() const
{
    return elementSize_ == 1 || elementSize_ == 2 ? elementSize_ : 4;
}

// ---- Keys

void CExerciserDebugMonitor::Enter(const std::string& caretLine, const std::string& input)
{
    if (!ready_) {
        if (noTarget_) RequestPrompt();
        else console_.Beep();
        return;
    }
    Print("\r\n");
    if (command_) {
        // An empty line is recorded as "r", which FeedWaitingCommand turns back into empty input
        // on replay.
        if (recording_) script_.push_back(input.empty() ? "r" : input);
        Continue(input);
        return;
    }
    // The caret line still has the prompt in front, which RunLine needs; a waiting command gets
    // the bare input.
    RunLine(caretLine);
}

void CExerciserDebugMonitor::Escape()
{
    // The script must stop before the prompt is requested, or the prompt's reply would run its
    // next line. It stops even when a reply is pending; the command itself then stays active and
    // only a beep follows.
    if (running_) EndScript();
    else if (recording_) EndRecording();
    if (ready_) {
        Print("\r\n");
        EndCommandAndPrompt();
    } else {
        console_.Beep();
    }
}

// Returns true only at an idle prompt, leaving the quitting to the caller. While a command waits,
// the key ends that command instead.
bool CExerciserDebugMonitor::QuitKey()
{
    if (!ready_) {
        console_.Beep();
        return false;
    }
    if (!command_) return true;
    // Recorded so that the replay leaves the command at the same point.
    if (recording_) script_.push_back("q");
    Print("\r\n");
    EndCommandAndPrompt();
    return false;
}

bool CExerciserDebugMonitor::HelpKeyAllowed()
{
    if (!ready_ || command_) {
        console_.Beep();
        return false;
    }
    return true;
}

// Tests nothing itself; HelpKeyAllowed holds the conditions and has to be asked first.
void CExerciserDebugMonitor::HelpKeyTyped()
{
    if (recording_) script_.push_back("h");
    Print(DebugHelpText());
    RequestPrompt();
}

std::string CExerciserDebugMonitor::HistoryUp()
{
    if (history_.empty()) return {};
    const int size = static_cast<int>(history_.size());
    // With 3 lines the position runs 2, 1, 0 and back to 2. Adding the size keeps the remainder
    // from going negative.
    historyPosition_ = historyPosition_ < 0 ? size - 1 : (historyPosition_ - 1 + size) % size;
    return history_[static_cast<std::size_t>(historyPosition_)];
}

std::string CExerciserDebugMonitor::HistoryDown()
{
    if (history_.empty()) return {};
    const int size = static_cast<int>(history_.size());
    // Starts at the oldest line and wraps from the newest back to it.
    historyPosition_ = historyPosition_ < 0 ? 0 : (historyPosition_ + 1) % size;
    return history_[static_cast<std::size_t>(historyPosition_)];
}

// ---- Lines

void CExerciserDebugMonitor::RunLine(const std::string& typed)
{
    // The limit covers the prompt as well as the command behind it.
    const std::string line = typed.substr(0, kDebugMaxLine);
    // A line whose prompt was altered, or that has nothing behind the prompt, runs nothing and
    // gets a fresh prompt.
    if (line.compare(0, prompt_.size(), prompt_) != 0 || line.size() == prompt_.size()) {
        RequestPrompt();
        return;
    }
    const std::string rest = line.substr(prompt_.size());
    tokens_ = SplitDebugTokens(rest);
    // A line of separators alone has no tokens and is reported as invalid too.
    const DebugCommandInfo* info = tokens_.empty() ? nullptr : FindDebugCommand(tokens_[0]);
    if (!info) {
        Print("Invalid Debug Command\r\n");
        if (recording_) {
            Print("Command ignored in script\r\n");
        } else if (running_) {
            // Ended before the prompt request below, so that the reply does not go on with the
            // script.
            EndScript();
            Print("Script Terminated\r\n");
        }
        RequestPrompt();
        return;
    }
    // "rec_scr" is left out of the recording, as StartRecording refuses it while a script runs.
    if (recording_ && info->command != DebugCommand::RecordScript) script_.push_back(rest);
    // The count is checked first, so StartCommand can rely on the required tokens being there.
    std::string error = CheckDebugParameterCount(*info, tokens_.size());
    if (error.empty()) error = CheckDebugNumbers(*info, tokens_);
    if (!error.empty()) {
        Print(error);
        RequestPrompt();
        return;
    }
    const bool runsOn = StartCommand(*info);
    // A command whose request could not be sent stays out of the history. The two script commands
    // return false in any case and are therefore named here.
    if (runsOn || info->command == DebugCommand::RunScript || info->command == DebugCommand::RecordScript)
        AddHistory(rest);
}

// Notes the command and sends its first request; the rest happens in OnAccessReply and Continue.
// Returns true when a request is under way and false when the command has ended or failed to
// start.
bool CExerciserDebugMonitor::StartCommand(const DebugCommandInfo& info)
{
    command_ = info.command;
    const auto param = [this](std::size_t i) -> const std::string* {
        return i < tokens_.size() ? &tokens_[i] : nullptr;
    };
    // Supplies the default for an omitted parameter: "d 100" reads 0x100 bytes from address 0x100.
    const auto hex = [&](std::size_t i, std::uint32_t fallback) {
        return param(i) ? ParseDebugHex(*param(i)) : fallback;
    };
    switch (info.command) {
    case DebugCommand::Help:
        Print(DebugHelpText());
        RequestPrompt();
        return false;
    case DebugCommand::Display:
    case DebugCommand::TraceDisplay:
        nextAddress_ = hex(1, 0);
        blockSize_ = hex(2, 0x100);
        return SendAccess(kDebugRead, nextAddress_, blockSize_);
    case DebugCommand::Modify:
    case DebugCommand::Write:
        // The write has count 0 and no data, so it just names the address. For "m" its reply
        // triggers the read that shows the value.
        nextAddress_ = shownAddress_ = hex(1, 0);
        return SendAccess(kDebugWrite, nextAddress_, 0);
    case DebugCommand::Fill:
        return SendAccess(kDebugFill, hex(1, 0), hex(2, 0), hex(3, 0));
    case DebugCommand::Sequencer:
        // Kept in pcie_ because the replies must be formatted for the same layout the address was
        // computed for.
        pcie_ = Frame().GetHwInfo().busType == 4;
        nextAddress_ = SequencerAddress(pcie_, param(1) != nullptr, param(1) ? ParseDebugDecimal(*param(1)) : 0);
        blockSize_ = 0x100;
        return SendAccess(kDebugRead, nextAddress_, blockSize_);
    case DebugCommand::TraceUp:
    case DebugCommand::TraceDown: {
        upstream_ = info.command == DebugCommand::TraceUp;
        const std::uint32_t line = hex(1, 0);
        tracePage_ = line / kTracePageLines;
        traceLine_ = line % kTracePageLines;
        traceLines_ = hex(2, 8);
        traceBase_ = upstream_ ? kTracePageBaseUp : kTracePageBaseDown;
        // The page has to be selected before its window is read, so the first read waits for the
        // reply to this write.
        return SendAccess(kDebugWrite, upstream_ ? kTracePageRegisterUp : kTracePageRegisterDown, 4, tracePage_);
    }
    case DebugCommand::TimeUp:
    case DebugCommand::TimeDown: {
        upstream_ = info.command == DebugCommand::TimeUp;
        traceBase_ = upstream_ ? kTracePageBaseUp : kTracePageBaseDown;
        // 64 bits wide, so the product with the line size cannot wrap.
        const std::uint64_t stopLine = hex(1, 0);
        traceStop_ = traceBase_ + stopLine * kTraceLineBytes + (upstream_ ? 0 : kTraceLineBytes);
        const std::uint64_t distance = traceStop_ - traceBase_;
        // A typed size counts lines and is turned into bytes, capped at the largest multiple of 32
        // that fits 32 bits. Without one, the block is the whole distance but at most 0x2000
        // bytes, or 256 lines.
        timeBlock_ = param(2) ? static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                    std::uint64_t{ParseDebugHex(*param(2))} * kTraceLineBytes, 0xFFFFFFE0u))
                              : static_cast<std::uint32_t>(std::min<std::uint64_t>(distance, kTimeBlockLimit));
        // A typed size of 0 falls back to the default, as blocks of 0 bytes would make no
        // progress.
        if (timeBlock_ == 0) timeBlock_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(distance, kTimeBlockLimit));
        timeSum_ = 0;
        nextAddress_ = traceBase_;
        return SendAccess(kDebugWrite, upstream_ ? kTracePageRegisterUp : kTracePageRegisterDown, 4, 0);
    }
    case DebugCommand::RawTrace:
        StartRawTrace();
        // StartRawTrace can end the command itself, when no file name is chosen or the send fails;
        // command_ is then empty.
        return command_.has_value();
    case DebugCommand::RunScript:
        StartRunScript();
        return false;
    case DebugCommand::RecordScript:
        StartRecording();
        return false;
    }
    return false;
}

// Takes the input of a command that waits after its last reply. Empty input means carry on: the
// next block for a display, the next element for "m" and "w". For those two a number is written to
// the address shown.
void CExerciserDebugMonitor::Continue(const std::string& input)
{
    if (!command_) return;
    const std::vector<std::string> typed = SplitDebugTokens(input);
    const bool hasValue = !typed.empty();
    if (hasValue && (*command_ == DebugCommand::Modify || *command_ == DebugCommand::Write) && !IsDebugHex(typed[0])) {
        // A value that is no number writes nothing.
        Print(Format("Invalid number '%s'\r\n", typed[0].c_str()));
        EndCommandAndPrompt();
        return;
    }
    const std::uint32_t value = hasValue ? ParseDebugHex(typed[0]) : 0;
    switch (*command_) {
    case DebugCommand::Display:
    case DebugCommand::TraceDisplay:
    case DebugCommand::Sequencer:
        SendAccess(kDebugRead, nextAddress_, blockSize_);
        return;
    case DebugCommand::Modify:
        // After the write, OnAccessReply reads the same address back, so the new value is shown
        // before moving on.
        if (hasValue) SendAccess(kDebugWrite, shownAddress_, ElementWidth(), value);
        else SendAccess(kDebugRead, shownAddress_ + ElementWidth(), ElementWidth());
        return;
    case DebugCommand::Write:
        // Unlike "m", this does not read memory: the empty case names the next address with a
        // write of count 0.
        if (hasValue) SendAccess(kDebugWrite, shownAddress_, ElementWidth(), value);
        else SendAccess(kDebugWrite, shownAddress_ + ElementWidth(), 0);
        return;
    case DebugCommand::TraceUp:
    case DebugCommand::TraceDown:
        // The page is used up: select the next one, whose reply starts the read. Otherwise the
        // page register still holds the right page.
        if (traceLine_ >= kTracePageLines) {
            ++tracePage_;
            traceLine_ = 0;
            SendAccess(kDebugWrite, upstream_ ? kTracePageRegisterUp : kTracePageRegisterDown, 4, tracePage_);
        } else {
            ReadTraceBlock();
        }
        return;
    case DebugCommand::TimeUp:
    case DebugCommand::TimeDown:
        ReadTimeBlock();
        return;
    default:
        EndCommandAndPrompt();
        return;
    }
}

void CExerciserDebugMonitor::ReadTraceBlock()
{
    const std::uint32_t left = (kTracePageLines - traceLine_) * kTraceLineBytes;
    // Multiplied in 64 bits, as a large typed line count times 32 would wrap.
    const std::uint32_t want = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{traceLines_} * kTraceLineBytes, left));
    SendAccess(kDebugRead, traceBase_ + traceLine_ * kTraceLineBytes, want);
}

// Both the page write's reply and each further Enter come here. Reaching the stop address ends the
// command, so a stop line that leaves an empty range sends no read.
void CExerciserDebugMonitor::ReadTimeBlock()
{
    if (nextAddress_ >= traceStop_) {
        EndCommandAndPrompt();
        return;
    }
    const std::uint64_t left = traceStop_ - nextAddress_;
    SendAccess(kDebugRead, nextAddress_, static_cast<std::uint32_t>(std::min<std::uint64_t>(timeBlock_, left)));
}

// ---- Replies

bool CExerciserDebugMonitor::OnReply(const CMessage& message)
{
    // The result tells the caller whether the message was one of the monitor's, even if its
    // content was then ignored.
    if (message.GetCommand() == HOST_CMD_DEBUG_MEMORY_ACCESS) {
        OnAccessReply(message);
        return true;
    }
    if (message.GetCommand() == HOST_CMD_READ_RAW_TRACE) {
        OnRawTraceReply(message);
        return true;
    }
    return false;
}

void CExerciserDebugMonitor::OnAccessReply(const CMessage& message)
{
    const std::uint8_t* payload = message.GetPayload();
    const std::uint32_t length = message.GetPayloadLength();
    if (!payload || length < kDebugHeaderBytes) return;   // no reply of ours
    const auto word = [payload](int i) { return qb::comm::ReadLe32(payload + 4 * i); };
    const std::uint32_t status = word(0), elementSize = word(1), operation = word(2), address = word(3);
    if (operation == kDebugPrompt) {
        // Every prompt request ends the command before it is sent: a prompt
        // reply that comes while a command runs answers an earlier request
        // (the second of the start) and must not end the command.
        if (!command_) ShowPrompt();
        return;
    }
    if (!command_ || ready_) return;   // a late reply of a command that has ended
    // The data the reply carries: its byte count, within the bytes it holds.
    // A write's reply need not carry what it wrote: its count alone says
    // whether data was written.
    const std::uint32_t moved = word(4);
    // The length check above keeps the subtraction from wrapping, and the minimum keeps the span
    // inside the payload.
    const std::uint32_t count = std::min(moved, length - kDebugHeaderBytes);
    const std::span<const std::uint8_t> data(payload + kDebugHeaderBytes, count);
    elementSize_ = elementSize;
    // A failed access, or a read that brought nothing, ends the command: the
    // prompt follows, so the next line typed is a command again.
    if (status == 0) {
        Print(Format("%08X: Access failed ", address));
        EndCommandAndPrompt();
        return;
    }
    if (operation == kDebugRead && count == 0) {
        Print(Format("%08X: Access failed\r\n", address));
        EndCommandAndPrompt();
        return;
    }
    switch (*command_) {
    case DebugCommand::Display: {
        std::uint32_t shown = 0;
        Print(FormatMemoryLines(address, elementSize, data, &shown));
        // Advances by what was shown, not by what was asked for, so a short reply leaves no gap.
        nextAddress_ = address + shown;
        break;
    }
    case DebugCommand::TraceDisplay:
        Print(FormatTraceMemory(address, data));
        nextAddress_ = address + count / 16 * 16;
        break;
    case DebugCommand::Modify:
        // This answers the address setup or a value just written. Returning here leaves ready_
        // false until the read brings the value.
        if (operation == kDebugWrite) {
            shownAddress_ = address;
            SendAccess(kDebugRead, address, ElementWidth());
            return;
        }
        shownAddress_ = address;
        // Less than one element came back, so there is no value to show or change.
        if (count < ElementWidth()) {
            Print(Format("%08X: Access failed ", address));
            EndCommandAndPrompt();
            return;
        }
        Print(Format("%08X:", address) + FormatElement(elementSize, data) + " ");
        break;
    case DebugCommand::Write:
        // Writing 4 bytes at 1000 moves on to 1004; a count of 0 only named the address, so that
        // one is shown.
        shownAddress_ = moved > 0 ? address + ElementWidth() : address;
        Print(Format("%08X: ", shownAddress_));
        break;
    case DebugCommand::Fill:
        Print("Fill completed\r\n\r\n");
        EndCommandAndPrompt();
        return;
    case DebugCommand::Sequencer:
        Print(FormatSequencer(pcie_, address, data));
        nextAddress_ = address + count / 4 * 4;
        break;
    case DebugCommand::TraceUp:
    case DebugCommand::TraceDown:
        // The reply to the page selection carries no trace data; it is the signal to read.
        if (operation == kDebugWrite) {
            ReadTraceBlock();
            return;
        }
        Print(FormatTraceLines(tracePage_ * kTracePageLines + traceLine_, data));
        // May reach the page size exactly, which Continue takes as the sign to select the next
        // page.
        traceLine_ += count / kTraceLineBytes;
        break;
    case DebugCommand::TimeUp:
    case DebugCommand::TimeDown:
        if (operation == kDebugWrite) {
            Print(TimeLinesHeader());
            ReadTimeBlock();
            return;
        }
        Print(FormatTimeLines((address - traceBase_) / kTraceLineBytes, data, &timeSum_));
        nextAddress_ = address + count / kTraceLineBytes * kTraceLineBytes;
        // The last block ends the command by itself, without another Enter.
        if (nextAddress_ >= traceStop_) {
            EndCommandAndPrompt();
            return;
        }
        break;
    default:
        return;
    }
    // Cases that break out of the switch have shown a block or a value, and the command now waits
    // for input. Those that return have sent another request.
    ready_ = true;
    if (running_) FeedWaitingCommand();
}

// ---- Raw trace

void CExerciserDebugMonitor::StartRawTrace()
{
    // A name typed with the command is used as it stands; one from the dialog gets ".rts" when it
    // has no extension.
    if (tokens_.size() > 1) {
        rawTraceName_ = tokens_[1];
    } else {
        rawTraceName_ = console_.SaveFile("Save rawtrace", "Rawtrace file (*.rts)").value_or("");
        if (!rawTraceName_.empty() && !HasExtension(rawTraceName_)) rawTraceName_ += ".rts";
    }
    if (rawTraceName_.empty()) {
        Print("No rawtrace saved!\r\n");
        EndCommandAndPrompt();
        return;
    }
    std::vector<std::uint8_t> payload;
    PutLe32(payload, qb::comm::kRawTraceHeaderRequest);
    // Marks the next reply as the header rather than a block; stays false when the send failed.
    rawTraceWaiting_ = Send(HOST_CMD_READ_RAW_TRACE, payload);
}

// The common end for success and failure. After a success the dump is already closed, so nothing
// is removed.
void CExerciserDebugMonitor::EndRawTrace(const std::string& text)
{
    if (dump_.IsOpen()) {
        dump_.Close();
        plat::RemoveFile(rawTraceTemp_);
    }
    rawTraceWaiting_ = false;
    rawTraceName_.clear();
    Print(text);
    EndCommandAndPrompt();
}

void CExerciserDebugMonitor::OnRawTraceReply(const CMessage& message)
{
    // A reply that arrives when no raw trace command is active is dropped.
    if (command_ != DebugCommand::RawTrace) return;
    const std::uint8_t* payload = message.GetPayload();
    const std::uint32_t length = message.GetPayloadLength();
    if (rawTraceWaiting_) {
        rawTraceWaiting_ = false;
        std::string error;
        const std::optional<qb::comm::RawTraceHeader> header = qb::comm::ReadRawTraceHeader(payload, length, &error);
        if (!header) return EndRawTrace("Unable to save rawtrace. " + error + "\r\n");
        if (rawTraceName_.empty()) rawTraceName_ = Frame().GetDocumentsFolder(true) + "RawTrace.rts";
        // The sizes are summed in 64 bits: two parts that only wrap to a
        // small 32-bit sum are too big as well.
        if (header->traceSize >= 0xFFFFFFFFull) return EndRawTrace("Trace too big to save!\r\n");
        if (header->traceSize == 0)
            return EndRawTrace(
                "Not allowed to save rawtrace while analyzer is sampling or trace processing is done!\r\n");
        Print("Saving rawtrace to file. Please wait!\r\n");
        // Written under a temporary name, so an existing file of the chosen name stays whole until
        // the new trace is complete.
        rawTraceTemp_ = rawTraceName_ + ".part";
        if (!dump_.Begin(rawTraceTemp_, *header, payload))
            return EndRawTrace("Unable to save rawtrace. File " + rawTraceName_ + " can not be created\r\n");
    } else if (dump_.IsOpen()) {
        std::string error;
        const qb::comm::CRawTraceDump::Block result = dump_.AddBlock(payload, length, &error);
        if (result == qb::comm::CRawTraceDump::Block::Refused)
            return EndRawTrace("Unable to save rawtrace. " + error + "\r\n");
        if (result == qb::comm::CRawTraceDump::Block::Done) {
            dump_.Close();
            // Moves the complete file into place; this comes after the close, so everything has
            // been handed to the file first.
            if (!plat::AtomicReplace(rawTraceTemp_, rawTraceName_)) {
                plat::RemoveFile(rawTraceTemp_);
                const std::string name = rawTraceName_;
                return EndRawTrace("Unable to save rawtrace. File " + name + " can not be created\r\n");
            }
            return EndRawTrace("Rawtrace saved to file: " + rawTraceName_ + "\r\n");
        }
    } else {
        return;
    }
    std::vector<std::uint8_t> request;
    PutLe32(request, dump_.NextBlock());
    // Send has already printed the error and dropped the command. Only the partial file is left to
    // clear; EndRawTrace would ask for a prompt once more.
    if (!Send(HOST_CMD_READ_RAW_TRACE, request)) {
        dump_.Close();
        plat::RemoveFile(rawTraceTemp_);
        rawTraceName_.clear();
    }
}

// ---- Scripts

void CExerciserDebugMonitor::StartRunScript()
{
    if (recording_) {
        Print("Illegal to start script when making a new script\r\n");
        EndCommandAndPrompt();
        return;
    }
    // RunLine has made sure of this token. It is read as hex, so "10" means 16 passes.
    const std::uint32_t loops = ParseDebugHex(tokens_[1]);
    std::string name = tokens_.size() > 2 ? tokens_[2] : console_.OpenFile("Load Script", "Script file (*.txt)").value_or("");
    if (name.empty()) {
        Print("Unable to run script. Invalid file name!\r\n");
        EndCommandAndPrompt();
        return;
    }
    const std::optional<std::string> text = plat::ReadFileText(name, kScriptFileLimit);
    if (!text) {
        Print(Format("Unable to run script. File %s does not exist\r\n", name.c_str()));
        EndCommandAndPrompt();
        return;
    }
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text->size()) {
        std::size_t end = text->find('\n', at);
        // The last line may lack its line feed.
        if (end == std::string::npos) end = text->size();
        std::string line(plat::Trim(std::string_view(*text).substr(at, end - at)));
        if (line.size() > kDebugMaxLine) line.resize(kDebugMaxLine);
        lines.push_back(std::move(line));
        at = end + 1;
    }
    if (lines.empty()) {
        Print(Format("Unable to run script. File %s is empty\r\n", name.c_str()));
        EndCommandAndPrompt();
        return;
    }
    loopCount_ = loops;
    // NextScriptLine uses up script_, so this copy refills it for the next pass.
    scriptCopy_ = lines;
    script_.assign(lines.begin(), lines.end());
    // Set before the prompt request: ShowPrompt sees it when the reply comes and runs the first
    // line.
    running_ = true;
    EndCommandAndPrompt();
}

void CExerciserDebugMonitor::StartRecording()
{
    // Recording and running share script_, so one excludes the other.
    if (running_) {
        Print("Illegal to start script when making a new script\r\n");
        EndCommandAndPrompt();
        return;
    }
    script_.clear();
    recording_ = true;
    EndCommandAndPrompt();
}

void CExerciserDebugMonitor::EndRecording()
{
    recording_ = false;
    const std::string name = console_.SaveFile("Record Script", "Script file (*.txt)").value_or("");
    // Without a file name the recording is discarded.
    if (name.empty()) {
        Print("Unable to save script. No file name specified!\r\n");
        script_.clear();
        return;
    }
    // On replay this ends a command that still waits for input; at the prompt it is passed over.
    script_.push_back("q");
    std::string text;
    for (const std::string& line : script_) {
        // Tokens are joined again with single blanks, so "d 100,20" is saved as "d 100 20 ".
        for (const std::string& token : SplitDebugTokens(line, true)) text += token + " ";
        text += "\r\n";
    }
    script_.clear();
    if (!plat::WriteFileAtomic(name, text))
        Print(Format("Unable to save script. File %s does not exist\r\n", name.c_str()));
}

void CExerciserDebugMonitor::EndScript()
{
    running_ = false;
    script_.clear();
}

// Takes the next line and starts another pass when the list is empty. A count of 3 falls to 2 and
// then 1 at the two refills and ends after the third pass. A count of 0 is left alone and repeats
// forever.
std::optional<std::string> CExerciserDebugMonitor::NextScriptLine()
{
    if (script_.empty()) {
        if (loopCount_ == 1 || scriptCopy_.empty()) {
            EndScript();
            return std::nullopt;
        }
        if (loopCount_ > 1) --loopCount_;
        script_.assign(scriptCopy_.begin(), scriptCopy_.end());
    }
    std::string line = std::move(script_.front());
    script_.pop_front();
    return line;
}

void CExerciserDebugMonitor::RunNextScriptLine()
{
    // A line that runs nothing at the prompt (the "q" a recording ends with)
    // is passed over; a pass of nothing else ends the script, so a forever
    // loop of it cannot hang the window.
    for (std::size_t skipped = 0; running_ && skipped <= scriptCopy_.size(); ++skipped) {
        const std::optional<std::string> line = NextScriptLine();
        if (!line) return;
        if (*line == "q" || *line == "Q") continue;
        console_.SetInput(*line);
        // The prompt is put in front because RunLine expects and strips it. One line runs per
        // prompt; the next waits for the reply.
        Enter(prompt_ + *line, *line);
        return;
    }
    EndScript();
}

// Gives a waiting command its next input from the script. The limit on skipped lines keeps a
// script of help lines alone from looping here forever.
void CExerciserDebugMonitor::FeedWaitingCommand()
{
    for (std::size_t skipped = 0; running_ && skipped <= scriptCopy_.size(); ++skipped) {
        const std::optional<std::string> line = NextScriptLine();
        if (!line) return;
        // Ends the command as the quit key would; the script goes on at the next prompt.
        if (*line == "q" || *line == "Q") {
            Print("\r\n");
            EndCommandAndPrompt();
            return;
        }
        // Help is refused while a command waits, just as HelpKeyAllowed refuses the key.
        if (*line == "h" || *line == "H" || *line == "?") {
            console_.Beep();
            continue;
        }
        const std::string input = *line == "r" || *line == "R" ? std::string() : *line;
        console_.SetInput(input);
        // The caret line can stay empty, since Enter passes just the input to an active command.
        Enter({}, input);
        return;
    }
    EndScript();
}

} // namespace exer
