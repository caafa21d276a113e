/*
 * Turns stored packets of a serial trace into a table of display lines, where a line can carry one
 * packet and a symbol offset for direction 0 and one for direction 1. GetLaneLine finds the block
 * that holds the wanted line, serves it from one of two cached blocks, or rebuilds that block
 * through BuildLaneLines. That function sizes the table and hands it to a SerialLaneBuild, which
 * walks forward for major versions up to 1 and backward for later ones. In both walks two packet
 * slots take turns as the current packet, and packet numbers and line numbers advance together.
 * Reset and Forget drop cached blocks, so the next lookup builds them again.
 */
#include "trace/serial/CSerialLaneView.h"

#include "model/DecodeContext.h"
#include "model/pcie/PciePacket.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <utility>

// Rounds up, counting the 4 * g lanes left free before the first symbol. With L = 20, g = 1 and w
// = 16 this gives (20 + 4 + 15) / 16 = 2 lines. A zero width returns 0 instead of dividing by it.
std::uint32_t LaneLinesOf(std::uint32_t L, std::uint32_t g, std::uint32_t w)
{
    if (w == 0)
        return 0;
    return (L + 4 * g + w - 1) / w;
}

// Gives the symbol offset of the packet's last line, from which the backward walk subtracts w per
// line. With L = 16, g = 1 and w = 8 it is 16 + 4 - 8 = 12, so the lines show 12, 4 and -4,
// matching the three lines of LaneLinesOf. The arithmetic is signed because the result can be
// below zero.
std::int32_t LaneStartOffset(std::uint32_t L, std::uint32_t g, std::uint32_t w)
{
    const std::int32_t l = static_cast<std::int32_t>(L), lg = static_cast<std::int32_t>(4 * g),
                       lw = static_cast<std::int32_t>(w);
    // A length that is no multiple of the width takes the other formula: L = 20, g = 1 and w = 8
    // gives 20 - 4 - 8 + 4 = 12, again three lines (12, 4, -4).
    if (w != 0 && L % w != 0)
        return l - lg - lw + 4;
    return l + lg - lw;
}

namespace {

// One packet slot of a lane build.
struct SerialLaneSlot {
    // In the backward walk this is compared as the time of the packet's last line, in the forward
    // walk as that of its first line.
    std::uint64_t T = 0;       // 48-bit time stamp
    int direction = 0;
    std::int64_t packet = -1;  // packet number
    // Symbol index that falls on the first lane of the line being shown. It is negative when the
    // packet begins further along the line: -4 puts symbol 0 on the fifth lane.
    std::int32_t offset = 0;
    std::uint32_t L = 0;       // symbols
    std::uint32_t g = 0;       // lane group
    bool valid = false;
};

// Fills the lines of one block in a single Backward or Forward call. It keeps references to the
// caller's parameters, lines and result, so these must outlive it, and the lines must already have
// their final size because Show indexes them directly.
class SerialLaneBuild {
public:
    SerialLaneBuild(const ISerialPacketSource& packets, const SerialLaneParams& params, const _SerialTraceLaneInfo& info,
              std::vector<SerialLaneLine_T>& lines, SerialLaneBuildResult& result, std::string* error)
        : packets_(packets), p_(params), info_(info), lines_(lines), result_(result), error_(error),
          w_(LaneWidth(params.linkWidth)), v2_(params.majorVersion == 2)
    {
    }
    // The lanes are the low byte of the file's link width, as the packet
    // decoding reads it; the rest of the word never widens the offsets.
    static std::uint32_t LaneWidth(std::uint32_t linkWidth) { return (linkWidth & 0xFF) ? (linkWidth & 0xFF) : 1; }

