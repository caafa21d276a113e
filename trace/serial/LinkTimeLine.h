#pragma once
// The arithmetic of the link time line: lane factor, packet timing, the
// time-to-pixel mapping, the checkpoint table, zoom, pan and slider steps,
// the time texts, the packet type names and the "Packet Info" text. No
// drawing and no threads here (see CLinkTimeLineWorker).

#include "trace/serial/ILinkPacketRecords.h"

class CModelDefinition;

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace linktime {

inline constexpr int kMarkerCount = 5;              // halt, trigger, Z, Y, X
inline constexpr std::int64_t kMarkerUnset = -(std::int64_t(1) << 31);
inline constexpr std::uint32_t kMaxCheckpoints = 1024;
inline constexpr int kClassCount = 5;               // TLP, DLLP, PLP, other, undefined
inline constexpr const char* kCalculatingText = "Calculating ";
inline constexpr const char* kUndefinedText = "Undefined";
inline constexpr const char* kLogicIdleText = "Logic Idle";

// What the time line copies of the attached trace on the GUI thread.
struct TraceFacts {
    std::uint32_t triggerIndex = 0;
    std::uint32_t clockPeriodPs = 0;
    std::uint32_t linkWidth = 0;
    std::uint32_t traceDataSize = 0;
    // The model's packet type names: one column per class (TLP, DLLP, PLP,
    // other), row 0 the class name, row r the name of sub-type r - 1.
    // Empty when no model is reached.
    std::vector<std::vector<std::string>> typeNames;
};

// 3 for 12 lanes, 4 for 16, 8 for 32, 2 otherwise.
std::uint32_t LaneFactor(std::uint32_t linkWidth);
// A width the time line can draw: 1 to 32 lanes (anything else draws nothing).
inline bool IsDrawableWidth(std::uint32_t linkWidth) { return linkWidth >= 1 && linkWidth <= 32; }

// Direction (true upstream) and class index 0 to 4 of a record's flags.
inline bool IsUpstream(std::uint16_t flags) { return (flags & 0x1000u) != 0; }
inline int ClassIndex(std::uint16_t flags)
{
    const int cls = (flags >> 8) & 0xF;
    return cls >= 2 && cls <= 5 ? cls - 2 : 4;
}

// Symbols of a packet from its record offset p and the next offset q.
inline std::uint32_t PacketSymbols(std::uint32_t p, std::uint32_t q) { return ((q - p) * 8u - 80u) / 10u; }
// Duration in calculation units (0 for a width outside 1..32).
std::uint32_t PacketDuration(std::uint32_t symbols, std::uint32_t laneFactor, std::uint32_t linkWidth);

// Running times of the two directions (calculation units, -1 before a first packet).
struct RunningTimes {
    std::int64_t up = -1;
    std::int64_t down = -1;
};

// One timed packet.
struct TimedPacket {
    std::int64_t start = 0;   // calculation units
    std::int64_t end = 0;
    std::uint32_t symbols = 0;
    bool upstream = false;
    int classIndex = 4;
};

// Walks a record table in order, keeping the two running times. (Inline:
// the time line's passes step every packet of a trace.)
class PacketClock {
public:
    PacketClock(std::uint32_t laneFactor, std::uint32_t linkWidth)
        : factor_(laneFactor), width_(linkWidth), drawable_(IsDrawableWidth(linkWidth))
    {
        // A width of a power of two divides by a shift.
        for (int s = 0; s <= 5; ++s)
            if (linkWidth == (1u << s))
                shift_ = s;
    }
    // Packet with record rec, its next offset next; updates the times.
    TimedPacket Step(const _SerialTracePacketInfo& rec, std::uint32_t next)
    {
        TimedPacket t;
        t.upstream = IsUpstream(rec.Kind);
        t.classIndex = ClassIndex(rec.Kind);
        t.symbols = PacketSymbols(rec.Offset, next);
        const std::uint32_t duration = !drawable_ ? 0
                                       : shift_ >= 0 ? (t.symbols * factor_) >> shift_
                                                     : t.symbols * factor_ / width_;
        std::int64_t& running = t.upstream ? times.up : times.down;
        running = std::max<std::int64_t>(running, 0) + std::int64_t(rec.IdleTime) * factor_ + duration;
        t.end = running;
        t.start = running - duration;
        return t;
    }
    RunningTimes times;

private:
    std::uint32_t factor_;
    std::uint32_t width_;
    bool drawable_;
    int shift_ = -1;
};

// The next offset of packet i (the last one: first offset + data size).
std::uint32_t NextOffset(const _SerialTracePacketInfo* records, std::uint32_t i, std::uint32_t count,
                         std::uint32_t firstOffset, std::uint32_t dataSize);

// Mapping of a calculation-unit time to a column (before the 5-pixel margin).
struct Mapping {
    int width = 0;                // client width W
    std::int64_t viewStartC = 0;  // view start x lane factor
    std::int64_t spanC = 0;       // span x lane factor
    double zoom = 1.0;
    int L() const { return width - 11; }
    int Edge() const { return width - 10; }
    std::int64_t X(std::int64_t t) const
    {
        if (spanC <= 0 || L() <= 0)
            return -1;
        const double x = double(t - viewStartC) * double(L()) / double(spanC) * zoom;
        constexpr double kLimit = 4.0e18;
        if (!(x > -kLimit))
            return -std::int64_t(4e18);
        if (x > kLimit)
            return std::int64_t(4e18);
        return std::int64_t(x);   // truncated, as the picture's columns are
    }
};

// Mapping::X of times that mostly grow (the packet ends of one
// direction), with a division only when a time leaves the column of the
// one before. At zoom 1 with times and products below 2^53 the formula's
// doubles are exact up to its one rounded division, which never rounds a
// quotient across a whole number there: the column is the integer
// quotient, truncated towards zero. Anything else goes through Mapping::X.
class ColumnWalk {
public:
    explicit ColumnWalk(const Mapping& map)
        : map_(map), exact_(map.zoom == 1.0 && map.spanC > 0 && map.L() > 0 && map.spanC < kExact),
          viewStartC_(map.viewStartC), spanC_(map.spanC), l_(map.L()), limit_(exact_ ? kExact / map.L() : 0)
    {
    }
    std::int64_t X(std::int64_t t)
    {
        const std::int64_t d = t - viewStartC_;
        if (!exact_ || d < 0 || d >= limit_)
            return map_.X(t);
        const std::int64_t a = d * l_;
        if (a < low_ || a >= high_) {
            column_ = a / spanC_;
            low_ = column_ * spanC_;
            high_ = low_ + spanC_;
        }
        return column_;
    }

private:
    static constexpr std::int64_t kExact = std::int64_t(1) << 53;
    const Mapping& map_;
    bool exact_;
    // The mapping's figures and the largest exact distance, taken once.
    std::int64_t viewStartC_, spanC_, l_, limit_;
    std::int64_t column_ = 0, low_ = 0, high_ = 0;
};

// One checkpoint: a packet index and the running times before it.
struct Checkpoint {
    std::int32_t packet = -1;
    std::int64_t up = -1;
    std::int64_t down = -1;
};

class CheckpointTable {
public:
    static std::uint32_t Step(std::uint32_t packetCount);
    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    const Checkpoint& At(std::size_t i) const { return entries_[i]; }
    void Clear() { entries_.clear(); }
    // Starts a build for packetCount packets: min(n, 1024) unset entries.
    void Begin(std::uint32_t packetCount);
    // During a build: packet index before its step, with the times before it.
    void Record(std::uint32_t packet, std::uint32_t step, const RunningTimes& before, const RunningTimes& after);
    // Where a pass starts for the view start (calculation units): packet
    // index and running times; the origin from entry 0.
    struct Start {
        std::uint32_t packet = 0;
        RunningTimes times;
        std::int64_t origin = 0;
        bool fromOrigin = true;   // no usable entry: the origin comes from packet 0
    };
    Start FindStart(std::int64_t viewStartC) const;

private:
    std::vector<Checkpoint> entries_;
};

// Zoom and pan of a span in view units.
struct ZoomState {
    std::int64_t span = 0;
    double zoom = 1.0;
    std::int64_t viewStart = 0;
};
// min(floor(span / 32), floor(position / sliderMax x span / 32)), 1 below 2 or without span;
// never below 1.
double ZoomFromSlider(int position, int sliderMax, std::int64_t span);
// The slider position of a zoom (limited to 1..sliderMax).
int SliderFromZoom(double zoom, int sliderMax, std::int64_t span);
// Zoom to show a range of dt view units: min(floor(span/32), |floor(span/dt)|), at least 1; 0 when dt is 0.
double ZoomForRange(std::int64_t span, std::int64_t dt);
// The visible span floor(span / floor(zoom)) (span for a zoom under 1).
std::int64_t VisibleSpan(std::int64_t span, double zoom);
// view start limited to 0 .. span - visible span.
std::int64_t LimitViewStart(std::int64_t viewStart, std::int64_t span, double zoom);
// Horizontal scroll bar of the window.
struct ScrollState {
    int minimum = 0;
    int maximum = 0;
    int page = 1;
    int position = 0;
};
ScrollState ScrollForZoom(std::int64_t span, double zoom, std::int64_t viewStart);
int ScrollPositionFor(const ScrollState& s, std::int64_t viewStart, std::int64_t span);
std::int64_t ViewStartFromScroll(const ScrollState& s, std::int64_t span, double zoom);

// The bar's slider maximum for a span: floor(span / 32) within 1 .. 2^31 - 1
// (1000 without a span).
int SliderMaximum(std::int64_t span);
// View start to show a marker (view units + origin offset) in the middle, limited.
std::int64_t PanViewStart(std::int64_t marker, std::int64_t originOffset, std::int64_t span, double zoom);
// View start centred on centre, limited.
std::int64_t CentredViewStart(std::int64_t centre, std::int64_t span, double zoom);
// The time under client x of a Shift-drag: viewStart + floor(x / L x span / zoom).
std::int64_t DragTime(int x, int l, std::int64_t span, double zoom, std::int64_t viewStart);
// The zoom of a Shift-drag from x1 to x2 (client x, ordered inside): 0 when
// the two times agree (nothing to zoom).
double DragZoom(int x1, int x2, int l, std::int64_t span, double zoom, std::int64_t viewStart, std::int64_t& t1);

// Time texts: mode 0 "%lld sym", mode 1 seconds grouped in threes.
std::string FormatTime(std::int64_t value, int timeMode, std::uint32_t clockPeriodPs);
// The seconds text of a value already in seconds.
std::string FormatSeconds(double seconds);

// The model's packet type name table by class column (empty without a model).
std::vector<std::vector<std::string>> TypeNamesOf(const CModelDefinition* model);

std::string PacketTypeName(std::uint16_t flags, const std::vector<std::vector<std::string>>& typeNames,
                           bool haveModel);

// A box the packet-length pass drew (a tooltip area).
struct TooltipArea {
    std::uint32_t packet = 0;
    std::int64_t end = 0;        // calculation units
    std::uint32_t symbols = 0;
    std::uint16_t flags = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y < bottom; }
};

// "Packet Info" HTML of an area.
std::string PacketInfoHtml(const TooltipArea& area, const TraceFacts& facts, std::int64_t timeZero, int timeMode,
                           bool haveModel);

} // namespace linktime
