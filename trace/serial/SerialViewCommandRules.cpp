/*
 * Computes the results of the serial view's commands from plain values. ViewCommandUi rests on the
 * zoom and time zero rules above it. The bookmark part maps a mark of one set to rows of the four
 * others: ToggleMirrorOps gives the changes for a single toggle, RebuildBookmarkSets whole new
 * sets, and both take their targets from MirrorSets and ask IBookmarkMirrorRows for the rows. The
 * split part walks packets through a SplitReader, which TraceSplitReader supplies for a real
 * trace.
 */
#include "trace/serial/SerialViewCommandRules.h"

#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialTraceFormat.h"

#include <memory>

#include <algorithm>

namespace serialview {

int ZoomStep(int zoom, bool in)
{
    // Clamped, so a value between the steps ends on the limit: 170 zooms in to 180, not 190.
    return in ? std::min(zoom + kZoomStep, kZoomMax) : std::max(zoom - kZoomStep, kZoomMin);
}

bool ZoomEnabled(int zoom, bool in)
{
    return in ? zoom < kZoomMax : zoom > kZoomMin;
}

AbsTimeChecks AbsTimeZeroChecks(std::int64_t absTimeZero, std::int64_t triggerPacket)
{
    AbsTimeChecks c;
    // The checks can coincide: with the trigger at packet 0, a time zero of 0 sets both first and
    // trigger. -1 stands for the trigger wherever it lies.
    c.first = absTimeZero == 0;
    c.trigger = absTimeZero == -1 || absTimeZero == triggerPacket;
    c.recorded = absTimeZero == kAbsTimeAsRecorded;
    return c;
}

std::optional<std::int64_t> StepBookmark(const std::vector<std::int64_t>& rows, std::int64_t current, bool forward)
{
    if (rows.empty())
        return std::nullopt;
    if (forward) {
        // upper_bound skips a bookmark on the current row itself. With rows {3, 8}, current 5
        // gives 8, while current 8 finds nothing and wraps to 3. The rows must be sorted
        // ascending.
        const auto next = std::upper_bound(rows.begin(), rows.end(), current);
        return next == rows.end() ? rows.front() : *next;
    }
    // lower_bound finds the first row not below current, so the one before it is the previous
    // bookmark: with {3, 8}, 8 steps to 3 and 3 wraps to 8.
    const auto at = std::lower_bound(rows.begin(), rows.end(), current);
    return at == rows.begin() ? rows.back() : *(at - 1);
}

}  // namespace serialview

