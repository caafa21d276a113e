#include "plugins/simulator/PciExerciserCmdThread.h"

#include "plugins/simulator/ScanFile.h"

#include "plugins/framework/ConfigAddress.h"
#include "plugins/framework/ExerciserHW.h"
#include "plugins/framework/PatternEngine.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace sim {

namespace {

// The thread's settings: one copy for the plug-in, kept across restarts
// of the exerciser module.
struct KeptSettings {
    std::mutex lock;
    std::uint8_t options[32] = {};
    std::uint8_t extendedOptions[46] = {};
    std::uint32_t targetWindows[11] = {};
    std::uint8_t bars[120] = {};
    std::uint32_t interruptLines[4] = {};
    std::uint32_t seed = 0;
    std::uint32_t configState = 0;
};

KeptSettings& Kept()
{
    static KeptSettings kept;
    return kept;
}

bool IsWriteCommand(std::uint32_t c) { return c == 3 || c == 7 || c == 9 || c == 11 || c == 15; }

std::uint64_t Le64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

struct Range {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
};

} // namespace

CPciExerciserCmdThread::CPciExerciserCmdThread(HostMessage* slot, CExerciserHW* hardware, plat::Event* taken,
                                               int variant, CMsgThread* module, std::uint32_t busMode,
                                               bool noDevice)
    : CExerciserCmdThread(slot, hardware, taken, variant, module), busMode_(busMode), noDevice_(noDevice)
{
}

CPciExerciserCmdThread::~CPciExerciserCmdThread() = default;

bool CPciExerciserCmdThread::Create()
{
    if (!CExerciserCmdThread::Create())
        return false;
    dma0_.reset(new (std::nothrow) CDma(0, Hardware()));
    if (!dma0_ || !dma0_->Init(busMode_))
        return false;
    config_.reset(new (std::nothrow) CConfigSpace(dma0_.get(), Hardware()));
    dma0_->SetConfigTarget(&configBus_);
    return config_ != nullptr;
}

// The bus is built afresh when the scan file holds other functions than it
// was built from; what was written to the functions stays otherwise.
void CPciExerciserCmdThread::RefreshConfigBus()
{
    const auto file = ReadScanFile(ScanFilePath(AnalyzerFolder(), StartBusType()), nullptr);
    std::vector<std::uint8_t> scan = file ? file->scanData : std::vector<std::uint8_t>{};
    if (configBus_.Loaded() && scan == configBusScan_)
        return;
    if (!configBus_.Load(scan.data(), scan.size()))
        configBus_.Clear();
    configBusScan_ = std::move(scan);
}

void CPciExerciserCmdThread::SetConfigState(std::uint32_t state)
{
    std::lock_guard<std::mutex> lock(Kept().lock);
    Kept().configState = state;
}

std::uint32_t CPciExerciserCmdThread::ConfigState()
{
    std::lock_guard<std::mutex> lock(Kept().lock);
    return Kept().configState;
}

bool CPciExerciserCmdThread::InitHardware()
{
    RefreshConfigBus();
    if (noDevice_)
        CConfigSpace::SetDevice(kNoDevice);
    if (!CConfigSpace::IsConfigured()) {
        {
            std::lock_guard<std::mutex> lock(Kept().lock);
            if (Kept().configState != 2)
                Kept().configState = 0;
        }
        SetUserInputFlag(1);
    } else {
        dma0_->SetConfiguredDevice(CConfigSpace::GetDevice());
        std::lock_guard<std::mutex> lock(Kept().lock);
        KeptSettings& k = Kept();
        if (Hardware()->GetKind() == CExerciserHW::PciXE2) {
            for (std::uint32_t i = 0, slot = 0; i < 6 && slot < 6; ++i) {
                BarEntry b;
                std::memcpy(&b, k.bars + 20 * i, 20);
                Hardware()->ProgramBar(slot, b);
                slot += (b.type == 3 || b.type == 4) ? 2 : 1;
            }
        }
        config_->SetBase(k.targetWindows[0], 0);
        config_->SetWindow(k.targetWindows[1], k.targetWindows[2], 0);
        config_->SetBase(k.targetWindows[4], 1);
        config_->SetWindow(k.targetWindows[5], k.targetWindows[6], 1);
        config_->SetWindow(k.targetWindows[8], k.targetWindows[9], 2);
        config_->SetLatency(k.options[0]);
        std::uint32_t w[8];
        std::memcpy(w, k.options, 32);
        config_->SetOption1(w[1]);
        config_->SetOption2(w[2]);
        std::uint32_t lines = Hardware()->ReadInterruptLines();
        for (std::uint32_t line = 0; line < 4; ++line)
            lines = k.interruptLines[line] ? (lines & ~(1u << line)) : (lines | (1u << line));
        Hardware()->WriteInterruptLines(lines);
    }
    ClearReply();
    PostDoneAs(0, kInitHardwareDone);
    return true;
}

void CPciExerciserCmdThread::ReadTargetSettings()
{
    std::uint32_t block[11] = {};
    std::uint32_t w[2];
    if (Hardware()->GetKind() == CExerciserHW::PciXE2) {
        block[0] = Hardware()->GetTargetBase(0);
        block[4] = Hardware()->GetTargetBase(1);
    } else {
        block[0] = config_->GetBase(0);
        config_->GetWindow(0, w);
        block[1] = w[0];
        block[2] = w[1];
        block[4] = config_->GetBase(1);
        config_->GetWindow(1, w);
        block[5] = w[0];
        block[6] = w[1];
        if (busMode_ == 1) {
            config_->GetWindow(2, w);
            block[8] = w[0];
            block[9] = w[1];
        }
    }
    block[3] = Hardware()->LocalMemorySize();
    block[7] = 256;
    block[10] = 256;
    std::lock_guard<std::mutex> lock(Kept().lock);
    std::memcpy(Kept().targetWindows, block, sizeof(block));
}