    bool Backward(const _SerialTraceLineElement& element, bool upload, std::uint32_t block);
    bool Forward(const _SerialTraceLineElement& element);

private:
    // Both ends count as inside. Check this before Read or the availability query, since both
    // subtract firstSaved and cast the difference to an unsigned index.
    bool InFile(std::int64_t n) const { return n >= std::int64_t(p_.firstSaved) && n <= std::int64_t(p_.lastSaved); }
    bool Available(std::int64_t n) const
    {
        return InFile(n) && packets_.IsPacketAvailable(static_cast<std::uint32_t>(n - p_.firstSaved));
    }
    bool IsTrigger(const SerialLaneSlot& s) const { return s.valid && s.packet == p_.triggerPacket; }
    // Takes an absolute line number and stores it relative to the first line of the file. A later
    // call replaces an earlier one.
    void SetTrigger(std::int64_t x)
    {
        result_.triggerSet = true;
        result_.laneTriggerPosition = static_cast<std::int32_t>(x - std::int64_t(p_.firstLineOfFile));
    }
    // Reads packet n into a slot (state from its record; offset untouched).
    bool Read(std::int64_t n, SerialLaneSlot& s)
    {
        // The packet source is indexed from the first saved packet, not by packet number.
        const std::uint32_t index = static_cast<std::uint32_t>(n - p_.firstSaved);
        _SerialTracePacketInfo info;
        if (!packets_.ReadPacketRecord(index, record_, error_) || !packets_.GetPacketInfo(index, info)) {
            // Remembered so that the walks can tell a failed read, which they report as false,
            // from a packet outside the file, which merely leaves lines unfilled.
            failed_ = true;
            return false;
        }
        DecodeContext ctx;
        ctx.LinkWidth = static_cast<std::uint8_t>(w_ > 255 ? 255 : w_);
        // Converts the bytes after the record head into 10-bit symbols, so 25 bytes make 20
        // symbols. The width and length are set before InitDecodeContext runs on the record.
        ctx.PacketLength = static_cast<std::uint32_t>((record_.size() - serialfile::kPacketRecordHead) * 8 / 10);
        pcie::InitDecodeContext(ctx, record_.data(), record_.size());
        s.L = ctx.PacketLength;
        s.g = ctx.StartPhase;
        // The low 32 bits come first in the record, followed by the upper 16.
        s.T = serialfile::LoadU32(record_.data()) | std::uint64_t(serialfile::LoadU16(record_.data() + 4)) << 32;
        s.direction = serialkind::KindDirection(info.Kind);
        s.packet = n;
        s.valid = true;
        return true;
    }
    // Major version 2 leaves the lane group out here and gets the shift between neighbouring
    // packets from carry_ instead.
    std::int32_t StartOffset(const SerialLaneSlot& s) const
    {
        return v2_ ? static_cast<std::int32_t>(s.L) - static_cast<std::int32_t>(w_) : LaneStartOffset(s.L, s.g, w_);
    }
    // The lines from a packet's first line to the line after its last: its
    // line count, so that a packet shorter than the link (one line, below
    // one lane width of symbols) marks its own line, not the one after it.
    std::int32_t TriggerBack(const SerialLaneSlot& s) const
    {
        return static_cast<std::int32_t>(LaneLinesOf(s.L, v2_ ? 0 : s.g, w_));
    }
    // Packet a ends where packet b began.
    bool Ends(const SerialLaneSlot& a, const SerialLaneSlot& b) const
    {
        // Reads T as last-line time: b's first line is at b.T - lines + 1. If b has T = 50 and 3
        // lines, a matches at T = 48, meaning that a's last line is also b's first.
        return a.valid && b.valid && a.T + LaneLinesOf(b.L, b.g, w_) == b.T + 1;
    }
    void Show(std::int64_t I, SerialLaneSlot& s)
    {
        if (v2_) {
            // The carried shift applies only to the first line shown after it was set, so it is
            // cleared at once. Later lines inherit it through the offset itself.
            s.offset = static_cast<std::int16_t>(s.offset + carry_[s.direction]);
            carry_[s.direction] = 0;
        }
        SerialLaneLine_T& line = lines_[static_cast<std::size_t>(I)];
        if (s.direction == 0) {
            line.Packet0 = static_cast<std::int32_t>(s.packet);
            line.Offset0 = static_cast<std::int16_t>(s.offset);
        } else {
            line.Packet1 = static_cast<std::int32_t>(s.packet);
            line.Offset1 = static_cast<std::int16_t>(s.offset);
        }
    }
    static bool HalfEmpty(const SerialLaneLine_T& line, int direction)
    {
        return direction == 0 ? line.Packet0 == -1 : line.Packet1 == -1;
    }

