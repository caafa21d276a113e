/*
 * Runs the exerciser commands that RunCommand() picks by code, moving data between the VME bus and
 * the staging area of DMA channel 0 through engine 0. A typical handler checks the payload length
 * and data size, aligns the range, walks it in pieces that fit the staging area and posts a
 * result; repeating commands first post kExrRunning. Interactive commands show a reply, wait for a
 * key and take the entered value from the same reply buffer. Settings are shared with the module
 * under settingsLock_, and OnInterrupt() wakes waits on channel 0 and engine 0. Create() has to
 * come before InitHardware() and the commands, which use engine 0 unchecked.
 */
#include "plugins/simulator/VmeExerciserCmdThread.h"

#include "plugins/simulator/ScanFile.h"
#include "plugins/simulator/VmeModifiers.h"

#include "plugins/framework/ConfigAddress.h"
#include "plugins/framework/DmaReg.h"
#include "plugins/framework/ExerciserHW.h"
#include "plugins/framework/PatternEngine.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace sim {

namespace {

// An endless list or round waits for the quit this often.
constexpr int kIdlePollMs = 5;

// A byte range. The length includes the last unit and has 64 bits, since a VME range can exceed
// what one 32-bit transfer length holds.
struct Span {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
};

// Start and end aligned down to the data size; nothing when end lies below start.
bool AlignSpan(std::uint64_t start, std::uint64_t end, std::uint32_t size, Span* out)
{
    // The masks work just for a size that is a power of two, so callers test the data size first
    // or use fixed sizes.
    start &= ~static_cast<std::uint64_t>(size - 1);
    end &= ~static_cast<std::uint64_t>(size - 1);
    if (end < start)
        return false;
    out->start = start;
    // The end address names the last unit, hence the added size. With size 4, start 0x1002 and end
    // 0x100B become 0x1000 and 0x1008, a length of 12.
    out->length = end - start + size;
    return true;
}

// Kinds 0 and 1 take no seed, kind 2 is seeded with the start address, and other kinds use the
// seed of the request. The value is split in halves: 0x1122334455667788 gives 0x55667788 low and
// 0x11223344 high.
std::uint32_t SeedOf(std::uint32_t kind, std::uint64_t start, std::uint64_t seed, bool high)
{
    const std::uint64_t s = kind == 0 || kind == 1 ? 0 : kind == 2 ? start : seed;
    return static_cast<std::uint32_t>(high ? s >> 32 : s);
}

} // namespace

CVmeExerciserCmdThread::CVmeExerciserCmdThread(HostMessage* slot, CExerciserHW* hardware, plat::Event* taken,
                                               int variant, CMsgThread* module, CVmeBridge* bridge)
    : CExerciserCmdThread(slot, hardware, taken, variant, module), bridge_(bridge)
{
}

CVmeExerciserCmdThread::~CVmeExerciserCmdThread() = default;

// The channel must exist before engine 0, which is given a raw pointer to it. A false return keeps
// the module from starting, as its own Create() fails too.
bool CVmeExerciserCmdThread::Create()
{
    if (!CExerciserCmdThread::Create())
        return false;
    dma0_.reset(new (std::nothrow) CDma(0, Hardware()));
    if (!dma0_ || !dma0_->Init(2))
        return false;
    engine0_.reset(new (std::nothrow) CVmeXferEngine(0, Hardware(), dma0_.get(), bridge_));
    return engine0_ && engine0_->Create();
}

bool CVmeExerciserCmdThread::InitHardware()
{
    std::uint32_t flag = 1;
    if (!engine0_->InitBridge(&flag))
        return false;
    bridgeFlag_ = flag;
    // The options are kept as bytes, so they are copied into word arrays for the engine. The
    // extended options are applied just when the first set was accepted.
    VmeSettings kept = Settings();
    std::uint32_t a[4], b[2];
    std::memcpy(a, kept.options, 16);
    std::memcpy(b, kept.extendedOptions, 8);
    const bool ok = engine0_->ApplyOptions(a) && engine0_->ApplyExtendedOptions(b);
    const VmeInterruptStatus status = engine0_->InterruptStatus();
    // The lock is taken after the engine calls and covers only the store, so the module's
    // Settings() does not wait for the hardware.
    std::lock_guard<std::mutex> lock(settingsLock_);
    settings_.interrupts = status;
    return ok;
}

VmeSettings CVmeExerciserCmdThread::Settings() const
{
    std::lock_guard<std::mutex> lock(settingsLock_);
    return settings_;
}

// StartDma() of the module takes the mode from here, so a DMA on engine 1 follows the options
// applied through engine 0. Before Create() the answer is 0.
std::uint32_t CVmeExerciserCmdThread::TransferMode() const { return engine0_ ? engine0_->TransferMode() : 0; }