namespace serialview {

int BookmarkSetOf(int viewType, int layer)
{
    if (viewType == 3)
        return kDataSet;
    if (viewType == 4)
        return kLaneSet;
    return layer == 1 ? kSplitSet : layer == 2 ? kLinkSet : kPacketSet;
}

int MirrorOrdinal(int targetSet, int kind, bool fromPacketDisplay)
{
    // Kinds 0, 5, 6 and 7 take the highest ordinal, 1 in the link set and 2 in the split set, just
    // like a mark from the data or lane display. Kind 3 gets 1 in the split set; other kinds get
    // 0.
    const bool own = kind == 0 || kind == 5 || kind == 6 || kind == 7;
    if (targetSet == kLinkSet)
        return !fromPacketDisplay || own ? 1 : 0;
    if (targetSet == kSplitSet) {
        if (!fromPacketDisplay || own)
            return 2;
        return kind == 3 ? 1 : 0;
    }
    return 0;
}

namespace {

bool IsPacketDisplaySet(int set) { return set == kLinkSet || set == kPacketSet || set == kSplitSet; }

// The sets a toggle in sourceSet mirrors, in order.
std::vector<int> MirrorSets(int sourceSet)
{
    switch (sourceSet) {
    case kLinkSet: return {kPacketSet, kSplitSet, kDataSet, kLaneSet};
    case kPacketSet: return {kLinkSet, kSplitSet, kDataSet, kLaneSet};
    case kSplitSet: return {kLinkSet, kPacketSet, kDataSet, kLaneSet};
    case kDataSet: return {kLaneSet, kPacketSet, kLinkSet, kSplitSet};
    case kLaneSet: return {kDataSet, kPacketSet, kLinkSet, kSplitSet};
    default: return {};
    }
}

} // namespace

std::vector<BookmarkOp> ToggleMirrorOps(int sourceSet, std::int64_t packet, int kind, bool added,
                                        IBookmarkMirrorRows& rows)
{
    std::vector<BookmarkOp> ops;
    const bool fromPacket = IsPacketDisplaySet(sourceSet);
    // A set that has no row for this packet is skipped without an operation.
    auto push = [&](int set, int n) {
        if (const std::optional<std::int64_t> row = rows.MirrorRow(set, packet, n))
            ops.push_back({set, *row, added});
    };
    for (int set : MirrorSets(sourceSet))
        push(set, set == kLinkSet || set == kSplitSet ? MirrorOrdinal(set, kind, fromPacket) : 0);
    // RebuildBookmarkSets puts a packet-display mark without text on row 0, so a removal has to
    // reach the lower rows too, or that mark would stay. Removing a packet-layer mark of kind 0
    // thus covers link rows 1 and 0 and split rows 2, 1 and 0.
    if (!added && sourceSet == kPacketSet) {
        const int link = MirrorOrdinal(kLinkSet, kind, true);
        const int split = MirrorOrdinal(kSplitSet, kind, true);
        if (link == 1)
            push(kLinkSet, 0);
        if (split == 2)
            push(kSplitSet, 1);
        if (split >= 1)
            push(kSplitSet, 0);
    } else if (!added && sourceSet == kLinkSet && MirrorOrdinal(kSplitSet, kind, true) == 2) {
        push(kSplitSet, 0);
    }
    return ops;
}

std::array<BookmarkMarks, kSetCount> RebuildBookmarkSets(int sourceSet, const BookmarkMarks& marks,
                                                         const std::function<std::int64_t(std::int64_t)>& rowToPacket,
                                                         const std::function<int(std::int64_t)>& rowKind,
                                                         IBookmarkMirrorRows& rows)
{
    std::array<BookmarkMarks, kSetCount> sets;
    if (sourceSet < 0 || sourceSet >= kSetCount)
        return sets;
    sets[sourceSet] = marks;
    const bool fromPacket = IsPacketDisplaySet(sourceSet);
    for (const auto& [row, text] : marks) {
        const std::int64_t packet = rowToPacket(row);
        const int kind = fromPacket ? rowKind(row) : 0;
        for (int set : MirrorSets(sourceSet)) {
            int n = 0;
            if (set == kLinkSet || set == kSplitSet)
                n = fromPacket && !text ? 0 : MirrorOrdinal(set, kind, fromPacket);
            // Two marks can share a mirror row; marks runs in ascending order, so the text of the
            // higher source row stays.
            if (const std::optional<std::int64_t> r = rows.MirrorRow(set, packet, n))
                sets[set][*r] = text;
        }
    }
    return sets;
}

std::optional<std::int64_t> StepSplitCompletion(const SplitReader& read, std::int64_t packet, std::int64_t count,
                                                bool forward, const std::atomic<bool>* stop,
                                                std::atomic<std::int64_t>* done)
{
    if (packet < 0 || packet >= count)
        return std::nullopt;
    const std::optional<SplitEntry> here = read(packet);
    if (!here)
        return std::nullopt;
    // A distance in the record settles the result without a scan, even when the target falls
    // outside: with 15 packets, 5 forward from packet 10 is 15 and gives none.
    if (forward && here->forward != 0) {
        const std::int64_t to = packet + here->forward;
        return to < count ? std::optional<std::int64_t>(to) : std::nullopt;
    }
    if (!forward && here->backward != 0) {
        const std::int64_t to = packet - here->backward;
        return to >= 0 ? std::optional<std::int64_t>(to) : std::nullopt;
    }
    // With no distance of its own in this direction, the scan takes the nearest TLP that has a
    // distance in either direction.
    for (std::int64_t p = forward ? packet + 1 : packet - 1; p >= 0 && p < count; p += forward ? 1 : -1) {
        // The two atomics carry just a flag and a count and guard no other data, so relaxed order
        // is enough.
        if (stop && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        if (done)
            done->fetch_add(1, std::memory_order_relaxed);
        const std::optional<SplitEntry> e = read(p);
        if (!e)
            return std::nullopt;
        if (e->tlp && (e->forward != 0 || e->backward != 0))
            return p;
    }
    return std::nullopt;
}

std::int64_t SplitScanLength(std::int64_t packet, std::int64_t count, bool forward)
{
    if (packet < 0 || packet >= count)
        return 0;
    return forward ? count - packet - 1 : packet;
}

SplitReader TraceSplitReader(CSerialTrace& trace)
{
    // Copies of the reader share this buffer, so they must not run at the same time; the trace is
    // held by reference and must outlive them.
    auto buffer = std::make_shared<std::vector<std::uint8_t>>(serialfile::kMaxPacketRecord);
    return [&trace, buffer](std::int64_t p) -> std::optional<SplitEntry> {
        CSerialTraceCache::PacketData data;
        // Checked before the cast to 32 bits, which would turn 0x100000000 into packet 0.
        if (p < 0 || p > 0xFFFFFFFFLL ||
            !trace.GetPacketData(std::uint32_t(p), CSerialTraceCache::kPacketIndex, buffer->data(), data))
            return std::nullopt;
        // Bits 8 to 11 of kind decide: a 2 there, as in 0x200, sets tlp.
        return SplitEntry{data.link.SplitForward, data.link.SplitBackward, ((data.kind >> 8) & 0xF) == 2};
    };
}

CommandUi ViewCommandUi(unsigned id, const ViewCommandState& s)
{
    const bool packet = s.viewType == 1;
    // The starting point is known, enabled once ready and unchecked; the cases change only what
    // differs, and an id in none of them comes back all false.
    CommandUi ui{true, s.ready, false};
    switch (id) {
    case 34007: case 34008: case 34205:   // templates
    case 34079: case 34080:               // options
    case 34137:                           // customize
    case 34214: case 34215:               // expand, collapse the current transaction
    case 34253: case 34254:               // Best Fit, Fit to Window
    case 34321:                           // Verify Trace
        ui.enabled = true;
        break;
    case 34009: case 34010: case 34125: case 34126:
        ui.enabled = s.ready && (packet || s.viewType == 3);
        break;
    case 34020: ui.enabled = s.ready && ZoomEnabled(s.zoom, true); break;
    case 34021: ui.enabled = s.ready && ZoomEnabled(s.zoom, false); break;
    case 34039: case 34040: ui.enabled = false; break;
    case 34072: ui.enabled = s.ready && s.countingOffered; break;
    case 34134: case 34135: case 34136: ui.checked = s.activeMarker == int(id - 34134); break;
    case 34195:
        ui.enabled = s.ready && packet;
        ui.checked = ui.enabled && s.wordWrap;
        break;
    case 34216: ui.checked = s.viewType == 1; break;
    case 34218: ui.checked = s.viewType == 3; break;
    case 34219: ui.checked = s.viewType == 4; break;
    case 34245: ui.checked = s.synchronize; break;
    case 34248: ui.checked = packet && s.layer == 0; break;
    case 34249:
        ui.enabled = s.ready && !s.storeQualified;
        ui.checked = packet && s.layer == 2;
        break;
    case 34250:
        ui.enabled = s.ready && !s.storeQualified;
        ui.checked = packet && s.layer == 1;
        break;
    case 34309: ui.checked = AbsTimeZeroChecks(s.absTimeZero, s.triggerPacket).first; break;
    // Needs ready as well, since the default absTimeZero of -1 would check it at once.
    case 34311: ui.checked = s.ready && AbsTimeZeroChecks(s.absTimeZero, s.triggerPacket).trigger; break;
    case 34313: ui.checked = AbsTimeZeroChecks(s.absTimeZero, s.triggerPacket).recorded; break;
    case 34011: case 57634: case 34026: case 34028: case 34029: case 34030: case 34031:
    case 34032: case 34033: case 34034: case 34035: case 34037: case 34038: case 34041: case 34042:
    case 34043: case 34044: case 34128: case 34129: case 34130: case 34131: case 34132:
    case 34213: case 34312: case 34334: case 57653:
        break;
    default:
        return {};
    }
    return ui;
}

}  // namespace serialview
