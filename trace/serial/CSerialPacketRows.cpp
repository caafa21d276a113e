/*
 * Turns the row kinds of a split or link layer into tree glyph codes and row heights, and keeps
 * both in step when groups are collapsed or expanded. The layer walks are templates over a kind
 * reader and a target, so a virtual sink and the raw storage of a row state get the same rules.
 * ApplyCollapse writes the codes first; ReapplyCollapse then hides groups by the default and its
 * exceptions, reading split header codes from the target. ToggleGroup later works from the codes
 * alone, without the table.
 */
#include "trace/serial/CSerialPacketRows.h"

#include "grid/CPCGridInfo.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace serialpacketrows_impl {

int KindAt(const ISerialRemapRows& table, std::int64_t i)
{
    // The -1 outside the table lets the walks look at row i + 1 on the last row: it matches no
    // kind, so a run of members ends there.
    return i >= 0 && static_cast<std::size_t>(i) < table.size() ? table[static_cast<std::size_t>(i)].Layer : -1;
}

// The kinds of a table for the walks below: through the interface, or
// straight from the compact table's bytes (-1 outside the table).
class AnyKinds {
public:
    explicit AnyKinds(const ISerialRemapRows& table) : table_(table) {}
    std::int64_t size() const { return static_cast<std::int64_t>(table_.size()); }
    int operator()(std::int64_t i) const { return KindAt(table_, i); }

private:
    const ISerialRemapRows& table_;
};

class ByteKinds {
public:
    explicit ByteKinds(const CSerialPacketRemap& table)
        : kinds_(table.Kinds()), n_(static_cast<std::int64_t>(table.size()))
    {
    }
    std::int64_t size() const { return n_; }
    int operator()(std::int64_t i) const { return i >= 0 && i < n_ ? kinds_[i] : -1; }

private:
    const std::uint8_t* kinds_;
    std::int64_t n_;
};

// A row state written straight into its storage during a whole-layer
// set-up: the glyph bytes and height slots of the chunks that get a value
// other than the one they hold, as a byte an item; what the sink calls do
// to a CSerialPacketRowState, without a call per row. Begin the state's
// update before making one (the axis hands out slot chunks only then);
// Finish before ending it. (Glyphs and heights have the same chunks.)
class DirectRows {
public:
    // The row count and the number of chunks are taken once here, so the state must have its final
    // row count before this object is made.
    explicit DirectRows(CSerialPacketRowState& state)
        : glyphs_(state.Glyphs()), rows_(state.Rows()), n_(state.RowCount()), default_(state.DefaultHeight()),
          glyphChunks_(static_cast<std::size_t>(glyphs_.ChunkCount()), nullptr),
          slotChunks_(glyphChunks_.size(), nullptr)
    {
    }
    // The glyph chunks written get their compact forms back.
    void Finish()
    {
        // Negative means that no glyph chunk was opened. Otherwise the whole span is passed,
        // including chunks between the two ends that were not written.
        if (firstWritten_ >= 0)
            glyphs_.Compact(firstWritten_, lastWritten_);
    }

    int DefaultHeight() const { return default_; }
    int Glyph(std::int32_t row, int level) const
    {
        if (row < 0 || row >= n_ || level < 0 || level > 1)
            return 0;
        // An opened chunk is read directly, so a walk sees the codes it has just written; other
        // chunks are read through the storage.
        const std::uint8_t* chunk = glyphChunks_[static_cast<std::size_t>(row >> kBits)];
        return grid::CPCGridInfo::UnpackGlyph(chunk ? chunk[row & kMask] : glyphs_.Get(row), level);
    }
    void SetGlyph(std::int32_t row, int level, int code)
    {
        // The unsigned casts fold both bounds into one comparison: row -1 becomes 0xFFFFFFFF,
        // which is never below the row count.
        if (static_cast<std::uint32_t>(row) >= static_cast<std::uint32_t>(n_) || static_cast<unsigned>(level) > 1 ||
            static_cast<unsigned>(code) > 15)
            return;
        std::uint8_t* chunk = glyphChunks_[static_cast<std::size_t>(row >> kBits)];
        if (!chunk && !(chunk = GlyphChunk(row, level, code)))
            return;
        std::uint8_t& b = chunk[row & kMask];
        b = grid::CPCGridInfo::PackGlyph(b, level, code);
    }
    void SetHeight(std::int32_t row, int height)
    {
        if (row >= 0 && row < n_ && height >= 0)
            SetSlots(row, 1, Slot(height), false);
    }
    void SetHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown)
    {
        if (height < 0 || count <= 0 || first < 0 || first >= n_)
            return;
        SetSlots(first, std::min(count, n_ - first), Slot(height), onlyShown);
    }

