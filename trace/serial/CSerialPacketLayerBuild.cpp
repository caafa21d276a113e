/*
 * Builds the row table, row state and search display of one packet layer on a worker's behalf. Run
 * either reuses the table and index given in the request or reads the table in chunks and derives
 * the index from it, then collapses the groups, replays the user's exceptions and lays the search
 * display on top. Each step works on what the one before left in the result, so their order is
 * fixed. The stop flag is polled between steps, and a false return leaves a partly filled result
 * that must not be shown.
 */
#include "trace/serial/CSerialPacketLayerBuild.h"

#include <algorithm>
#include <limits>

namespace {

// A null flag means the build cannot be stopped. Relaxed order is enough because the flag carries
// no other data with it.
bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

void Report(std::atomic<int>* progress, int value)
{
    if (progress)
        progress->store(value, std::memory_order_relaxed);
}

// The level of a header's box: a link header inside a split (kind 3) sits at level 1.
int HeaderLevel(const ISerialRemapRows& remap, int layer, std::int32_t row)
{
    return layer == 1 && CSerialPacketRows::RowKind(remap, layer, row) == 3 ? 1 : 0;
}

} // namespace

// Packets past the saved range give row 0 before the layer is looked at. In layer 0 the row is the
// packet itself, so the table and index may be empty there. The other layers scan the table while
// the index is empty and give the same arguments to the index otherwise.
std::int64_t CSerialPacketLayerBuild::PacketIndexToRow(int layer, const ISerialRemapRows& remap,
                                                       const CSerialPacketRowIndex& index, std::int64_t packet,
                                                       int skip, std::int64_t start, std::int64_t savedRange)
{
    if (packet > savedRange)
        return 0;
    if (layer == 0)
        return packet;
    if (index.Empty())
        return CSerialPacketRows::ScanPacketIndexToRow(remap, layer, packet, skip, start, savedRange);
    return index.PacketIndexToRow(remap, packet, skip, start, savedRange);
}

bool CSerialPacketLayerBuild::Run(const Request& request, std::uint64_t lineCount, const LineReader& read,
                                  const std::atomic<bool>* stop, std::atomic<int>* progress, Result& result)
{
    result = Result{};
    result.layer = request.layer;
    result.state = std::make_unique<CSerialPacketRowState>(request.shownHeight);
    Report(progress, 0);
    // The row state counts rows in 32 signed bits, so larger layers are refused instead of being
    // narrowed.
    constexpr std::uint64_t kMaxRows = std::numeric_limits<std::int32_t>::max();
    if (request.layer == 1 || request.layer == 2) {
        // Both must be given for reuse; with only one of them the table is read anew. On reuse
        // lineCount and read are not consulted, so read may be empty.
        if (request.remap && request.index) {
            result.remap = request.remap;
            result.index = request.index;
        } else {
            // 1. The layer's table, chunk by chunk (0..40 %).
            if (lineCount > kMaxRows || !read)
                return false;
            auto remap = std::make_shared<CSerialPacketRemap>();
            remap->Reserve(static_cast<std::size_t>(lineCount));
            std::vector<_SerialRemap_T> chunk;
            // With no lines the loop body is skipped, which also keeps the progress division away
            // from zero. For 100000 lines the chunks are 65536 and 34464 lines, and progress goes
            // to 26 and then 40.
            for (std::uint64_t first = 0; first < lineCount; first += kChunkLines) {
                if (Stopped(stop))
                    return false;
                chunk.clear();
                const std::uint64_t count = std::min(kChunkLines, lineCount - first);
                // A short chunk counts as a failure, since later lines would otherwise land on the
                // wrong rows.
                if (!read(first, count, chunk) || chunk.size() != count)
                    return false;
                remap->Append(chunk);
                Report(progress, static_cast<int>(40 * (first + count) / lineCount));
            }
            // 2. The packet-to-row index (40..60 %).
            auto index = std::make_shared<CSerialPacketRowIndex>();
            if (!index->Build(*remap, request.packetCount, stop))
                return false;
            result.remap = std::move(remap);
            result.index = std::move(index);
        }
        Report(progress, 60);
        const CSerialPacketRemap& table = *result.remap;
        // 3. Glyphs and heights, then the user's exceptions in row order (60..90 %).
        CSerialPacketRows::ApplyCollapse(table, request.layer, LinkHeight(request), SplitHeight(request),
                                         *result.state);
        if (Stopped(stop))
            return false;
        Report(progress, 80);
        std::vector<std::int32_t> toggles;
        for (const auto& e : request.linkExceptions)
            toggles.push_back(e.first);
        for (const auto& e : request.splitExceptions)
            toggles.push_back(e.first);
        // The link and split exceptions come from separate containers, so the merged rows have to
        // be sorted before they are replayed.
        std::sort(toggles.begin(), toggles.end());
        for (std::int32_t row : toggles) {
            bool expanded = false;
            std::int32_t count = 0;
            CSerialPacketRows::ToggleGroup(row, HeaderLevel(table, request.layer, row), request.shownHeight,
                                           *result.state, expanded, count);
        }
    } else {
        if (request.packetCount < 0 || static_cast<std::uint64_t>(request.packetCount) > kMaxRows)
            return false;
        // Only the row count is set here. The empty table and index below keep the result's
        // pointers non-null, because the search step dereferences them in this layer too.
        result.state->SetRowCount(static_cast<std::int32_t>(request.packetCount));
        result.remap = std::make_shared<CSerialPacketRemap>();
        result.index = std::make_shared<CSerialPacketRowIndex>();
    }
    if (Stopped(stop))
        return false;
    Report(progress, 90);
    // 4. The search display.
    if (request.search.Active())
        ApplySearchDisplay(request, *result.remap, *result.index, *result.state);
    if (Stopped(stop))
        return false;
    Report(progress, 100);
    return true;
}

