/*
 * Routes host commands for the exerciser and turns the command thread's reports into replies. A
 * long command is copied into a single slot, the thread is woken, and the module waits until the
 * thread has taken its own copy; short commands are answered here. Results come back as a posted
 * message paired with an entry in the thread's done queue, and OnWindowsMessage decides which of
 * them reach the host. Keys go straight to a command that is waiting for one, with their payload
 * stored first. The slot, the command thread's state and the hardware model are shared between the
 * two threads, so a hand-over needs the thread to be Ready.
 */
#include "plugins/framework/Exerciser.h"

#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include <cstring>

namespace sim {

namespace {

// How long a hand-over or a key waits for the command thread.
constexpr int kReadyWaitMs = 200;
// The command thread signals the taken event right after it woke; a long
// wait means it is gone.
constexpr int kTakenWaitMs = 10000;

} // namespace

CExerciser::CExerciser(IMsgDispatcher* dispatcher, std::uint32_t busMode, int variant)
    : CMsgThread(dispatcher, kModuleExerciser), busMode_(busMode), variant_(variant)
{
}

CExerciser::~CExerciser() { DestroyParts(); }

// The thread goes first because its routines use the hardware model through a plain pointer;
// freeing the model earlier would leave a running command with a dangling one.
void CExerciser::DestroyParts()
{
    if (cmdThread_) {
        cmdThread_->RequestStop();
        DestroyThread(cmdThread_, 3000);
    }
    hardware_.reset();
}

bool CExerciser::WaitReady(bool keyWaitWillDo)
{
    // Woken by the thread's state change, not polled: a command that
    // follows a reply at once is taken as soon as the thread is Ready.
    return cmdThread_->WaitForState(keyWaitWillDo, kReadyWaitMs);
}

// Ready means that no command is reading the slot, so it can be overwritten. False means the
// command was dropped or not seen to be taken in time; no reply is sent from here in either case.
bool CExerciser::HandOver(const HostMessage* m)
{
    if (!cmdThread_ || !WaitReady()) {
        Trace("Exerciser busy: command %u dropped\n", m->command);
        return false;
    }
    // A deep copy, so that the slot does not depend on the lifetime of the message. A null payload
    // gives length 0, whatever length the message claims.
    slotPayload_.assign(m->payload, m->payload + (m->payload ? m->length : 0));
    slot_ = *m;
    slot_.payload = slotPayload_.empty() ? nullptr : slotPayload_.data();
    slot_.length = static_cast<std::uint32_t>(slotPayload_.size());
    // Reset must come before Wake: done after it, it could erase the signal of a thread that was
    // quick to take the command, and the wait below would run to its timeout.
    taken_.Reset();
    cmdThread_->Wake();
    if (!taken_.Wait(kTakenWaitMs)) {
        Trace("Exerciser command thread did not take command %u\n", m->command);
        return false;
    }
    return true;
}

bool CExerciser::StartCommandThread()
{
    return cmdThread_ && cmdThread_->InitHardware() && cmdThread_->Start();
}

bool CExerciser::OnMessage(HostMessage* m)
{
    // Set before the attempt, so a failed start is not tried again with the next command.
    if (!started_ && cmdThread_) {
        started_ = true;
        if (!StartCommandThread())
            Trace("Exerciser command thread failed to start\n");
    }
    if (OnBoardCommand(m))
        return true;
    const std::uint16_t c = m->command;
    switch (c) {
    case HOST_CMD_CONFIG_SCAN: case HOST_CMD_READ_CONFIG_SPACE:
    case 501: case 502: case 503: case 504: case 505: case 506: case 507: case 508: case 509: case 510:
    case 512: case 513: case 514: case 515:
    case 519: case 520: case 521: case 522: case 534: case 539: case 551:
    case 553: case 554: case 555: case 556: case 557: case 558: case 559: case 560: case 561:
    case 564: case 568: case 570: case 571: case 572:
    case HOST_CMD_CONFIG_112: case 575:
        HandOver(m);
        return true;
    case 511: case 538:
        SendExerciserInfo(c);
        return true;
    case HOST_CMD_EXER_ABORT:
        SendPayload(HOST_CMD_EXER_ABORT, nullptr, 0);
        return true;
    case 524: case 525: case 526: case 527: case 528: case 529: case 530:
        HandleKey(m);
        return true;
    case 531:
        // Unlike the other keys, this one is dropped without a reply when no command is waiting.
        if (cmdThread_ && cmdThread_->GetState() == CmdThreadState::WaitingForKey)
            PostKey(kKeyQuit);
        return true;
    case 535:
        // StageLoadData is called on this thread, ahead of the hand-over, so the command thread
        // has to be Ready first. A returned text is the reason for refusal and goes to the host
        // with result 10.
        if (cmdThread_ && WaitReady()) {
            if (const char* refused = cmdThread_->StageLoadData(m))
                SendText(535, 10, refused);
            else
                HandOver(m);
        }
        return true;
    case 536:
        ReadLocalMemory(m);
        return true;
    case 537:
        WriteLocalMemory(m);
        return true;
    default:
        return true; // ignored
    }
}

bool CExerciser::OnBoardCommand(HostMessage*) { return false; }

void CExerciser::HandleKey(HostMessage* m)
{
    if (!cmdThread_)
        return;
    // A key that comes while the command is still working on its page
    // waits (briefly) until the command waits for it or has ended; a
    // command already waiting takes it at once.
    if (KeyWaitsForReady())
        WaitReady(true);
    if (cmdThread_->GetState() == CmdThreadState::WaitingForKey) {
        // The payload has to be in place before the key is posted, since the key wakes the
        // command, which may read the payload at once.
        cmdThread_->PutKeyPayload(m->payload, m->payload ? m->length : 0);
        PostKey(m->command);
        return;
    }
    if (m->command == kKeyQuit) {
        OnQuitWithoutKey(m);
        return;
    }
    // No command can take the key, so the host is answered under the code of the command taken
    // last.
    SendText(cmdThread_->GetLastCommand(), 10, "Command terminated!");
}

// A running command list is stopped by its own call. Otherwise a busy command is asked to abort
// and sends its own final report; only if that request is turned down does the host get result 11
// from here.
void CExerciser::OnQuitWithoutKey(HostMessage*)
{
    if (cmdThread_->GetCurrentCommand() == HOST_CMD_EXER_RUN_COMMAND_LIST) {
        cmdThread_->AbortCommandList();
        return;
    }
    if (cmdThread_->RequestAbort())
        return;
    SendValue(cmdThread_->GetLastCommand(), 11);
}

bool CExerciser::ForwardsResult(std::uint32_t r)
{
    // 16 (out of descriptors) ends the command too: the host waits for it.
    return r <= 3 || r == 7 || (r >= 9 && r <= 12) || r == 15 || r == 16;
}

// Each report is a message plus a queue entry, and the entry carries the reply bytes. The message
// only says that something is queued; code, result and reply are taken from the entry. A board's
// OnDone sees the report before the result filter does, so it can also serve results that
// ForwardsResult holds back.
bool CExerciser::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message != MSG_EXERCISER_DONE)
        return CMsgThread::OnWindowsMessage(m);
    CExerciserCmdThread::Done done;
    if (!cmdThread_ || !cmdThread_->TakeDone(&done))
        return true;
    const std::uint16_t c = done.code;
    if (c == 511 || c == 538) {
        SendExerciserInfo(c);
        return true;
    }
    if (OnDone(done))
        return true;
    if (c == kInitHardwareDone || !ForwardsResult(done.result))
        return true;
    // These three replies carry the bare data, without the result word that SendResult puts in
    // front.
    if (c == HOST_CMD_CONFIG_SCAN || c == HOST_CMD_READ_CONFIG_SPACE || c == HOST_CMD_CONFIG_112)
        SendReplyBuffer(c, done.reply);
    else
        SendResult(c, done.result, done.reply);
    return true;
}