// The tests are independent, so one word may both complete channel 0 and wake engine 0. Bits 5 and
// 2 end a channel transfer, with a true flag for bit 5. An error is set before the event, because
// the woken waiter may look at it at once. Bit 12 also comes from the module, when engine 2's
// status shows an error of this engine.
void CVmeExerciserCmdThread::OnInterrupt(int bits)
{
    const std::uint32_t w = static_cast<std::uint32_t>(bits);
    if (w & ((1u << 5) | (1u << 2))) {
        dma0_->SetCompletionFlag((w & (1u << 5)) != 0);
        dma0_->CompletionEvent().Set();
    }
    if (w & (1u << 12)) {
        engine0_->SetError(kExrBusError);
        engine0_->GetEvent().Set();
    }
    if (w & (1u << 9)) {
        engine0_->SetError(kExrTargetAbort);
        engine0_->GetEvent().Set();
    }
    if (w & (1u << 10))
        engine0_->GetEvent().Set();
}

// Returns null when the data is staged, otherwise the error text. The data goes to the staging
// base, where Load() picks it up.
const char* CVmeExerciserCmdThread::StageLoadData(const HostMessage* m)
{
    if (m->length < 20)
        return kTextRequestTooShort;
    const std::uint32_t length = PayloadWord(m, 3);
    // The 20 is subtracted from the message length, not added to the data length, so a huge value
    // cannot wrap: 0xFFFFFFF0 plus 20 would be 4 and pass. The test above keeps the subtraction
    // from going below zero.
    if (m->length - 20 < length)
        return kTextRequestTooShort;
    if (length > dma0_->StagingSize())
        return kTextStaging;
    Hardware()->Write(dma0_->StagingBase(), m->payload + 20, length);
    return nullptr;
}

// Gives the staging address the low three bits of the VME address, so both sides use the same byte
// lanes, then aligns it to the data size. With a base of 0x1000, VME address 0x2006 and size 4 it
// is 0x1006, aligned to 0x1004. The offset of up to 7 bytes is why callers hold back 8 bytes of
// the staging area.
std::uint32_t CVmeExerciserCmdThread::StagingAddress(std::uint64_t vme, std::uint32_t dataSize) const
{
    const std::uint32_t a = (dma0_->StagingBase() & ~1u) | static_cast<std::uint32_t>(vme & 7u);
    return CPatternEngine::ValidDataSize(dataSize) ? a & ~(dataSize - 1) : a;
}

// The room up to the staging end is rounded down to 8 bytes, so the next piece starts on the same
// lane as this one. In an area from 0x1000 to 0x1100, staging address 0x1004 leaves 0xFC bytes, of
// which 0xF8 are used.
std::uint32_t CVmeExerciserCmdThread::Piece(std::uint64_t left, std::uint32_t staging) const
{
    const std::uint32_t room = (dma0_->StagingBase() + dma0_->StagingSize() - staging) & ~7u;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(left, room));
}

std::uint32_t CVmeExerciserCmdThread::Vme(std::uint64_t address, std::uint32_t local, std::uint32_t length,
                                          std::uint32_t blockLength, std::uint32_t modifier, bool read,
                                          std::uint32_t dataSize, std::uint32_t slaveSelect)
{
    return engine0_->Transfer(address, local, length, blockLength, modifier, read, dataSize, slaveSelect);
}

void CVmeExerciserCmdThread::SetPattern(std::uint32_t kind, std::uint64_t start, std::uint64_t seed,
                                        std::uint32_t dataSize)
{
    Patterns()->SetPattern(kind, SeedOf(kind, start, seed, false), SeedOf(kind, start, seed, true), dataSize);
}

// The switch posts no result itself; that is left to the handlers. An unknown code therefore ends
// without a reply.
void CVmeExerciserCmdThread::RunCommand(const HostMessage& m)
{
    switch (m.command) {
    case HOST_CMD_CONFIG_SCAN: ConfigScan(HOST_CMD_CONFIG_SCAN); break;
    case 513: ConfigScan(513); break;
    case 501: Test(); break;
    case 502: Modify(); break;
    case 503: Display(); break;
    case 504: Fill(); break;
    case 505: Write(); break;
    case 506: Compare(); break;
    case 507: CycleSequence(); break;
    case 508: Exercise(); break;
    case 509: InterruptAcknowledge(); break;
    case 512: TargetWindows(); break;
    case 514: Options(); break;
    case 515: Interrupt(); break;
    case 519: LocalModify(); break;
    case 520: LocalDisplay(); break;
    case 521: LocalFill(); break;
    case 522: LocalCopy(); break;
    case 533: SystemReset(); break;
    case 534: Save(); break;
    case 535: Load(); break;
    case 539: SetUserInput(); break;
    case 551: CommandList(); break;
    case 564: ExtendedOptions(); break;
    case 566: PciSide(true); break;
    case 567: PciSide(false); break;
    default: break;
    }
}

