// The browsing commands: display, modify and write memory or I/O space,
// and the same for configuration space, each a dialogue with the host
// (show, wait for a key, act, show again) until the quit key.

#include "plugins/pontalis/PontalisCmdThread.h"

#include "plugins/framework/ExerciserHW.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pontalis {

namespace {

// The mask works because size is a power of two; callers get it from DataSize, which passes 1, 2,
// 4 or 8. Widening size - 1 before the complement keeps the upper address half: 1007h with size 4
// becomes 1004h.
std::uint64_t AlignDown(std::uint64_t address, std::uint32_t size) { return address & ~static_cast<std::uint64_t>(size - 1); }

// A page is at most 8 MiB and never more than a reply carries.
constexpr std::uint32_t kMaxPage = sim::kReplyBufferSize - 20;

// Words, then bytes, as one record.
std::vector<std::uint8_t> Record(std::initializer_list<std::uint32_t> words, const std::uint8_t* data = nullptr,
                                 std::uint32_t length = 0)
{
    // The words are copied in the machine's own byte order without gaps, so five words and 16 data
    // bytes give 36 bytes.
    std::vector<std::uint8_t> r(4 * words.size() + length);
    std::size_t at = 0;
    for (std::uint32_t w : words) {
        std::memcpy(r.data() + at, &w, 4);
        at += 4;
    }
    // With length 0 the data pointer may be null, which memcpy must not be given.
    if (length)
        std::memcpy(r.data() + at, data, length);
    return r;
}

// The go-to address of a key (u64, or u32 when the host sent 4 bytes).
bool GoTo(const std::uint8_t* reply, std::uint32_t length, std::uint64_t* address)
{
    // The longer form is tested first, so 5 to 7 bytes count as a 32-bit address with a zero upper
    // half. Below 4 bytes the target stays untouched and the caller does not move.
    if (length >= 8) {
        std::memcpy(address, reply, 8);
        return true;
    }
    if (length >= 4) {
        std::uint32_t v = 0;
        std::memcpy(&v, reply, 4);
        *address = v;
        return true;
    }
    return false;
}

// A reply below 4 bytes leaves the register as it was. The dialogues ignore the result, so such a
// key shows the same place again.
bool GoToRegister(const std::uint8_t* reply, std::uint32_t length, std::uint32_t* reg)
{
    if (length < 4)
        return false;
    std::memcpy(reg, reply, 4);
    return true;
}

} // namespace

// Each turn reads one page into staging, sends it behind a five-word header and waits for a key. A
// failed wait ends the dialogue like the quit key, with 11; a failed bus access ends it through
// EndAccess.
void CPontalisCmdThread::DisplayMemory()
{
    std::uint32_t size = 0;
    if (!NeedPayload(24) || !DataSize(2, &size))
        return;
    std::uint64_t address = Word64(0);
    const std::uint32_t command = Word(4);
    // The header's five words are the 20 bytes kMaxPage leaves free. A length of 0 passes through:
    // the bus is then not touched and the host gets the header alone.
    const std::uint32_t n = std::min({Word(5), 0x800000u, kMaxPage});
    for (;;) {
        // Worked out anew for each page, because a go-to can change the address's place in the
        // 8-byte lane.
        const std::uint32_t staging = Staging(address, size);
        if (n != 0) {
            if (const std::uint32_t r = Bus(address, staging, n, command, size); r != kResultDone)
                return EndAccess(r);
        }
        // Command 10 reports the address of the 4-byte word, so 1006h is shown as 1004h. The
        // access itself and the paging keep the unrounded address.
        const std::uint64_t shown = command == 10 ? AlignDown(address, 4) : address;
        const auto record = Record({static_cast<std::uint32_t>(shown), static_cast<std::uint32_t>(shown >> 32), size,
                                    command, n},
                                   Hardware()->Memory() + staging, n);
        SetReply(record.data(), static_cast<std::uint32_t>(record.size()));
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == sim::kKeyQuit)
            break;
        if (key == sim::kKeyPrevious)
            address -= n;
        else if (key == sim::kKeyNext)
            address += n;
        else if (std::uint64_t to = 0; key == sim::kKeyGoTo && GoTo(GetReply(), ReplyLength(), &to))
            address = AlignDown(to, size);
    }
    ClearReply();
    PostDone(11);
}

