// The pattern commands: fill, test, compare, cycle and exercise a range of
// the bus with a test pattern, and run a command list as one queue of
// transfers, again and again.

#include "plugins/pontalis/PontalisCmdThread.h"

#include "plugins/framework/ExerciserHW.h"
#include "plugins/framework/PatternEngine.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cstring>

namespace pontalis {

namespace {

// The 8 MiB from kStagingBase that one transfer may fill; the chunk loops subtract the lane offset
// from it.
constexpr std::uint32_t kChunk = 0x800000;
// Half of that area: generated data must stay below kReadBackBase, which lies 400000h above
// 800000h, or the data read back would overwrite it.
constexpr std::uint32_t kTestChunk = 0x400000;

// size has to be a power of two. Both ends of a range are rounded down with it, so end names the
// last item.
std::uint64_t Aligned(std::uint64_t address, std::uint32_t size) { return address & ~static_cast<std::uint64_t>(size - 1); }

// A burst below the data size becomes the size, unless it was 0.
std::uint32_t CorrectBurst(std::uint32_t burst, std::uint32_t size) { return burst < size ? (burst ? size : 0) : burst; }

// Bytes from start to the last item at end, both aligned; 0 when end lies below start.
std::uint64_t RangeLength(std::uint64_t start, std::uint64_t end, std::uint32_t size)
{
    // The last item counts in full: start 1000h, end 100Ch and size 4 give 16 bytes. Without the
    // test, an end below start would wrap to a huge length.
    return end < start ? 0 : end + size - start;
}

bool IsWriteCommand(std::uint32_t command)
{
    // The cycle command asks this to decide whether data must be prepared; any other number is
    // treated as a read into staging.
    return command == 3 || command == 7 || command == 9 || command == 11 || command == 15;
}

// Passes of a repeat count: 0 runs until the host quits.
bool MorePasses(std::uint32_t repeat, std::uint32_t done) { return repeat == 0 || done < repeat; }

} // namespace

// Walks the range in chunks: generates the pattern in staging, or points at local memory, then
// lets Bus write it. A stop request is seen between chunks and still ends with 0; a failed write
// ends through EndAccess.
void CPontalisCmdThread::FillMemory()
{
    std::uint32_t size = 0;
    if (!NeedPayload(40) || !DataSize(5, &size))
        return;
    // The seed is kept in fillSeed_ so that a later compare can start the random generator at the
    // same point.
    fillSeed_ = plat::GetTickCount();
    plat::SeedRandom(fillSeed_);
    const std::uint64_t start = Aligned(Word64(0), size), end = Aligned(Word64(2), size);
    const std::uint32_t command = Word(4), kind = Word(7);
    if (WindowMissing(kind))
        return;
    sim::CPatternEngine& patterns = *Patterns();
    // Set once for the whole fill; inside the loop just the range changes.
    patterns.SetPattern(kind, Word(8), Word(9), size);
    std::uint64_t value = Word64(8);
    const std::uint64_t length = RangeLength(start, end, size);
    for (std::uint64_t done = 0; done < length && !Stopping();) {
        const std::uint64_t at = start + done;
        const std::uint32_t staging = Staging(at, size);
        // The lane offset shortens the first chunk. For start 1004h and size 4, staging begins at
        // 800004h and takes at most 7FFFFCh bytes; the next chunk starts at 801000h and can use
        // the full 800000h.
        const std::uint32_t chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(length - done, kChunk - (staging - kStagingBase)));
        std::uint32_t source = staging;
        if (kind == sim::kPatternLocalMemory) {
            // Nothing is generated for this kind: the bus write reads local memory directly, and
            // value moves on by the chunk so the next one continues there.
            source = LocalSource(value, at, size);
            value += chunk;
        } else {
            patterns.SetRange(staging, chunk);
            patterns.Fill();
        }
        if (const std::uint32_t r = Bus(at, source, chunk, command, size); r != kResultDone)
            return EndAccess(r);
        done += chunk;
    }
    ClearReply();
    PostDone(0);
}