// ---- configuration scan ----

void CVmeExerciserCmdThread::ConfigScan(std::uint16_t code)
{
    std::string error;
    const std::vector<std::uint8_t> reply = ScanReply(AnalyzerFolder(), 3, kReplyBufferSize, &error);
    // A scan error is traced but does not change the result: the reply from ScanReply() is posted
    // with 0 either way.
    if (!error.empty())
        Trace("VME configuration scan: %s\n", error.c_str());
    SetReply(reply.data(), static_cast<std::uint32_t>(reply.size()));
    // A 513 request gets two results, first the scan under HOST_CMD_CONFIG_SCAN, which the module
    // sends as a reply buffer, then one under 513.
    PostDoneAs(0, HOST_CMD_CONFIG_SCAN);
    if (code == 513)
        PostDoneAs(0, 513);
}

// ---- VME master commands ----

CExerciserCmdThread::PiecePlace CVmeExerciserCmdThread::Place(std::uint32_t dataSize) const
{
    // The remaining length is not known here, so ~0ull lets the room in the staging area alone set
    // the limit. The size is captured by value because the function object outlives this call.
    return [this, dataSize](std::uint64_t address, std::uint32_t* staging) {
        *staging = StagingAddress(address, dataSize);
        return Piece(~0ull, *staging);
    };
}

void CVmeExerciserCmdThread::Test()
{
    if (!NeedPayload(44))
        return;
    // A block length of 0 counts as 1, since it is multiplied by the size below and would give a
    // zero burst.
    const std::uint32_t modifier = Word(4), blockLength = std::max<std::uint32_t>(1, Word(5)), size = Word(6);
    const std::uint32_t kind = Word(7), repeat = Word(10);
    const std::uint64_t seed = Word64(8);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    Span span;
    if (!AlignSpan(Word64(0), Word64(2), size, &span))
        return Fail(kTextOutsideMemory);
    ClearReply();
    PostDone(kExrRunning);
    // The staging area is split in two, because TestPiece() gets two buffers: one at the staging
    // address and one half an area further on.
    const std::uint32_t half = dma0_->StagingSize() / 2;
    const PieceTransfer transfer = [&](std::uint64_t address, std::uint32_t local, std::uint32_t length, bool read) {
        return Vme(address, local, length, blockLength, modifier, read, size);
    };
    const PiecePlace place = [&](std::uint64_t address, std::uint32_t* staging) {
        *staging = StagingAddress(address, size);
        // The 16 spare bytes absorb the lane offset. With halves of 0x8000, a piece of 0x7FF0 at
        // offset 7 ends at 0x7FF7 and stays out of the second buffer.
        return half - 16;
    };
    std::uint32_t count = 0, r = 0;
    // A repeat of 0 runs until a piece returns something other than 0. The pattern is set up again
    // in each pass, while the count adds up over all passes.
    for (std::uint32_t pass = 0; r == 0 && (repeat == 0 || pass < repeat); ++pass) {
        SetPattern(kind, span.start, seed, size);
        r = WalkRange(span.start, span.length, place,
                      [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                          return TestPiece(address, staging, staging + half, *length, size * blockLength, size,
                                           transfer, &count);
                      });
    }
    EndCompare(count, r);
}

// The common loop of the modify and display commands: read a page, show it, wait for a key, then
// write or move. The transfer function decides which bus is used. With lanes set, staging follows
// the low address bits; otherwise the staging base is used as it is.
void CVmeExerciserCmdThread::Page(std::uint64_t address, std::uint64_t mask, std::uint32_t size, std::uint32_t length,
                                  bool modify, bool lanes, const PieceTransfer& transfer)
{
    for (;;) {
        const std::uint32_t staging = lanes ? StagingAddress(address, size) : dma0_->StagingBase();
        // A length of 0 does no transfer, but the head is still shown and keys still work.
        const std::uint32_t r = length ? transfer(address, staging, length, true) : 0;
        if (r != 0) {
            ClearReply();
            return PostDone(r);
        }
        // {address, size, size, data} for a modify, {address, size, 0, length, data} for a display.
        std::uint8_t* reply = GetReply();
        const std::uint32_t head[5] = {static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32),
                                       size, modify ? size : 0, length};
        // A modify sends the first four words and leaves out the length, which equals the size. A
        // display sends all five.
        const std::uint32_t headBytes = modify ? 16 : 20;
        std::memcpy(reply, head, headBytes);
        Hardware()->Read(reply + headBytes, staging, length);
        SetReply(reply, headBytes + length);
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == kKeyQuit)
            break;
        // After ShowAndWait() the reply buffer holds what the host entered. The loop then starts
        // over, so the value shown after a write comes from the bus and not from the entry. A
        // write key with too few bytes goes to MovePage().
        if (modify && key == kKeyWrite && ReplyLength() >= size) {
            // The new value, then the unit read back.
            Hardware()->Write(staging, GetReply(), size);
            if (const std::uint32_t w = transfer(address, staging, size, false)) {
                ClearReply();
                return PostDone(w);
            }
        } else {
            MovePage(key, &address, length, mask);
        }
    }
    ClearReply();
    PostDone(kExrTerminated);
}

