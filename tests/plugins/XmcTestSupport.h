#pragma once
// Helpers of the XMC simulator tests: setup images of the XMC analyzer and
// the debug window request.

#include "AnalyzerTestSupport.h"

#include "tools/simdata/PcieTraffic.h"

#include <array>
#include <cstdint>
#include <vector>

namespace simtest {

struct XmcImage {
    std::uint32_t control = 0;      // word 1 (bit 6: post-trigger mode)
    std::uint32_t depth = 1000;     // word 2
    std::uint32_t post = 500;       // word 3
    std::uint32_t recording = 0;    // word 4
    std::uint32_t option = 0;       // word 6
    // Pattern records: enable of link 1, enable of link 0, then bytes filled with fill.
    struct Pattern {
        std::uint32_t enable1 = 0;
        std::uint32_t enable0 = 0;
        std::uint8_t fill = 0;
    };
    std::vector<Pattern> patterns;
    std::vector<std::uint32_t> extraWords;
    std::vector<SeqState> states = {SeqState{18, {}}};   // one stop state
    std::uint8_t stateEvents = 0xFF;   // every byte of each state's event set
};

std::vector<std::uint8_t> BuildXmcImage(const XmcImage& image);

// The six words of a debug memory access (13), then data for a write.
std::vector<std::uint8_t> DebugRequest(std::uint32_t kind, std::uint32_t address, std::uint32_t length,
                                       const std::vector<std::uint8_t>& data = {});

// The raw trace memory file of a generated trace with neither link's
// trigger bit set (header words and control blocks alike).
std::vector<std::uint8_t> UntriggeredRawImage(const simdata::PcieTrace& trace);

// The 60 counters of the board's trace header for a generated trace, the
// packet counts by class and kind taken from each packet's own symbols
// through the tables below (written out from the packet layouts, not from
// the board's or the generator's classification); the index results
// (acknowledged packets 47, time covered 49) are the generator's.
std::array<std::uint32_t, 60> HandCensus(const simdata::PcieTrace& trace);

} // namespace simtest