// Writes a chunk, reads it back in blocks to the area from kReadBackBase and compares the two
// copies. Mismatches are counted over all passes, and the count goes out with the final result.
void CPontalisCmdThread::TestMemory()
{
    std::uint32_t size = 0;
    if (!NeedPayload(48) || !DataSize(7, &size))
        return;
    const std::uint32_t writeCommand = Word(4), readCommand = Word(5), kind = Word(8), repeat = Word(11);
    std::uint32_t burst = Word(6);
    // Whole items are needed: with size 4 a burst of 10 becomes 8 and 2 becomes 4. A 0 is kept for
    // now.
    burst = burst < size ? (burst ? size : 0) : burst & ~(size - 1);
    // Items of 1 or 2 bytes are read back one by one, even when the burst was 0.
    if (size == 1 || size == 2)
        burst = size;
    const std::uint64_t start = Aligned(Word64(0), size), end = Aligned(Word64(2), size);
    const std::uint64_t length = RangeLength(start, end, size);
    if (WindowMissing(kind))
        return;
    ClearReply();
    // Posts 12 ahead of the work, once the requests that can be turned down have returned. The
    // outcome follows in a second post at the end.
    PostDone(12);
    sim::CPatternEngine& patterns = *Patterns();
    std::uint32_t count = 0;
    for (std::uint32_t pass = 0; MorePasses(repeat, pass) && !Ended(); ++pass) {
        // Each pass sets the pattern and its value again, so local memory is also read from its
        // first place again.
        patterns.SetPattern(kind, Word(9), Word(10), size);
        std::uint64_t value = Word64(9);
        for (std::uint64_t done = 0; done < length;) {
            const std::uint64_t at = start + done;
            std::uint32_t generated = Staging(at, size);
            // Keeps the generated copy in the lower half. With a lane offset of 4 the chunk is at
            // most 3FFFFCh bytes.
            const std::uint32_t chunk = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(length - done, kTestChunk - (generated - kStagingBase)));
            if (kind == sim::kPatternLocalMemory) {
                generated = LocalSource(value, at, size);
                value += chunk;
            } else {
                patterns.SetRange(generated, chunk);
                patterns.Fill();
            }
            // Refused writes go through EndAccess, which supplies the text. Other failures report
            // the mismatches counted so far together with the result.
            if (const std::uint32_t r = Bus(at, generated, chunk, writeCommand, size); r != kResultDone) {
                if (r == kResultWritesOff)
                    return EndAccess(r);
                return EndWithCount(count, r);
            }
            // Burst 0 reads the whole chunk back in one transfer.
            const std::uint32_t blockSize = burst ? burst : chunk;
            for (std::uint32_t off = 0; off < chunk;) {
                const std::uint32_t n = std::min(blockSize, chunk - off);
                // Every block lands at the start of the upper half, in its own lane, so it has to
                // be compared before the next one is read over it.
                const std::uint32_t readBack = Staging(at + off, size, kReadBackBase);
                if (const std::uint32_t r = Bus(at + off, readBack, n, readCommand, size); r != kResultDone)
                    return EndWithCount(count, r);
                // Expected data starts off bytes into the chunk. For the local memory kind,
                // generated points there, so the comparison is against the source itself.
                patterns.SetCompare(readBack, generated + off, size, n);
                std::uint64_t read = 0, expected = 0;
                std::uint32_t offset = 0;
                // Each false result is one mismatch. The loop asks again after reporting it, until
                // the rest agrees or ReportMismatch says to end.
                while (!patterns.Compare(&read, &expected, &offset)) {
                    std::uint32_t endResult = 0;
                    // The host gets the address of the whole item: offset 6 in a block at 1000h
                    // with size 4 is reported as 1004h.
                    if (!ReportMismatch(Aligned(at + off + offset, size), read, expected, size, &count, &endResult))
                        return EndWithCount(count, endResult);
                }
                // Also looked at between blocks, so a quit need not wait for the chunk. It ends
                // with the count and result 0.
                if (Ended())
                    return EndWithCount(count, 0);
                off += n;
            }
            done += chunk;
        }
    }
    EndWithCount(count, 0);
}