void CPciExerciserCmdThread::ReadBarSettings()
{
    if (Hardware()->GetKind() != CExerciserHW::PciXE2)
        return;
    std::uint8_t block[120] = {};
    for (std::uint32_t i = 0; i < 6; ++i) {
        const BarEntry b = Hardware()->ReadBar(i);
        std::memcpy(block + 20 * i, &b, 20);
    }
    std::lock_guard<std::mutex> lock(Kept().lock);
    std::memcpy(Kept().bars, block, sizeof(block));
}

void CPciExerciserCmdThread::GetOptionRecord(std::uint8_t out[32]) const { std::memset(out, 0, 32); }

void CPciExerciserCmdThread::CopyOptions(std::uint8_t out[32]) const
{
    std::lock_guard<std::mutex> lock(Kept().lock);
    std::memcpy(out, Kept().options, 32);
}

void CPciExerciserCmdThread::CopyExtendedOptions(std::uint8_t out[46]) const
{
    std::lock_guard<std::mutex> lock(Kept().lock);
    std::memcpy(out, Kept().extendedOptions, 46);
}

void CPciExerciserCmdThread::CopyTargetWindows(std::uint8_t out[44]) const
{
    std::lock_guard<std::mutex> lock(Kept().lock);
    std::memcpy(out, Kept().targetWindows, 44);
}

void CPciExerciserCmdThread::CopyBars(std::uint8_t out[120]) const
{
    std::lock_guard<std::mutex> lock(Kept().lock);
    std::memcpy(out, Kept().bars, 120);
}

void CPciExerciserCmdThread::CopyInterruptLines(std::uint8_t out[16]) const
{
    std::lock_guard<std::mutex> lock(Kept().lock);
    std::memcpy(out, Kept().interruptLines, 16);
}

void CPciExerciserCmdThread::RefreshInterruptLines()
{
    const std::uint32_t reg = Hardware()->ReadInterruptLines();
    const std::uint32_t exercised = exercisedLines_.load();
    std::lock_guard<std::mutex> lock(Kept().lock);
    for (std::uint32_t line = 0; line < 4; ++line)
        Kept().interruptLines[line] = ((reg & (1u << line)) == 0 || (exercised & (1u << line))) ? 1 : 0;
}

const char* CPciExerciserCmdThread::StageLoadData(const HostMessage* m)
{
    if (m->length < 12)
        return kTextRequestTooShort;
    const std::uint32_t length = PayloadWord(m, 2);
    const std::uint64_t address = (static_cast<std::uint64_t>(PayloadWord(m, 1)) << 32) | PayloadWord(m, 0);
    if (m->length - 12 < length)
        return kTextRequestTooShort;
    const std::uint32_t staging = StagingAddress(address, 4, 7);
    if (length > dma0_->StagingBase() + dma0_->StagingSize() - staging)
        return kTextOutsideMemory;
    Hardware()->Write(staging, m->payload + 12, length);
    return nullptr;
}

bool CPciExerciserCmdThread::E2Unaligned(std::uint32_t command) const
{
    return Hardware()->GetKind() == CExerciserHW::PciXE2 && (command == 14 || command == 15);
}

std::uint32_t CPciExerciserCmdThread::StagingAddress(std::uint64_t busAddress, std::uint32_t dataSize,
                                                      std::uint32_t command) const
{
    std::uint32_t a = dma0_->StagingBase() + static_cast<std::uint32_t>(busAddress & 7u);
    if (!E2Unaligned(command) && CPatternEngine::ValidDataSize(dataSize))
        a &= ~(dataSize - 1);
    return a;
}

std::uint32_t CPciExerciserCmdThread::StagingRoom(std::uint32_t staging) const
{
    return (dma0_->StagingBase() + dma0_->StagingSize() - staging) & ~7u;
}

std::uint32_t CPciExerciserCmdThread::Bus(std::uint64_t address, std::uint32_t local, std::uint32_t length,
                                          std::uint32_t burst, std::uint32_t command, std::uint32_t dataSize)
{
    return dma0_->Transfer(address, local, length, burst, command, dataSize);
}

namespace {

// Start and end aligned to the data size; length end + size - start (or
// end - start + 1 unaligned). Nothing when end lies below start.
std::optional<Range> AlignRange(std::uint64_t start, std::uint64_t end, std::uint32_t size, bool unaligned)
{
    if (!unaligned) {
        start &= ~static_cast<std::uint64_t>(size - 1);
        end &= ~static_cast<std::uint64_t>(size - 1);
    }
    if (end < start)
        return std::nullopt;
    Range r;
    r.start = start;
    r.length = unaligned ? end - start + 1 : end + size - start;
    return r;
}

std::uint32_t NormaliseBurst(std::uint32_t burst, std::uint32_t size)
{
    if (size == 1 || size == 2)
        return size;
    if (burst == 0)
        return 0;
    return burst < size ? size : burst & ~(size - 1);
}

} // namespace

void CPciExerciserCmdThread::RunCommand(const HostMessage& m)
{
    switch (m.command) {
    case HOST_CMD_CONFIG_SCAN: ConfigScan(HOST_CMD_CONFIG_SCAN); break;
    case 513: ConfigScan(513); break;
    case HOST_CMD_READ_CONFIG_SPACE: ReadConfigSpace(); break;
    case 501: Test(); break;
    case 502: Modify(); break;
    case 503: Display(); break;
    case 504: Fill(); break;
    case 505: Write(); break;
    case 506: Compare(); break;
    case 507: Traffic(); break;
    case 508: Sweep(); break;
    case 509: InterruptAcknowledge(); break;
    case 510: SpecialCycle(); break;
    case 511: case 538:
        ClearReply();
        PostDoneAs(0, m.command);
        break;
    case 512: TargetWindow(); break;
    case 514: Options(); break;
    case 515: InterruptLines(); break;
    case 519: LocalModify(); break;
    case 520: LocalDisplay(); break;
    case 521: LocalFill(); break;
    case 522: LocalCopy(); break;
    case 539: SetUserInput(); break;
    case 534: SaveBusMemory(); break;
    case 535: LoadBusMemory(); break;
    case 553: case 554: case 555: case 556: case 557: case 558: case 559: case 560: case 561:
        SingleAccess(m.command);
        break;
    case 564: ExtendedOptions(); break;
    case 568: Bars(); break;
    case 570: ConfigModify(); break;
    case 571: ConfigDisplay(); break;
    case 572: ConfigWrite(); break;
    case 573: BarProbe(); break;
    case HOST_CMD_EXER_RUN_COMMAND_LIST: CommandList(); break;
    case kKeyQuit: AbortCommandList(); break;
    default: break;
    }
}

