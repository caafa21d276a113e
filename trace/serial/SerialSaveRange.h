#pragma once
// Which part of a serial trace a Save As writes: from the range dialog's
// answer (All, Current View, From/To as lines from the trigger packet) the
// stored range (packet numbers from the first saved packet) and the start
// and end to save. A text export of the data or lane display saves rows of
// that display; everything else saves absolute packet indices.

#include "trace/TraceSaveRange.h"

#include <cstdint>
#include <functional>

struct SerialSaveRangeQuery {
    int choice = 0;                 // 0 All, 1 Current View, 2 From/To
    std::int32_t from = 0;          // dialog lines (From/To)
    std::int32_t to = 0;
    std::uint32_t count = 0;        // saved packets
    std::uint32_t firstSaved = 0;   // index of the first saved packet in the capture
    std::uint32_t trigger = 0;      // trigger packet, from the first saved packet
    bool lines = false;             // a text export of the data or lane display
    std::int64_t visibleFirst = 0;  // rows in view of the active display (Current View)
    std::int64_t visibleLast = 0;
    // The active display's row of a packet (its first row, or its last), and the packet of a row.
    std::function<std::int64_t(std::int64_t packet, bool last)> packetToRow;
    std::function<std::int64_t(std::int64_t row)> rowToPacket;
};

struct SerialSavedRange {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// Takes the answer into range and gives what to save. Rows are never
// negative; a reversed From/To is saved in order.
SerialSavedRange ApplySerialSaveRange(CTraceSaveRange& range, const SerialSaveRangeQuery& q);