// Checks a range filled earlier without writing to the bus: each chunk is read into staging and
// checked there against the pattern engine.
void CPontalisCmdThread::CompareMemory()
{
    std::uint32_t size = 0;
    if (!NeedPayload(44) || !DataSize(5, &size))
        return;
    // Restarts the random generator with the seed of the last fill, so random data can be expected
    // in the order it was written. Before any fill the seed is 0.
    plat::SeedRandom(fillSeed_);
    const std::uint64_t start = Aligned(Word64(0), size), end = Aligned(Word64(2), size);
    const std::uint64_t length = RangeLength(start, end, size);
    const std::uint32_t command = Word(4), burst = CorrectBurst(Word(6), size), kind = Word(7), repeat = Word(10);
    if (WindowMissing(kind))
        return;
    ClearReply();
    PostDone(12);
    sim::CPatternEngine& patterns = *Patterns();
    std::uint32_t count = 0;
    for (std::uint32_t pass = 0; MorePasses(repeat, pass) && !Ended(); ++pass) {
        patterns.SetPattern(kind, Word(8), Word(9), size);
        for (std::uint64_t done = 0; done < length;) {
            const std::uint64_t at = start + done;
            const std::uint32_t staging = Staging(at, size);
            // Room is what staging has left after the lane offset, cut to the burst if there is
            // one. Burst 100h reads 256 bytes at a time; burst 0 reads up to 8 MiB.
            std::uint64_t room = kChunk - (staging - kStagingBase);
            if (burst)
                room = std::min<std::uint64_t>(room, burst);
            const std::uint32_t chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(length - done, room));
            if (const std::uint32_t r = Bus(at, staging, chunk, command, size); r != kResultDone)
                return EndWithCount(count, r);
            // The range follows the chunk just read, and must be set before Check looks at it.
            patterns.SetRange(staging, chunk);
            std::uint64_t read = 0, expected = 0;
            std::uint32_t offset = 0;
            while (!patterns.Check(&read, &expected, &offset)) {
                std::uint32_t endResult = 0;
                if (!ReportMismatch(Aligned(at + offset, size), read, expected, size, &count, &endResult))
                    return EndWithCount(count, endResult);
            }
            if (Ended())
                return EndWithCount(count, 0);
            done += chunk;
        }
    }
    EndWithCount(count, 0);
}

// Repeats one bus command over the range, without comparing anything. Writes get their data
// prepared first, reads just land in staging.
void CPontalisCmdThread::CycleSequence()
{
    std::uint32_t size = 0;
    if (!NeedPayload(44) || !DataSize(5, &size))
        return;
    const std::uint32_t command = Word(4), burst = CorrectBurst(Word(6), size), kind = Word(7), repeat = Word(10);
    (void)burst;   // the driver moves the chunk as one block
    const std::uint64_t start = Aligned(Word64(0), size), end = Aligned(Word64(2), size);
    const std::uint64_t length = RangeLength(start, end, size);
    sim::CPatternEngine& patterns = *Patterns();
    // Set once ahead of all passes, whereas test and compare set it anew in each pass.
    patterns.SetPattern(kind, Word(8), Word(9), size);
    const bool write = IsWriteCommand(command);
    // A read needs no pattern source, so a missing window matters for writes alone.
    if (write && WindowMissing(kind))
        return;
    ClearReply();
    PostDone(12);
    for (std::uint32_t pass = 0; MorePasses(repeat, pass) && !Ended(); ++pass) {
        for (std::uint64_t done = 0; done < length;) {
            const std::uint64_t at = start + done;
            std::uint32_t data = Staging(write ? start : at, size);
            const std::uint32_t chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(length - done, kChunk - (data - kStagingBase)));
            if (write && kind == sim::kPatternLocalMemory) {
                data = LocalSource(Word64(8), start, size);
            } else if (write) {
                patterns.SetRange(data, chunk);
                patterns.Fill();
            }
            if (const std::uint32_t r = Bus(at, data, chunk, command, size); r != kResultDone)
                return EndAccess(r);
            // Checked after every chunk. A quit is a normal end here: empty reply and result 0.
            if (Ended()) {
                ClearReply();
                return PostDone(0);
            }
            done += chunk;
        }
    }
    ClearReply();
    PostDone(0);
}