void CVmeExerciserCmdThread::Modify()
{
    if (!NeedPayload(16))
        return;
    const std::uint32_t modifier = Word(2), size = Word(3);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    const std::uint64_t mask = ~static_cast<std::uint64_t>(size - 1);
    // A page is one unit with block length 1. The mask aligns the start address here and is also
    // given to MovePage() for later addresses.
    Page(Word64(0) & mask, mask, size, size, true, true,
         [&](std::uint64_t address, std::uint32_t local, std::uint32_t length, bool read) {
             return Vme(address, local, length, 1, modifier, read, size);
         });
}

void CVmeExerciserCmdThread::Display()
{
    if (!NeedPayload(24))
        return;
    const std::uint32_t modifier = Word(2), size = Word(3);
    std::uint32_t blockLength = std::max<std::uint32_t>(1, Word(4)), length = Word(5);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    // For these modifiers a block has at least 2 units, and a length that is no multiple of 16
    // loses 8 bytes: 24 becomes 16, and 8 becomes 0, which Page() shows without a transfer.
    if (IsVme2eSST(modifier)) {
        blockLength = std::max<std::uint32_t>(2, blockLength);
        if (length % 16 != 0)
            length = length >= 8 ? length - 8 : 0;
    }
    // The 8 bytes leave space for the lane offset in staging, the 24 for the 20-byte head in the
    // reply buffer.
    if (length > dma0_->StagingSize() - 8 || length > kReplyBufferSize - 24)
        return Fail(kTextTooLong);
    const std::uint64_t mask = ~static_cast<std::uint64_t>(size - 1);
    Page(Word64(0) & mask, mask, size, length, false, true,
         [&](std::uint64_t address, std::uint32_t local, std::uint32_t n, bool read) {
             return Vme(address, local, n, blockLength, modifier, read, size);
         });
}

void CVmeExerciserCmdThread::Fill()
{
    if (!NeedPayload(44))
        return;
    const std::uint32_t modifier = Word(4), size = Word(5), blockLength = Word(6), kind = Word(7);
    const std::uint64_t seed = Word64(8);
    const std::uint32_t slaveSelect = Word(10);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    Span span;
    if (!AlignSpan(Word64(0), Word64(2), size, &span))
        return Fail(kTextOutsideMemory);
    // The random generator is seeded before the pattern is set up, and the seed is kept so that
    // Compare() can produce the same random data again.
    const std::uint32_t tick = plat::GetTickCount();
    plat::SeedRandom(tick);
    fillSeed_ = tick;
    SetPattern(kind, span.start, seed, size);
    std::uint32_t localSeed = static_cast<std::uint32_t>(seed);
    EndWalk(WalkRange(span.start, span.length, Place(size),
                      [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                          // PieceData() returns the address to send from, which need not be the
                          // staging address, and gets the length by pointer. Its kWalkEnded is
                          // passed on, so the walk stops without a bus transfer.
                          const std::uint32_t local = PieceData(kind, staging, length, &localSeed);
                          return local == kWalkEnded
                                     ? kWalkEnded
                                     : Vme(address, local, *length, blockLength, modifier, false, size, slaveSelect);
                      }));
}