bool CExerciser::SendPayload(std::uint16_t code, const void* data, std::uint32_t length)
{
    HostMessage* r = NewHostMessage(code, length, data);
    return r && Post(kModuleHostLink, r);
}

bool CExerciser::SendReplyBuffer(std::uint16_t code, const std::vector<std::uint8_t>& reply)
{
    return SendPayload(code, reply.data(), static_cast<std::uint32_t>(reply.size()));
}

bool CExerciser::SendValue(std::uint16_t code, std::uint32_t value) { return SendPayload(code, &value, 4); }

// The payload is the 4-byte value followed by the text with its terminating zero: "abc" makes 8
// bytes.
bool CExerciser::SendText(std::uint16_t code, std::uint32_t value, const char* text)
{
    const std::size_t n = std::strlen(text) + 1;
    std::vector<std::uint8_t> p(4 + n);
    std::memcpy(p.data(), &value, 4);
    std::memcpy(p.data() + 4, text, n);
    return SendPayload(code, p.data(), static_cast<std::uint32_t>(p.size()));
}

// The payload is the result word followed by the reply bytes. Codes refused here send nothing and
// return false. Code 14 passes here although ForwardsResult stops it, so it can be sent only by a
// direct call.
bool CExerciser::SendResult(std::uint16_t code, std::uint32_t result, const std::vector<std::uint8_t>& reply)
{
    if (result > 16 || result == 4 || result == 5 || result == 6 || result == 8 || result == 13)
        return false;
    std::vector<std::uint8_t> p(4 + reply.size());
    std::memcpy(p.data(), &result, 4);
    if (!reply.empty())
        std::memcpy(p.data() + 4, reply.data(), reply.size());
    const bool sent = SendPayload(code, p.data(), static_cast<std::uint32_t>(p.size()));
    // With user input switched off nobody will answer a verify error, so the module presses Next
    // itself and the command goes on comparing. The reply is cleared first, because the command
    // reads key payloads from that same buffer and would otherwise find its own mismatch report
    // there.
    if (result == 3 && CExerciserCmdThread::UserInput() == 0 && cmdThread_ &&
        cmdThread_->GetState() == CmdThreadState::WaitingForKey) {
        cmdThread_->ClearReply();
        PostKey(kKeyNext);
    }
    return sent;
}

