#pragma once
// One build of the packet display's rows, run off the GUI thread: the
// layer's remap table copied compactly from the trace, the packet-to-row
// index, the glyph codes and line heights of the groups with the user's
// collapse exceptions replayed, and the search display (rows hidden or
// shown by a search) on top. Everything goes into a result the display
// swaps into its grid at once; a stopped build gives false and the display
// keeps what it had.
//
// The packet layer keeps nothing per row: its state only gets per-row
// heights when a search display hides rows.
//
// Thread safety: Run works on its own result; the line reader is called on
// the running thread (the trace takes its packet lock per call).

#include "trace/serial/CSerialPacketRemap.h"
#include "trace/serial/CSerialPacketRowIndex.h"
#include "trace/serial/CSerialPacketRowState.h"
#include "trace/serial/CSerialPacketRows.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CSerialPacketLayerBuild {
public:
    // The search display: the packets of the matches (ascending), hidden
    // (hideMatches) or the only ones shown (showOnly); both hides all rows.
    struct SearchDisplay {
        bool hideMatches = false;
        bool showOnly = false;
        std::vector<std::uint32_t> matches;
        bool Active() const { return hideMatches || showOnly; }
    };
    struct Request {
        int layer = 0;                 // 0 packets, 1 split, 2 link
        std::int64_t packetCount = 0;
        std::int64_t savedRange = 0;   // last saved - first saved packet
        int shownHeight = 20;
        bool collapseLink = true;
        bool collapseSplit = true;
        CSerialPacketRows::Exceptions linkExceptions;
        CSerialPacketRows::Exceptions splitExceptions;
        SearchDisplay search;
        // The table and index of a build of the same layer, taken as they
        // are (a search display on a built layer); null: copied and built.
        std::shared_ptr<const CSerialPacketRemap> remap;
        std::shared_ptr<const CSerialPacketRowIndex> index;
    };
    struct Result {
        int layer = 0;
        std::shared_ptr<const CSerialPacketRemap> remap;
        std::shared_ptr<const CSerialPacketRowIndex> index;
        std::unique_ptr<CSerialPacketRowState> state;
    };
    // Appends lines [first, first + count) of the layer; false when it cannot.
    using LineReader = std::function<bool(std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out)>;
    static constexpr std::uint64_t kChunkLines = 1 << 16;

    // lineCount: the layer's lines (ignored in the packet layer). progress
    // (may be null) goes 0..100; stop (may be null) is tested between
    // chunks and steps.
    static bool Run(const Request& request, std::uint64_t lineCount, const LineReader& read,
                    const std::atomic<bool>* stop, std::atomic<int>* progress, Result& result);

    // The search display on a built state (the remap and index of the
    // same layer): the rows of every match (its first row and up to two
    // further rows of the same packet), then the collapse put back.
    static void ApplySearchDisplay(const Request& request, const ISerialRemapRows& remap,
                                   const CSerialPacketRowIndex& index, ISerialPacketRowSink& state);
    // The same on the display's compact table and row state (a build's).
    static void ApplySearchDisplay(const Request& request, const CSerialPacketRemap& remap,
                                   const CSerialPacketRowIndex& index, CSerialPacketRowState& state);
    // The row of a packet in the layer (the packet itself in the packet layer).
    static std::int64_t PacketIndexToRow(int layer, const ISerialRemapRows& remap, const CSerialPacketRowIndex& index,
                                         std::int64_t packet, int skip, std::int64_t start, std::int64_t savedRange);
    static int LinkHeight(const Request& r) { return r.collapseLink ? 0 : r.shownHeight; }
    static int SplitHeight(const Request& r) { return r.collapseSplit ? 0 : r.shownHeight; }

private:
    template <class Remap, class State>
    static void ShowSearch(const Request& request, const Remap& remap, const CSerialPacketRowIndex& index,
                           State& state);
};
