/*
 * Moves data between VME and local memory, either as single cycles through a programmed window or
 * as a list of descriptors handed to the bridge. Transfer serves one command: it builds the list
 * and runs it to the end, or in list mode leaves it for a later RunList. A long DMA instead goes
 * through PrepareDma, StartFirst and then repeated calls of Advance, which share the list, its
 * position and the repeat count. The remaining methods set bridge registers for set-up, options,
 * interrupts and target windows. Create must succeed before any of this, since it makes the
 * register access object they use.
 */
#include "plugins/simulator/VmeXferEngine.h"

#include "plugins/simulator/VmeModifiers.h"

#include "plugins/framework/Dma.h"
#include "plugins/framework/ExerciserHW.h"
#include "plugins/framework/PatternEngine.h"

#include <algorithm>
#include <new>

namespace sim {

namespace {

// Result codes of the engine, where 0 means success. Running is returned by Advance while elements
// or repeats are left.
constexpr std::uint32_t kBusError = 14;
constexpr std::uint32_t kRunning = 12;
constexpr std::uint32_t kBadRequest = 10;
constexpr std::uint32_t kSingleRead = 6, kSingleWrite = 7;

// The board's configuration ROM: CR/CSR offset and value pairs up to
// {255, 255}: the "C" "R" signature, manufacturer, board and revision.
constexpr std::uint8_t kConfigRom[][2] = {
    {0x1F, 'C'}, {0x23, 'R'},  {0x27, 0x00}, {0x2B, 0x48}, {0x2F, 0x58}, {0x33, 0x00}, {0x37, 0x00},
    {0x3B, 0x07}, {0x3F, 0x15}, {0x43, 0x00}, {0x47, 0x00}, {0x4B, 0x00}, {0x4F, 0x01}, {255, 255},
};

// Zero needs its own test, because 0 & (0 - 1) is also 0 and would pass.
bool IsPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

} // namespace

// The low word of each address comes first: w[0] = 0x1000 and w[1] = 1 give source 0x100001000.
VmeDmaRequest VmeDmaRequest::FromWords(const std::uint32_t (&w)[11])
{
    VmeDmaRequest r;
    r.source = (static_cast<std::uint64_t>(w[1]) << 32) | w[0];
    r.destination = (static_cast<std::uint64_t>(w[3]) << 32) | w[2];
    r.modifier = w[4];
    r.size = w[5];
    r.dataSize = w[6];
    r.direction = w[7];
    r.repeats = w[8];
    r.blockLength = w[9];
    r.trigger = w[10];
    return r;
}

CVmeXferEngine::CVmeXferEngine(int kind, CExerciserHW* hardware, CDma* dma, CVmeBridge* bridge)
    : hw_(hardware), dma_(dma), bridgeFile_(bridge), kind_(kind)
{
}

CVmeXferEngine::~CVmeXferEngine() = default;

// Both allocations use nothrow, so running out of memory shows as a false result and not as an
// exception.
bool CVmeXferEngine::Create()
{
    if (!hw_ || !dma_)
        return false;
    bridge_.reset(new (std::nothrow) CVmeReg(kind_, dma_, hw_, bridgeFile_));
    event_.reset(new (std::nothrow) plat::Event(true, false));
    return bridge_ && event_;
}

// Switching on starts a fresh list that following Transfer calls append to. Switching off leaves
// the list alone, so gathered elements can still be run.
void CVmeXferEngine::SetListMode(bool on)
{
    listMode_ = on;
    if (on)
        ClearList();
}

std::uint32_t CVmeXferEngine::SingleTransfer(std::uint64_t vme, std::uint32_t local, std::uint32_t length,
                                             std::uint32_t modifier, bool read, std::uint32_t dataSize)
{
    if (!CPatternEngine::ValidDataSize(dataSize))
        return kBadRequest;
    // The channel takes a limited number of cycles at a time.
    const std::uint32_t limit = dma_->Registers() ? dma_->Registers()->DescriptorLimit() : 1;
    // A limit of 0 is raised to 1, since a piece of 0 bytes would keep the loop from ever ending.
    const std::uint32_t most = std::max<std::uint32_t>(1, limit) * dataSize;
    while (length > 0) {
        const std::uint32_t inWindow = static_cast<std::uint32_t>(vme & (kWindowSize - 1));
        // A piece stops at the window's end because one programmed base covers a single window;
        // the next pass programs the following one.
        const std::uint32_t piece = std::min({length, most, kWindowSize - inWindow});
        if (!bridge_->ProgramWindow(modifier, static_cast<std::uint32_t>(vme), static_cast<std::uint32_t>(vme >> 32)))
            return kBusError;
        if (dma_->Transfer(inWindow, local, piece, dataSize, read ? kSingleRead : kSingleWrite, dataSize) != 0)
            return kBusError;
        vme += piece;
        local += piece;
        length -= piece;
    }
    return 0;
}

// Sizes the next element from what remains, the staging room (0 means no limit), the cycle limit
// and the 2 KB boundary. A result of 0 tells BuildList to end.
std::uint32_t CVmeXferEngine::ElementSize(std::uint64_t vme, std::uint32_t stagingLimit) const
{
    std::uint32_t m = remaining_;
    if (stagingLimit != 0)
        m = std::min(m, stagingLimit);
    const std::uint64_t mostBytes = static_cast<std::uint64_t>(kMaxCycles) * dataSize_;
    if (m > mostBytes)
        m = static_cast<std::uint32_t>(mostBytes);
    // Up to the next 2 KB boundary, unless whole blocks fill the way there.
    const std::uint32_t toBoundary = static_cast<std::uint32_t>((0 - vme) & (kBoundary - 1));
    if (toBoundary != 0 && m > toBoundary) {
        // With 8-byte data and blocks of 32, a block is 256 bytes. From 0x1100 the boundary is
        // 1792 bytes away, seven whole blocks, so the element may cross it; from 0x1180 it is 1664
        // bytes away, six and a half blocks, so the element is cut there.
        const std::uint64_t blockBytes = static_cast<std::uint64_t>(blockLength_) * dataSize_;
        if (!IsPowerOfTwo(blockLength_) || toBoundary % blockBytes != 0)
            m = toBoundary;
    }
    m -= m % dataSize_;
    // A 2eSST element is a multiple of 16 bytes, so an odd 8-byte unit at the end is dropped from
    // it.
    if (IsVme2eSST(modifier_))
        m &= ~15u;
    return m;
}

VmeDescriptor CVmeXferEngine::MakeDescriptor(std::uint64_t vme, std::uint32_t local, std::uint32_t bytes,
                                             bool read) const
{
    VmeDescriptor d;
    d.vmeLow = static_cast<std::uint32_t>(vme);
    d.vmeHigh = static_cast<std::uint32_t>(vme >> 32);
    d.local = local;
    // At least one whole unit is required here: with fewer bytes cycles is 0 and the subtractions
    // below wrap.
    const std::uint32_t cycles = bytes / dataSize_;
    const std::uint32_t inBlock = std::min(cycles, blockLength_);
    // Both fields hold the number less one: 256 bytes of 8-byte data in blocks of 16 are 32
    // cycles, giving 0x0F in the top byte and 31 in the low part.
    d.count = ((inBlock - 1) << 24) | ((cycles - 1) & kMaxCycles);
    // A read always carries 2 from bit 24 up, while a write carries the current transfer mode. A
    // read with modifier 0x0B comes to 0x0200CB1F.
    d.control = (read ? 7u * 4 + 3 : 6u * 4 + 3) | 0xC000u | ((read ? 2u : transferMode_.load()) << 24);
    if (IsVme2eSST(modifier_))
        d.control |= ((modifier_ & 0xFFu) << 16) | 0x2000u;
    else
        d.control |= (modifier_ & 0x3Fu) << 8;
    d.word5 = 1;
    d.slaveSelect = !read && IsVme2eSSTBroadcast(modifier_) ? slaveSelect_ : 0;
    return d;
}

// Cuts the pending range into elements and appends them to the list, using up remaining_ on the
// way. Outside list mode the old list is dropped first; in list mode the new elements follow those
// of earlier transfers.
void CVmeXferEngine::BuildList()
{
    if (!listMode_)
        ClearList();
    // MakeDescriptor subtracts one from the block length, so 0 would wrap.
    if (blockLength_ == 0)
        blockLength_ = 1;
    if (IsVme2eSST(modifier_) && blockLength_ < 2)
        blockLength_ = 2;
    // Only VME-to-VME data passes through the staging area, so only direction 0 is bound by its
    // size.
    const std::uint32_t stagingLimit = direction_ == 0 ? dma_->StagingSize() : 0;
    while (remaining_ > 0) {
        const std::uint32_t m = ElementSize(vmeAddress_, stagingLimit);
        if (m == 0 || m < dataSize_)
            break; // less than one unit (or one 2eSST beat) is left
        // Direction 0 makes a pair: a read into staging, then a write from it to the second
        // address. The pair must stay in this order, and the local address stands still because
        // the next pair reuses the same staging room.
        if (direction_ == 0) {
            list_.push_back(MakeDescriptor(vmeAddress_, localAddress_, m, true));
            list_.push_back(MakeDescriptor(secondAddress_, localAddress_, m, false));
            secondAddress_ += m;
        } else {
            list_.push_back(MakeDescriptor(vmeAddress_, localAddress_, m, direction_ == 1));
            localAddress_ += m;
        }
        vmeAddress_ += m;
        remaining_ -= m;
        // A rest under 16 bytes cannot form a 2eSST element, so it is given up here.
        if (IsVme2eSST(modifier_) && remaining_ < 16)
            remaining_ = 0;
    }
    remaining_ = 0;
}

// Data of 1 or 2 bytes runs at once as single cycles, even in list mode. Wider data becomes
// descriptors; in list mode 0 then means queued, not done, and errors appear when RunList is
// called.
std::uint32_t CVmeXferEngine::Transfer(std::uint64_t vme, std::uint32_t local, std::uint32_t length,
                                       std::uint32_t blockLength, std::uint32_t modifier, bool read,
                                       std::uint32_t dataSize, std::uint32_t slaveSelect)
{
    if (!CPatternEngine::ValidDataSize(dataSize))
        return kBadRequest;
    if (dataSize < 4)
        return SingleTransfer(vme, local, length, modifier, read, dataSize);
    vmeAddress_ = vme;
    secondAddress_ = 0;
    localAddress_ = local;
    remaining_ = length;
    blockLength_ = blockLength == 0 ? 1 : blockLength;
    modifier_ = modifier;
    dataSize_ = dataSize;
    direction_ = read ? 1 : 2;
    slaveSelect_ = slaveSelect;
    repeat_ = 1;
    endless_ = false;
    BuildList();
    return listMode_ ? 0 : RunList();
}

std::uint32_t CVmeXferEngine::RunList()
{
    // The old error is cleared before the first start, because the loop checks error_ after each
    // element and would otherwise report an earlier failure.
    error_.store(0);
    event_->Reset();
    for (listPosition_ = 0; listPosition_ < list_.size();) {
        const VmeDescriptor& d = list_[listPosition_++];
        if (!bridge_->StartDescriptor(d, false))
            return kBusError;
        // The simulated bridge ends each element at once.
        if (const std::uint32_t e = error_.load())
            return e;
    }
    return error_.load();
}

// Loads the request into the engine and builds the list without starting anything; StartFirst does
// that. Repeats of 0 make the run endless.
std::uint32_t CVmeXferEngine::PrepareDma(const VmeDmaRequest& r, std::uint32_t transferMode)
{
    if (!CPatternEngine::ValidDataSize(r.dataSize))
        return kBadRequest;
    modifier_ = r.modifier;
    remaining_ = r.size;
    dataSize_ = r.dataSize;
    direction_ = r.direction;
    startOnTrigger_ = r.trigger != 0;
    // The mode must be stored before BuildList, because MakeDescriptor puts it into each write
    // element.
    transferMode_.store(transferMode);
    slaveSelect_ = 0;
    repeat_ = static_cast<std::int32_t>(r.repeats);
    endless_ = r.repeats == 0;
    blockLength_ = r.blockLength == 0 ? 1 : r.blockLength;
    switch (r.direction) {
    case 0:
        vmeAddress_ = r.source;
        secondAddress_ = r.destination;
        // Both halves of a VME-to-VME copy use the staging area as their local side.
        localAddress_ = dma_->StagingBase();
        break;
    case 1:
        vmeAddress_ = r.source;
        secondAddress_ = 0;
        localAddress_ = static_cast<std::uint32_t>(r.destination);
        break;
    case 2:
        vmeAddress_ = r.destination;
        secondAddress_ = 0;
        localAddress_ = static_cast<std::uint32_t>(r.source);
        break;
    default:
        vmeAddress_ = secondAddress_ = 0;
        localAddress_ = 0;
        break;
    }
    error_.store(0);
    BuildList();
    return 0;
}

bool CVmeXferEngine::StartFirst()
{
    // The position points past the first element even for an empty list, so the next Advance sees
    // the end of a pass.
    listPosition_ = 1;
    if (list_.empty())
        return true;
    // The trigger flag goes with the first element alone; Advance starts the later ones without
    // it.
    return bridge_->StartDescriptor(list_[0], startOnTrigger_);
}

// Takes the run one step on: an error ends it, a finished list either repeats or ends it, and
// otherwise the next element starts. The result is the error, 0 for done, or 12 while running.
std::uint32_t CVmeXferEngine::Advance()
{
    if (const std::uint32_t e = error_.load()) {
        state_.store(kVmeError);
        return e;
    }
    // With repeats of 2, the first end of the list lowers the count to 1 and starts again at
    // element 0; the second lowers it to 0 and ends the run. An endless run keeps its count at 0,
    // and the test above zero stops it from going negative.
    if (listPosition_ >= list_.size()) {
        if (repeat_ > 0)
            --repeat_;
        if (repeat_ <= 0 && !endless_) {
            state_.store(kVmeDone);
            return 0;
        }
        listPosition_ = 0;
    }
    if (listPosition_ < list_.size())
        bridge_->StartDescriptor(list_[listPosition_++], false);
    state_.store(kVmeRunning);
    return kRunning;
}

void CVmeXferEngine::Stop()
{
    state_.store(kVmeStopped);
    dma_->Abort();
    // Clearing the repeats, the endless flag and the list leaves a later Advance with nothing to
    // start.
    repeat_ = 0;
    endless_ = false;
    ClearList();
}

std::uint32_t CVmeXferEngine::ReadClearInterruptStatus()
{
    // A failed read leaves v untouched, so the caller then gets 0.
    std::uint32_t v = 0;
    bridge_->Read(0x6C, &v);
    bridge_->Write(0x6C, 0);
    return v;
}

VmeInterruptStatus CVmeXferEngine::InterruptStatus()
{
    VmeInterruptStatus out{};
    std::uint32_t levels = 0, vector = 0;
    bridge_->Read(0xF8, &levels);
    bridge_->Read(0xF4, &vector);
    // Level flags sit in bits 1 to 7 and are spread into seven 4-byte words; bit 3, for instance,
    // lands at byte 8. Byte 28 takes the top byte of the second register.
    for (std::uint32_t i = 0; i < 7; ++i) {
        const std::uint32_t flag = (levels >> (i + 1)) & 1u;
        std::copy_n(reinterpret_cast<const std::uint8_t*>(&flag), 4, out.begin() + 4 * i);
    }
    out[28] = static_cast<std::uint8_t>(vector >> 24);
    return out;
}

bool CVmeXferEngine::InitBridge(std::uint32_t* flag)
{
    CVmeReg& b = *bridge_;
    // The && chains keep the writes in order and skip the rest after the first failed access.
    bool ok = b.Modify(0x68, 1u, 0) && b.Write(0x04, 7) && b.Write(0x10, 0xA0000000u) && b.Write(0x14, 0) &&
              b.Write(0x18, 0x20000000u) && b.Write(0x1C, 0x30000000u) && b.Write(0x20, 0x40000000u) &&
              b.Write(0x24, 0x50000000u) && b.Write(0x58, 0x6000B6DBu) && b.Write(0x100, 0x1083F3u) &&
              b.Write(0x108, 0x2003u) && b.Write(0x10C, 0x303u) && b.Write(0x118, 0x1030401u) &&
              b.Write(0x11C, 1);
    std::uint32_t v = 0;
    // Bits 2 to 15 keep their values, bits 0 and 1 are cleared, and the upper half is replaced.
    ok = ok && b.Read(0x70, &v) && b.Write(0x70, (v & 0xFFFCu) | 0xA8FA0000u);
    ok = ok && b.Read(0x78, &v) && b.Write(0x78, (v & 0xFFFFu) + 0x1C500000u);
    ok = ok && b.Modify(0x44, 1u << 15, 1u << 14) && b.Write(0xE0, 0) && b.Write(0xE4, 0xFFFFFFFEu) &&
         b.Write(0xEC, 0x1000) && b.Write(0x1E0, 0xFFFFFF7Fu) && b.Write(0x1E4, 0xFFFFFFBFu) &&
         b.Write(0x1E8, 0xFFFFFEFEu) && b.Write(0x5C, 0x36000000u) && b.Modify(0x140, 0x1700u, 0x80Fu) &&
         b.Modify(0x5C, 0, 1u << 25) && b.Modify(0x68, 1u, 0) && b.Write(0x104, 7) && b.Write(0x114, 0x2070401u);
    ok = ok && b.Read(0x1F0, &v);
    slot_ = v & 0xFFu;
    ok = ok && b.Write(0x80000, 0);
    for (const auto& pair : kConfigRom) {
        // The pair {255, 255} ends the table and is not written.
        if (pair[0] == 255 && pair[1] == 255)
            break;
        ok = ok && b.Write(0x80000 + pair[0], pair[1]);
    }
    // Register 0x5C takes the index and 0x60 the contents, so this clears 256 entries.
    // ProgramWindow later fills entry 0 the same way.
    for (std::uint32_t i = 0; ok && i < 256; ++i)
        ok = b.Write(0x5C, i) && b.Write(0x60, 0);
    ok = ok && b.Read(0x70, &v);
    // The flag is inverted: bit 8 clear gives 1, set gives 0.
    if (flag)
        *flag = (v & (1u << 8)) == 0 ? 1 : 0;
    return ok;
}

bool CVmeXferEngine::ApplyOptions(const std::uint32_t (&w)[4])
{
    std::uint32_t v = 0;
    if (!bridge_->Read(0x70, &v))
        return false;
    // The first word fills bits 0 and 1, the second bits 4 and 5. Words of 3 and 1 with a fourth
    // word of 2 give 0x17 in the low six bits.
    v = (v & ~0x33u) | (w[0] & 3u) | ((w[1] & 3u) << 4);
    if (w[3] == 1)
        v |= 0xCu;
    else if (w[3] == 2)
        v = (v & ~0xCu) | 0x4u;
    else
        v &= ~0x4u;
    if (!bridge_->Write(0x70, v))
        return false;
    // The third word picks one select bit and the mode for later write descriptors: 4 gives select
    // 0x10, written as 0x1000, and mode 2. Values outside 1 to 4 give select 0x01 and mode 0.
    std::uint32_t select = 0x01, mode = 0;
    switch (w[2]) {
    case 1: select = 0x02; mode = 1; break;
    case 2: select = 0x04; mode = 1; break;
    case 3: select = 0x08; mode = 1; break;
    case 4: select = 0x10; mode = 2; break;
    default: break;
    }
    transferMode_.store(mode);
    return bridge_->Modify(0x140, 0x1F00u, select << 8);
}

bool CVmeXferEngine::ApplyExtendedOptions(const std::uint32_t (&w)[2])
{
    std::uint32_t v = 0;
    if (!bridge_->Read(0x70, &v))
        return false;
    // Bit 9 is inverted: a nonzero word clears it. ApplyOptions changes only bits 0 to 5 of this
    // register, so the two settings do not disturb each other.
    v = w[0] != 0 ? v & ~(1u << 9) : v | (1u << 9);
    v = (v & ~0xFF0000u) | ((w[1] & 0xFFu) << 16);
    return bridge_->Write(0x70, v);
}

bool CVmeXferEngine::ApplyInterrupt(std::uint32_t mode, const std::uint32_t (&levels)[7], std::uint8_t vector)
{
    std::uint32_t flags = 0;
    for (std::uint32_t i = 0; i < 7; ++i)
        if (levels[i] != 0)
            flags |= 1u << (i + 1);
    // In mode 1 the vector goes in before the level bits and bit 0 are set; other modes leave the
    // old vector. Mode 1 with only levels[2] set writes 0x09 to the low byte.
    if (mode == 1 && !bridge_->Modify(0xF4, 0xFF000000u, static_cast<std::uint32_t>(vector) << 24))
        return false;
    return bridge_->Modify(0xF8, 0xFFu, flags | (mode == 1 ? 1u : 0u));
}

bool CVmeXferEngine::ApplyTargetWindows(const std::uint32_t (&w)[8])
{
    const std::uint32_t enable = w[0], base = w[1], upper = w[2], size = w[3];
    // The inbound windows each space opens, by their modifier sets.
    static constexpr std::uint32_t kSets[4][2] = {{0x11B, 0}, {0x120, 0x2FF}, {0x4004, 0x80FF}, {0x2032, 0}};
    // The four spaces can ask for at most six sets, so the eight windows suffice; unused ones are
    // written as zeros, which clears earlier settings.
    std::uint32_t sets[8] = {};
    std::uint32_t used = 0;
    for (std::uint32_t f = 0; f < 4; ++f) {
        if (w[4 + f] == 0)
            continue;
        for (std::uint32_t s : kSets[f])
            if (s != 0 && used < 8)
                sets[used++] = s;
    }
    bool ok = true;
    for (std::uint32_t i = 0; ok && i < 8; ++i) {
        std::uint32_t control = 0, attributes = 0;
        if (i < used) {
            // The size becomes an inverted mask: 0x1000000 gives 0x0FF00000.
            control = 0x3000C000u | 0x3000u | (base >> 20) | (~((size - 1) >> 4) & 0xFFF0000u) |
                      (enable ? 0x80000000u : 0u);
            // The upper half holds the negated base, so adding it to a VME address gives the
            // offset from the base: 0x08000000 becomes 0xF8000000, and their 32-bit sum is 0.
            attributes = ((0u - base) & 0xFFFF0000u) | sets[i];
        }
        ok = bridge_->Write(0x80 + 8 * i, control) && bridge_->Write(0x84 + 8 * i, attributes);
    }
    ok = ok && bridge_->Write(0x120, upper);
    // The CR/CSR and register images answer in the spaces of the first two flags.
    for (std::uint32_t f = 0; ok && f < 2; ++f) {
        // A closed space writes zeros to both images and its registers, so no values of an earlier
        // request stay behind.
        const bool open = w[4 + f] != 0;
        const std::uint32_t image[4] = {open ? base : 0, open ? upper : 0, open ? size : 0, open ? 1u : 0u};
        for (std::uint32_t k = 0; ok && k < 4; ++k)
            ok = bridge_->Write(0x80620 + 16 * f + 4 * k, image[k]) && bridge_->Write(0xFFF60 + 16 * f + 4 * k, image[k]);
        ok = ok && bridge_->Write(0x180 + 8 * f, open ? (base | 1u) : 0) && bridge_->Write(0x184 + 8 * f, open ? size : 0);
    }
    return ok;
}

// Sets bits 8 and 9 and keeps the other bits of the register.
bool CVmeXferEngine::SystemReset() { return bridge_->Modify(0x64, 0, 0x300u); }

} // namespace sim
