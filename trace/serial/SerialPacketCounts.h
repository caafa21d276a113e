#pragma once
// What one packet adds to a serial trace's header counters and to the
// layer line counts of its block's table entry, as a saved file keeps
// them: the class and code counters, a TLP with a link relation one link
// line, a non-posted request one split line (less one for an implicitly
// acknowledged split element: one line in the split layer, two in the
// link layer), a TLP of the kinds the data view always lists one data
// line; the other TLPs are counted apart (data lines only when the
// file's counters give the all-TLPs flag).

#include "trace/serial/SerialTraceFormat.h"

#include <array>
#include <cstdint>

using SerialCounters = std::array<std::uint32_t, serialfile::kCounterCount>;

struct SerialPacketLines {
    std::uint32_t link = 0;
    std::int32_t split = 0;       // -1, 0 or 1
    std::uint32_t data = 0;
    std::uint32_t otherTlp = 0;   // a TLP the data view lists only with the all-TLPs flag
};

SerialPacketLines CountSerialPacket(std::uint16_t kind, const _SerialFilter_T& link, SerialCounters& counters);
