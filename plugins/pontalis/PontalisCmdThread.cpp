// The command table, the common helpers and the commands that are neither
// browsing nor pattern commands: configuration scans, the target window,
// save, load and the link retrain.

#include "plugins/pontalis/PontalisCmdThread.h"

#include "plugins/pontalis/PontalisSettings.h"

#include "plugins/framework/ExerciserHW.h"
#include "plugins/framework/MsgThread.h"
#include "plugins/framework/PatternEngine.h"

#include "comm/DeviceCommands.h"

#include <cstring>
#include <new>

namespace pontalis {

CPontalisCmdThread::CPontalisCmdThread(sim::HostMessage* slot, sim::CExerciserHW* hardware, plat::Event* taken,
                                       int variant, sim::CMsgThread* module)
    : sim::CExerciserCmdThread(slot, hardware, taken, variant, module)
{
}

// The driver neither unregisters nor unlocks here: its own destructor
// closes what this process opened.
CPontalisCmdThread::~CPontalisCmdThread() = default;

// Runs before the first command can do anything, since RunCommand fails without driver_. The code
// posted at the end is the one on which CPontalisCmd marks itself initialised.
bool CPontalisCmdThread::InitHardware()
{
    driver_.reset(new (std::nothrow) CHostWinDriverInterface(Hardware()));
    if (!driver_)
        return false;
    // Without the tree every bus access fails later (result 1).
    driver_->Open();
    {
        std::lock_guard<std::mutex> lock(windowLock_);
        window_ = WdSystemMemory_T{};
    }
    SetUserInputFlag(1);
    PostDoneAs(0, sim::kInitHardwareDone);
    return true;
}

// The lock is needed because the module reads the window for its status record while this thread
// may be replacing it.
bool CPontalisCmdThread::LocalMemoryPresent() const
{
    std::lock_guard<std::mutex> lock(windowLock_);
    return window_.size != 0;
}

WdSystemMemory_T CPontalisCmdThread::Window() const
{
    std::lock_guard<std::mutex> lock(windowLock_);
    return window_;
}

// Writes a flag at 0, the 8-byte bus address at 4 and the size at 12; the rest stays 0. Working on
// one copy keeps the three values from the same window.
void CPontalisCmdThread::CopyWindowBlock(std::uint8_t out[44]) const
{
    const WdSystemMemory_T w = Window();
    std::memset(out, 0, 44);
    const std::uint32_t allocated = w.size != 0 ? 1 : 0;
    std::memcpy(out, &allocated, 4);
    std::memcpy(out + 4, &w.busAddress, 8);
    std::memcpy(out + 12, &w.size, 4);
}

void CPontalisCmdThread::RunCommand(const sim::HostMessage& command)
{
    if (!driver_) {
        PostDone(kResultFailed);
        return;
    }
    // Set again for each command, so a changed setting takes effect with the next command and not
    // in the middle of one.
    driver_->AllowWrites(BusWritesAllowed());
    switch (command.command) {
    case HOST_CMD_CONFIG_SCAN: ConfigScan(HOST_CMD_CONFIG_SCAN); break;
    case 513: ConfigScan(513); break;
    case HOST_CMD_CONFIG_112: ReadExtendedConfigSpace(); break;
    case 501: TestMemory(); break;
    case 502: ModifyMemory(); break;
    case 503: DisplayMemory(); break;
    case 504: FillMemory(); break;
    case 505: WriteMemory(); break;
    case 506: CompareMemory(); break;
    case 507: CycleSequence(); break;
    case 508: ExerciseMemory(); break;
    case 512: TargetWindow(); break;
    case 519: LocalModify(); break;
    case 520: LocalDisplay(); break;
    case 521: LocalFill(); break;
    case 522: LocalCopy(); break;
    case 534: SaveRead(); break;
    case 535: LoadWrite(); break;
    case 539: SetUserInput(); break;
    case 551: RunCommandList(); break;
    case 570: ConfigModify(); break;
    case 571: ConfigDisplay(); break;
    case 572: ConfigWrite(); break;
    case 575: RetrainLink(); break;
    default: break;   // handed over, but nothing to do: no reply
    }
}

// ---- helpers ----------------------------------------------------------------

std::uint32_t CPontalisCmdThread::Staging(std::uint64_t address, std::uint32_t size, std::uint32_t base)
{
    // Keeps the data at the same place within eight bytes as on the bus, rounded down to the
    // access size, which must be a power of two. For address 1006h, size 2 gives base + 6 and size
    // 4 gives base + 4.
    return base + (static_cast<std::uint32_t>(address & 7u) & ~(size - 1));
}

// Makes an offset in the target window from value that has the low bits of the bus address. There
// must be a window, with a power of two as its size, for the mask to keep the offset inside. With
// a window of 10000h, value 12340h and address 1003h, the offset is 2343h for size 1 and 2342h for
// size 2.
std::uint32_t CPontalisCmdThread::LocalSource(std::uint64_t value, std::uint64_t address, std::uint32_t size) const
{
    const std::uint32_t local = Window().size;
    std::uint32_t source = static_cast<std::uint32_t>(value) & (local - 1);
    source = (source & ~1u) | static_cast<std::uint32_t>(address & 1u);
    source |= static_cast<std::uint32_t>(address & 6u);
    return source & ~(size - 1);
}

std::uint32_t CPontalisCmdThread::Bus(std::uint64_t address, std::uint32_t local, std::uint32_t length,
                                      std::uint32_t command, std::uint32_t size)
{
    return driver_->TransferLocal(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32),
                                  local, length, 0, command, size);
}