// Runs the range with each data size in turn, writing every chunk and reading it back. The read
// data is not compared; a failed access is what ends it early.
void CPontalisCmdThread::ExerciseMemory()
{
    if (!NeedPayload(44))
        return;
    const std::uint32_t readCommand = Word(4), writeCommand = Word(5), kind = Word(7), repeat = Word(10);
    if (WindowMissing(kind))
        return;
    ClearReply();
    PostDone(12);
    sim::CPatternEngine& patterns = *Patterns();
    for (std::uint32_t pass = 0; MorePasses(repeat, pass) && !Ended(); ++pass) {
        // The ends are rounded for each size, so the range can grow. From 1003h to 1006h, size 1
        // covers 4 bytes, size 2 covers 6 from 1002h, and sizes 4 and 8 cover 8 from 1000h.
        for (const std::uint32_t size : {1u, 2u, 4u, 8u}) {
            const std::uint64_t start = Aligned(Word64(0), size), end = Aligned(Word64(2), size);
            const std::uint64_t length = RangeLength(start, end, size);
            if (length == 0)
                continue;
            patterns.SetPattern(kind, Word(8), Word(9), size);
            std::uint64_t value = Word64(8);
            for (std::uint64_t done = 0; done < length;) {
                const std::uint64_t at = start + done;
                std::uint32_t data = Staging(at, size);
                const std::uint32_t chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(length - done, kChunk - (data - kStagingBase)));
                if (kind == sim::kPatternLocalMemory) {
                    data = LocalSource(value, at, size);
                    value += chunk;
                } else {
                    patterns.SetRange(data, chunk);
                    patterns.Fill();
                }
                if (const std::uint32_t r = Bus(at, data, chunk, writeCommand, size); r != kResultDone)
                    return EndAccess(r);
                // The read goes to the place the write came from, so it replaces the pattern
                // there, in local memory too if that was the source.
                if (const std::uint32_t r = Bus(at, data, chunk, readCommand, size); r != kResultDone)
                    return EndAccess(r);
                if (Ended()) {
                    ClearReply();
                    return PostDone(0);
                }
                done += chunk;
            }
        }
    }
    ClearReply();
    PostDone(0);
}