private:
    static constexpr int kBits = grid::CChunkedBytes::kChunkBits;
    static constexpr std::int32_t kMask = grid::CChunkedBytes::kChunkSize - 1;

    // The first write to a glyph chunk: its bytes, or null when the code is
    // already there (the chunk stays as it is).
    [[gnu::noinline]] std::uint8_t* GlyphChunk(std::int32_t row, int level, int code)
    {
        const std::uint8_t old = glyphs_.Get(row);
        if (grid::CPCGridInfo::PackGlyph(old, level, code) == old)
            return nullptr;
        const std::int32_t c = row >> kBits;
        firstWritten_ = firstWritten_ < 0 ? c : std::min(firstWritten_, c);
        lastWritten_ = std::max(lastWritten_, c);
        return glyphChunks_[static_cast<std::size_t>(c)] = glyphs_.ItemBytes(c);
    }
    // The first write to a slot chunk. The slot chunks the walk has left
    // well behind get their compact forms now, so that few are held a byte
    // an item at a time (a later write there takes the bytes again).
    [[gnu::noinline]] std::uint8_t* SlotChunk(std::int32_t c)
    {
        // With 8 chunks held, the first write to chunk 12 compacts chunks 0 to 3. Their pointers
        // are set to null because a later write must ask the axis for the bytes again.
        for (; slotsHeldFrom_ < c - kHeldSlotChunks; ++slotsHeldFrom_)
            if (std::uint8_t*& left = slotChunks_[static_cast<std::size_t>(slotsHeldFrom_)]) {
                rows_.CompactSlotChunks(slotsHeldFrom_, slotsHeldFrom_);
                left = nullptr;
            }
        return slotChunks_[static_cast<std::size_t>(c)] = rows_.SlotChunk(c);
    }
    std::uint8_t Slot(int height)
    {
        // A walk uses few distinct heights, so a short linear memo saves asking the axis for each
        // group. Once its 8 places are taken, further heights are looked up each time.
        for (int i = 0; i < memoCount_; ++i)
            if (memoHeight_[i] == height)
                return memoSlot_[i];
        const std::uint8_t slot = rows_.SizeSlot(height);
        if (memoCount_ < kMemo) {
            memoHeight_[memoCount_] = height;
            memoSlot_[memoCount_++] = slot;
        }
        return slot;
    }
    // Rows [first, first + count) get the slot (in range); with onlyShown
    // rows of unit size 0 keep it.
    void SetSlots(std::int32_t first, std::int32_t count, std::uint8_t slot, bool onlyShown)
    {
        const std::int32_t end = first + count;
        while (first < end) {
            const std::int32_t c = first >> kBits;
            const std::int32_t offset = first & kMask;
            // A range is cut at chunk borders, since each chunk has its own byte array.
            const std::int32_t run = std::min(end - first, grid::CChunkedBytes::kChunkSize - offset);
            std::uint8_t*& chunk = slotChunks_[static_cast<std::size_t>(c)];
            // A chunk without sizes of its own already reads the default.
            if (!chunk && !(slot == 0 && rows_.IsDefaultSizeChunk(c)))
                chunk = SlotChunk(c);
            if (chunk) {
                if (!onlyShown && run <= 8) {
                    // (a group's few members: cheaper than a call)
                    for (std::int32_t i = offset; i < offset + run; ++i)
                        chunk[i] = slot;
                } else if (!onlyShown) {
                    std::memset(chunk + offset, slot, static_cast<std::size_t>(run));
                } else {
                    // Whether a row is shown has to be asked item by item here, so this case can't
                    // use a block fill.
                    for (std::int32_t i = offset; i < offset + run; ++i)
                        if (rows_.SlotSize(chunk[i]) != 0)
                            chunk[i] = slot;
                }
            }
            first += run;
        }
    }

    static constexpr int kMemo = 8;
    grid::CChunkedBytes& glyphs_;
    grid::CGridAxis& rows_;
    std::int32_t n_;
    int default_;
    // The chunks written straight (null: not yet)
    std::vector<std::uint8_t*> glyphChunks_;
    std::vector<std::uint8_t*> slotChunks_;
    std::int32_t firstWritten_ = -1;
    static constexpr std::int32_t kHeldSlotChunks = 8;
    std::int32_t slotsHeldFrom_ = 0;   // slot chunks below are compacted
    std::int32_t lastWritten_ = -1;
    int memoHeight_[kMemo] = {};
    std::uint8_t memoSlot_[kMemo] = {};
    int memoCount_ = 0;
};