// ---- bus-master commands ----

void CPciExerciserCmdThread::Display()
{
    if (!NeedPayload(24))
        return;
    std::uint64_t address = Word64(0);
    const std::uint32_t size = Word(2), burst = Word(3), command = Word(4);
    const std::uint32_t length = Word(5);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    if (length > dma0_->StagingSize() - 8 || length > kReplyBufferSize - 20)
        return Fail(kTextTooLong);
    for (;;) {
        const std::uint32_t staging = StagingAddress(address, size, command);
        std::uint32_t result = 0;
        if (length != 0)
            result = Bus(address, staging, length, burst, command, size);
        if (result != 0 && result != kExrSplitCompletion) {
            ClearReply();
            return PostDone(result);
        }
        std::uint8_t* r = GetReply();
        std::memcpy(r, &address, 8);
        const std::uint32_t head[3] = {size, command, length};
        std::memcpy(r + 8, head, 12);
        Hardware()->Read(r + 20, staging, length);
        SetReply(r, 20 + length);
        if (result == kExrSplitCompletion)
            return PostDone(result);
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == kKeyQuit)
            break;
        MovePage(key, &address, length, ~static_cast<std::uint64_t>(size - 1));
    }
    ClearReply();
    PostDone(11);
}

void CPciExerciserCmdThread::Modify()
{
    if (!NeedPayload(20))
        return;
    std::uint64_t address = Word64(0);
    const std::uint32_t size = Word(2), readCommand = Word(3), writeCommand = Word(4);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    const std::uint64_t alignMask = ~static_cast<std::uint64_t>(size - 1);
    if (readCommand != kBusCmdConfigRead)
        address &= alignMask;
    for (;;) {
        const std::uint32_t staging = StagingAddress(address, size, readCommand);
        const std::uint32_t result = Bus(address, staging, size, size, readCommand, size);
        if (result != 0 && result != kExrSplitCompletion) {
            ClearReply();
            return PostDone(result);
        }
        std::uint8_t* r = GetReply();
        std::memcpy(r, &address, 8);
        const std::uint32_t head[2] = {size, size};
        std::memcpy(r + 8, head, 8);
        Hardware()->Read(r + 16, staging, size);
        SetReply(r, 16 + size);
        if (result == kExrSplitCompletion)
            return PostDone(result);
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == kKeyQuit)
            break;
        if (key == kKeyWrite && ReplyLength() >= size) {
            Hardware()->Write(staging, GetReply(), size);
            const std::uint32_t w = Bus(address, staging, size, size, writeCommand, size);
            if (w != 0) {
                ClearReply();
                return PostDone(w);
            }
        } else {
            MovePage(key, &address, size, alignMask);
        }
    }
    ClearReply();
    PostDone(11);
}

void CPciExerciserCmdThread::Write()
{
    if (!NeedPayload(20))
        return;
    std::uint64_t address = Word64(0);
    const std::uint32_t command = Word(2), size = Word(3);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    if (command != kBusCmdConfigWrite)
        address &= ~static_cast<std::uint64_t>(size - 1);
    std::uint32_t burst = Word(4) < size ? size : Word(4) & ~(size - 1);
    burst = std::min(burst, dma0_->StagingSize() - 8);
    std::uint64_t collectedAt = address;
    std::uint32_t collected = 0;
    const auto flush = [&]() -> std::uint32_t {
        if (collected == 0)
            return 0;
        const std::uint32_t r =
            Bus(collectedAt, StagingAddress(collectedAt, size, command), collected, burst, command, size);
        collected = 0;
        return r;
    };
    for (;;) {
        SetReply(&address, 8);
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == kKeyQuit) {
            const std::uint32_t r = flush();
            ClearReply();
            return PostDone(r != 0 ? r : 11);
        }
        if (key == kKeyWrite) {
            if (collected == 0)
                collectedAt = address;
            if (ReplyLength() >= size)
                Hardware()->Write(StagingAddress(collectedAt, size, command) + collected, GetReply(), size);
            collected += size;
            address += size;
            if (collected >= burst) {
                if (const std::uint32_t r = flush()) {
                    ClearReply();
                    return PostDone(r);
                }
            }
            continue;
        }
        if (key == kKeyGoTo || key == kKeyNext || key == kKeyPrevious) {
            std::uint64_t target = address;
            if (key == kKeyGoTo && ReplyLength() >= 8)
                target = Le64(GetReply());
            else if (key == kKeyNext)
                target = address + size;
            else if (key == kKeyPrevious)
                target = address - size;
            if (const std::uint32_t r = flush()) {
                ClearReply();
                return PostDone(r);
            }
            address = target;
        }
    }
}

CExerciserCmdThread::PiecePlace CPciExerciserCmdThread::Place(std::uint32_t dataSize, std::uint32_t command,
                                                             std::uint32_t burst) const
{
    return [this, dataSize, command, burst](std::uint64_t address, std::uint32_t* staging) {
        *staging = StagingAddress(address, dataSize, command);
        const std::uint32_t room = StagingRoom(*staging);
        return burst != 0 ? std::min(room, burst) : room;
    };
}