// One item is read, shown and, on the write key, replaced. Every turn starts with a fresh read, so
// after a write the host sees what the bus returns, not what was typed.
void CPontalisCmdThread::ModifyMemory()
{
    std::uint32_t size = 0;
    if (!NeedPayload(20) || !DataSize(2, &size))
        return;
    const std::uint32_t readCommand = Word(3), writeCommand = Word(4);
    std::uint64_t address = Word64(0);
    // Read command 10 leaves the start address as the host sent it; with another command and size
    // 4, 1003h becomes 1000h.
    if (readCommand != 10)
        address = AlignDown(address, size);
    for (;;) {
        const std::uint32_t staging = Staging(address, size);
        if (const std::uint32_t r = Bus(address, staging, size, readCommand, size); r != kResultDone)
            return EndAccess(r);
        // The fourth word equals the number of data bytes behind the header.
        const auto record = Record({static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32),
                                    size, size},
                                   Hardware()->Memory() + staging, size);
        SetReply(record.data(), static_cast<std::uint32_t>(record.size()));
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == sim::kKeyQuit)
            break;
        std::uint64_t to = 0;
        if (key == sim::kKeyNext) {
            address += size;
        } else if (key == sim::kKeyPrevious) {
            address -= size;
        } else if (key == sim::kKeyGoTo && GoTo(GetReply(), ReplyLength(), &to)) {
            address = AlignDown(to, size);
        } else if (key == sim::kKeyWrite && ReplyLength() >= size) {
            // The typed item replaces the read one in staging, since the bus write takes its data
            // from there. Bytes beyond size are ignored, and a reply shorter than size never gets
            // here.
            Hardware()->Write(staging, GetReply(), size);
            if (const std::uint32_t r = Bus(address, staging, size, writeCommand, size); r != kResultDone)
                return EndAccess(r);
        }
    }
    ClearReply();
    PostDone(11);
}

// Typed items gather in staging and go to the bus as one block. block and blockStaging mark its
// start, address and fill the next item; address - block must stay equal to fill - blockStaging,
// as flush takes its length from the first pair.
void CPontalisCmdThread::WriteMemory()
{
    std::uint32_t size = 0;
    if (!NeedPayload(20) || !DataSize(3, &size))
        return;
    const std::uint32_t command = Word(2);
    std::uint64_t address = Word64(0);
    // Command 11 keeps the address as sent; the others start at an item boundary.
    if (command != 11)
        address = AlignDown(address, size);
    // A burst of 0 stays 0 and means that no item count closes the block. A smaller nonzero burst
    // is raised to one item: 3 with size 4 becomes 4.
    std::uint32_t burst = Word(4);
    if (burst < size)
        burst = burst ? size : 0;
    // Items of 1 or 2 bytes are written one at a time, whatever burst was asked for, even 0.
    if (size == 1 || size == 2)
        burst = size;
    // Rounds down to whole items, so that a block can end exactly on the burst: 20 with size 8
    // becomes 16.
    burst &= ~(size - 1);
    std::uint64_t block = address;
    std::uint32_t blockStaging = Staging(block, size);
    std::uint32_t fill = blockStaging;
    // This forgets the collected items, so a flush has to come first.
    const auto startBlock = [&] {
        block = address;
        blockStaging = Staging(block, size);
        fill = blockStaging;
    };
    // Writes what was collected; the result of the write.
    const auto flush = [&]() -> std::uint32_t {
        // Nothing was typed since the block began, so a move or quit causes no bus access.
        if (address == block)
            return kResultDone;
        return Bus(block, blockStaging, static_cast<std::uint32_t>(address - block), command, size);
    };
    for (;;) {
        // The prompt holds the address without data, because this dialogue does not read the bus.
        const auto record = Record({static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32)});
        SetReply(record.data(), static_cast<std::uint32_t>(record.size()));
        std::uint32_t key = 0;
        const bool got = ShowAndWait(&key);
        if (!got || key == sim::kKeyQuit) {
            // The quit flushes what was typed; a failed flush is a failed access, not a quit.
            if (const std::uint32_t r = flush(); r != kResultDone)
                return EndAccess(r);
            break;
        }
        std::uint64_t to = 0;
        if (key == sim::kKeyWrite) {
            if (ReplyLength() < size)
                continue;
            // A block without burst ends where the staging area ends.
            if (!sim::CExerciserHW::InRange(fill, size)) {
                if (const std::uint32_t r = flush(); r != kResultDone)
                    return EndAccess(r);
                startBlock();
            }
            // fill and address advance together by one item, which keeps the block's length right.
            Hardware()->Write(fill, GetReply(), size);
            fill += size;
            address += size;
            // With size 4 and burst 16 the fourth item triggers the write, and the fifth opens a
            // new block.
            if (burst != 0 && address - block >= burst) {
                if (const std::uint32_t r = flush(); r != kResultDone)
                    return EndAccess(r);
                startBlock();
            }
            continue;
        }
        if (key == sim::kKeyNext || key == sim::kKeyPrevious || (key == sim::kKeyGoTo && GoTo(GetReply(), ReplyLength(), &to))) {
            // The flush must come before address moves: its length is address - block, which would
            // otherwise count the jump as typed data.
            if (const std::uint32_t r = flush(); r != kResultDone)
                return EndAccess(r);
            if (key == sim::kKeyNext)
                address += size;
            else if (key == sim::kKeyPrevious)
                address -= size;
            else
                address = to;
            startBlock();
        }
    }
    ClearReply();
    PostDone(11);
}

