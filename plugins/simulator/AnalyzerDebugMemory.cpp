/*
 * Answers a debug monitor's memory accesses from two byte vectors and from the samples that the
 * hardware object has loaded. Access decodes a header of six little-endian words, finds the one
 * memory that holds the start address and moves bytes only when the whole range fits there;
 * RawTrace cuts the same samples into blocks. Both depend on TraceBytes, which decides whether a
 * trace is visible and how long it is, and they must keep within it before calling CopyTrace,
 * which does not check the range itself. LoadSequencer clears the sequencer memory first, so a new
 * program also wipes what a monitor wrote there.
 */
#include "plugins/simulator/AnalyzerDebugMemory.h"

#include "plugins/simulator/AnalyzerHW.h"

#include "comm/DeviceCommands.h"

#include <algorithm>
#include <cstring>

namespace sim {

using qb::comm::ReadLe32;
using qb::comm::WriteLe32;

namespace {

enum : std::uint32_t { kRead = 1, kWrite = 2, kFill = 3 };

} // namespace

CAnalyzerDebugMemory::CAnalyzerDebugMemory(const CAnalyzerHW* hardware)
    : hardware_(hardware), ram_(kRamBytes, 0), sequencer_(kSequencerBytes, 0)
{
}

std::uint64_t CAnalyzerDebugMemory::TraceBytes() const
{
    // Without a reader or a sample width there is nothing to divide by or copy from; returning 0
    // here is what keeps CopyTrace from meeting either case.
    if (!hardware_ || !hardware_->reader || hardware_->sampleWidth == 0)
        return 0;
    if (hardware_->runState != CAnalyzerHW::kCompleted && hardware_->runState != CAnalyzerHW::kHalted)
        return 0;
    // The product needs 64 bits: a depth of 0x08000000 samples of 32 bytes is already 2^32.
    return std::uint64_t{hardware_->depth} * hardware_->sampleWidth;
}

bool CAnalyzerDebugMemory::Access(const std::uint8_t* request, std::uint32_t length, std::vector<std::uint8_t>* reply)
{
    if (!request || length < kHeaderBytes || !reply)
        return false;
    std::uint32_t words[6];
    for (int i = 0; i < 6; ++i)
        words[i] = ReadLe32(request + 4 * i);
    const std::uint32_t operation = words[2], address = words[3];
    const std::uint32_t carried = length - kHeaderBytes;
    const std::uint8_t* data = request + kHeaderBytes;
    // The reply names the clipped count, so a read of 0x200000 bytes at address 0 succeeds with
    // 0x100000 bytes.
    const std::uint32_t count = std::min(words[4], kMaxMove);

    // The memory the access starts in: its bytes from the address on.
    std::uint8_t* writable = nullptr;
    std::uint64_t room = 0;
    bool trace = false;
    // One unsigned comparison checks both ends of a range: 0x0FFFFFFF minus the trace base wraps
    // to 0xFFFFFFFF, far above the window size.
    if (address - kRamBase < kRamBytes) {
        writable = ram_.data() + (address - kRamBase);
        room = kRamBytes - (address - kRamBase);
    } else if (address - kSequencerBase < kSequencerBytes) {
        writable = sequencer_.data() + (address - kSequencerBase);
        room = kSequencerBytes - (address - kSequencerBase);
    } else if (address - kTraceBase < kTraceWindowBytes && address - kTraceBase < TraceBytes()) {
        trace = true;
        // The window ends after 0xC00000 / 32 = 393216 samples. What a deeper trace holds beyond
        // that can be read through RawTrace only.
        room = std::min<std::uint64_t>(kTraceWindowBytes, TraceBytes()) - (address - kTraceBase);
    }
    bool ok = false;
    std::vector<std::uint8_t> out;
    switch (operation) {
    case kRead:
        if ((writable || trace) && count <= room) {
            out.resize(count);
            if (writable) {
                std::memcpy(out.data(), writable, count);
                ok = true;
            } else {
                ok = CopyTrace(address - kTraceBase, count, out.data());
            }
        }
        break;
    case kWrite:
        // A write of 0 bytes only asks whether the address is there.
        if (writable && count <= room && count <= carried) {
            std::memcpy(writable, data, count);
            ok = true;
        } else if (trace && count == 0) {
            ok = true;
        }
        break;
    case kFill:
        // The pattern is the first four carried bytes and starts at the address itself, whatever
        // its alignment. A count of 6 with A B C D writes A B C D A B.
        if (writable && count <= room && carried >= 4) {
            for (std::uint32_t i = 0; i < count; ++i)
                writable[i] = data[i % 4];
            ok = true;
        }
        break;
    default:
        break;
    }
    // Words 2, 3 and 5 go back as they came, on failure too, so the reply still names the
    // operation and the address.
    reply->assign(kHeaderBytes, 0);
    words[0] = ok ? kSucceeded : 0;
    words[1] = 4;
    words[4] = ok ? count : 0;
    for (int i = 0; i < 6; ++i)
        WriteLe32(reply->data() + 4 * i, words[i]);
    if (ok)
        reply->insert(reply->end(), out.begin(), out.end());
    return true;
}

std::vector<std::uint8_t> CAnalyzerDebugMemory::RawTrace(std::uint32_t index, bool capturing) const
{
    // Capped because the header holds the size in 32 bits. While capturing, the total of 0 also
    // makes each block request come back empty.
    const std::uint64_t total = capturing ? 0 : std::min<std::uint64_t>(TraceBytes(), 0xFFFFFFFFu);
    if (index == 0xFFFFFFFF) {
        std::vector<std::uint8_t> header(kRawHeaderBytes, 0);
        std::memcpy(header.data(), "Raw Trace Memory", 16);
        WriteLe32(header.data() + 72, static_cast<std::uint32_t>(total));
        WriteLe32(header.data() + 100, 0);
        WriteLe32(header.data() + 104, 0);
        WriteLe32(header.data() + 108, kRawBlockBytes);
        return header;
    }
    // In 32 bits, block 0x10000 would wrap to offset 0 and wrongly return the first block.
    const std::uint64_t at = std::uint64_t{index} * kRawBlockBytes;
    if (at >= total || !hardware_)
        return {};
    // The last block may be short: a trace of 100000 bytes gives one of 65536 and one of 34464.
    const std::uint32_t bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(kRawBlockBytes, total - at));
    std::vector<std::uint8_t> block(bytes);
    if (!CopyTrace(at, bytes, block.data()))
        return {};
    return block;
}