void CPciExerciserCmdThread::Fill()
{
    if (!NeedPayload(40))
        return;
    const std::uint32_t command = Word(4), size = Word(5), kind = Word(7);
    const std::uint64_t seed = Word64(8);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    const bool unaligned = E2Unaligned(command);
    const auto range = AlignRange(Word64(0), Word64(2), size, unaligned);
    if (!range)
        return Fail(kTextOutsideMemory);
    const std::uint32_t burst = NormaliseBurst(Word(6), size);
    const std::uint32_t tick = plat::GetTickCount();
    plat::SeedRandom(tick);
    {
        std::lock_guard<std::mutex> lock(Kept().lock);
        Kept().seed = tick;
    }
    Patterns()->SetPattern(kind, static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32), size);
    std::uint32_t localSeed = static_cast<std::uint32_t>(seed);
    EndWalk(WalkRange(range->start, range->length, Place(size, command, 0),
                      [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                          const std::uint32_t local = PieceData(kind, staging, length, &localSeed);
                          return local == kWalkEnded ? kWalkEnded : Bus(address, local, *length, burst, command, size);
                      }));
}

void CPciExerciserCmdThread::Compare()
{
    if (!NeedPayload(44))
        return;
    const std::uint32_t command = Word(4), size = Word(5), kind = Word(7), repeat = Word(10);
    const std::uint64_t seed = Word64(8);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    const auto range = AlignRange(Word64(0), Word64(2), size, E2Unaligned(command));
    if (!range)
        return Fail(kTextOutsideMemory);
    const std::uint32_t burst = NormaliseBurst(Word(6), size);
    {
        std::lock_guard<std::mutex> lock(Kept().lock);
        plat::SeedRandom(Kept().seed);
    }
    Hardware()->SignalError(0);
    ClearReply();
    PostDone(kExrRunning);
    std::uint32_t count = 0, r = 0;
    for (std::uint32_t pass = 0; r == 0 && (repeat == 0 || pass < repeat); ++pass) {
        Patterns()->SetPattern(kind, static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32), size);
        r = WalkRange(range->start, range->length, Place(size, command, burst),
                      [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                          const std::uint32_t b = Bus(address, staging, *length, burst, command, size);
                          return b != 0 ? b : CheckPiece(address, staging, *length, size, &count);
                      });
    }
    if (r == 0)
        Hardware()->SignalError(0);
    EndCompare(count, r);
}

void CPciExerciserCmdThread::Test()
{
    if (!NeedPayload(48))
        return;
    const std::uint32_t writeCommand = Word(4), readCommand = Word(5), size = Word(7), kind = Word(8);
    const std::uint64_t seed = Word64(9);
    const std::uint32_t repeat = Word(11);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    const auto range = AlignRange(Word64(0), Word64(2), size, E2Unaligned(writeCommand));
    if (!range)
        return Fail(kTextOutsideMemory);
    const std::uint32_t burst = NormaliseBurst(Word(6), size);
    Hardware()->SignalError(0);
    ClearReply();
    PostDone(kExrRunning);
    const std::uint32_t half = dma0_->StagingSize() / 2;
    const PieceTransfer transfer = [&](std::uint64_t address, std::uint32_t local, std::uint32_t length, bool read) {
        return Bus(address, local, length, burst, read ? readCommand : writeCommand, size);
    };
    const PiecePlace place = [&](std::uint64_t address, std::uint32_t* staging) {
        *staging = StagingAddress(address, size, writeCommand);
        return half - 16;
    };
    std::uint32_t count = 0, r = 0;
    for (std::uint32_t pass = 0; r == 0 && (repeat == 0 || pass < repeat); ++pass) {
        Patterns()->SetPattern(kind, static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32), size);
        r = WalkRange(range->start, range->length, place,
                      [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                          return TestPiece(address, staging, staging + half, *length, burst, size, transfer, &count);
                      });
    }
    if (r == 0)
        Hardware()->SignalError(0);
    EndCompare(count, r);
}

void CPciExerciserCmdThread::Traffic()
{
    if (!NeedPayload(44))
        return;
    const std::uint32_t command = Word(4), size = Word(5), kind = Word(7), repeat = Word(10);
    const std::uint64_t seed = Word64(8);
    if (!CPatternEngine::ValidDataSize(size))
        return Fail(kTextDataSize);
    const bool unaligned = Hardware()->GetKind() == CExerciserHW::PciXE2 &&
                           (command == 7 || command == 8 || command == 9 || command == 14 || command == 15);
    const auto range = AlignRange(Word64(0), Word64(2), size, unaligned);
    if (!range)
        return Fail(kTextOutsideMemory);
    const std::uint32_t burst = NormaliseBurst(Word(6), size);
    ClearReply();
    PostDone(kExrRunning);
    std::uint32_t r = 0;
    for (std::uint32_t pass = 0; r == 0 && (repeat == 0 || pass < repeat); ++pass) {
        Patterns()->SetPattern(kind, static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32), size);
        std::uint32_t localSeed = static_cast<std::uint32_t>(seed);
        r = WalkRange(range->start, range->length, Place(size, command, 0),
                      [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                          // Writes send the pattern (or local memory); reads go to local memory.
                          const std::uint32_t local = IsWriteCommand(command)
                                                          ? PieceData(kind, staging, length, &localSeed)
                                                          : LocalSide(&localSeed, length);
                          return local == kWalkEnded ? kWalkEnded : Bus(address, local, *length, burst, command, size);
                      });
    }
    EndWalk(r);
}

void CPciExerciserCmdThread::Sweep()
{
    if (!NeedPayload(44))
        return;
    const std::uint32_t readCommand = Word(4), writeCommand = Word(5), kind = Word(7), repeat = Word(10);
    const std::uint64_t seed = Word64(8);
    const std::uint64_t start = Word64(0), end = Word64(2);
    if (end < start)
        return Fail(kTextOutsideMemory);
    ClearReply();
    PostDone(kExrRunning);
    std::uint32_t r = 0;
    for (std::uint32_t pass = 0; r == 0 && (repeat == 0 || pass < repeat); ++pass) {
        for (std::uint32_t size : {1u, 2u, 4u, 8u}) {
            const auto range = AlignRange(start, end, size, false);
            if (!range)
                continue;
            const std::uint32_t burst = NormaliseBurst(Word(6), size);
            Patterns()->SetPattern(kind, static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                                   size);
            r = WalkRange(range->start, range->length, Place(size, writeCommand, 0),
                          [&](std::uint64_t address, std::uint32_t staging, std::uint32_t* length) {
                              if (GeneratePiece(staging, *length) == kWalkEnded)
                                  return kWalkEnded;
                              const std::uint32_t w = Bus(address, staging, *length, burst, writeCommand, size);
                              return w != 0 ? w : Bus(address, staging, *length, burst, readCommand, size);
                          });
            if (r != 0)
                break;
        }
    }
    EndWalk(r);
}