// Shows a run of configuration registers, counted in 4-byte units, and pages through them. The
// payload names the first and the last register, not a length.
void CPontalisCmdThread::ConfigDisplay()
{
    if (!NeedPayload(20))
        return;
    const std::uint32_t bus = Word(0), device = Word(1), function = Word(2);
    std::uint32_t reg = Word(3);
    // Both ends count: registers 0 to 15 give 15 * 4 + 4 = 64 bytes.
    const std::uint32_t n = static_cast<std::uint32_t>(
        std::min<std::uint64_t>({static_cast<std::uint32_t>((Word(4) - reg) * 4u + 4u), 0x800000u, kMaxPage}));
    for (;;) {
        if (const std::uint32_t r = driver_->ConfigTransferLocal(10, bus, device, function, reg, n, 4, kStagingBase);
            r != kResultDone)
            return EndAccess(r);
        const auto record = Record({bus, device, function, reg, n}, Hardware()->Memory() + kStagingBase, n);
        SetReply(record.data(), static_cast<std::uint32_t>(record.size()));
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == sim::kKeyQuit)
            break;
        // A page is n / 4 registers. Going back stops at register 0 instead of wrapping: from
        // register 5 with a page of 16 it lands on 0.
        if (key == sim::kKeyPrevious)
            reg = reg < n / 4 ? 0 : reg - n / 4;
        else if (key == sim::kKeyNext)
            reg += n / 4;
        else if (key == sim::kKeyGoTo)
            GoToRegister(GetReply(), ReplyLength(), &reg);
    }
    ClearReply();
    PostDone(11);
}

// Works like the memory dialogue with one 4-byte register: the read at the top of each turn also
// shows the effect of a write.
void CPontalisCmdThread::ConfigModify()
{
    if (!NeedPayload(16))
        return;
    const std::uint32_t bus = Word(0), device = Word(1), function = Word(2);
    std::uint32_t reg = Word(3);
    for (;;) {
        if (const std::uint32_t r = driver_->ConfigTransferLocal(10, bus, device, function, reg, 4, 4, kStagingBase);
            r != kResultDone)
            return EndAccess(r);
        auto record = Record({bus, device, function, reg, Hardware()->ReadWord(kStagingBase)});
        // Three zero bytes follow the five words, making the record 23 bytes long.
        record.insert(record.end(), 3, 0);
        SetReply(record.data(), static_cast<std::uint32_t>(record.size()));
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == sim::kKeyQuit)
            break;
        if (key == sim::kKeyNext) {
            ++reg;
        } else if (key == sim::kKeyPrevious) {
            // Register 0 is the first; without the test the unsigned index would wrap to
            // FFFFFFFFh.
            if (reg > 0)
                --reg;
        } else if (key == sim::kKeyGoTo) {
            GoToRegister(GetReply(), ReplyLength(), &reg);
        } else if (key == sim::kKeyWrite && ReplyLength() >= 4) {
            // Command 11 takes the value from the place the read used. reg stays put, so the next
            // turn reads the same register back.
            Hardware()->Write(kStagingBase, GetReply(), 4);
            if (const std::uint32_t r = driver_->ConfigTransferLocal(11, bus, device, function, reg, 4, 4, kStagingBase);
                r != kResultDone)
                return EndAccess(r);
        }
    }
    ClearReply();
    PostDone(11);
}

// Writes registers without reading them first, so the record holds the place and no value.
void CPontalisCmdThread::ConfigWrite()
{
    if (!NeedPayload(16))
        return;
    const std::uint32_t bus = Word(0), device = Word(1), function = Word(2);
    std::uint32_t reg = Word(3);
    for (;;) {
        const auto record = Record({bus, device, function, reg});
        SetReply(record.data(), static_cast<std::uint32_t>(record.size()));
        std::uint32_t key = 0;
        if (!ShowAndWait(&key) || key == sim::kKeyQuit)
            break;
        if (key == sim::kKeyWrite && ReplyLength() >= 4) {
            Hardware()->Write(kStagingBase, GetReply(), 4);
            if (const std::uint32_t r = driver_->ConfigTransferLocal(11, bus, device, function, reg, 4, 4, kStagingBase);
                r != kResultDone)
                return EndAccess(r);
            // Reached after a successful write, so the host can type consecutive registers without
            // a next key. A write key with fewer than 4 bytes leaves the register where it is.
            ++reg;
        } else if (key == sim::kKeyNext) {
            ++reg;
        } else if (key == sim::kKeyPrevious) {
            // As in the modify dialogue, register 0 is the first.
            if (reg > 0)
                --reg;
        } else if (key == sim::kKeyGoTo) {
            GoToRegister(GetReply(), ReplyLength(), &reg);
        }
    }
    ClearReply();
    PostDone(11);
}

} // namespace pontalis