void CExerciser::PostKey(std::uint16_t key)
{
    if (cmdThread_)
        cmdThread_->PostKey(key);
}

void CExerciser::RegisterInterruptHandlers(CExrFpgaIst* ist)
{
    if (!ist)
        return;
    // The thread is registered as a plain pointer, which may be null if no command thread exists
    // yet. The handlers have to be unregistered before the objects behind them are destroyed.
    IInterruptHandler* thread = cmdThread_.get();
    if (variant_ == 6) {
        ist->SetHandler(4, thread);
        ist->SetHandler(5, this);
        ist->SetHandler(1, thread);
        ist->SetHandler(2, this);
        ist->SetHandler(3, thread);
    } else {
        ist->SetHandler(1, thread);
        ist->SetHandler(2, this);
        ist->SetHandler(3, this);
    }
}

void CExerciser::UnregisterInterruptHandlers(CExrFpgaIst* ist)
{
    if (!ist)
        return;
    for (int slot = 1; slot <= 3; ++slot)
        ist->ClearHandler(slot);
    if (variant_ == 6) {
        ist->ClearHandler(4);
        ist->ClearHandler(5);
    }
}

// Refusals are answered here, so a caller just returns on false.
bool CExerciser::AcceptRange(const HostMessage* m, std::uint32_t header, std::uint32_t data, std::uint32_t address,
                             std::uint32_t length)
{
    const char* refused = nullptr;
    // The header is tested first so that the subtraction cannot wrap: a length of 4 with a header
    // of 8 would otherwise look like almost 4 GiB of data.
    if (m->length < header || m->length - header < data)
        refused = kTextRequestTooShort;
    else if (!hardware_ || !CExerciserHW::InRange(address, length))
        refused = kTextOutsideMemory;
    if (refused)
        SendText(m->command, 10, refused);
    return refused == nullptr;
}