// Takes units from the host one at a time and collects them in staging, so that they go out as a
// block. The pending units lie side by side from pendingAt on; a move to another address must send
// them first.
void CVmeExerciserCmdThread::Write()
{
    if (!NeedPayload(24))
        return;
    const std::uint32_t modifier = Word(2), size = Word(3), blockLength = Word(4), slaveSelect = Word(5);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    const std::uint64_t alignMask = ~static_cast<std::uint64_t>(size - 1);
    std::uint64_t address = Word64(0) & alignMask;
    // A full batch is one block, limited to the staging area less the lane offset. Size 4 with
    // block length 8 gives 32 bytes, so the eighth unit triggers the transfer.
    const std::uint32_t batch = std::min<std::uint32_t>(size * std::max<std::uint32_t>(1, blockLength),
                                                        dma0_->StagingSize() - 8);
    std::uint64_t pendingAt = address;
    std::uint32_t pending = 0;
    const auto flush = [&]() -> std::uint32_t {
        if (pending == 0)
            return 0;
        const std::uint32_t r =
            Vme(pendingAt, StagingAddress(pendingAt, size), pending, blockLength, modifier, false, size, slaveSelect);
        // The pending count is cleared even after a failed transfer, so the same units are not
        // sent twice.
        pending = 0;
        return r;
    };
    for (;;) {
        const std::uint32_t head[2] = {static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32)};
        SetReply(head, 8);
        std::uint32_t key = 0;
        // A quit still sends what is pending. An error of that last transfer takes precedence over
        // kExrTerminated.
        if (!ShowAndWait(&key) || key == kKeyQuit) {
            const std::uint32_t r = flush();
            ClearReply();
            return PostDone(r != 0 ? r : kExrTerminated);
        }
        if (key == kKeyWrite) {
            if (pending == 0)
                pendingAt = address;
            if (ReplyLength() >= size)
                Hardware()->Write(StagingAddress(pendingAt, size) + pending, GetReply(), size);
            pending += size;
            address += size;
            // Block length 0 means no collecting: every unit goes out as soon as it is entered.
            if (blockLength == 0 || pending >= batch) {
                if (const std::uint32_t r = flush()) {
                    ClearReply();
                    return PostDone(r);
                }
            }
            continue;
        }
        // An unknown key, or a go-to with fewer than 8 bytes, keeps the address. The pending units
        // are sent all the same and the address is shown again.
        std::uint64_t target = address;
        if (key == kKeyGoTo && ReplyLength() >= 8)
            std::memcpy(&target, GetReply(), 8), target &= alignMask;
        else if (key == kKeyNext)
            target = address + size;
        else if (key == kKeyPrevious)
            target = address - size;
        // The flush comes before the new address is taken, since the next unit would no longer
        // follow on from the pending ones.
        if (const std::uint32_t r = flush()) {
            ClearReply();
            return PostDone(r);
        }
        address = target;
    }
}

void CVmeExerciserCmdThread::Compare()
{
    if (!NeedPayload(44))
        return;
    const std::uint32_t modifier = Word(4), size = Word(5), blockLength = Word(6), kind = Word(7), repeat = Word(10);
    const std::uint64_t seed = Word64(8);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    Span span;
    if (!AlignSpan(Word64(0), Word64(2), size, &span))
        return Fail(kTextOutsideMemory);
    // Random data of the last fill compares equal.
    plat::SeedRandom(fillSeed_);
    ClearReply();
    PostDone(kExrRunning);
    // Both variables live outside the passes, so the count covers the whole run and a result other
    // than 0 ends it.
    std::uint32_t count = 0, r = 0;
    for (std::uint32_t pass = 0; r == 0 && (repeat == 0 || pass < repeat); ++pass) {
        SetPattern(kind, span.start, seed, size);
        r = WalkRange(span.start, span.length, Place(size),
                      [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                          const std::uint32_t v = Vme(address, staging, *length, blockLength, modifier, true, size);
                          // A bus error ends the piece before the check, as the staging area would
                          // not hold valid read data.
                          return v != 0 ? v : CheckPiece(address, staging, *length, size, &count);
                      });
    }
    EndCompare(count, r);
}

void CVmeExerciserCmdThread::CycleSequence()
{
    if (!NeedPayload(52))
        return;
    const std::uint32_t modifier = Word(4), direction = Word(5), size = Word(6), blockLength = Word(7);
    const std::uint32_t kind = Word(8), repeat = Word(11), slaveSelect = Word(12);
    const std::uint64_t seed = Word64(9);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    Span span;
    if (!AlignSpan(Word64(0), Word64(2), size, &span))
        return Fail(kTextOutsideMemory);
    ClearReply();
    PostDone(kExrRunning);
    // The pattern is set up once, before the passes. Unlike in Test() and Compare(), later passes
    // carry on with it and do not start it again.
    SetPattern(kind, span.start, seed, size);
    // Direction 1 writes generated data, every other value reads. Data read here is not compared
    // with anything.
    const bool write = direction == 1;
    std::uint32_t r = 0;
    for (std::uint32_t pass = 0; r == 0 && (repeat == 0 || pass < repeat); ++pass) {
        r = WalkRange(span.start, span.length, Place(size),
                      [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                          if (write && GeneratePiece(staging, *length) != 0)
                              return kWalkEnded;
                          return Vme(address, staging, *length, blockLength, modifier, !write, size, slaveSelect);
                      });
    }
    EndWalk(r);
}

