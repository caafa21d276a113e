#pragma once
// The lane view of a serial trace: one line per symbol time with the packet
// symbols on the lanes of both link directions. Lines are built per block
// from the packet records (BuildLaneLines, three rules chosen by the file's
// major version: 3 and above the current rule, 2 the version-2 rule, 0 and
// 1 the forward version-1 rule); the per-block line elements join the
// blocks. GetLaneLine serves any line with at most two blocks held
// decoded (two view buffers used alternately).
//
// Packet numbers throughout (the capture's numbering); the packet source
// takes packet indexes (number - FirstSavedPacket).

#include "trace/serial/ISerialPacketSource.h"
#include "trace/serial/SerialTraceFormat.h"

#include <cstdint>
#include <functional>
#include <vector>

// What a build needs of the trace.
struct SerialLaneParams {
    std::uint32_t majorVersion = serialfile::kMajorVersion;
    std::uint32_t linkWidth = 1;
    std::uint32_t firstSaved = 0;        // FirstSavedPacket
    std::uint32_t lastSaved = 0;         // LastSavedPacket (first - 1: empty)
    std::int64_t triggerPacket = -1;     // packet number of the trigger packet, -1 none
    std::uint32_t firstLineOfFile = 0;   // FirstLine of block 0
};

// What a build found besides its lines.
struct SerialLaneBuildResult {
    bool triggerSet = false;
    std::int32_t laneTriggerPosition = 0;   // trigger line - firstLineOfFile
    bool elementSet = false;                // the previous block's line element (upload builds)
    _SerialTraceLineElement previousElement;
};

// The lane geometry of a packet of L symbols starting on lane group g
// (units of four lanes) on a link of width w.
std::uint32_t LaneLinesOf(std::uint32_t L, std::uint32_t g, std::uint32_t w);
std::int32_t LaneStartOffset(std::uint32_t L, std::uint32_t g, std::uint32_t w);

// Builds the lines [info.FirstLine, info.EndLine) of one block into lines
// (resized to the block's line count) from its packets
// [info.FirstPacket, info.EndPacket). element is the block's line element.
// upload marks a build of an arriving block (buffer 2): it then reports
// the previous block's line element (not for block 0). False when a packet
// read fails (error set).
bool BuildLaneLines(const ISerialPacketSource& packets, const SerialLaneParams& params,
                    const _SerialTraceLaneInfo& info, const _SerialTraceLineElement& element, bool upload,
                    std::uint32_t block, std::vector<SerialLaneLine_T>& lines, SerialLaneBuildResult& result,
                    std::string* error = nullptr);

class CSerialLaneView {
public:
    // Forgets the buffered blocks.
    void Reset();
    // Forgets a buffered block (its line element changed: a later block's
    // arrival gave it).
    void Forget(std::uint32_t block);
    // Line counted from the first lane line of the file; the empty line
    // {-1, 0, -1, 0} past the end, before the start, without lane infos or
    // when the build fails. A block whose first packet is not available
    // yet is handed to prioritize (may be empty) and reads empty.
    SerialLaneLine_T GetLaneLine(std::int64_t line, const ISerialPacketSource& packets, const SerialLaneParams& params,
                                 const std::vector<_SerialTraceLaneInfo>& lanes,
                                 const std::vector<_SerialTraceLineElement>& elements,
                                 const std::function<void(std::uint32_t block)>& prioritize = {},
                                 SerialLaneBuildResult* result = nullptr);
    // The block a line of the whole capture falls in (-1 none).
    static std::int64_t FindBlock(std::uint64_t x, std::uint32_t majorVersion,
                                  const std::vector<_SerialTraceLaneInfo>& lanes);

private:
    std::vector<SerialLaneLine_T> buffers_[2];
    _SerialTraceLaneInfo held_[2];
    std::uint32_t heldBlock_[2] = {0, 0};
    bool holds_[2] = {false, false};
    int lastUsed_ = -1;
};
