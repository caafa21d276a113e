/*
 * Turns a link status reply into two forms, printed register tables and a decoded view. ReadReply
 * splits the payload into an upstream and a downstream block, and BuildReport and DecodeView both
 * fetch their values from these through Reply::Register. BuildReport walks the offsets upward,
 * asks Classify how a register is shown and lets Builder frame the rows with headers and borders.
 * ChangedLines works on two finished reports and sees only their text. The functions keep no state
 * between calls.
 */
#include "comm/LinkStatusReport.h"

#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace linkstatus {
namespace {

// Selects the value columns of a row: B adds the lane bits, V leaves the binary column blank, T
// splits the value into four bytes, L into the upper 24 bits and the low byte, and C and Debug
// print the bare value.
enum class Style { B, V, T, L, C, Debug, Skip };

struct Row {
    Style style = Style::Skip;
    std::string name;
    const char* access = "";
    int lane = -1;   // a lane row
};

// Lane registers come in runs of eight, 4 bytes apart, so the lane follows from the distance to
// the first one: 0x080 in the run from 0x078 is (0x080 - 0x078) / 4 = lane 2. Offsets in the gaps
// between the runs end up as reserved rows.
Row Classify(std::uint32_t o, const Options& opt) {
    auto lane = [o](std::uint32_t first) { return static_cast<int>((o - first) / 4); };
    switch (o) {
    case 0x000: return {Style::B, "Active lane override", "R/W"};
    case 0x004: return {Style::B, "Active lane value", "R/W"};
    case 0x008: return {Style::V, "Lane reversal", "R/W"};
    case 0x010: return {Style::B, "Polarity override", "R/W"};
    case 0x014: return {Style::B, "Polarity value", "R/W"};
    case 0x018: return {Style::B, "Scrambling override", "R/W"};
    case 0x01C: return {Style::B, "Scrambling value", "R/W"};
    case 0x020: return {Style::V, "Scrambling version", "R/W"};
    // The empty Row has style Skip, which BuildReport drops before it looks at showAll; a Debug
    // row would still appear there.
    case 0x028: return opt.loopbackRow ? Row{Style::B, "Loopback for lanes 0-7", "R/W"} : Row{};
    case 0x030: return {Style::V, "Power down", "R  "};
    case 0x034: return {Style::V, "Channel bonding done", "R  "};
    case 0x038: return {Style::B, "Active lanes", "R  "};
    case 0x03C: return {Style::B, "Active polarity", "R  "};
    case 0x048: return {Style::B, "Auto detected link", "R  "};
    case 0x04C: return {Style::B, "Auto detected lane", "R  "};
    case 0x050: return {Style::B, "Auto detected polarity", "R  "};
    case 0x05C: return {Style::V, "Autodetection status", "R  "};
    case 0x060: return {Style::B, "Lane synced", "R  "};
    case 0x064: return {Style::V, "RX loss of sync", "R  "};
    case 0x00C:
    case 0x024:
    case 0x040:
    case 0x044:
    case 0x054:
    case 0x058:
    case 0x068: return {Style::Debug, "Reserved", "R  "};
    default: break;
    }
    if (o >= 0x078 && o <= 0x094) return {Style::T, plat::Format("Training result lane %u", lane(0x078)), "R  ", lane(0x078)};
    if (o >= 0x118 && o <= 0x134) return {Style::L, plat::Format("Training result lane %u", lane(0x118)), "R  ", lane(0x118)};
    if (o >= 0x1B8 && o <= 0x1D4)
        return {Style::Debug, plat::Format("Debug, current_state lane %u", lane(0x1B8)), "", lane(0x1B8)};
    if (o >= 0x258 && o <= 0x274)
        return {Style::Debug, plat::Format("Debug, extract_state lane %u", lane(0x258)), "", lane(0x258)};
    if (o >= 0x2F8 && o <= 0x314) return {Style::C, plat::Format("TS1 counter lane %d", lane(0x2F8)), "R  ", lane(0x2F8)};
    if (o >= 0x398 && o <= 0x3B4) return {Style::C, plat::Format("TS2 counter lane %d", lane(0x398)), "R  ", lane(0x398)};
    return {Style::Debug, "Reserved", ""};
}

const std::vector<std::string> kGeneralHeader = {
    "___________________________________________________________________________________________________",
    "|           |       |                             |        Downstream     |         Upstream      |",
    "|           |       |                             |_______________________|_______________________|",
    "|  Address  |  R/W  |  Description                |   Value    |  Binary  |   Value    |  Binary  |",
    "|___________|_______|_____________________________|____________|__________|____________|__________|"};
const std::vector<std::string> kTrainingHeader = {
    "_______________________________________________________________________________________________________________________________________",
    "|           |       |                             |              Downstream                 |              Upstream                   |",
    "|           |       |                             |_________________________________________|_________________________________________|",
    "|  Address  |  R/W  |  Description                |   Value    | Data | N_FTS | Lane | Link |   Value    | Data | N_FTS | Lane | Link |",
    "|           |       |                             |            | rate |       |      |      |            | rate |       |      |      |",
    "|___________|_______|_____________________________|____________|______|_______|______|______|____________|______|_______|______|______|"};
const std::vector<std::string> kLinkControlHeader = {
    "_______________________________________________________________________________________________________________________",
    "|           |       |                             |           Downstream            |           Upstream              |",
    "|           |       |                             |_________________________________|_________________________________|",
    "|  Address  |  R/W  |  Description                |   Value    | Reserved |  Link   |   Value    | Reserved |  Link   |",
    "|           |       |                             |            |          | control |            |          | control |",
    "|___________|_______|_____________________________|____________|__________|_________|____________|__________|_________|"};
const std::vector<std::string> kCounterHeader = {
    "_____________________________________________________________________________",
    "|           |       |                             | Downstream |  Upstream  |",
    "|           |       |                             |____________|____________|",
    "|  Address  |  R/W  |  Description                |   Value    |   Value    |",
    "|___________|_______|_____________________________|____________|____________|"};

// Collects the lines and remembers the bottom border of the table that is open, so that the
// closing line matches the header it was opened with.
class Builder {
public:
    std::vector<Line> lines;