// Works in two phases: first each descriptor is turned into a queued transfer with its data laid
// out in staging, then the whole queue runs once per pass. Patterns are generated in the first
// phase alone, so all passes send from the same places.
void CPontalisCmdThread::RunCommandList()
{
    if (!NeedPayload(12))
        return;
    const std::uint32_t count = Word(0), repeat = Word(1);
    // Every descriptor the count names must be there.
    if (count > (Current().length - 12) / 48)
        return Fail(sim::kTextRequestTooShort);
    driver_->ResetTransfers();
    // d is the next free staging address; transfers are laid out one behind the other, as all must
    // be in place when the queue runs.
    std::uint32_t d = kStagingBase;
    // Moves a local address to the start address's place in the 8-byte lane, then down to an item
    // boundary: 800000h for start 1006h and size 2 becomes 800006h.
    const auto lane = [](std::uint32_t address, std::uint64_t start, std::uint32_t size) {
        address = (address & ~1u) | static_cast<std::uint32_t>(start & 1u);
        address |= static_cast<std::uint32_t>(start & 6u);
        return address & ~(size - 1);
    };
    sim::CPatternEngine& patterns = *Patterns();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Three header words, then twelve per descriptor: the second descriptor starts at word 15.
        const std::uint32_t w = 3 + 12 * i;
        std::uint32_t size = 0;
        if (!DataSize(w + 4, &size)) {
            driver_->UnregisterCards();
            return;
        }
        const std::uint32_t command = Word(w + 6), kind = Word(w + 7);
        // An end below start is raised to start, which makes the transfer one item long instead of
        // letting the length wrap.
        std::uint64_t start = Word64(w), end = Word64(w + 2);
        if (end < start)
            end = start;
        // Commands 10 and 11 keep their addresses as sent; for the others both ends go down to an
        // item boundary.
        if (command != 10 && command != 11) {
            start = Aligned(start, size);
            end = Aligned(end, size);
        }
        // end is the last item: 1000h to 100Ch with size 4 gives 16. The sum stays 64-bit until
        // the limit is checked, so the cast below loses nothing.
        const std::uint64_t length64 = size + end - start;
        // A transfer longer than the staging area can never be queued.
        if (length64 > kChunk) {
            driver_->UnregisterCards();
            return EndAccess(kResultFailed);
        }
        const std::uint32_t length = static_cast<std::uint32_t>(length64);
        std::uint32_t data = 0;
        const bool useLocal = Word(w + 10) != 0;
        if (!CHostWinDriverInterface::IsReadCommand(command)) {
            if (kind == sim::kPatternLocalMemory) {
                if (!LocalMemoryPresent()) {
                    driver_->UnregisterCards();
                    return Fail(kTextNoLocalMemory);
                }
                data = Word(w + 11);
            } else {
                // Kinds 0 and 1 get the value 0, kind 2 the start address, so start 2000h gives
                // 2000h; the other kinds take it from the descriptor.
                const std::uint64_t value = kind <= 1 ? 0 : kind == 2 ? start : Word64(w + 8);
                d = lane(d, start, size);
                // Tested before Fill, which would otherwise write the pattern past the staging
                // area.
                if (!sim::CExerciserHW::InRange(d, length)) {
                    driver_->UnregisterCards();
                    return EndAccess(kResultFailed);
                }
                patterns.SetPattern(kind, static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32), size);
                patterns.SetRange(d, length);
                patterns.Fill();
                data = d;
                d += length;
                // Leaves a gap, since lane may round down. Six bytes from 800000h end at 800006h;
                // moved to 80000Ah, a following 4-byte item in lane 0 lands at 800008h, behind the
                // data.
                if (d % 4)
                    d += 4;
            }
        } else if (useLocal) {
            data = Word(w + 11);
        } else {
            // A read into staging reserves its room like a write, but needs no pattern.
            d = lane(d, start, size);
            data = d;
            d += length;
            if (d % 4)
                d += 4;
        }
        // Brings addresses taken from the descriptor into the lane; staged ones are there already
        // and do not change.
        data = lane(data, start, size);
        // A transfer that cannot be queued ends the list before anything runs.
        if (const std::uint32_t r = driver_->AddTransferLocal(static_cast<std::uint32_t>(start),
                                                              static_cast<std::uint32_t>(start >> 32), data, length, 0,
                                                              command, size);
            r != kResultDone)
            return EndAccess(r);
    }
    // Cleared before the host hears that the list runs: its quit key may follow at once.
    listAbort_.store(false);
    ClearReply();
    PostDone(12);
    PostDone(12);
    std::uint32_t result = kResultDone;
    for (std::uint32_t pass = 0; MorePasses(repeat, pass); ++pass) {
        // Looked at before each pass, so an abort lets the running pass finish. AbortCommandList
        // sets the flag; the result is then 11, as when a browsing dialogue is quit.
        if (listAbort_.load() || Stopping()) {
            result = 11;
            break;
        }
        if (const std::uint32_t r = driver_->RunTransfersResult(); r != kResultDone) {
            result = r;
            break;
        }
    }
    // Done after success, abort and failure alike, and before the host hears the result.
    driver_->UnregisterCards();
    // Failed accesses get their code, and text if any, from EndAccess; success and the abort's 11
    // are posted as they are.
    if (result == kResultWritesOff || result == kResultFailed)
        return EndAccess(result);
    ClearReply();
    PostDone(result);
}

} // namespace pontalis