    const ISerialPacketSource& packets_;
    const SerialLaneParams& p_;
    const _SerialTraceLaneInfo& info_;
    std::vector<SerialLaneLine_T>& lines_;
    SerialLaneBuildResult& result_;
    std::string* error_;
    // Between 1 and 255 after LaneWidth, so the divisions and remainders by it never meet zero.
    std::uint32_t w_;
    bool v2_;
    bool failed_ = false;
    // Major version 2 only, indexed by direction: the first-line offset of the packet above,
    // waiting for the next packet shown in that direction.
    std::int32_t carry_[2] = {0, 0};
    std::vector<std::uint8_t> record_;
};

bool SerialLaneBuild::Backward(const _SerialTraceLineElement& element, bool upload, std::uint32_t block)
{
    const std::int64_t nLines = std::int64_t(info_.EndLine) - info_.FirstLine;
    const std::int64_t firstPacket = info_.FirstPacket;
    const std::int64_t endPacket = info_.EndPacket;
    const std::int64_t w = w_;
    std::int64_t I = nLines - 1;
    SerialLaneSlot slots[2];
    int c = 0;   // the current slot; 1 - c the other
    std::int64_t H;
    bool triggerPlaced = false;

    if (element.Packet != -1) {
        if (!InFile(element.Packet) || !Read(element.Packet, slots[c]))
            return !failed_ ? true : false;
        // A resumed packet is already partly shown, so the element's time, direction and offset
        // replace those from the record. Length and lane group still come from the record.
        slots[c].T = element.Time();
        slots[c].direction = element.Direction ? 1 : 0;
        slots[c].offset = element.SymbolOffset;
        // The resumed packet does not use up a packet of this block, so the block's own last
        // packet is fetched next.
        H = endPacket - 1;
    } else {
        if (endPacket - 1 < firstPacket || !InFile(endPacket - 1) || !Available(endPacket - 1))
            return true;
        if (!Read(endPacket - 1, slots[c]))
            return false;
        slots[c].offset = StartOffset(slots[c]);
        if (IsTrigger(slots[c])) {
            // EndLine is exclusive. With EndLine = 100 and a packet of 3 lines, the trigger's
            // first line is 97.
            SetTrigger(std::int64_t(info_.EndLine) - TriggerBack(slots[c]));
            triggerPlaced = true;
        }
        H = endPacket - 2;
    }
    slots[1 - c].offset = 0;

    // The extra pass with H at firstPacket - 1 lets the block's lowest packet finish its lines
    // once there is no other packet to pair it with.
    while (H >= firstPacket - 1 && I >= 0) {
        // a. the next packet down into a slot
        if (Available(H)) {
            // Copied before the slot is overwritten. After a swap this is the packet just
            // finished, whose first line may be shared with the packets that end there.
            const SerialLaneSlot R = slots[1 - c];
            // A current packet with a negative offset still has its first
            // line to show (short packets on wide links start that way): it
            // stays current, so no packet is dropped before it is shown.
            SerialLaneSlot& cur = slots[c];
            SerialLaneSlot& oth = slots[1 - c];
            if (Available(H)) {
                if (v2_ && oth.valid)
                    carry_[oth.direction] = oth.offset;
                if (!Read(H, oth))
                    return false;
                oth.offset = StartOffset(oth);
                if (!v2_) {
                    if (oth.direction != cur.direction && oth.T == cur.T && Ends(cur, R)) {
                        if (I + 1 < nLines && HalfEmpty(lines_[static_cast<std::size_t>(I + 1)], oth.direction)) {
                            SerialLaneLine_T& next = lines_[static_cast<std::size_t>(I + 1)];
                            (oth.direction == 0 ? next.Packet0 : next.Packet1) = static_cast<std::int32_t>(oth.packet);
                            (oth.direction == 0 ? next.Offset0 : next.Offset1) = static_cast<std::int16_t>(oth.offset);
                        }
                        oth.offset -= static_cast<std::int32_t>(w);
                    } else if (R.valid && R.offset != 0 && oth.direction == R.direction && Ends(oth, R)) {
                        oth.offset -= static_cast<std::int32_t>(w);
                    }
                }
            } else {
                oth.valid = false;
                oth.offset = -1;
            }
        } else {
            // An invalid slot keeps the current packet drawing alone and stops the outer loop once
            // the slots swap.
            slots[1 - c].valid = false;
            slots[1 - c].offset = -1;
        }

        // b. line after line
        bool swapped = false;
        while (I >= 0) {
            SerialLaneSlot& cur = slots[c];
            SerialLaneSlot& oth = slots[1 - c];
            // Symbols from this line's offset to the packet's end, turned into k, the lines shown
            // so far including this one. With L = 20 and w = 8, offset 16 gives (4 + 4) / 8 = 1
            // and offset 8 gives (12 + 4) / 8 = 2.
            const std::uint64_t span = std::uint64_t(std::int64_t(cur.L) - cur.offset);
            const std::uint64_t a = span % w_ != 0 ? 4 : 0;
            const std::uint64_t k = (span + a) / w_;
            // The line's time is cur.T - k + 1, so the other packet joins once that time has come
            // down to its own last line. The packet below the block's first is never drawn beside,
            // as it belongs outside this block.
            const bool beside = H != firstPacket - 1 && oth.valid && oth.direction != cur.direction &&
                                oth.T > cur.T - k;
            if (beside) {
                Show(I, cur);
                Show(I, oth);
                cur.offset -= static_cast<std::int32_t>(w);
                oth.offset -= static_cast<std::int32_t>(w);
                if (I > 0 && oth.offset <= -w) {
                    const SerialLaneSlot finished = oth;
                    if (IsTrigger(finished)) {
                        SetTrigger(std::int64_t(info_.FirstLine) + I);
                        triggerPlaced = true;
                    }
                    --H;
                    if (H >= firstPacket - 1 && Available(H)) {
                        // Adding w undoes the step just taken and gives the offset on the finished
                        // packet's first line.
                        if (v2_)
                            carry_[finished.direction] = finished.offset + static_cast<std::int32_t>(w);
                        if (!Read(H, oth))
                            return false;
                        oth.offset = StartOffset(oth);
                        if (!v2_ && oth.direction == finished.direction && Ends(oth, finished))
                            oth.offset -= static_cast<std::int32_t>(w);
                    } else {
                        oth.valid = false;
                        oth.offset = -1;
                    }
                }
            } else {
                Show(I, cur);
                cur.offset -= static_cast<std::int32_t>(w);
            }
            if (cur.offset <= -w) {
                // Steps back to the offset of the packet's first line, which the sharing test
                // below and the carry at the top of the loop need. With L = 20 and w = 8 in major
                // version 2 the offsets run 12, 4, -4, then -12, restored to -4.
                cur.offset += static_cast<std::int32_t>(w);
                // Offset 0 means the packet filled its first line from lane 0, leaving no room for
                // an earlier one. Otherwise a packet of the same direction that ends there has its
                // last part on a line already taken, so it skips that line.
                if (!v2_ && cur.offset != 0 && oth.direction == cur.direction && Ends(oth, cur))
                    oth.offset -= static_cast<std::int32_t>(w);
                c = 1 - c;
                --I;
                if (IsTrigger(slots[c])) {
                    SetTrigger(std::int64_t(info_.FirstLine) + I + 1 - TriggerBack(slots[c]));
                    triggerPlaced = true;
                }
                --H;
                swapped = true;
                break;
            }
            --I;
        }
        // Without a swap the lines ran out; with an invalid slot no packet is left to continue
        // from.
        if (!swapped || !slots[c].valid)
            break;
    }

    // Lines ran out before the trigger packet was placed.
    if (!triggerPlaced && I < 0 && H >= firstPacket && H == p_.triggerPacket)
        SetTrigger(std::int64_t(info_.FirstLine) - TriggerBack(slots[c]));

    // Block 0 has no block before it to continue into, so it gets no element.
    if (upload && block != 0) {
        SerialLaneSlot& cur = slots[c];
        bool store = false;
        // A packet of this block that is still waiting is stored from its last line. Failing that,
        // a current packet is stored only if some of its lines were shown and some remain.
        if (H >= firstPacket && Available(H)) {
            if (!Read(H, cur))
                return false;
            cur.offset = StartOffset(cur);
            store = true;
        } else if (cur.valid && cur.offset > -w && cur.offset < std::int64_t(cur.L) - w) {
            // (a packet begun on a lane group above 0 shows a negative
            // offset on its first line: above -w it still has that line)
            store = true;
        }
        if (store) {
            _SerialTraceLineElement e;
            e.TimeLow = static_cast<std::uint32_t>(cur.T);
            e.TimeHigh = static_cast<std::uint32_t>(cur.T >> 32) & 0xFFFF;
            e.Direction = static_cast<std::uint32_t>(cur.direction);
            e.Packet = static_cast<std::int32_t>(cur.packet);
            e.SymbolOffset = static_cast<std::int16_t>(cur.offset);
            result_.elementSet = true;
            result_.previousElement = e;
        }
    }
    return true;
}

// Fills the block from its first line down, with offsets rising by w from the packet's start. Here
// d is the packet number meant for the slot beside the current one. It returns false only when a
// read fails.
bool SerialLaneBuild::Forward(const _SerialTraceLineElement& element)
{
    const std::int64_t nLines = std::int64_t(info_.EndLine) - info_.FirstLine;
    const std::int64_t firstPacket = info_.FirstPacket;
    const std::int64_t endPacket = info_.EndPacket;
    const std::int32_t w = static_cast<std::int32_t>(w_);
    std::int64_t I = 0;
    SerialLaneSlot slots[2];
    int c = 0;
    std::int64_t d;

    if (element.Packet != -1) {
        if (!InFile(element.Packet) || !Read(element.Packet, slots[c]))
            return !failed_;
        slots[c].T = element.Time();
        slots[c].direction = element.Direction ? 1 : 0;
        slots[c].offset = element.SymbolOffset;
        // The resumed packet comes from before this block, so the block's own first packet is
        // fetched next.
        d = firstPacket;
    } else {
        if (!InFile(firstPacket) || firstPacket >= endPacket)
            return true;
        if (!Read(firstPacket, slots[c]))
            return false;
        slots[c].offset = 0;
        if (IsTrigger(slots[c]))
            SetTrigger(info_.FirstLine);
        d = firstPacket + 1;
    }
    slots[1 - c].offset = 0;
    bool triggerPending = false;

    // Packet endPacket is outside the block, but d may reach it so that the last packet inside can
    // finish its lines alone.
    while (d <= endPacket && I < nLines) {
        SerialLaneSlot& oth0 = slots[1 - c];
        if (InFile(d)) {
            // The slot's offset was set when its previous packet finished and is the start of the
            // next one, so it has to survive the read.
            const std::int32_t kept = oth0.offset;
            if (!Read(d, oth0))
                return false;
            oth0.offset = kept;
        } else {
            oth0.valid = false;
        }
        bool swapped = false;
        while (I < nLines) {
            SerialLaneSlot& cur = slots[c];
            SerialLaneSlot& oth = slots[1 - c];
            // The current line's time is the packet's start time plus the full lines before it. A
            // start such as -4 divides to 0, so a shifted first line still counts as the start
            // time.
            const bool beside = d != endPacket && oth.valid && oth.direction != cur.direction &&
                                std::int64_t(cur.T) + cur.offset / w >= std::int64_t(oth.T);
            if (beside) {
                Show(I, cur);
                Show(I, oth);
                cur.offset += w;
                oth.offset += w;
                if (I + 1 < nLines && oth.offset >= std::int32_t(oth.L)) {
                    const std::int32_t finishedL = static_cast<std::int32_t>(oth.L);
                    const std::int32_t left = oth.offset;
                    ++d;
                    if (d <= endPacket && InFile(d)) {
                        if (!Read(d, oth))
                            return false;
                        // Same leftover rule as for the current packet below, using the length
                        // saved before the slot was overwritten.
                        oth.offset = (left - finishedL - w) % w;
                        if (IsTrigger(oth))
                            SetTrigger(std::int64_t(info_.FirstLine) + I);
                    } else {
                        oth.valid = false;
                    }
                }
            } else {
                Show(I, cur);
                cur.offset += w;
            }
            if (cur.offset >= std::int32_t(cur.L)) {
                // Leaves a start offset for the packet that takes this slot next. With L = 20 and
                // w = 8 the offset reaches 24, and (24 - 20 - 8) % 8 = -4, so that packet starts
                // on the fifth lane. With L = 16 it is -8 % 8 = 0, a fresh line.
                cur.offset = (cur.offset - std::int32_t(cur.L) - w) % w;
                ++I;
                c = 1 - c;
                if (IsTrigger(slots[c]) && slots[c].valid)
                    SetTrigger(std::int64_t(info_.FirstLine) + I);
                ++d;
                swapped = true;
                break;
            }
            ++I;
        }
        if (!swapped)
            break;
        if (I >= nLines && d < endPacket && d == p_.triggerPacket)
            triggerPending = true;
    }
    // The lines ended just before the trigger packet could begin, so the mark goes to the line
    // after the block.
    if (triggerPending || (I >= nLines && d < endPacket && d == p_.triggerPacket))
        SetTrigger(info_.EndLine);
    return true;
}

} // namespace