void CVmeExerciserCmdThread::Exercise()
{
    if (!NeedPayload(40))
        return;
    const std::uint32_t modifier = Word(4), blockLength = Word(5), kind = Word(6), repeat = Word(9);
    const std::uint64_t seed = Word64(7);
    // A 64-bit modifier is exercised with 8-byte units alone, other modifiers with 1, 2 and 4
    // bytes in turn within each pass.
    const std::vector<std::uint32_t> sizes =
        VmeModifierIs64Bit(modifier) ? std::vector<std::uint32_t>{8} : std::vector<std::uint32_t>{1, 2, 4};
    ClearReply();
    PostDone(kExrRunning);
    std::uint32_t r = 0;
    for (std::uint32_t pass = 0; r == 0 && (repeat == 0 || pass < repeat); ++pass) {
        for (std::uint32_t size : sizes) {
            Span span;
            // A range can be empty at one size and not at another, so just this size is skipped:
            // start 2 and end 1 give nothing at sizes 1 and 2, but 4 bytes at size 4.
            if (!AlignSpan(Word64(0), Word64(2), size, &span))
                continue;
            // Units below 4 bytes are moved with block length 1, whatever the request says.
            const std::uint32_t block = size < 4 ? 1 : blockLength;
            SetPattern(kind, span.start, seed, size);
            r = WalkRange(span.start, span.length, Place(size),
                          [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                              if (GeneratePiece(staging, *length) != 0)
                                  return kWalkEnded;
                              // The piece is written and read back into the same staging address.
                              // Bus errors end the walk, but the data is not compared.
                              const std::uint32_t w = Vme(address, staging, *length, block, modifier, false, size);
                              return w != 0 ? w : Vme(address, staging, *length, block, modifier, true, size);
                          });
            if (r != 0)
                break;
        }
    }
    EndWalk(r);
}

void CVmeExerciserCmdThread::InterruptAcknowledge()
{
    if (!NeedPayload(28))
        return;
    std::uint32_t flags[7], results[7] = {};
    std::uint8_t ids[7] = {};
    const std::uint32_t staging = dma0_->StagingBase();
    for (std::uint32_t i = 0; i < 7; ++i) {
        flags[i] = Word(i);
        // A level with flag 0 is skipped and keeps 0 as its result and its ID.
        if (flags[i] == 0)
            continue;
        // An acknowledge cycle of level i + 1 reads one status/ID byte.
        results[i] = engine0_->SingleTransfer(i + 1, staging, 1, 0x3F, true, 1);
        ids[i] = Hardware()->ReadByte(staging);
    }
    // The reply has 63 bytes: seven flags, seven results and seven ID bytes, at offsets 0, 28 and
    // 56. A failing level does not stop the others; its error shows just in its own result word,
    // while the command ends with 0.
    std::uint8_t reply[63];
    std::memcpy(reply, flags, 28);
    std::memcpy(reply + 28, results, 28);
    std::memcpy(reply + 56, ids, 7);
    SetReply(reply, sizeof(reply));
    PostDone(0);
}

// Serves the three setting commands: N words go to the engine through the given method and are
// kept once it has accepted them. After a refusal the old setting stays, so Settings() does not
// report words that were turned down.
template <std::size_t N>
void CVmeExerciserCmdThread::KeepSetting(std::uint8_t (&kept)[4 * N],
                                         bool (CVmeXferEngine::*apply)(const std::uint32_t (&)[N]))
{
    if (!NeedPayload(4 * N))
        return;
    std::uint32_t w[N];
    std::memcpy(w, Current().payload, 4 * N);
    if (!(engine0_.get()->*apply)(w)) {
        ClearReply();
        return PostDone(kExrBusError);
    }
    {
        // The module may copy the settings at the same time, so the store is locked. The engine
        // call above stays outside the lock.
        std::lock_guard<std::mutex> lock(settingsLock_);
        std::memcpy(kept, w, 4 * N);
    }
    SetReply(w, 4 * N);
    PostDone(0);
}

void CVmeExerciserCmdThread::TargetWindows()
{
    KeepSetting<8>(settings_.targetWindows, &CVmeXferEngine::ApplyTargetWindows);
}

void CVmeExerciserCmdThread::Options() { KeepSetting<4>(settings_.options, &CVmeXferEngine::ApplyOptions); }

void CVmeExerciserCmdThread::ExtendedOptions()
{
    KeepSetting<2>(settings_.extendedOptions, &CVmeXferEngine::ApplyExtendedOptions);
}

void CVmeExerciserCmdThread::Interrupt()
{
    if (!NeedPayload(33))
        return;
    std::uint32_t levels[7];
    // The payload is one word, seven level words from offset 4 and a single byte at offset 32, 33
    // bytes in all.
    std::memcpy(levels, Current().payload + 4, 28);
    if (!engine0_->ApplyInterrupt(Word(0), levels, Current().payload[32])) {
        ClearReply();
        return PostDone(kExrBusError);
    }
    // The status is read back from the engine and kept in place of the request, so reply and
    // status record show what the engine reports.
    const VmeInterruptStatus status = engine0_->InterruptStatus();
    {
        std::lock_guard<std::mutex> lock(settingsLock_);
        settings_.interrupts = status;
    }
    SetReply(status.data(), static_cast<std::uint32_t>(status.size()));
    PostDone(0);
}