// Written as a template so that the build runs on the concrete table and state while a display can
// pass the interfaces. Each branch first sets all rows to one height, so no trace of an earlier
// search remains.
template <class Remap, class State>
void CSerialPacketLayerBuild::ShowSearch(const Request& request, const Remap& remap,
                                         const CSerialPacketRowIndex& index, State& state)
{
    const std::int32_t rows = state.RowCount();
    const int shown = request.shownHeight;
    const SearchDisplay& search = request.search;
    auto forEachMatchRow = [&](int height) {
        for (std::uint32_t packet : search.matches) {
            const std::int64_t row =
                PacketIndexToRow(request.layer, remap, index, packet, 0, -1, request.savedRange);
            // A packet without a row in this layer is skipped, as is a row outside the state.
            if (row < 0 || row >= rows)
                continue;
            // If packet 7 starts on row 10, row 11 also belongs to it and row 12 belongs to packet
            // 8, rows 10 and 11 get the height and the loop ends at row 12. In layer 0 a packet
            // has one row, so the loop does not run.
            state.SetHeight(static_cast<std::int32_t>(row), height);
            // Transaction headers of the same packet on the rows after it.
            for (std::int64_t r = row + 1; r <= row + 2 && r < rows && request.layer != 0; ++r) {
                if (CSerialPacketRows::RowToPacketIndex(remap, request.layer, r) != packet)
                    break;
                state.SetHeight(static_cast<std::int32_t>(r), height);
            }
        }
    };
    if (search.hideMatches && search.showOnly) {
        state.SetHeights(0, rows, 0, false);
    } else if (search.hideMatches) {
        state.SetHeights(0, rows, shown, false);
        CSerialPacketRows::ReapplyCollapse(remap, request.layer, LinkHeight(request), SplitHeight(request),
                                           request.linkExceptions, request.splitExceptions, false, state);
        // The matches are hidden after the collapse has been put back, so that restoring group
        // heights cannot bring them into view again.
        forEachMatchRow(0);
    } else if (search.showOnly) {
        state.SetHeights(0, rows, 0, false);
        forEachMatchRow(shown);
        // Here the collapse comes after the matches, so it can act on the rows they have just made
        // visible; the true argument sets this case apart from the other two calls.
        CSerialPacketRows::ReapplyCollapse(remap, request.layer, LinkHeight(request), SplitHeight(request),
                                           request.linkExceptions, request.splitExceptions, true, state);
    } else {
        // Neither flag is set: the plain display is restored. Run does not come here, as it asks
        // Active first; a direct caller uses it to end a search.
        state.SetHeights(0, rows, shown, false);
        CSerialPacketRows::ReapplyCollapse(remap, request.layer, LinkHeight(request), SplitHeight(request),
                                           request.linkExceptions, request.splitExceptions, false, state);
    }
}

void CSerialPacketLayerBuild::ApplySearchDisplay(const Request& request, const ISerialRemapRows& remap,
                                                 const CSerialPacketRowIndex& index, ISerialPacketRowSink& state)
{
    ShowSearch(request, remap, index, state);
}

void CSerialPacketLayerBuild::ApplySearchDisplay(const Request& request, const CSerialPacketRemap& remap,
                                                 const CSerialPacketRowIndex& index, CSerialPacketRowState& state)
{
    ShowSearch(request, remap, index, state);
}