// Clears the result and the lines first, so a refused range leaves both empty. A reversed range or
// one above kLaneBufferLines is refused before anything is allocated.
bool BuildLaneLines(const ISerialPacketSource& packets, const SerialLaneParams& params,
                    const _SerialTraceLaneInfo& info, const _SerialTraceLineElement& element, bool upload,
                    std::uint32_t block, std::vector<SerialLaneLine_T>& lines, SerialLaneBuildResult& result,
                    std::string* error)
{
    result = SerialLaneBuildResult{};
    lines.clear();
    if (info.EndLine < info.FirstLine || info.EndLine - info.FirstLine > serialfile::kLaneBufferLines) {
        if (error)
            *error = serialfile::kLaneLinesText;
        return false;
    }
    lines.assign(info.EndLine - info.FirstLine, SerialLaneLine_T{});
    SerialLaneBuild build(packets, params, info, lines, result, error);
    if (params.majorVersion <= 1)
        return build.Forward(element);
    return build.Backward(element, upload, block);
}

void CSerialLaneView::Reset()
{
    for (int i = 0; i < 2; ++i) {
        buffers_[i].clear();
        holds_[i] = false;
    }
    lastUsed_ = -1;
}

// Clears the block from whichever buffer holds it; a block that is not cached changes nothing.
void CSerialLaneView::Forget(std::uint32_t block)
{
    for (int i = 0; i < 2; ++i)
        if (holds_[i] && heldBlock_[i] == block) {
            buffers_[i].clear();
            holds_[i] = false;
        }
}

