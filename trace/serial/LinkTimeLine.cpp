/*
 * Turns packet records into times, times into zoom, scroll and slider positions, and both into the
 * texts shown for a packet. Packet times are in calculation units, which are view units multiplied
 * by the lane factor; the zoom, pan and scroll functions work in view units, so a caller converts
 * between them. A build of the checkpoint table calls Begin, then Record for the packets in order,
 * and FindStart later lets a pass begin close to the view instead of at packet 0.
 */
#include "trace/serial/LinkTimeLine.h"
#include "model/CModelDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace linktime {

// A symbol time counts as this many units, which keeps part of the fraction when a packet does not
// fill whole symbol times: at 16 lanes 10 symbols take 10 * 4 / 16 = 2 units, half a symbol time.
std::uint32_t LaneFactor(std::uint32_t linkWidth)
{
    switch (linkWidth) {
    case 12: return 3;
    case 16: return 4;
    case 32: return 8;
    default: return 2;
    }
}

// PacketClock::Step works out the same truncated quotient inline, and PacketInfoHtml subtracts
// this one from a packet's end, so the two must stay equal.
std::uint32_t PacketDuration(std::uint32_t symbols, std::uint32_t laneFactor, std::uint32_t linkWidth)
{
    if (!IsDrawableWidth(linkWidth))
        return 0;
    return symbols * laneFactor / linkWidth;
}

std::uint32_t NextOffset(const _SerialTracePacketInfo* records, std::uint32_t i, std::uint32_t count,
                         std::uint32_t firstOffset, std::uint32_t dataSize)
{
    return i + 1 < count ? records[i + 1].Offset : firstOffset + dataSize;
}

std::uint32_t CheckpointTable::Step(std::uint32_t packetCount)
{
    if (packetCount == 0)
        return 1;
    // 3000 packets give 3000 / 1024 = 2, so entries fall on packets 0, 2 and so on up to 2046;
    // Record drops the later multiples, which lie past the table.
    return std::max<std::uint32_t>(1, packetCount / std::min(packetCount, kMaxCheckpoints));
}

void CheckpointTable::Begin(std::uint32_t packetCount)
{
    entries_.assign(std::min(packetCount, kMaxCheckpoints), Checkpoint{});
}

void CheckpointTable::Record(std::uint32_t packet, std::uint32_t step, const RunningTimes& before,
                             const RunningTimes& after)
{
    if (step == 0 || packet % step != 0)
        return;
    const std::uint32_t e = packet / step;
    if (e >= entries_.size() || entries_[e].packet != -1)
        return;
    // Before packet 0 both times are still -1, so entry 0 keeps the times after it, and FindStart
    // takes the origin from them.
    const RunningTimes& t = e == 0 ? after : before;
    entries_[e] = {std::int32_t(packet), t.up, t.down};
}

CheckpointTable::Start CheckpointTable::FindStart(std::int64_t viewStartC) const
{
    Start s;
    if (entries_.empty())
        return s;
    const Checkpoint& first = entries_[0];
    if (first.up >= 0 && first.down >= 0)
        s.origin = std::min(first.up, first.down);
    else if (first.up >= 0)
        s.origin = first.up;
    else if (first.down >= 0)
        s.origin = first.down;
    // Searches from the last entry down, so that the pass has few packets to step through. Entry 0
    // is left out because its times already include packet 0, and an entry with a direction still
    // at -1 is no usable start.
    for (std::size_t i = entries_.size(); i-- > 1;) {
        const Checkpoint& c = entries_[i];
        if (c.packet >= 0 && c.up >= 0 && c.down >= 0 && c.up <= viewStartC && c.down <= viewStartC) {
            s.packet = std::uint32_t(c.packet);
            s.times = {c.up, c.down};
            s.fromOrigin = false;
            return s;
        }
    }
    // A fresh Start drops the origin found above: the pass begins at packet 0 with both times at
    // -1.
    return Start{};
}

double ZoomFromSlider(int position, int sliderMax, std::int64_t span)
{
    if (position < 2 || span <= 0 || sliderMax <= 0)
        return 1.0;
    // Zoom stops at span / 32, where about 32 view units stay visible. With span 3200 and
    // sliderMax 100, position 50 gives 0.5 * 3200 / 32 = 50.
    const double most = std::floor(double(span / 32));
    const double z = std::min(most, std::floor(double(position) / double(sliderMax) * double(span) / 32.0));
    // A span under 32 (or a slider low in its range) would give 0: keep 1.
    return std::max(z, 1.0);
}

int SliderFromZoom(double zoom, int sliderMax, std::int64_t span)
{
    if (span <= 0 || sliderMax < 1)
        return 1;
    const double p = std::floor(double(sliderMax) * zoom * 32.0 / double(span));
    return int(std::clamp(p, 1.0, double(sliderMax)));
}

