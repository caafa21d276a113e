#pragma once
// The memories of the 25x board as the debug monitor reaches them (debug
// memory access 13 and raw trace read-out 41), answered by the analyzer:
//   0x00000000-0x000FFFFF  board RAM, 1 MiB, read, write and fill;
//   0x10000000-0x10BFFFFF  trace memory, read only: sample p of the loaded
//                          trace at 0x10000000 + 32 p (below the depth);
//   0x10C00000-0x10C0FFFF  sequencer memory, 16 states of 0x1000 bytes,
//                          read and write; a setup download writes its
//                          program there (state s's transitions from
//                          0x10C00800 + s * 0x1000, one word each: the
//                          target state in bits 6-9, bit 5 set).
// An access that leaves its memory, and every other address, fails
// (status 0, nothing moved). The raw trace is the loaded trace's samples:
// a 256-byte header ("Raw Trace Memory", the trace bytes at 72, the second
// part's 0 at 100, no extra header bytes, 64 KiB blocks at 108), then the
// blocks in order; while the analyzer captures, the header announces no
// trace. Used on the analyzer thread only.

#include "plugins/simulator/common/SequencerStates.h"

#include <cstdint>
#include <vector>

namespace sim {

class CAnalyzerHW;

class CAnalyzerDebugMemory {
public:
    static constexpr std::uint32_t kRamBase = 0x00000000;
    static constexpr std::uint32_t kRamBytes = 0x100000;
    static constexpr std::uint32_t kTraceBase = 0x10000000;
    static constexpr std::uint32_t kTraceWindowBytes = 0x00C00000;
    static constexpr std::uint32_t kSequencerBase = 0x10C00000;
    static constexpr std::uint32_t kSequencerBytes = 0x10000;
    static constexpr std::uint32_t kHeaderBytes = 24;
    static constexpr std::uint32_t kMaxMove = 0x100000;   // bytes one access moves at most
    static constexpr std::uint32_t kRawHeaderBytes = 256;
    static constexpr std::uint32_t kRawBlockBytes = 0x10000;
    static constexpr std::uint32_t kSucceeded = 6;

    explicit CAnalyzerDebugMemory(const CAnalyzerHW* hardware);

    // The reply to a debug access request (24 header bytes, then data), or
    // nothing for a request shorter than its header.
    bool Access(const std::uint8_t* request, std::uint32_t length, std::vector<std::uint8_t>* reply);
    // The reply to a raw trace read: the header for 0xFFFFFFFF, else block n
    // (empty past the trace).
    std::vector<std::uint8_t> RawTrace(std::uint32_t index, bool capturing) const;
    // A setup's sequencer program, written into the sequencer memory.
    void LoadSequencer(const std::vector<SeqState>& states);

private:
    std::uint64_t TraceBytes() const;
    // count bytes of the trace from offset on (inside TraceBytes()).
    bool CopyTrace(std::uint64_t offset, std::uint32_t count, std::uint8_t* out) const;
    const CAnalyzerHW* hardware_;
    std::vector<std::uint8_t> ram_;
    std::vector<std::uint8_t> sequencer_;
};

} // namespace sim