// Ends a command whose access failed. A refused write is answered with its text, and every other
// result, whatever its number, becomes kResultFailed; a successful access must not come here.
void CPontalisCmdThread::EndAccess(std::uint32_t result)
{
    if (result == kResultWritesOff) {
        SetReplyText(kTextWritesOff);
        PostDone(kResultWritesOff);
        return;
    }
    ClearReply();
    PostDone(kResultFailed);
}

// On false the failure has already been answered, so the caller just returns; a second answer
// would be one too many.
bool CPontalisCmdThread::DataSize(std::uint32_t i, std::uint32_t* size)
{
    *size = Word(i);
    if (sim::CPatternEngine::ValidDataSize(*size))
        return true;
    Fail(sim::kTextDataSize);
    return false;
}

// True means that local memory was asked for, there is no window and the command has been answered
// with a failure. Other pattern kinds pass without a look at the window.
bool CPontalisCmdThread::WindowMissing(std::uint32_t kind)
{
    if (kind != sim::kPatternLocalMemory || LocalMemoryPresent())
        return false;
    Fail(kTextNoLocalMemory);
    return true;
}

// ---- scans, window, save, load, retrain ---------------------------------

void CPontalisCmdThread::ConfigScan(std::uint16_t code)
{
    const auto records = CQbWinDriver::ScanDevices(1, 0);
    if (records && records->size() <= sim::kReplyBufferSize) {
        SetReply(records->data(), static_cast<std::uint32_t>(records->size()));
    } else {
        // Four zero bytes read as a scan buffer with no entries. This also stands in for a scan
        // too large for the reply buffer, and the result is 0 either way.
        const std::uint32_t none = 0;
        SetReply(&none, 4);
    }
    // Command 513 gets two answers, the scan under the code of the plain scan command and then its
    // own.
    PostDoneAs(0, HOST_CMD_CONFIG_SCAN);
    if (code == 513)
        PostDoneAs(0, 513);
}

void CPontalisCmdThread::ReadExtendedConfigSpace()
{
    // A request without its function gets the failure answer, as a function that cannot be read.
    const auto ext = Current().length < 16 ? std::nullopt : CQbWinDriver::ScanExtendedPciExpressConfigSpace(Word(1), Word(2), Word(3));
    if (ext) {
        // The request's first 16 bytes lead the reply, followed by the record. The length test
        // above makes sure they are there to copy.
        std::vector<std::uint8_t> reply(Current().payload, Current().payload + 16);
        reply.insert(reply.end(), ext->begin(), ext->end());
        SetReply(reply.data(), static_cast<std::uint32_t>(reply.size()));
    } else {
        const std::uint32_t none = 0;
        SetReply(&none, 4);
    }
    PostDone(0);
}