void CExerciser::WriteLocalMemory(const HostMessage* m)
{
    const std::uint32_t address = PayloadWord(m, 0), length = PayloadWord(m, 1);
    if (!AcceptRange(m, 8, length, address, length))
        return;
    // AcceptRange was given length as the data size, so the payload is known to hold that many
    // bytes after the two header words.
    hardware_->Write(address, m->payload + 8, length);
    SendValue(537, 0);
}

void CExerciser::ReadLocalMemory(const HostMessage* m)
{
    const std::uint32_t address = PayloadWord(m, 0), length = PayloadWord(m, 1);
    if (!AcceptRange(m, 8, 0, address, length))
        return;
    // The reply is a zero result word, the address and the length, then the data: reading 16 bytes
    // sends 28.
    std::vector<std::uint8_t> p(12 + static_cast<std::size_t>(length));
    const std::uint32_t head[3] = {0, address, length};
    std::memcpy(p.data(), head, 12);
    hardware_->Read(p.data() + 12, address, length);
    SendPayload(536, p.data(), static_cast<std::uint32_t>(p.size()));
}

void CExerciser::FillLocalMemory(const HostMessage* m)
{
    const std::uint32_t address = PayloadWord(m, 0), length = PayloadWord(m, 1), value = PayloadWord(m, 2);
    if (!AcceptRange(m, 12, 0, address, length))
        return;
    std::uint8_t* mem = hardware_->Memory() + address;
    // The value is laid down low byte first and repeats every 4 bytes from the start address,
    // whatever its alignment: 0x11223344 over 6 bytes gives 44 33 22 11 44 33.
    for (std::uint32_t i = 0; i < length; ++i)
        mem[i] = static_cast<std::uint8_t>(value >> (8 * (i & 3u)));
    SendValue(562, 0);
}

void CExerciser::ReadHardwareWord(const HostMessage* m)
{
    // Starts out as a failure, result 10 with value 0; only a successful read below replaces it.
    std::uint32_t reply[2] = {10, 0};
    const std::uint32_t address = PayloadWord(m, 0);
    if (m->length >= 4 && hardware_) {
        // The all-ones address selects the latched word instead of memory. Asking for it also
        // clears the latch, so a second request without a new latch gets result 10.
        if (address == 0xFFFFFFFFu) {
            if (hardware_->HasLatchedWord()) {
                reply[0] = 0;
                reply[1] = hardware_->ReadLatchedWord();
            }
            hardware_->ClearLatchedWord();
        } else if (CExerciserHW::InRange(address, 4)) {
            reply[0] = 0;
            reply[1] = hardware_->ReadWord(address);
        }
    }
    SendPayload(563, reply, 8);
}

void CExerciser::UserPort(const HostMessage* m)
{
    const std::uint32_t operation = PayloadWord(m, 0), port = PayloadWord(m, 1), value = PayloadWord(m, 2);
    std::uint32_t reply[4] = {0, operation, port, value};
    if (m->length < 12 || port >= 4)
        reply[0] = kExrError;
    else if (operation == 0)
        reply[3] = 0; // no port hardware: a read gives 0, a write changes nothing
    SendPayload(565, reply, sizeof(reply));
}

// The current command is 0 while the thread is idle or does not exist.
ExerciserInfo_T CExerciser::BaseInfo() const
{
    ExerciserInfo_T info;
    info.busMode = busMode_;
    info.command = cmdThread_ ? cmdThread_->GetCurrentCommand() : 0;
    info.userInput = CExerciserCmdThread::UserInput();
    info.one = 1;
    return info;
}

void CExerciser::SendExerciserInfo(std::uint16_t code)
{
    const ExerciserInfo_T info = BaseInfo();
    SendPayload(code, &info, sizeof(info));
}

} // namespace sim