// Binary search, so the lanes must be sorted by line. Up to major version 1 it returns the first
// block ending after x, later the last block starting at or before x, and -1 if there is none. For
// blocks 0-99 and 100-199, x = 100 gives index 1 either way. The caller still has to check that x
// lies inside the block.
std::int64_t CSerialLaneView::FindBlock(std::uint64_t x, std::uint32_t majorVersion,
                                        const std::vector<_SerialTraceLaneInfo>& lanes)
{
    if (majorVersion <= 1) {
        auto it = std::upper_bound(lanes.begin(), lanes.end(), x,
                                   [](std::uint64_t v, const _SerialTraceLaneInfo& l) { return v < l.EndLine; });
        return it == lanes.end() ? -1 : it - lanes.begin();
    }
    auto it = std::upper_bound(lanes.begin(), lanes.end(), x,
                               [](std::uint64_t v, const _SerialTraceLaneInfo& l) { return v < l.FirstLine; });
    return it == lanes.begin() ? -1 : (it - lanes.begin()) - 1;
}

// The line counts from the first block's first line. An empty line comes back for anything out of
// range, unavailable or failed to build. The result is written only when a block is built, not
// when a cached one answers.
SerialLaneLine_T CSerialLaneView::GetLaneLine(std::int64_t line, const ISerialPacketSource& packets,
                                              const SerialLaneParams& params,
                                              const std::vector<_SerialTraceLaneInfo>& lanes,
                                              const std::vector<_SerialTraceLineElement>& elements,
                                              const std::function<void(std::uint32_t block)>& prioritize,
                                              SerialLaneBuildResult* result)
{
    const SerialLaneLine_T empty;
    if (lanes.empty() || line < 0)
        return empty;
    const std::uint64_t x = std::uint64_t(line) + lanes.front().FirstLine;
    for (int b = 0; b < 2; ++b) {
        if (holds_[b] && x >= held_[b].FirstLine && x < held_[b].EndLine) {
            const std::uint64_t i = x - held_[b].FirstLine;
            return i < buffers_[b].size() ? buffers_[b][i] : empty;
        }
    }
    const std::int64_t block = FindBlock(x, params.majorVersion, lanes);
    if (block < 0)
        return empty;
    const _SerialTraceLaneInfo& info = lanes[static_cast<std::size_t>(block)];
    if (x < info.FirstLine || x >= info.EndLine)
        return empty;
    // Nothing is cached here, so a later call for the same line tries again after the caller has
    // been told which block is wanted.
    if (info.FirstPacket < params.firstSaved ||
        !packets.IsPacketAvailable(info.FirstPacket - params.firstSaved)) {
        if (prioritize)
            prioritize(static_cast<std::uint32_t>(block));
        return empty;
    }
    // Overwrites the buffer that was not built last, so the two most recent builds stay cached. A
    // cache hit does not change this order.
    const int b = lastUsed_ == 0 ? 1 : 0;
    SerialLaneBuildResult built;
    const _SerialTraceLineElement element =
        static_cast<std::size_t>(block) < elements.size() ? elements[static_cast<std::size_t>(block)] : _SerialTraceLineElement{};
    // Released before the build because that overwrites the buffer. After a failure the buffer
    // stays unheld and partial lines are never served.
    holds_[b] = false;
    if (!BuildLaneLines(packets, params, info, element, false, static_cast<std::uint32_t>(block), buffers_[b], built))
        return empty;
    holds_[b] = true;
    held_[b] = info;
    heldBlock_[b] = static_cast<std::uint32_t>(block);
    lastUsed_ = b;
    if (result)
        *result = built;
    return buffers_[b][x - info.FirstLine];
}