    void Empty(int count) {
        for (int i = 0; i < count; ++i) lines.push_back({});
    }
    void Section(int empties, const char* title, const std::vector<std::string>& header) {
        Empty(empties);
        if (title) {
            Line t{title};
            t.bold = true;
            lines.push_back(t);
        }
        for (std::size_t i = 0; i < header.size(); ++i) {
            Line h{header[i]};
            h.underline = i == 0;
            h.headerBackground = true;
            lines.push_back(h);
        }
        // The last header line has the column bars in the right places. With its underscores
        // blanked it gives an empty first row; unchanged it is kept as the bottom border.
        std::string border = header.back();
        std::replace(border.begin(), border.end(), '_', ' ');
        Line b{border};
        b.rowBackground = true;
        lines.push_back(b);
        bottom_ = header.back();
        open_ = true;
    }
    void Close() {
        // Closing twice is harmless: BuildReport closes again before the debug table although the
        // last lane may already have done so.
        if (!open_) return;
        Line l{bottom_};
        l.rowBackground = true;
        lines.push_back(l);
        open_ = false;
    }
    void Add(Line line) {
        line.rowBackground = true;
        lines.push_back(std::move(line));
    }
    bool IsOpen() const { return open_; }

private:
    std::string bottom_;
    bool open_ = false;
};

} // namespace

std::optional<std::uint32_t> Reply::Register(const std::vector<std::uint8_t>& block, std::uint32_t offset) {
    // The offset is compared first so that the unsigned subtraction cannot wrap. In a block of 10
    // bytes offset 4 is readable, while offset 8 leaves only 2 bytes and gives nullopt.
    if (offset > block.size() || block.size() - offset < 4) return std::nullopt;
    std::uint32_t v;
    // Copied bytewise because the offset need not be aligned for a 32-bit read; the value is taken
    // in host byte order.
    std::memcpy(&v, block.data() + offset, 4);
    return v;
}

std::optional<Reply> ReadReply(const std::uint8_t* payload, std::size_t length) {
    if (!payload || length < 4) return std::nullopt;
    std::uint32_t n;
    std::memcpy(&n, payload, 4);
    // Each block has its place from the count; a short payload cuts the
    // blocks where it ends, never moves them.
    const std::size_t half = n / 2;
    // With n = 16 and 10 bytes after the count word, half is 8: upstream gets 8 bytes and
    // downstream the remaining 2. With only 6 bytes, upstream gets 6 and downstream none.
    const std::size_t held = length - 4;
    const std::size_t up = std::min(half, held);
    const std::size_t down = held > half ? std::min(half, held - half) : 0;
    Reply r;
    r.upstream.assign(payload + 4, payload + 4 + up);
    // The start of the downstream block is computed only when it holds bytes, as it could
    // otherwise point beyond the payload.
    if (down) r.downstream.assign(payload + 4 + half, payload + 4 + half + down);
    return r;
}