// Drops the old window, then tries to lock a new one, halving the size until one is granted. The
// answer has result 0 even when there is no window; the flag at the start of the block tells.
void CPontalisCmdThread::TargetWindow()
{
    if (!NeedPayload(12))
        return;
    const std::uint32_t enable = Word(0);
    std::uint32_t size = Word(2);
    WdSystemMemory_T window = Window();
    // The old window also goes when a new one is asked for, because the driver keeps a single
    // window size.
    if (window.size != 0 || enable == 0)
        driver_->UnlockWindow(window);
    window = WdSystemMemory_T{};
    if (enable != 0 && size != 0) {
        for (;;) {
            // Starts afresh on each round, so nothing from a refused attempt carries over.
            WdSystemMemory_T tried;
            tried.size = size;
            if (driver_->LockWindow(tried)) {
                window = tried;
                break;
            }
            // No retry goes below 64 KB: a request of 40000h is tried as 40000h, 20000h and 10000h
            // and then given up. A request that starts smaller gets its one try.
            if (size / 2 < 65536)
                break;
            size /= 2;
        }
    }
    {
        // The new window is shown to other threads only once it is settled. Until then they still
        // read the old values, and they do not wait while memory is being cleared.
        std::lock_guard<std::mutex> lock(windowLock_);
        window_ = window;
    }
    std::uint8_t block[44];
    CopyWindowBlock(block);
    SetReply(block, sizeof block);
    PostDone(0);
}

void CPontalisCmdThread::SaveRead()
{
    if (!NeedPayload(12))
        return;
    const std::uint32_t low = Word(0), high = Word(1), length = Word(2);
    // Keeps bit 2 of the bus address, so address 1004h is staged at 800004h and the data keeps its
    // place within eight bytes.
    const std::uint32_t staging = kStagingBase + (low & 4u);
    if (!sim::CExerciserHW::InRange(staging, length))
        return Fail(sim::kTextOutsideMemory);
    const std::uint32_t r = driver_->TransferLocal(low, high, staging, length, 0, 6, 4);
    // The reply holds the place and length of the data, not the data. SendSaveReply takes the
    // words in this order and fetches the bytes from staging.
    const std::uint32_t words[4] = {low, high, staging, length};
    SetReply(words, sizeof words);
    PostDone(r);
}

// Returns null when the data is staged and otherwise the text of the failure. The payload has the
// address in words 0 and 1, the length in word 2 and the data from byte 12 on. LoadWrite later
// sends what was put here, so this must come first.
const char* CPontalisCmdThread::StageLoadData(const sim::HostMessage* m)
{
    // The module's half of a load, while this thread is Ready.
    if (!m->payload || m->length < 12)
        return sim::kTextRequestTooShort;
    const std::uint32_t address = sim::PayloadWord(m, 0), length = sim::PayloadWord(m, 2);
    // At least 12 bytes are there, so the subtraction cannot wrap. A message of 20 bytes may
    // announce up to 8 bytes of data.
    if (length > m->length - 12)
        return sim::kTextRequestTooShort;
    // LoadWrite works out the staging address again from the same bit, so the two formulas have to
    // stay alike.
    const std::uint32_t staging = kStagingBase + (address & 4u);
    if (!sim::CExerciserHW::InRange(staging, length) || !Hardware()->Write(staging, m->payload + 12, length))
        return sim::kTextOutsideMemory;
    return nullptr;
}

void CPontalisCmdThread::LoadWrite()
{
    if (!NeedPayload(12))
        return;
    const std::uint32_t low = Word(0), high = Word(1), length = Word(2);
    // The range is checked once more on the way, since TransferLocal goes through LocalPointer; a
    // bad one comes back as kResultFailed.
    const std::uint32_t r = driver_->TransferLocal(low, high, kStagingBase + (low & 4u), length, 0, 7, 4);
    if (r != kResultDone)
        return EndAccess(r);
    ClearReply();
    PostDone(0);
}

void CPontalisCmdThread::RetrainLink()
{
    if (!NeedPayload(16))
        return;
    const std::uint32_t bus = Word(0), device = Word(1), function = Word(2), sync = Word(3);
    std::uint32_t result = 0;
    std::uint32_t offset = 0;
    ClearReply();
    // The switch is looked at first, so with writes off the capability is not searched for and the
    // answer names the setting.
    if (!driver_->WritesAllowed()) {
        SetReplyText(kTextWritesOff);
        result = kResultWritesOff;
    } else if (!driver_->FindPciExpressCapability(&offset, bus, device, function)) {
        SetReplyText(kTextNoLinkControl);
        // The same number as kResultWritesOff, so the text is what tells the two apart.
        result = 10;
    } else if (!driver_->WriteLinkControl(bus, device, function, offset + 0x10, static_cast<std::int32_t>(sync))) {
        SetReplyText(kTextLinkControlFailed);
        result = 10;
    }
    PostDoneAs(result, 575);
}

} // namespace pontalis