void CPciExerciserCmdThread::InterruptAcknowledge()
{
    const std::uint32_t staging = dma0_->StagingBase();
    const std::uint32_t r = Bus(0, staging, 4, 4, 0, 4);
    if (r == 0) {
        std::uint32_t vector = Hardware()->ReadWord(staging);
        SetReply(&vector, 4);
    } else {
        ClearReply();
    }
    PostDone(r);
}

void CPciExerciserCmdThread::SpecialCycle()
{
    if (!NeedPayload(4))
        return;
    const std::uint32_t data = Word(0);
    const std::uint32_t staging = dma0_->StagingBase();
    Hardware()->Write(staging, &data, 4);
    std::uint32_t r = Bus(0, staging, 4, 4, 1, 4);
    if (r == kExrError)
        r = 0;
    ClearReply();
    PostDone(r);
}

void CPciExerciserCmdThread::SaveBusMemory()
{
    if (!NeedPayload(12))
        return;
    const std::uint64_t address = Word64(0);
    const std::uint32_t length = Word(2);
    const std::uint32_t staging = StagingAddress(address, 4, 6);
    if (length > dma0_->StagingBase() + dma0_->StagingSize() - staging)
        return Fail(kTextTooLong);
    const std::uint32_t r = Bus(address, staging, length, 0, 6, 4);
    const std::uint32_t reply[4] = {static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32),
                                    staging, length};
    SetReply(reply, sizeof(reply));
    PostDone(r);
}

void CPciExerciserCmdThread::LoadBusMemory()
{
    if (!NeedPayload(12))
        return;
    const std::uint64_t address = Word64(0);
    const std::uint32_t length = Word(2);
    const std::uint32_t r = Bus(address, StagingAddress(address, 4, 7), length, 2048, 7, 4);
    ClearReply();
    PostDone(r);
}

// ---- settings ----

void CPciExerciserCmdThread::TargetWindow()
{
    if (!NeedPayload(28))
        return;
    const std::uint32_t base = Word(0), space = Word(1);
    if (Hardware()->GetKind() == CExerciserHW::PciXE2) {
        Hardware()->SetTargetBase(base, space);
    } else {
        if (Word(4) && busMode_ == 1)
            config_->SetWindow(Word(5), Word(6), 2);
        config_->SetWindow(Word(2), Word(3), space == 1 ? 1 : 0);
        config_->SetBase(base, space);
    }
    ReadTargetSettings();
    std::uint8_t block[44];
    CopyTargetWindows(block);
    SetReply(block, 44);
    PostDone(0);
}

void CPciExerciserCmdThread::Options()
{
    if (!NeedPayload(32))
        return;
    std::uint32_t w[8];
    std::memcpy(w, Current().payload, 32);
    config_->SetLatency(static_cast<std::uint8_t>(w[0] & 0xFF));
    config_->SetOption1(w[1]);
    config_->SetOption2(w[2]);
    Hardware()->SetOption(HwOption::BusWidth64, w[3] == 2 ? 1 : w[3] == 1 ? 0 : 2);
    Hardware()->SetOption(HwOption::IgnoreInitialLatency, w[4]);
    Hardware()->SetOption(HwOption::SplitResponse, w[6]);
    Hardware()->SetOption(HwOption::MasterRetry, w[7]);
    {
        std::lock_guard<std::mutex> lock(Kept().lock);
        std::memcpy(Kept().options, Current().payload, 32);
    }
    SetReply(Current().payload, 32);
    PostDone(0);
}

void CPciExerciserCmdThread::ExtendedOptions()
{
    if (!NeedPayload(46))
        return;
    const std::uint8_t* p = Current().payload;
    const HwOption order[] = {HwOption::RetryEnable,           HwOption::RetryDelay,
                              HwOption::DecodeSpeed,           HwOption::ForcedWaitStates,
                              HwOption::ForcedTargetTermination, HwOption::SplitCompletionError,
                              HwOption::DisconnectDelay,       HwOption::ForcedParity,
                              HwOption::ErrorAssertion,        HwOption::LocalMemorySelect};
    // Two words, two bytes, nine words.
    std::size_t at = 0;
    for (std::size_t i = 0; i < 13; ++i) {
        std::uint32_t v = 0;
        const std::size_t n = (i == 2 || i == 3) ? 1 : 4;
        std::memcpy(&v, p + at, n);
        at += n;
        Hardware()->SetOption(order[std::min<std::size_t>(i, std::size(order) - 1)], v);
    }
    {
        std::lock_guard<std::mutex> lock(Kept().lock);
        std::memcpy(Kept().extendedOptions, p, 46);
    }
    SetReply(p, 46);
    PostDone(0);
}

void CPciExerciserCmdThread::Bars()
{
    if (!NeedPayload(120))
        return;
    if (Variant() == 5) {
        {
            std::lock_guard<std::mutex> lock(Kept().lock);
            std::memcpy(Kept().bars, Current().payload, 120);
        }
        for (std::uint32_t i = 0, slot = 0; i < 6 && slot < 6; ++i) {
            BarEntry b;
            std::memcpy(&b, Current().payload + 20 * i, 20);
            Hardware()->ProgramBar(slot, b);
            slot += (b.type == 3 || b.type == 4) ? 2 : 1;
        }
    }
    std::uint8_t block[120];
    CopyBars(block);
    SetReply(block, 120);
    PostDone(0);
}