std::string LaneBits(std::uint32_t value, int laneCount) {
    std::string s = "xxxxxxxx";
    // The clamp keeps the index 7 - lane inside the eight characters. Lane 0 is the right-most
    // one: value 0x05 with 4 lanes gives "xxxx0101".
    const int lanes = std::clamp(laneCount, 0, 8);
    for (int lane = 0; lane < lanes; ++lane) s[static_cast<std::size_t>(7 - lane)] = (value >> lane) & 1u ? '1' : '0';
    return s;
}

std::vector<Line> BuildReport(const Reply& reply, int laneCount, const Options& opt) {
    const int lanes = laneCount <= 0 ? 8 : std::min(laneCount, 8);
    // The lane whose row ends a lane table. A width of 4 gives lane 3 when closeAtLaneCount is set
    // and showAll is not; otherwise it is lane 7.
    const int lastLane = opt.showAll || !opt.closeAtLaneCount ? 7 : lanes - 1;
    Builder b;
    // Debug rows are held back here and printed in a table of their own, so they don't break up
    // the tables they lie between.
    std::vector<Line> debug;
    // Limited by the shorter block, so both registers exist at every offset visited and the
    // unchecked dereferences below hold. If one block has 100 bytes, the last row is at offset 96.
    const std::uint32_t end = static_cast<std::uint32_t>(
        std::min<std::size_t>(kReportEnd, std::min(reply.upstream.size(), reply.downstream.size())));
    for (std::uint32_t o = 0; o + 4 <= end; o += 4) {
        // Table edges are handled before any row is filtered out: 0x068 is a reserved row, dropped
        // without showAll, yet it still has to close the general table.
        switch (o) {
        case 0x000: b.Section(2, "General registers:", kGeneralHeader); break;
        case 0x068: b.Close(); break;
        case 0x078: b.Section(2, "Training result registers:", kTrainingHeader); break;
        case 0x118: b.Section(1, nullptr, kLinkControlHeader); break;
        case 0x2F8: b.Section(2, "TS1 counter registers:", kCounterHeader); break;
        case 0x398: b.Section(2, "TS2 counter registers:", kCounterHeader); break;
        default: break;
        }
        const Row row = Classify(o, opt);
        if (row.style == Style::Skip) continue;
        // Rows without a lane carry -1 and so never count as absent. For a width of 4, lanes 4 to
        // 7 do.
        const bool absentLane = row.lane >= lanes;
        if ((row.style == Style::Debug || absentLane) && !opt.showAll) continue;
        const std::uint32_t d = *Reply::Register(reply.downstream, o), u = *Reply::Register(reply.upstream, o);
        // The padding matches the header tables, with 11, 7 and 29 characters between the bars; a
        // longer description would push the value columns out of line.
        Line line{plat::Format("| 1?40.%.4X |  %-5s| %-28s|", o, row.access, row.name.c_str())};
        switch (row.style) {
        case Style::B:
            line.text += plat::Format(" 0x%.8X | %s | 0x%.8X | %s |", d, LaneBits(d, lanes).c_str(), u,
                                      LaneBits(u, lanes).c_str());
            break;
        case Style::V: line.text += plat::Format(" 0x%.8X |          | 0x%.8X |          |", d, u); break;
        case Style::T:
            // The bytes go from high to low under data rate, N_FTS, lane and link: 0x12345678
            // prints 0x12, 0x34, 0x56 and 0x78.
            line.text += " " + plat::Format("0x%.8X | 0x%.2X | 0x%.2X  | 0x%.2X | 0x%.2X | 0x%.8X | 0x%.2X | 0x%.2X  | "
                                            "0x%.2X | 0x%.2X |",
                                            d, d >> 24, (d >> 16) & 0xFF, (d >> 8) & 0xFF, d & 0xFF, u, u >> 24,
                                            (u >> 16) & 0xFF, (u >> 8) & 0xFF, u & 0xFF);
            break;
        case Style::L:
            // 0x12345678 prints 0x123456 as reserved and 0x78 as link control.
            line.text += " " + plat::Format("0x%.8X | 0x%.6X |  0x%.2X   | 0x%.8X | 0x%.6X |  0x%.2X   |", d, d >> 8,
                                            d & 0xFF, u, u >> 8, u & 0xFF);
            break;
        default: line.text += plat::Format(" 0x%.8X | 0x%.8X |", d, u); break;
        }
        line.strikeAddress = absentLane && opt.strikeAbsentLanes;
        if (row.style == Style::Debug) {
            line.rowBackground = true;
            debug.push_back(std::move(line));
            continue;
        }
        b.Add(std::move(line));
        // Debug rows have left the loop body by now, so their lane numbers cannot close a table.
        if (row.lane == lastLane) b.Close();
    }
    if (opt.showAll && !debug.empty()) {
        b.Close();
        // The counter header fits because debug rows also have one plain value per direction.
        b.Section(2, "Debug and Reserved registers:", kCounterHeader);
        for (Line& l : debug) b.lines.push_back(std::move(l));
        b.Close();
    }
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // report would be copied.
    return std::move(b.lines);
}