// Begin and end of a batch on the sink.
template <class Sink>
class UpdateScope {
public:
    // The destructor ends the batch, so BeginUpdate and EndUpdate stay paired however the scope is
    // left.
    explicit UpdateScope(Sink& sink) : sink_(sink) { sink_.BeginUpdate(); }
    ~UpdateScope() { sink_.EndUpdate(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    Sink& sink_;
};

// Codes 2 and 3 are a collapsed and an expanded group header; 6 and 7 are the same for the last
// group. ToggleGroup relies on expanded being collapsed plus 1.
int BoxCode(int height) { return height != 0 ? 3 : 2; }
int LastBoxCode(int height) { return height != 0 ? 7 : 6; }

// Rows [first, last] get height (nothing for an empty range).
template <class Sink>
void HeightsOf(Sink& sink, std::int64_t first, std::int64_t last, int height, bool onlyShown = false)
{
    // A height of -1 means that the level is left as it is, so it must not reach the sink as a
    // size.
    if (last >= first && height >= 0)
        sink.SetHeights(static_cast<std::int32_t>(first), static_cast<std::int32_t>(last - first + 1), height,
                        onlyShown);
}

// The members of a group are hidden when the default hides them and the
// group is no exception, or when the default shows them and the user
// collapsed this one (an exception): as its glyph says.
bool HidesMembers(int height, const CSerialPacketRows::Exceptions& exceptions, std::int64_t header)
{
    const bool exception = exceptions.count(static_cast<std::int32_t>(header)) != 0;
    // With height 0 and no exception the members are hidden, and an exception shows them; with
    // height 20 it is the other way round. A height of -1 counts as shown by default.
    return (height == 0) != exception;
}

// Codes a link layer in one forward pass, then recodes the last group, which is known only at the
// end. With linkHeight 0 the kinds 2, 6, 6, 0, 2, 6 first give 2, 4, 8, 1, 2, 8; the end then
// changes row 4 to 6 and row 5 to 10, and rows 1, 2 and 5 are hidden.
template <class Kinds, class Sink>
void ApplyLinkLayer(const Kinds& KindOf, int linkHeight, Sink& sink)
{
    const std::int64_t n = KindOf.size();
    std::int64_t start = -1;
    for (std::int64_t i = 0; i < n; ++i) {
        sink.SetGlyph(static_cast<std::int32_t>(i), 1, 0);
        const int kind = KindOf(i);
        if (kind == 0) {
            sink.SetGlyph(static_cast<std::int32_t>(i), 0, 1);
            start = i;
        } else if (kind == 2) {
            if (linkHeight != -1)
                sink.SetGlyph(static_cast<std::int32_t>(i), 0, BoxCode(linkHeight));
            start = i;
        } else if (kind == 6) {
            // Member heights wait for the last member of the run, so a group costs one range call
            // from the row after its header.
            if (KindOf(i + 1) == 6) {
                sink.SetGlyph(static_cast<std::int32_t>(i), 0, 4);
            } else {
                sink.SetGlyph(static_cast<std::int32_t>(i), 0, 8);
                HeightsOf(sink, start + 1, i, linkHeight);
            }
        }
    }
    // No header or single packet was met, so there is no last group to recode.
    if (start < 0)
        return;
    const int kind = KindOf(start);
    if (kind == 0) {
        sink.SetGlyph(static_cast<std::int32_t>(start), 0, 5);
    } else if (kind == 2) {
        if (linkHeight != -1)
            sink.SetGlyph(static_cast<std::int32_t>(start), 0, LastBoxCode(linkHeight));
        // These codes replace the 4 and 8 of the pass above: 9 down to the row before the end, 10
        // on the final row.
        for (std::int64_t r = start + 1; r < n; ++r)
            sink.SetGlyph(static_cast<std::int32_t>(r), 0, r == n - 1 ? 10 : 9);
    }
}

// Codes a split layer, where level 0 is the outer tree and level 1 the link groups inside a split
// group. s is the latest split header, l the latest row that starts something at link level, and
// open says that a split group has had such rows and still needs its last inner item marked. A
// height of -1 leaves that level's header codes as the sink already holds them.
template <class Kinds, class Sink>
void ApplySplitLayer(const Kinds& KindOf, int linkHeight, int splitHeight, Sink& sink)
{
    const std::int64_t n = KindOf.size();
    std::int64_t s = 0, l = -1;
    bool open = false;
    const auto set = [&](std::int64_t row, int level, int code) {
        sink.SetGlyph(static_cast<std::int32_t>(row), level, code);
    };
    const auto close = [&](std::int64_t i) {
        // Marks the last inner item of the split group that ends before row i. For kinds 1, 3, 7,
        // 7, 3, 7, 0 with linkHeight 0, reaching row 6 turns row 4's level 1 code from 2 to 6 and
        // row 5's from 8 to 10.
        if (linkHeight != -1 && l >= 0) {
            if (KindOf(l) == 5)
                set(l, 0, 8);
            else
                set(l, 1, LastBoxCode(linkHeight));
            for (std::int64_t r = l + 1; r <= i - 2; ++r)
                set(r, 1, 9);
            if (i - 1 > l)
                set(i - 1, 1, 10);
        }
        open = false;
    };
    for (std::int64_t i = 0; i < n; ++i) {
        const int kind = KindOf(i);
        // Must come before the switch, which moves l on to the new row; close still needs the old
        // one.
        if ((kind == 0 || kind == 1 || kind == 2) && open)
            close(i);
        switch (kind) {
        case 0:
            set(i, 0, 1);
            set(i, 1, 0);
            l = i;
            break;
        case 1:
            if (splitHeight != -1) {
                set(i, 0, BoxCode(splitHeight));
                set(i, 1, 0);
            }
            s = i;
            break;
        case 2:
            if (linkHeight != -1) {
                set(i, 0, BoxCode(linkHeight));
                set(i, 1, 0);
            }
            l = i;
            break;
        case 3:
            if (linkHeight != -1) {
                set(i, 0, 4);
                set(i, 1, BoxCode(linkHeight));
            }
            l = i;
            open = true;
            break;
        case 5:
            if (KindOf(i + 1) == 5) {
                set(i, 0, 4);
            } else {
                set(i, 0, 8);
                // The range starts after the split header, not after l, because each packet of
                // kind 5 moves l to itself.
                HeightsOf(sink, s + 1, i, splitHeight);
            }
            set(i, 1, 0);
            l = i;
            open = true;
            break;
        case 6:
            if (KindOf(i + 1) == 6) {
                set(i, 0, 4);
            } else {
                set(i, 0, 8);
                HeightsOf(sink, l + 1, i, linkHeight);
            }
            set(i, 1, 0);
            break;
        case 7: {
            set(i, 0, 4);
            // Inside the run the row has a sibling below at both levels; heights wait for the last
            // row, when the inner group's extent is known.
            if (KindOf(i + 1) == 7) {
                set(i, 1, 4);
                break;
            }
            set(i, 1, 8);
            // The header's code is read back instead of testing splitHeight, so with -1 the state
            // already in the sink decides.
            const int header = sink.Glyph(static_cast<std::int32_t>(s), 0);
            if (l >= 0 && (header == 3 || header == 7)) {
                const int d = sink.DefaultHeight();
                // In an expanded split group the inner header itself is visible, while its members
                // follow its own level 1 box.
                sink.SetHeight(static_cast<std::int32_t>(l), d);
                const int inner = sink.Glyph(static_cast<std::int32_t>(l), 1);
                HeightsOf(sink, l + 1, i, inner == 3 || inner == 7 ? d : 0);
            } else if (l >= 0) {
                // In a collapsed split group the inner header is hidden as well, so the range
                // starts at l and not at l + 1.
                HeightsOf(sink, l, i, 0);
            }
            break;
        }
        default:
            break;
        }
    }
    // close clears open, but the test for a last split group below still needs to know whether one
    // was open.
    const bool wasOpen = open;
    if (open)
        close(n);
    // The last top-level item may be a single packet or a link group. If l is an inner row (kind 3
    // or 5), neither branch applies and the split block below does the work.
    if (l > s) {
        const int kind = KindOf(l);
        if (kind == 0) {
            set(l, 0, 5);
        } else if (kind == 2) {
            if (linkHeight != -1)
                set(l, 0, LastBoxCode(linkHeight));
            for (std::int64_t r = l + 1; r < n; ++r)
                set(r, 0, r == n - 1 ? 10 : 9);
        }
    }
    // s starts at 0 whatever that row is, hence the kind test. This runs after close so that its
    // level 0 codes win: kinds 1, 5, 5 with splitHeight 0 end as 6, 9, 10, although close had put
    // 8 on row 2.
    if ((l < s || wasOpen) && KindOf(s) == 1) {
        if (splitHeight != -1)
            set(s, 0, LastBoxCode(splitHeight));
        // Every row after the last split header belongs to its group (the
        // rows after it are its members and their inner link groups), so
        // they all get the last group's codes, whatever the kind of the
        // first member.
        for (std::int64_t r = s + 1; r < n; ++r)
            set(r, 0, r == n - 1 ? 10 : 9);
    }
}

// Hides the members of groups that the default and the exceptions say are collapsed. It writes no
// glyphs and never shows a row, so rows that should be visible must already have their height.
// Each group is handled once, at the last row of its member run.
template <class Kinds, class Sink>
void ReapplyRows(const Kinds& KindOf, int layer, int linkHeight, int splitHeight,
                 const CSerialPacketRows::Exceptions& linkExceptions,
                 const CSerialPacketRows::Exceptions& splitExceptions, bool onlyShown, Sink& sink)
{
    const std::int64_t n = KindOf.size();
    std::int64_t g = -1, s = -1;
    const auto rule = [&](std::int64_t header, std::int64_t end, int height, const CSerialPacketRows::Exceptions& ex) {
        // A run of members with no header before it is left alone. With linkHeight 0 and an
        // exception on row 4, the group of row 4 is skipped and the others are hidden.
        if (header >= 0 && HidesMembers(height, ex, header))
            HeightsOf(sink, header + 1, end, 0, onlyShown);
    };
    for (std::int64_t i = 0; i < n; ++i) {
        const int kind = KindOf(i);
        const int next = KindOf(i + 1);
        if (layer == 2) {
            if (kind == 0 || kind == 2)
                g = i;
            else if (kind == 6 && next != 6)
                rule(g, i, linkHeight, linkExceptions);
            continue;
        }
        if (kind == 1)
            s = i;
        else if (kind == 0 || kind == 2 || kind == 3)
            g = i;
        else if (kind == 5 && next != 5)
            rule(s, i, splitHeight, splitExceptions);
        else if (kind == 6 && next != 6)
            rule(g, i, linkHeight, linkExceptions);
        else if (kind == 7 && next != 7) {
            // Inner members answer to two groups. Unless the split header's code says expanded,
            // the split rule covers everything from its header on; if it is expanded, just the
            // inner link group is judged. The glyphs must therefore be up to date before this
            // walk.
            const int header = s >= 0 ? sink.Glyph(static_cast<std::int32_t>(s), 0) : 0;
            if (header != 3 && header != 7)
                rule(s, i, splitHeight, splitExceptions);
            else
                rule(g, i, linkHeight, linkExceptions);
        }
    }
}

// The whole-layer set-ups straight into a row state's storage.
template <class Walk>
void Direct(CSerialPacketRowState& state, std::int32_t rows, Walk walk)
{
    // The row count comes first because DirectRows sizes its chunk tables from it. The inner block
    // ends the writer's life before EndUpdate, so no chunk pointer is used after the batch.
    state.SetRowCount(rows);
    state.BeginUpdate();
    {
        DirectRows direct(state);
        walk(direct);
        direct.Finish();
    }
    state.EndUpdate();
}

} // namespace serialpacketrows_impl

using namespace serialpacketrows_impl;

// Headers add rows to those of the packets: 100 packets, 30 links and 10 splits give 130 rows in
// layer 2, 140 in layer 1 and 100 otherwise.
std::int64_t CSerialPacketRows::RowCount(int layer, std::int64_t packets, std::int64_t links, std::int64_t splits)
{
    if (layer == 2)
        return packets + links;
    if (layer == 1)
        return packets + links + splits;
    return packets;
}

std::int64_t CSerialPacketRows::RowToPacketIndex(const ISerialRemapRows& table, int layer, std::int64_t row)
{
    // Rows outside the table, and rows of other layers, stand for themselves, so callers must not
    // take the result as proof that the row exists.
    if ((layer == 1 || layer == 2) && row >= 0 && static_cast<std::size_t>(row) < table.size())
        return table[static_cast<std::size_t>(row)].Packet;
    return row;
}

int CSerialPacketRows::RowKind(const ISerialRemapRows& table, int layer, std::int64_t row)
{
    if ((layer == 1 || layer == 2) && row >= 0 && static_cast<std::size_t>(row) < table.size())
        return table[static_cast<std::size_t>(row)].Layer;
    return 0;
}

// Finds a packet's row by searching forward from start and then wrapping to the rows before it.
// start thus decides which row is found first when a packet has several. A packet above savedRange
// gives 0, and one that is not in the table gives its own index.
std::int64_t CSerialPacketRows::ScanPacketIndexToRow(const ISerialRemapRows& table, int layer, std::int64_t packet,
                                                     int skip, std::int64_t start, std::int64_t savedRange)
{
    if (packet > savedRange)
        return 0;
    if (layer != 1 && layer != 2)
        return packet;
    // Headers push a packet's row to or beyond its own index in an ordered table, so the search
    // begins near it; the 10 rows of slack catch packets that sit slightly earlier.
    if (start < 0)
        start = packet <= 10 ? 0 : packet - 10;
    const std::int64_t n = static_cast<std::int64_t>(table.size());
    const auto found = [&](std::int64_t i) {
        // skip moves on only over directly following rows of the same packet: with packet 20 on
        // rows 25 to 27, skip 1 gives 26 and skip 9 gives 27.
        for (int k = 0; k < skip && i + 1 < n && table[static_cast<std::size_t>(i + 1)].Packet == packet; ++k)
            ++i;
        return i;
    };
    for (std::int64_t i = start; i < n; ++i)
        if (table[static_cast<std::size_t>(i)].Packet == packet)
            return found(i);
    for (std::int64_t i = 0; i < start && i < n; ++i)
        if (table[static_cast<std::size_t>(i)].Packet == packet)
            return found(i);
    return packet;
}

void CSerialPacketRows::ApplyCollapse(const ISerialRemapRows& table, int layer, int linkHeight, int splitHeight,
                                      ISerialPacketRowSink& sink)
{
    if (layer == 2) {
        // The row count is set before the batch begins, because the sink ignores rows beyond its
        // count.
        sink.SetRowCount(static_cast<std::int32_t>(table.size()));
        const UpdateScope batch(sink);
        ApplyLinkLayer(AnyKinds(table), linkHeight, sink);
    } else if (layer == 1) {
        sink.SetRowCount(static_cast<std::int32_t>(table.size()));
        const UpdateScope batch(sink);
        ApplySplitLayer(AnyKinds(table), linkHeight, splitHeight, sink);
    } else {
        // The packet layer has no groups: the codes read as 0 without
        // being written, so a trace of millions of packets costs nothing
        // per row here.
    }
}

// Runs the same walks as the overload above, with kinds read from the byte array and results
// written into the state's chunks. For the packet layer the state is left as it is, including its
// row count.
void CSerialPacketRows::ApplyCollapse(const CSerialPacketRemap& table, int layer, int linkHeight, int splitHeight,
                                      CSerialPacketRowState& state)
{
    const ByteKinds kinds(table);
    const auto rows = static_cast<std::int32_t>(table.size());
    if (layer == 2)
        Direct(state, rows, [&](DirectRows& d) { ApplyLinkLayer(kinds, linkHeight, d); });
    else if (layer == 1)
        Direct(state, rows, [&](DirectRows& d) { ApplySplitLayer(kinds, linkHeight, splitHeight, d); });
}

// Expects a sink that ApplyCollapse has already coded: with untouched glyphs a split header reads
// as 0, and its inner groups would be judged by the split rule.
void CSerialPacketRows::ReapplyCollapse(const ISerialRemapRows& table, int layer, int linkHeight, int splitHeight,
                                        const Exceptions& linkExceptions, const Exceptions& splitExceptions,
                                        bool onlyShown, ISerialPacketRowSink& sink)
{
    if (layer != 1 && layer != 2)
        return;
    sink.SetRowCount(static_cast<std::int32_t>(table.size()));
    const UpdateScope batch(sink);
    ReapplyRows(AnyKinds(table), layer, linkHeight, splitHeight, linkExceptions, splitExceptions, onlyShown, sink);
}

void CSerialPacketRows::ReapplyCollapse(const CSerialPacketRemap& table, int layer, int linkHeight, int splitHeight,
                                        const Exceptions& linkExceptions, const Exceptions& splitExceptions,
                                        bool onlyShown, CSerialPacketRowState& state)
{
    if (layer != 1 && layer != 2)
        return;
    const ByteKinds kinds(table);
    Direct(state, static_cast<std::int32_t>(table.size()), [&](DirectRows& d) {
        ReapplyRows(kinds, layer, linkHeight, splitHeight, linkExceptions, splitExceptions, onlyShown, d);
    });
}

bool CSerialPacketRows::IsStartCode(int code)
{
    return code == 1 || code == 5 || code == 2 || code == 6 || code == 3 || code == 7;
}

// Flips one group header and sets its members' heights by walking the glyph codes. count is the
// number of rows after the header that were gone through, hidden ones included, and is what
// SetCollapseException stores. On false, expanded is not written, and count is 0 only if row and
// level were valid.
bool CSerialPacketRows::ToggleGroup(std::int32_t row, int level, int shownHeight, ISerialPacketRowSink& sink,
                                    bool& expanded, std::int32_t& count)
{
    const std::int32_t n = sink.RowCount();
    if (row < 0 || row >= n || level < 0 || level > 1)
        return false;
    const int code = sink.Glyph(row, level);
    count = 0;
    if (code == 2 || code == 6) {
        sink.SetGlyph(row, level, code + 1);
        expanded = true;
        std::int32_t last = row;
        std::int32_t r = row + 1;
        while (r < n) {
            const int c = sink.Glyph(r, level);
            // A start code is the next group's header. At level 1 a code of 0 also ends the group,
            // since that row belongs to no inner group.
            if (IsStartCode(c) || (level == 1 && c == 0))
                break;
            const int inner = level == 0 ? sink.Glyph(r, 1) : 0;
            if (inner == 2 || inner == 6) {
                // A collapsed inner link group: its header shows, its
                // members stay hidden.
                sink.SetHeight(r, shownHeight);
                last = r;
                // The inner header may itself carry the outer group's end code, so that is noted
                // before moving on, and again for each hidden member.
                bool groupEnd = IsEndCode(c);
                ++r;
                while (r < n && !groupEnd) {
                    const int c1 = sink.Glyph(r, 1);
                    // Checked before hiding, so a following header or a row outside the inner
                    // group keeps its height.
                    if (IsStartCode(c1) || c1 == 0)
                        break;
                    sink.SetHeight(r, 0);
                    last = r;
                    groupEnd = IsEndCode(sink.Glyph(r, 0));
                    ++r;
                    if (IsEndCode(c1))
                        break;
                }
                if (groupEnd)
                    break;
                continue;
            }
            sink.SetHeight(r, shownHeight);
            last = r;
            ++r;
            if (IsEndCode(c)) {
                // The last member's own inner group rows that follow.
                // (a collapsed inner header among them shows, its
                // members stay hidden)
                bool innerHidden = false;
                // These rows lie beyond the end code but still belong to the opened group.
                // innerHidden follows the latest inner header, and code 10 marks the last row of
                // the last inner group.
                while (level == 0 && r < n && sink.Glyph(r, 1) != 0) {
                    const int c1 = sink.Glyph(r, 1);
                    if (c1 == 2 || c1 == 6 || c1 == 3 || c1 == 7) {
                        innerHidden = c1 == 2 || c1 == 6;
                        sink.SetHeight(r, shownHeight);
                    } else {
                        sink.SetHeight(r, innerHidden ? 0 : shownHeight);
                    }
                    last = r;
                    ++r;
                    if (c1 == 10)
                        break;
                }
                break;
            }
        }
        // Header row 0 with codes 2, 4, 8 and a next group at row 3 gives last 2 and count 2.
        count = last - row;
        return true;
    }
    if (code == 3 || code == 7) {
        sink.SetGlyph(row, level, code - 1);
        expanded = false;
        std::int32_t r = row + 1;
        while (r < n) {
            const int c = sink.Glyph(r, level);
            if (IsStartCode(c) || (level == 1 && c == 0))
                break;
            // Collapsing needs no care for inner groups: their rows all get height 0, and their
            // level 1 codes are kept, so expanding can restore which of them were open.
            sink.SetHeight(r, 0);
            ++r;
            if (IsEndCode(c))
                break;
        }
        // r is one past the last hidden row, so the header and that extra step are both taken off.
        count = r - row - 1;
        return true;
    }
    return false;
}

void CSerialPacketRows::SetCollapseException(Exceptions& exceptions, bool defaultCollapsed, std::int32_t row,
                                             std::int32_t count, bool expand, std::int32_t rowCount)
{
    if (row < 0 || row >= rowCount)
        return;
    // An exception is a group whose state differs from the default: one expanded under a collapsed
    // default, or one collapsed under an expanded default. Going back to the default removes the
    // entry, which keeps the number of exceptions meaningful for the two checks below.
    if (expand == defaultCollapsed)
        exceptions[row] = count;
    else
        exceptions.erase(row);
}

bool CSerialPacketRows::IsSplitException(const ISerialRemapRows& table, int layer, std::int32_t row)
{
    // RowKind gives 0 outside the table, so such rows are not taken for split headers.
    return layer == 1 && RowKind(table, layer, row) == 1;
}

// True when the groups all end up collapsed, by default without exceptions or because each is an
// exception: an expanded default with 5 groups and 5 exceptions counts as collapsed.
bool CSerialPacketRows::CollapseAllChecked(bool collapsedSetting, std::size_t exceptions, std::int64_t groups)
{
    return collapsedSetting ? exceptions == 0 : static_cast<std::int64_t>(exceptions) == groups;
}

// The mirror of CollapseAllChecked. With neither groups nor exceptions both give true.
bool CSerialPacketRows::ExpandAllChecked(bool collapsedSetting, std::size_t exceptions, std::int64_t groups)
{
    return collapsedSetting ? static_cast<std::int64_t>(exceptions) == groups : exceptions == 0;
}