void CPciExerciserCmdThread::InterruptLines()
{
    if (!NeedPayload(32))
        return;
    std::uint32_t lines = Hardware()->ReadInterruptLines();
    for (std::uint32_t line = 0; line < 4; ++line) {
        if (Word(2 * line) == 0)
            continue;
        if (Word(2 * line + 1) != 0)
            lines &= ~(1u << line);
        else
            lines |= 1u << line;
    }
    Hardware()->WriteInterruptLines(lines);
    RefreshInterruptLines();
    std::uint8_t block[16];
    CopyInterruptLines(block);
    SetReply(block, 16);
    PostDone(0);
}

void CPciExerciserCmdThread::SingleAccess(std::uint16_t code)
{
    const std::uint8_t* p = Current().payload;
    const std::uint32_t staging = dma0_->StagingBase();
    const std::uint64_t address = Current().length >= 8 ? Le64(p) : 0;
    switch (code) {
    case 553:
        Hardware()->ResetHook(0, 0);
        configBus_.Reset();
        ClearReply();
        return PostDoneAs(0, 553);
    case 554: {
        if (!NeedPayload(20))
            return;
        const std::uint32_t r = Bus(address, staging, 4, 4, Word(2), 4);
        const std::uint32_t v = Hardware()->ReadWord(staging);
        const std::uint32_t match = r == 0 && (v & Word(4)) == (Word(3) & Word(4)) ? 1 : 0;
        SetReply(&match, 4);
        return PostDoneAs(r, 554);
    }
    case 555: {
        if (!NeedPayload(12))
            return;
        const std::uint32_t r = Bus(address, staging, 4, 4, Word(2), 4);
        const std::uint32_t v = r == 0 ? Hardware()->ReadWord(staging) : 0;
        SetReply(&v, 4);
        return PostDoneAs(r, 555);
    }
    case 556: {
        if (!NeedPayload(16))
            return;
        const std::uint32_t v = Word(3);
        Hardware()->Write(staging, &v, 4);
        const std::uint32_t r = Bus(address, staging, 4, 4, Word(2), 4);
        ClearReply();
        return PostDoneAs(r, 556);
    }
    case 557: {
        if (!NeedPayload(20))
            return;
        const std::uint64_t at = address & ~3ull;
        const std::uint32_t length = Word(3) & ~3u;
        if (length == 0) {
            ClearReply();
            return PostDoneAs(kExrError, 557);
        }
        if (length > kReplyBufferSize - 4 || length > dma0_->StagingSize())
            return FailAs(kTextTooLong, 557);
        const std::uint32_t r = Bus(at, staging, length, 0, Word(2), Word(4) ? Word(4) : 4);
        if (r == 0) {
            std::uint8_t* out = GetReply();
            std::memcpy(out, &length, 4);
            Hardware()->Read(out + 4, staging, length);
            SetReply(out, 4 + length);
            return PostDoneAs(Hardware()->GetKind() == CExerciserHW::PciXE2 ? std::uint32_t{kExrE2Read} : 0u, 557);
        }
        const std::uint32_t none = 0;
        SetReply(&none, 4);
        return PostDoneAs(r, 557);
    }
    case 558: {
        if (!NeedPayload(24))
            return;
        const std::uint64_t at = address & ~3ull;
        const std::uint32_t length = Word(3) & ~3u;
        const std::uint32_t size = Word(4) ? Word(4) : 4;
        if (Current().length - 24 < length)
            return FailAs(kTextRequestTooShort, 558);
        if (length > dma0_->StagingSize())
            return FailAs(kTextTooLong, 558);
        Hardware()->Write(staging, p + 24, length);
        const std::uint32_t r = Bus(at, staging, length, size, Word(2), size);
        ClearReply();
        return PostDoneAs(r, 558);
    }
    case 559: {
        if (!NeedPayload(28))
            return;
        const std::uint64_t at = address & ~3ull;
        const std::uint32_t length = Word(3) & ~3u;
        const std::uint64_t value = Le64(p + 16);
        std::uint32_t size = Word(6);
        if (!CPatternEngine::ValidDataSize(size))
            return FailAs(kTextDataSize, 559);
        if (length > dma0_->StagingSize())
            return FailAs(kTextTooLong, 559);
        std::uint8_t* mem = Hardware()->Memory() + staging;
        for (std::uint32_t i = 0; i < length; ++i)
            mem[i] = static_cast<std::uint8_t>(value >> (8 * (i % size)));
        const std::uint32_t r = Bus(at, staging, length, size, Word(2), size);
        ClearReply();
        return PostDoneAs(r, 559);
    }
    case 560: {
        if (!NeedPayload(10))
            return;
        const std::uint32_t r = dma0_->Single(address, staging, p[8], p[9]);
        const std::uint32_t v = r == 0 ? Hardware()->ReadWord(staging) : 0;
        SetReply(&v, 4);
        return PostDoneAs(r, 555);
    }
    case 561: {
        if (!NeedPayload(14))
            return;
        std::uint32_t v = 0;
        std::memcpy(&v, p + 9, 4);
        Hardware()->Write(staging, &v, 4);
        const std::uint32_t r = dma0_->Single(address, staging, p[8], p[13]);
        ClearReply();
        return PostDoneAs(r, 555);
    }
    default:
        return;
    }
}

// ---- configuration cycles ----