double ZoomForRange(std::int64_t span, std::int64_t dt)
{
    // 0 means there is no range to zoom to, so a caller must test for it before using the result
    // as a zoom.
    if (dt == 0 || span <= 0)
        return 0.0;
    const double most = double(span / 32);
    const double z = std::min(most, std::fabs(std::floor(double(span) / double(dt))));
    return std::max(z, 1.0);
}

std::int64_t VisibleSpan(std::int64_t span, double zoom)
{
    // The fraction of the zoom is dropped: span 1000 at zoom 3.7 shows 1000 / 3 = 333. The test
    // below also keeps a zoom of 0 from dividing.
    const std::int64_t z = std::int64_t(std::floor(zoom));
    return z < 1 ? span : span / z;
}

std::int64_t LimitViewStart(std::int64_t viewStart, std::int64_t span, double zoom)
{
    const std::int64_t highest = std::max<std::int64_t>(span - VisibleSpan(span, zoom), 0);
    return std::clamp<std::int64_t>(viewStart, 0, highest);
}

ScrollState ScrollForZoom(std::int64_t span, double zoom, std::int64_t viewStart)
{
    ScrollState s;
    s.maximum = int(std::clamp<std::int64_t>(span, 0, 0x7FFFFFFE));
    const double range = double(s.maximum) + 1.0;
    s.page = int(std::max(std::floor(range / std::max(zoom, 1.0)), 1.0));
    s.position = ScrollPositionFor(s, viewStart, span);
    return s;
}

int ScrollPositionFor(const ScrollState& s, std::int64_t viewStart, std::int64_t span)
{
    if (span <= 0)
        return s.minimum;
    const double range = double(s.maximum) - double(s.minimum) + 1.0;
    const double p = std::floor(range * double(viewStart) / double(span));
    const double highest = double(s.maximum) + 1.0 - double(s.page);
    return int(std::clamp(p, double(s.minimum), std::max(highest, double(s.minimum))));
}

std::int64_t ViewStartFromScroll(const ScrollState& s, std::int64_t span, double zoom)
{
    // The last scroll position maps straight to the highest view start, as rounding down would
    // stop short of it: span 999 at zoom 4 has page 250, and position 750 would give 999 * 750 /
    // 1000 = 749 instead of 750.
    if (s.position >= s.maximum - (s.page - 1))
        return std::max<std::int64_t>(span - VisibleSpan(span, zoom), 0);
    const double range = double(s.maximum) - double(s.minimum) + 1.0;
    return std::int64_t(std::floor(double(span) * double(s.position) / range));
}

int SliderMaximum(std::int64_t span)
{
    if (span <= 0)
        return 1000;
    return int(std::clamp<std::int64_t>(span / 32, 1, 0x7FFFFFFF));
}

std::int64_t PanViewStart(std::int64_t marker, std::int64_t originOffset, std::int64_t span, double zoom)
{
    if (span <= 0 || zoom <= 0)
        return 0;
    // Span 1000 at zoom 4 gives floor(125 - 0.5) = 124, so a marker at 500 starts the view at 376.
    const std::int64_t half = std::int64_t(std::floor(double(span) / zoom * 0.5 - 0.5));
    return LimitViewStart(marker + originOffset - half, span, zoom);
}

std::int64_t CentredViewStart(std::int64_t centre, std::int64_t span, double zoom)
{
    return LimitViewStart(centre - VisibleSpan(span, zoom) / 2, span, zoom);
}

std::int64_t DragTime(int x, int l, std::int64_t span, double zoom, std::int64_t viewStart)
{
    if (l <= 0 || zoom <= 0)
        return viewStart;
    return viewStart + std::int64_t(std::floor(double(x) / double(l) * double(span) / zoom));
}

double DragZoom(int x1, int x2, int l, std::int64_t span, double zoom, std::int64_t viewStart, std::int64_t& t1)
{
    if (x2 < x1)
        std::swap(x1, x2);
    // t1 is set even when the result is 0. With l 400, span 1000, zoom 2 and view start 50, a drag
    // from 100 to 300 gives the times 175 and 425, so the zoom is 1000 / 250 = 4.
    t1 = DragTime(x1, l, span, zoom, viewStart);
    const std::int64_t t2 = DragTime(x2, l, span, zoom, viewStart);
    return t1 == t2 ? 0.0 : ZoomForRange(span, t2 - t1);
}