bool CAnalyzerDebugMemory::CopyTrace(std::uint64_t offset, std::uint32_t count, std::uint8_t* out) const
{
    if (count == 0)
        return true;
    // Whole samples are copied, then the asked bytes taken.
    const std::uint32_t width = hardware_->sampleWidth;
    // With 32-byte samples, offset 40 and count 30 touch samples 1 to 2 (69 / 32 = 2); the copy
    // then starts 40 - 32 = 8 bytes into the buffer.
    const auto first = static_cast<std::uint32_t>(offset / width);
    const auto last = static_cast<std::uint32_t>((offset + count - 1) / width);
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(last - first + 1) * width);
    if (!hardware_->CopySamples(first, last - first + 1, samples.data()))
        return false;
    std::memcpy(out, samples.data() + (offset - std::uint64_t{first} * width), count);
    return true;
}

void CAnalyzerDebugMemory::LoadSequencer(const std::vector<SeqState>& states)
{
    std::fill(sequencer_.begin(), sequencer_.end(), 0);
    constexpr std::uint32_t kStateBytes = 0x1000, kProgram = 0x800;
    // States past the 16th, and transitions past the 512 that fit in the upper half of a state,
    // are dropped, so no write leaves the vector or reaches the next state.
    for (std::size_t s = 0; s < states.size() && s < kSequencerBytes / kStateBytes; ++s) {
        const std::vector<SeqTransition>& next = states[s].transitions;
        for (std::size_t t = 0; t < next.size() && t < (kStateBytes - kProgram) / 4; ++t) {
            // Target 3 gives 0xC0 | 0x20 = 0xE0. The mask keeps larger targets out of the bits
            // above 9.
            const std::uint32_t word = ((next[t].target & 15u) << 6) | 0x20u;
            WriteLe32(sequencer_.data() + s * kStateBytes + kProgram + 4 * t, word);
        }
    }
}

} // namespace sim