void CPciExerciserCmdThread::ConfigDisplay()
{
    if (!NeedPayload(20))
        return;
    const std::uint32_t bus = Word(0), device = Word(1), function = Word(2);
    std::uint32_t reg = Word(3);
    const std::uint32_t last = Word(4);
    if (last < reg || (static_cast<std::uint64_t>(last) - reg + 1) * 4 > kReplyBufferSize - 20 ||
        (static_cast<std::uint64_t>(last) - reg + 1) * 4 > dma0_->StagingSize())
        return Fail(kTextTooLong);
    const std::uint32_t count = last - reg + 1;
    const std::uint32_t length = count * 4;
    for (;;) {
        std::uint8_t* out = GetReply();
        std::uint32_t result = 0;
        for (std::uint32_t i = 0; i < count && (result == 0 || result == kExrSplitCompletion); ++i) {
            std::uint32_t v = 0;
            result = dma0_->ConfigRead(reg + i, function, device, bus, &v);
            std::memcpy(out + 20 + 4 * i, &v, 4);
        }
        if (result != 0 && result != kExrSplitCompletion) {
            ClearReply();
            return PostDone(result);
        }
        const std::uint32_t head[5] = {bus, device, function, reg, length};
        std::memcpy(out, head, 20);
        SetReply(out, 20 + length);
        if (result == kExrSplitCompletion)
            return PostDone(result);
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == kKeyQuit)
            break;
        if (key == kKeyPrevious)
            reg = reg >= count ? reg - count : 0;
        else if (key == kKeyNext)
            reg += count;
        else if (key == kKeyGoTo && ReplyLength() >= 4)
            std::memcpy(&reg, GetReply(), 4);
    }
    ClearReply();
    PostDone(11);
}

void CPciExerciserCmdThread::ConfigModify()
{
    if (!NeedPayload(16))
        return;
    const std::uint32_t bus = Word(0), device = Word(1), function = Word(2);
    std::uint32_t reg = Word(3);
    for (;;) {
        std::uint32_t v = 0;
        const std::uint32_t result = dma0_->ConfigRead(reg, function, device, bus, &v);
        if (result != 0 && result != kExrSplitCompletion) {
            ClearReply();
            return PostDone(result);
        }
        std::uint8_t out[23] = {};
        const std::uint32_t words[5] = {bus, device, function, reg, v};
        std::memcpy(out, words, 20);
        SetReply(out, 23);
        if (result == kExrSplitCompletion)
            return PostDone(result);
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == kKeyQuit)
            break;
        if (key == kKeyNext) {
            ++reg;
        } else if (key == kKeyPrevious) {
            if (reg > 0)
                --reg;
        } else if (key == kKeyGoTo && ReplyLength() >= 4) {
            std::memcpy(&reg, GetReply(), 4);
        } else if (key == kKeyWrite && ReplyLength() >= 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, GetReply(), 4);
            const std::uint32_t w = dma0_->ConfigWrite(reg, function, device, bus, value);
            if (w != 0) {
                ClearReply();
                return PostDone(w);
            }
        }
    }
    ClearReply();
    PostDone(11);
}

void CPciExerciserCmdThread::ConfigWrite()
{
    if (!NeedPayload(16))
        return;
    const std::uint32_t bus = Word(0), device = Word(1), function = Word(2);
    std::uint32_t reg = Word(3);
    for (;;) {
        const std::uint32_t head[4] = {bus, device, function, reg};
        SetReply(head, 16);
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == kKeyQuit)
            break;
        if (key == kKeyWrite && ReplyLength() >= 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, GetReply(), 4);
            const std::uint32_t w = dma0_->ConfigWrite(reg, function, device, bus, value);
            if (w != 0) {
                ClearReply();
                return PostDone(w);
            }
            ++reg;
        } else if (key == kKeyNext) {
            ++reg;
        } else if (key == kKeyPrevious) {
            if (reg > 0)
                --reg;
        } else if (key == kKeyGoTo && ReplyLength() >= 4) {
            std::memcpy(&reg, GetReply(), 4);
        }
    }
    ClearReply();
    PostDone(11);
}

void CPciExerciserCmdThread::BarProbe()
{
    if (!NeedPayload(20))
        return;
    const std::uint32_t bus = Word(0), device = Word(1), function = Word(2);
    const std::uint32_t first = Word(3), last = Word(4);
    if (last < first || (static_cast<std::uint64_t>(last) - first + 1) * 4 > kReplyBufferSize - 56)
        return Fail(kTextTooLong);
    const std::uint32_t bytes = (last - first + 1) * 4;
    std::uint8_t* out = GetReply();
    std::memset(out, 0, 56);
    const auto fail = [&](std::uint32_t result) {
        std::memset(out, 0, 4);
        std::memset(out + 52, 0, 4);
        SetReply(out, 56);
        PostDone(result);
    };
    for (std::uint32_t i = 0; i <= last - first; ++i) {
        std::uint32_t v = 0;
        if (const std::uint32_t r = dma0_->ConfigRead(first + i, function, device, bus, &v))
            return fail(r);
        std::memcpy(out + 56 + 4 * i, &v, 4);
    }
    std::uint32_t header = 0;
    if (const std::uint32_t r = dma0_->ConfigRead(3, function, device, bus, &header))
        return fail(r);
    const std::uint32_t headerType = (header >> 16) & 0xFF;
    const std::uint32_t barCount = (headerType & 1) ? 2 : (headerType & 2) ? 0 : 6;
    std::uint32_t previous = 0;
    for (std::uint32_t bar = 0; bar < barCount; ++bar) {
        std::uint32_t value = 0, probe = 0;
        std::uint32_t r = dma0_->ConfigRead(4 + bar, function, device, bus, &value);
        if (r == 0)
            r = dma0_->ConfigWrite(4 + bar, function, device, bus, 0xFFFFFFFFu);
        if (r == 0)
            r = dma0_->ConfigRead(4 + bar, function, device, bus, &probe);
        if (r == 0)
            r = dma0_->ConfigWrite(4 + bar, function, device, bus, value);
        if (r != 0)
            return fail(r);
        const bool upperHalf = bar > 0 && (previous & 4u);
        std::uint32_t size = 0;
        if (probe != 0xFFFFFFFFu)
            size = ~(upperHalf ? probe : probe & ~0xFu) + 1;
        const std::uint32_t entry[2] = {value, size};
        std::memcpy(out + 4 + 8 * bar, entry, 8);
        previous = value;
    }
    std::memcpy(out, &barCount, 4);
    std::memcpy(out + 52, &bytes, 4);
    SetReply(out, 56 + bytes);
    PostDone(0);
}