std::string FormatSeconds(double seconds)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9f", seconds);
    std::string t = buffer;
    if (t.size() < 7)   // never for "%.9f"; keeps the cuts below in range
        return t;
    // 1234.567890123 is cut into "1234.567", "890" and "123"; the first part is split again before
    // its last 7 characters, giving " 1 234.567 890 123s". The leading blank stands where a minus
    // sign would.
    const std::string low = t.substr(t.size() - 3);
    const std::string mid = t.substr(t.size() - 6, 3);
    std::string rest = t.substr(0, t.size() - 6);
    const std::size_t keep = std::min<std::size_t>(7, rest.size());
    std::string out = rest.substr(rest.size() - keep) + " " + mid + " " + low;
    rest.erase(rest.size() - keep);
    if (!rest.empty())
        out = rest + " " + out;
    if (out.front() != '-')
        out.insert(out.begin(), ' ');
    return out + "s";
}

std::string FormatTime(std::int64_t value, int timeMode, std::uint32_t clockPeriodPs)
{
    if (timeMode == 0)
        return std::to_string(value) + " sym";
    return FormatSeconds(double(value) * double(clockPeriodPs) * 1e-12);
}

std::vector<std::vector<std::string>> TypeNamesOf(const CModelDefinition* model)
{
    std::vector<std::vector<std::string>> names;
    if (!model)
        return names;
    const std::string* table = nullptr;
    int columns = 0, rows = 0;
    model->GetPacketTypeNames(table, columns, rows);
    if (!table || columns <= 0 || rows < 0)
        return names;
    names.assign(std::size_t(columns), {});
    // rows does not count the class name row, so r runs up to and including rows, and the table
    // must hold rows + 1 rows.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r <= rows; ++r)
            names[std::size_t(c)].push_back(table[std::size_t(r) * std::size_t(columns) + std::size_t(c)]);
    return names;
}

std::string PacketTypeName(std::uint16_t flags, const std::vector<std::vector<std::string>>& typeNames,
                           bool haveModel)
{
    if (!haveModel)
        return kUndefinedText;
    const int cls = (flags >> 8) & 0xF;
    if (cls == 1)
        return kLogicIdleText;
    if (cls < 2 || cls > 5 || std::size_t(cls - 2) >= typeNames.size() || typeNames[std::size_t(cls - 2)].empty())
        return kUndefinedText;
    const std::vector<std::string>& column = typeNames[std::size_t(cls - 2)];
    std::string name = column[0];
    // Flags 0x0203 mean class 2, column 0, and sub-type 3, row 4. A sub-type past the column or
    // without a name leaves the class name alone.
    const std::size_t sub = flags & 0xFFu;
    if (sub < column.size() - 1 && !column[sub + 1].empty())
        name += " " + column[sub + 1];
    return name;
}

std::string PacketInfoHtml(const TooltipArea& area, const TraceFacts& facts, std::int64_t timeZero, int timeMode,
                           bool haveModel)
{
    const std::int64_t f = LaneFactor(facts.linkWidth);
    const std::int64_t z = timeZero * f;
    const std::int64_t d = PacketDuration(area.symbols, std::uint32_t(f), facts.linkWidth);
    const std::int64_t t = area.end;
    std::int64_t end = 0, start = 0;
    // Adding f / 2 rounds to the nearest view unit; the start gets one unit more. With f 4, time
    // zero 0, end 41 and duration 16, the end is 43 / 4 = 10 and the start 28 / 4 = 7. A packet
    // ending at or before time zero is truncated towards zero instead.
    if (t - z > 0) {
        end = std::int64_t(double(t - z + f / 2) / double(f));
        start = std::int64_t(double(t - d - z + f / 2 + 1) / double(f));
    } else {
        end = std::int64_t(double(t - z) / double(f));
        start = std::int64_t(double(t - d - z + 1) / double(f));
    }
    // The number is relative to the trigger: the unsigned difference wraps and the signed cast
    // brings it back, so packet 5 with trigger 8 shows -3.
    const std::string rows[] = {
        "<table border=1>",
        "<tr><td colspan=2><center><h2>Packet Info</h2></center></td></tr>",
        "<tr><td>Number</td><td>" + std::to_string(std::int32_t(area.packet - facts.triggerIndex)) + "</td></tr>",
        "<tr><td>Start Time</td><td>" + FormatTime(start, timeMode, facts.clockPeriodPs) + "</td></tr>",
        "<tr><td>End Time</td><td>" + FormatTime(end, timeMode, facts.clockPeriodPs) + "</td></tr>",
        "<tr><td>Length</td><td>" + std::to_string(std::int32_t(area.symbols)) + " symbols</td></tr>",
        "<tr><td>Type</td><td>" + PacketTypeName(area.flags, facts.typeNames, haveModel) + "</td></tr>",
        "</table>",
    };
    std::string html;
    for (const std::string& r : rows)
        html += r + "\r\n";
    html.erase(html.size() - 2);
    return html;
}

} // namespace linktime