void CVmeExerciserCmdThread::SystemReset()
{
    // The reset sends no reply.
    engine0_->SystemReset();
}

void CVmeExerciserCmdThread::Save()
{
    if (!NeedPayload(16))
        return;
    const std::uint64_t address = Word64(0);
    const std::uint32_t modifier = Word(2), length = Word(3);
    if (length > dma0_->StagingSize() || length > kReplyBufferSize - 20)
        return Fail(kTextTooLong);
    const std::uint32_t staging = dma0_->StagingBase();
    // Words are used when address and length are both multiples of 4, otherwise single bytes.
    // Address 0x1000 with length 0x102 is moved in bytes.
    const std::uint32_t size = ((address | length) & 3u) == 0 ? 4 : 1;
    const std::uint32_t r = length ? Vme(address, staging, length, 1, modifier, true, size) : 0;
    // The data stays in staging and the reply tells where. SendSaveReply() in the module reads it
    // from there and builds the host's payload.
    const std::uint32_t head[4] = {static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32),
                                   staging, length};
    SetReply(head, 16);
    PostDone(r);
}

void CVmeExerciserCmdThread::Load()
{
    // The module put the data at the staging base and checked the lengths.
    if (!NeedPayload(20))
        return;
    const std::uint64_t address = Word64(0);
    const std::uint32_t modifier = Word(2), length = Word(3), slaveSelect = Word(4);
    if (length > dma0_->StagingSize())
        return Fail(kTextStaging);
    // The unit size is chosen as in Save(), so address and length need no alignment.
    const std::uint32_t size = ((address | length) & 3u) == 0 ? 4 : 1;
    const std::uint32_t r =
        length ? Vme(address, dma0_->StagingBase(), length, 1, modifier, false, size, slaveSelect) : 0;
    ClearReply();
    PostDone(r);
}

void CVmeExerciserCmdThread::PciSide(bool modify)
{
    // A master transfer of the exerciser on its own PCI bus, with the bus
    // commands of the request: pm {address, size, read, write}, pd
    // {address, size, burst, read, length}.
    if (!NeedPayload(modify ? 20 : 24))
        return;
    const std::uint32_t size = Word(2);
    const std::uint32_t burst = modify ? size : Word(3);
    const std::uint32_t readKind = modify ? Word(3) : Word(4);
    // A display has no write command; the 0 goes unused, since Page() writes just when modify is
    // set.
    const std::uint32_t writeKind = modify ? Word(4) : 0;
    const std::uint32_t length = modify ? size : Word(5);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    if (length > dma0_->StagingSize() - 8 || length > kReplyBufferSize - 24)
        return Fail(kTextTooLong);
    // Configuration reads take the register address as it is.
    const std::uint64_t mask = readKind == kBusCmdConfigRead ? ~0ull : ~static_cast<std::uint64_t>(size - 1);
    Page(Word64(0) & mask, mask, size, length, modify, false,
         [&](std::uint64_t address, std::uint32_t local, std::uint32_t n, bool read) {
             return dma0_->Transfer(address, local, n, read ? burst : size, read ? readKind : writeKind, size);
         });
}

// ---- command lists ----