// Only equal indices are compared, so an added row shifts every later comparison. Lines beyond the
// end of the previous report stay unmarked, which means an empty previous report marks nothing.
std::vector<bool> ChangedLines(const std::vector<Line>& previous, const std::vector<Line>& current) {
    std::vector<bool> changed(current.size(), false);
    for (std::size_t i = 0; i < current.size() && i < previous.size(); ++i)
        changed[i] = previous[i].text != current[i].text;
    return changed;
}

// Registers outside the blocks read as 0, so an empty reply gives width 0 and Unknown states. The
// width has to be settled first, because the order, polarity and scrambling results all depend on
// it.
View DecodeView(const Reply& reply) {
    View v;
    const auto reg = [](const std::vector<std::uint8_t>& block, std::uint32_t o) {
        return Reply::Register(block, o).value_or(0);
    };
    const std::uint32_t ua = reg(reply.upstream, 0x038) & 0xFF, da = reg(reply.downstream, 0x038) & 0xFF;
    // Both ends must report the same lanes, and these must run from lane 0 without gaps: 0x0F on
    // both gives 4, whereas 0x0F against 0x03, or 0x05 on both, leaves 0.
    if (ua == da) {
        switch (ua) {
        case 0x01: v.width = 1; break;
        case 0x03: v.width = 2; break;
        case 0x0F: v.width = 4; break;
        case 0xFF: v.width = 8; break;
        default: break;
        }
    }
    const std::uint32_t us = reg(reply.upstream, 0x05C), ds = reg(reply.downstream, 0x05C);
    v.upstreamPolarity = static_cast<std::uint8_t>(reg(reply.upstream, 0x050));
    v.downstreamPolarity = static_cast<std::uint8_t>(reg(reply.downstream, 0x050));
    auto order = [&](std::uint32_t status) {
        if (v.width == 0) return Order::Unknown;
        // Bits 3 and 4 of the status: 0x08 is normal and 0x18 reversed. With bit 3 clear the order
        // is not yet known, whatever bit 4 says.
        const std::uint32_t m = status & 0x18;
        return m == 8 ? Order::Normal : m == 24 ? Order::Reversed : Order::NeedsTraining;
    };
    v.upstreamOrder = order(us);
    v.downstreamOrder = order(ds);
    auto polarity = [&](std::uint32_t status, bool* visible) {
        for (int k = 0; k < 8; ++k) {
            // The smallest width that includes lane k. At width 4 lanes 0 to 3 are visible,
            // provided that status bit 0 is set.
            const int needed = k == 0 ? 1 : k == 1 ? 2 : k <= 3 ? 4 : 8;
            visible[k] = (status & 1u) && v.width >= needed;
        }
        if (v.width == 0) return Order::Unknown;
        return (status & 1u) ? Order::Normal : Order::NeedsTraining;
    };
    v.upstreamPolarityText = polarity(us, v.upstreamLaneVisible);
    v.downstreamPolarityText = polarity(ds, v.downstreamLaneVisible);
    // Bits 1 and 2 of the status: 0x06 gives 3 and 0x02 gives 1. Ends that differ, or agree on 0
    // or 2, count as needing training.
    const std::uint32_t usc = (us >> 1) & 3, dsc = (ds >> 1) & 3;
    if (v.width == 0) v.scrambling = Scrambling::Unknown;
    else if (usc == dsc && usc == 3) v.scrambling = Scrambling::Rev10;
    else if (usc == dsc && usc == 1) v.scrambling = Scrambling::Rev10a;
    else v.scrambling = Scrambling::NeedsTraining;
    return v;
}

// Returns string literals, so the pointer stays valid and must not be freed.
const char* OrderText(Order o) {
    switch (o) {
    case Order::Normal: return "Lanes in Normal Order";
    case Order::Reversed: return "Lanes Reversed";
    case Order::NeedsTraining: return "Requiers training to detect";
    default: return "Unknown";
    }
}

const char* ScramblingText(Scrambling s) {
    switch (s) {
    case Scrambling::Rev10: return "Spec Rev 1.0 Compatibility Mode";
    case Scrambling::Rev10a: return "Spec Rev 1.0a Compatibility Mode";
    case Scrambling::NeedsTraining: return "Requiers training to detect";
    default: return "Unknown";
    }
}

} // namespace linkstatus