void CPciExerciserCmdThread::ConfigScan(std::uint16_t code)
{
    if (Current().length >= 12) {
        for (std::uint32_t i = 0; i < 3; ++i)
            scanOptions_[i] = Word(i);
    } else {
        scanOptions_[0] = scanOptions_[1] = scanOptions_[2] = 1;
    }
    std::string error;
    const std::vector<std::uint8_t> reply = ScanReply(AnalyzerFolder(), StartBusType(), kReplyBufferSize, &error);
    RefreshConfigBus();
    if (!error.empty())
        Trace("Configuration scan: %s\n", error.c_str());
    SetReply(reply.data(), static_cast<std::uint32_t>(reply.size()));
    PostDoneAs(0, HOST_CMD_CONFIG_SCAN);
    if (code == 513)
        PostDoneAs(0, 513);
}

void CPciExerciserCmdThread::ReadConfigSpace()
{
    const std::uint32_t key = Word(0);
    const std::uint32_t empty[2] = {key, 0};
    const auto file = ReadScanFile(ScanFilePath(AnalyzerFolder(), StartBusType()), nullptr);
    const std::vector<std::uint8_t>* record = file ? file->Vpd(key) : nullptr;
    if (record && record->size() <= kReplyBufferSize)
        SetReply(record->data(), static_cast<std::uint32_t>(record->size()));
    else
        SetReply(empty, 8);
    PostDoneAs(0, HOST_CMD_READ_CONFIG_SPACE);
}

// ---- command lists ----

void CPciExerciserCmdThread::CommandList()
{
    if (!NeedPayload(12))
        return;
    const std::uint32_t count = Word(0), repeat = Word(1);
    const HostMessage& m = Current();
    // Every entry is in the request before anything is queued.
    if ((m.length - 12) / kListEntryBytes < count)
        return Fail(kTextRequestTooShort);
    struct Entry {
        std::uint64_t start;
        std::uint32_t length, size, burst, command, kind, local;
        std::uint64_t value;
        bool staged;
    };
    std::vector<Entry> entries;
    entries.reserve(count);
    const std::uint32_t stagingEnd = dma0_->StagingBase() + dma0_->StagingSize();
    std::uint32_t running = dma0_->StagingBase();
    // First the layout: sizes, lengths and staging places, all checked.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = m.payload + 12 + static_cast<std::size_t>(kListEntryBytes) * i;
        std::uint32_t w[4];
        std::memcpy(w, e + 16, 16);
        std::uint32_t localFlag, localAddress;
        std::memcpy(&localFlag, e + 40, 4);
        std::memcpy(&localAddress, e + 44, 4);
        Entry x{Le64(e), 0, w[0], w[1], w[2], w[3], localAddress, Le64(e + 32), false};
        std::uint64_t end = Le64(e + 8);
        if (!CPatternEngine::ValidDataSize(x.size))
            return Fail(kTextDataSize);
        if (end < x.start)
            end = x.start;
        if (x.command != kBusCmdConfigRead && x.command != kBusCmdConfigWrite) {
            x.start &= ~static_cast<std::uint64_t>(x.size - 1);
            end &= ~static_cast<std::uint64_t>(x.size - 1);
        }
        const std::uint64_t length = end - x.start + x.size;
        const bool read = IsReadCommand(x.command);
        x.staged = read ? localFlag == 0 : x.kind != kPatternLocalMemory;
        if (x.staged) {
            // The running staging area, keeping the start address's byte lane.
            x.local = running + static_cast<std::uint32_t>(x.start & 3u);
            if (x.local > stagingEnd || length > stagingEnd - x.local)
                return Fail("ERROR: Command list does not fit the staging area!");
            running = x.local + static_cast<std::uint32_t>(length);
            if (running % 4 != 0)
                running += 4;
        } else if (length > kExerciserMemorySize ||
                   !CExerciserHW::InRange(x.local, static_cast<std::uint32_t>(length))) {
            return Fail(kTextOutsideMemory);
        }
        x.length = static_cast<std::uint32_t>(length);
        entries.push_back(x);
    }
    dma0_->SetListMode(true);
    dma0_->SetRepeats(static_cast<std::int32_t>(repeat));
    listFull_ = false;
    CPatternEngine& patterns = *Patterns();
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const Entry& x = entries[i];
        if (x.staged && !IsReadCommand(x.command)) {
            const std::uint64_t seed = x.kind == 0 || x.kind == 1 ? 0 : x.kind == 2 ? x.start : x.value;
            // A failed fill leaves what it left; the list goes on.
            if (patterns.SetPattern(x.kind, static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                                    x.size))
                Generate(x.local, x.length);
        }
        if (Bus(x.start, x.local, x.length, x.burst, x.command, x.size) == kExrOutOfDescriptors) {
            // The entries before this one stay queued and run; the host hears of it at the end.
            listFull_ = true;
            fullIndex_ = i;
            break;
        }
    }
    ClearReply();
    PostDone(kExrRunning);
    if (CDmaReg* regs = dma0_->Registers())
        regs->Close(repeat == 0);
    dma0_->Run();
    if (repeat == 0)
        return; // runs until the host quits it
    // The simulated bus ends the chain at once.
    dma0_->SetState(kDmaDone);
    EndCommandList();
}

void CPciExerciserCmdThread::EndCommandList()
{
    dma0_->SetListMode(false);
    if (listFull_) {
        SetReply(&fullIndex_, 4);
        listFull_ = false;
        PostDoneAs(kExrOutOfDescriptors, HOST_CMD_EXER_RUN_COMMAND_LIST);
        return;
    }
    ClearReply();
    PostDoneAs(0, HOST_CMD_EXER_RUN_COMMAND_LIST);
}

void CPciExerciserCmdThread::AbortCommandList()
{
    if (!dma0_->GetListMode())
        return;
    dma0_->Abort();
    EndCommandList();
}

} // namespace sim