void CVmeExerciserCmdThread::CommandList()
{
    if (!NeedPayload(8))
        return;
    const std::uint32_t count = Word(0), repeat = Word(1);
    const HostMessage& m = Current();
    // Every entry is in the request before anything is queued.
    if ((m.length - 8) / kListEntryBytes < count)
        return Fail(kTextRequestTooShort);
    const auto entryWord = [&](std::uint32_t entry, std::uint32_t word) {
        std::uint32_t v;
        std::memcpy(&v, m.payload + 8 + kListEntryBytes * entry + 4 * word, 4);
        return v;
    };
    // The sizes of all entries are tested before list mode is switched on, so a refusal here has
    // nothing to undo.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!CPatternEngine::ValidDataSize(entryWord(i, 4)))
            return Fail(kTextDataSize);
    engine0_->SetListMode(true);
    queued_.clear();
    const std::uint32_t stagingEnd = dma0_->StagingBase() + dma0_->StagingSize();
    // The next free staging byte. It moves up past each entry that uses the staging area, so the
    // data of all entries stays in place for every round.
    std::uint32_t running = dma0_->StagingBase();
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < count && result == 0; ++i) {
        std::uint64_t start = (static_cast<std::uint64_t>(entryWord(i, 1)) << 32) | entryWord(i, 0);
        std::uint64_t end = (static_cast<std::uint64_t>(entryWord(i, 3)) << 32) | entryWord(i, 2);
        const std::uint32_t size = entryWord(i, 4), blockLength = entryWord(i, 5), modifier = entryWord(i, 6);
        const std::uint32_t kind = entryWord(i, 7), local = entryWord(i, 11), slaveSelect = entryWord(i, 12);
        const std::uint64_t seed = (static_cast<std::uint64_t>(entryWord(i, 9)) << 32) | entryWord(i, 8);
        // A reversed range is accepted by swapping its ends. AlignSpan() then cannot fail, which
        // is why its result is not tested.
        if (end < start)
            std::swap(start, end);
        Span span;
        AlignSpan(start, end, size, &span);
        const bool read = kind == 6;
        // Kinds 5 and 7 write from the board address given in the entry and take no staging room.
        // Kind 6 reads, and other kinds write a generated pattern.
        const bool fromLocal = kind == 5 || kind == 7;
        std::uint32_t side = local;
        // The full 64-bit length is tested against the free staging room, before it is cut to 32
        // bits below.
        if (span.length > stagingEnd - running && !fromLocal) {
            result = kExrError;
            SetReplyText(kTextStaging);
            break;
        }
        const std::uint32_t length = static_cast<std::uint32_t>(span.length);
        if (fromLocal) {
            if (!CExerciserHW::InRange(local, length)) {
                result = kExrError;
                SetReplyText(kTextOutsideMemory);
                break;
            }
        } else {
            // Finds the next free address with the byte lanes of the VME address. With running at
            // 0x1004, low address bits 2 and size 2, the first try 0x1002 lies in used space, so 8
            // is added: 0x100A keeps the lanes.
            side = (running & ~7u) | static_cast<std::uint32_t>(span.start & 7u);
            side &= ~(size - 1);
            if (side < running)
                side += 8;
            // The first test guards the second: past the end, stagingEnd - side would wrap to a
            // large number.
            if (side > stagingEnd || length > stagingEnd - side) {
                result = kExrError;
                SetReplyText(kTextStaging);
                break;
            }
            // A read just reserves its room. Patterns are generated once, while the list is built,
            // and every round sends the same data.
            if (!read) {
                SetPattern(kind, span.start, seed, size);
                Generate(side, length);
            }
            running = side + length;
            // Rounded up to a multiple of 4, so 0x100E becomes 0x1010. The limit below keeps
            // running from passing the end, which would make the free room wrap.
            if (running % 4 != 0)
                running += 4 - running % 4;
            running = std::min(running, stagingEnd);
        }
        // Units below 4 bytes are kept in queued_ and run one by one, outside the engine's list.
        // In each round they come before the list, whatever their position in the request.
        if (size < 4) {
            queued_.push_back({static_cast<std::uint32_t>(span.start), static_cast<std::uint32_t>(span.start >> 32),
                               side, length, modifier, read ? 1u : 0u, size, blockLength, slaveSelect, 0});
        } else {
            result = engine0_->Transfer(span.start, side, length, blockLength, modifier, read, size, slaveSelect);
        }
    }
    // Nothing has run yet, so the half-built list is thrown away and list mode ends. The reply is
    // not cleared, so an error text set above goes out with the result.
    if (result != 0) {
        engine0_->SetListMode(false);
        engine0_->ClearList();
        queued_.clear();
        return PostDone(result);
    }
    listRunning_.store(true);
    ClearReply();
    PostDone(kExrRunning);
    for (std::uint32_t round = 0; result == 0 && (repeat == 0 || round < repeat); ++round) {
        if (AbortRequested() || Stopping())
            break;
        for (const QueuedTransfer& q : queued_) {
            result = engine0_->SingleTransfer((static_cast<std::uint64_t>(q.vmeHigh) << 32) | q.vmeLow, q.local,
                                              q.length, q.modifier, q.read != 0, q.dataSize);
            if (result != 0)
                break;
        }
        if (result == 0)
            result = engine0_->RunList();
        // With repeat 0 the list runs once and then waits. A quit ends the wait, and the test at
        // the head of the next round leaves the loop.
        if (repeat == 0 && result == 0) {
            // The simulated bus runs the list at once: an endless list now waits for the quit.
            while (!AbortRequested() && !Stopping())
                plat::SleepMs(kIdlePollMs);
        }
    }
    engine0_->Stop();
    engine0_->SetListMode(false);
    queued_.clear();
    listRunning_.store(false);
    ClearReply();
    // A quit noticed between rounds leaves the result at 0, so it closes the list like a normal
    // end. The closing result goes out under HOST_CMD_EXER_RUN_COMMAND_LIST, after the engine has
    // been stopped and list mode is off.
    PostDoneAs(result, HOST_CMD_EXER_RUN_COMMAND_LIST);
}

} // namespace sim
