// The link time line's arithmetic: lane factor, packet timing on a
// three-packet trace, mapping, checkpoints, zoom, pan, slider and drag
// steps, the time texts, the type names and the "Packet Info" text.
#include "trace/serial/LinkTimeLine.h"

#include "model/pcie/CPCIeModelDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace linktime;

constexpr std::uint16_t kUp = 0x1000;
constexpr std::uint16_t kTlp = 0x0200, kDllp = 0x0300, kPlp = 0x0400;

// Up TLP (offset 0, idle 10), down DLLP (30, idle 4), up PLP (50, idle 2);
// 80 bytes of data; x4 (lane factor 2).
std::vector<_SerialTracePacketInfo> ThreePackets()
{
    return {{std::uint16_t(kUp | kTlp), 0, 10}, {kDllp, 30, 4}, {std::uint16_t(kUp | kPlp), 50, 2}};
}

TEST(LinkTimeLine, LaneFactorAndDrawableWidths)
{
    const struct {
        std::uint32_t width, factor;
        bool drawable;
    } cases[] = {{1, 2, true},  {2, 2, true},  {4, 2, true},   {8, 2, true},  {12, 3, true},
                 {16, 4, true}, {32, 8, true}, {0, 2, false}, {33, 2, false}, {0xFFFFFFFF, 2, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(LaneFactor(c.width), c.factor) << c.width;
        EXPECT_EQ(IsDrawableWidth(c.width), c.drawable) << c.width;
    }
    // A width of 0 (or beyond 32) gives no duration and divides by nothing.
    EXPECT_EQ(PacketDuration(16, 2, 0), 0u);
    EXPECT_EQ(PacketDuration(16, 2, 64), 0u);
    EXPECT_EQ(PacketDuration(16, 2, 4), 8u);
}

// The clock's packet durations on every width, of a power of two or not:
// symbols x lane factor / width, truncated; nothing outside 1 to 32.
TEST(LinkTimeLine, PacketClockDurationsOnEveryWidth)
{
    const struct {
        std::uint32_t width, factor;
    } widths[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {8, 2}, {12, 3}, {16, 4}, {31, 2}, {32, 8}, {33, 2}, {64, 2}};
    for (const auto& w : widths)
        for (std::uint32_t symbols : {4u, 8u, 12u, 100u, 4000u, 400000000u}) {
            PacketClock clock(w.factor, w.width);
            const std::uint32_t bytes = symbols / 4 * 5 + 10;   // four symbols in five bytes, the 10-byte head
            const TimedPacket t = clock.Step({kDllp, 0, 3}, bytes);
            const bool drawable = w.width >= 1 && w.width <= 32;
            const std::uint64_t duration = drawable ? std::uint64_t(symbols) * w.factor / w.width : 0;
            EXPECT_EQ(t.symbols, symbols);
            EXPECT_EQ(std::uint64_t(t.end - t.start), duration) << w.width << " " << symbols;
            EXPECT_EQ(t.end, std::int64_t(3 * w.factor + duration)) << w.width << " " << symbols;
        }
}

// The column walk gives Mapping::X's column for every time: rising, at
// and around the columns' edges, falling back, negative, and at a zoom or
// a span where it leaves the work to the formula.
TEST(LinkTimeLine, ColumnWalkAgreesWithTheMapping)
{
    const Mapping maps[] = {{1011, 0, 20'000'000, 1.0}, {1011, 40, 7'777'777, 1.0}, {111, 0, 40, 1.0},
                            {1011, 0, 20'000'000, 3.0}, {1011, 0, std::int64_t(1) << 54, 1.0}, {5, 0, 40, 1.0}};
    for (const Mapping& m : maps) {
        ColumnWalk walk(m);
        std::vector<std::int64_t> times;
        for (std::int64_t t = -50; t < m.spanC + 100; t += 1 + (m.spanC > 1000 ? m.spanC / 5000 : 0))
            times.push_back(t);
        // Each column's first time and the time before it (the edge of the integer quotient).
        for (std::int64_t k = 0; k <= m.L() + 1 && m.L() > 0 && m.spanC < (std::int64_t(1) << 40); ++k) {
            const std::int64_t edge = m.viewStartC + (k * m.spanC + m.L() - 1) / m.L();
            times.insert(times.end(), {edge - 1, edge, edge + 1});
        }
        times.insert(times.end(), {m.spanC / 2, 3, m.spanC, 0, -1, std::int64_t(1) << 52});
        for (std::int64_t t : times)
            ASSERT_EQ(walk.X(t), m.X(t)) << m.width << " " << m.viewStartC << " " << m.spanC << " " << m.zoom << " t " << t;
    }
}

TEST(LinkTimeLine, ClassesAndDirections)
{
    const struct {
        std::uint16_t flags;
        bool up;
        int cls;
    } cases[] = {{0x1200, true, 0}, {0x0300, false, 1}, {0x1400, true, 2}, {0x0500, false, 3},
                 {0x0100, false, 4}, {0x1600, true, 4},  {0x0000, false, 4}, {0x0F12, false, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsUpstream(c.flags), c.up) << std::hex << c.flags;
        EXPECT_EQ(ClassIndex(c.flags), c.cls) << std::hex << c.flags;
    }
}

TEST(LinkTimeLine, ThreePacketTimingAndMapping)
{
    const std::vector<_SerialTracePacketInfo> r = ThreePackets();
    PacketClock clock(LaneFactor(4), 4);
    const struct {
        std::uint32_t symbols;
        std::int64_t start, end;
        bool up;
        int cls;
        std::int64_t up_, down_;
    } expected[] = {{16, 20, 28, true, 0, 28, -1}, {8, 8, 12, false, 1, 28, 12}, {16, 32, 40, true, 2, 40, 12}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const TimedPacket t = clock.Step(r[i], NextOffset(r.data(), i, 3, r[0].Offset, 80));
        EXPECT_EQ(t.symbols, expected[i].symbols) << i;
        EXPECT_EQ(t.start, expected[i].start) << i;
        EXPECT_EQ(t.end, expected[i].end) << i;
        EXPECT_EQ(t.upstream, expected[i].up) << i;
        EXPECT_EQ(t.classIndex, expected[i].cls) << i;
        EXPECT_EQ(clock.times.up, expected[i].up_) << i;
        EXPECT_EQ(clock.times.down, expected[i].down_) << i;
    }
    // W 111: L 100, edge 101; span 20 view units = 40 calculation units.
    Mapping m{111, 0, 40, 1.0};
    EXPECT_EQ(m.L(), 100);
    EXPECT_EQ(m.Edge(), 101);
    const struct {
        std::int64_t viewStartC;
        double zoom;
        std::int64_t t, x;
    } maps[] = {{0, 1.0, 0, 0},   {0, 1.0, 28, 70},  {0, 1.0, 40, 100}, {0, 1.0, -16, -40},
                {20, 2.0, 28, 40}, {20, 2.0, 20, 0}, {20, 2.0, 19, -5}, {0, 1.0, 1, 2}};
    for (const auto& c : maps) {
        m.viewStartC = c.viewStartC;
        m.zoom = c.zoom;
        EXPECT_EQ(m.X(c.t), c.x) << c.viewStartC << " " << c.zoom << " " << c.t;
    }
    // No span or no width maps nowhere.
    EXPECT_EQ((Mapping{111, 0, 0, 1.0}.X(10)), -1);
    EXPECT_EQ((Mapping{5, 0, 40, 1.0}.X(10)), -1);
    // Symbols in 32-bit unsigned arithmetic: a record shorter than its head wraps, as it does there.
    EXPECT_EQ(PacketSymbols(0, 30), 16u);
    EXPECT_EQ(PacketSymbols(0, 5), (40u - 80u) / 10u);
}

TEST(LinkTimeLine, CheckpointStepRecordAndRestart)
{
    const struct {
        std::uint32_t n, step;
    } steps[] = {{0, 1}, {1, 1}, {1023, 1}, {1024, 1}, {2047, 1}, {2048, 2}, {3000, 2}, {10'000'000, 9765}};
    for (const auto& s : steps)
        EXPECT_EQ(CheckpointTable::Step(s.n), s.step) << s.n;

    // 4096 packets alternating up and down, idle 1, 10 bytes each (no symbols, no duration).
    const std::uint32_t n = 4096, step = CheckpointTable::Step(n);
    ASSERT_EQ(step, 4u);
    CheckpointTable table;
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.FindStart(1000).packet, 0u);
    table.Begin(n);
    ASSERT_EQ(table.Size(), 1024u);
    PacketClock clock(2, 4);
    for (std::uint32_t i = 0; i < n; ++i) {
        const _SerialTracePacketInfo rec{std::uint16_t(i % 2 ? 0x0200 : 0x1200), i * 10, 1};
        const RunningTimes before = clock.times;
        clock.Step(rec, (i + 1) * 10);
        table.Record(i, step, before, clock.times);
    }
    // Entry 0: packet 0 with the times after it; entry k: packet 4k with the times before it.
    EXPECT_EQ(table.At(0).packet, 0);
    EXPECT_EQ(table.At(0).up, 2);
    EXPECT_EQ(table.At(0).down, -1);
    EXPECT_EQ(table.At(1).packet, 4);
    EXPECT_EQ(table.At(1).up, 4);     // packets 0 and 2 before it, each idle 1 x 2, duration 0
    EXPECT_EQ(table.At(1).down, 4);   // packets 1 and 3
    EXPECT_EQ(table.At(1023).packet, 4092);
    // A second record of a filled entry changes nothing.
    table.Record(4, step, {99, 99}, {99, 99});
    EXPECT_EQ(table.At(1).up, 4);
    // Restart: the last entry with both times defined and not after the view start.
    const struct {
        std::int64_t viewStartC;
        std::uint32_t packet;
        bool fromOrigin;
    } starts[] = {{0, 0, true}, {3, 0, true}, {4, 4, false}, {6, 4, false}, {8, 8, false}, {1'000'000, 4092, false}};
    for (const auto& s : starts) {
        const CheckpointTable::Start st = table.FindStart(s.viewStartC);
        EXPECT_EQ(st.packet, s.packet) << s.viewStartC;
        EXPECT_EQ(st.fromOrigin, s.fromOrigin) << s.viewStartC;
        if (!s.fromOrigin) {
            EXPECT_EQ(st.origin, 2) << s.viewStartC;   // the smaller defined time of entry 0
            EXPECT_EQ(st.times.up, table.At(s.packet / step).up);
        } else {
            EXPECT_EQ(st.times.up, -1);
            EXPECT_EQ(st.times.down, -1);
        }
    }
    table.Clear();
    EXPECT_TRUE(table.Empty());
}

TEST(LinkTimeLine, ZoomSliderAndRanges)
{
    const struct {
        int position, sliderMax;
        std::int64_t span;
        double zoom;
    } sliders[] = {
        {1, 1000, 320000, 1.0},     {2, 1000, 320000, 20.0},   {500, 1000, 320000, 5000.0},
        {1000, 1000, 320000, 10000.0}, {1000, 1000, 0, 1.0},   {500, 0, 320000, 1.0},
        {500, 1000, 20, 1.0},       {1000, 1000, 31, 1.0},     {1000, 1000, 32, 1.0},
        {1000, 1000, 64, 2.0},
    };
    for (const auto& s : sliders)
        EXPECT_EQ(ZoomFromSlider(s.position, s.sliderMax, s.span), s.zoom) << s.position << " " << s.span;
    const struct {
        std::int64_t span;
        int maximum;
    } maxima[] = {{0, 1000}, {-5, 1000}, {10, 1}, {31, 1}, {3200, 100}, {(std::int64_t(1) << 31) * 32 + 64, 0x7FFFFFFF}};
    for (const auto& m : maxima)
        EXPECT_EQ(SliderMaximum(m.span), m.maximum) << m.span;
    EXPECT_EQ(SliderFromZoom(50.0, 100, 3200), 50);
    EXPECT_EQ(SliderFromZoom(1e9, 100, 3200), 100);
    EXPECT_EQ(SliderFromZoom(0.0, 100, 3200), 1);
    EXPECT_EQ(SliderFromZoom(5.0, 100, 0), 1);
    // Between markers: equal ones do not zoom; closer than 32 zoom to span / 32.
    const struct {
        std::int64_t span, dt;
        double zoom;
    } ranges[] = {{3200, 0, 0.0}, {3200, 50, 64.0}, {3200, -50, 64.0}, {3200, 31, 100.0}, {3200, 1, 100.0},
                  {3200, 3200, 1.0}, {3200, 6400, 1.0}, {20, 5, 1.0}};
    for (const auto& r : ranges)
        EXPECT_EQ(ZoomForRange(r.span, r.dt), r.zoom) << r.span << " " << r.dt;
}

TEST(LinkTimeLine, PanScrollAndDrag)
{
    EXPECT_EQ(VisibleSpan(1000, 1.0), 1000);
    EXPECT_EQ(VisibleSpan(1000, 4.7), 250);
    EXPECT_EQ(VisibleSpan(1000, 0.0), 1000);
    const struct {
        std::int64_t marker, origin, span;
        double zoom;
        std::int64_t start;
    } pans[] = {{500, 0, 1000, 4.0, 376}, {500, 10, 1000, 4.0, 386}, {0, 0, 1000, 4.0, 0},
                {990, 0, 1000, 4.0, 750}, {-1000, 0, 1000, 4.0, 0}};
    for (const auto& p : pans)
        EXPECT_EQ(PanViewStart(p.marker, p.origin, p.span, p.zoom), p.start) << p.marker;
    EXPECT_EQ(CentredViewStart(500, 1000, 4.0), 375);
    EXPECT_EQ(CentredViewStart(990, 1000, 4.0), 750);

    ScrollState s = ScrollForZoom(1000, 4.0, 375);
    EXPECT_EQ(s.minimum, 0);
    EXPECT_EQ(s.maximum, 1000);
    EXPECT_EQ(s.page, 250);
    EXPECT_EQ(s.position, 375);
    s.position = 751;   // the last position: the end of the trace shows
    EXPECT_EQ(ViewStartFromScroll(s, 1000, 4.0), 750);
    s.position = 100;
    EXPECT_EQ(ViewStartFromScroll(s, 1000, 4.0), 99);
    // A span beyond the scroll bar's 31 bits.
    const ScrollState big = ScrollForZoom(std::int64_t(1) << 40, 2.0, std::int64_t(1) << 39);
    EXPECT_EQ(big.maximum, 0x7FFFFFFE);
    EXPECT_EQ(big.page, 0x3FFFFFFF);
    EXPECT_EQ(big.position, 0x3FFFFFFF);

    // Shift-drag: L 100, span 20 at zoom 1: one pixel is a fifth of a view unit.
    std::int64_t t1 = -1;
    EXPECT_EQ(DragZoom(50, 50, 100, 20, 1.0, 0, t1), 0.0);
    EXPECT_EQ(DragZoom(50, 52, 100, 20, 1.0, 0, t1), 0.0);
    EXPECT_EQ(t1, 10);
    EXPECT_EQ(DragZoom(90, 10, 100, 3200, 1.0, 0, t1), 1.0);    // 2560 of 3200
    EXPECT_EQ(t1, 320);
    EXPECT_EQ(DragZoom(10, 12, 100, 3200, 1.0, 100, t1), 50.0);  // 64 units
    EXPECT_EQ(t1, 420);
}

TEST(LinkTimeLine, TimeTexts)
{
    const struct {
        std::int64_t value;
        int mode;
        std::uint32_t period;
        const char* text;
    } cases[] = {
        {0, 1, 4000, " 0.000 000 000s"}, {0, 0, 4000, "0 sym"},          {42, 0, 4000, "42 sym"},
        {-7, 0, 4000, "-7 sym"},         {250, 1, 4000, " 0.000 001 000s"}, {-250, 1, 4000, "-0.000 001 000s"},
        {5, 1, 0, " 0.000 000 000s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTime(c.value, c.mode, c.period), c.text) << c.value << " " << c.mode;
    const struct {
        double seconds;
        const char* text;
    } seconds[] = {{1234.567891234, " 1 234.567 891 234s"}, {-1234.567891234, "-1 234.567 891 234s"},
                   {-0.5, "-0.500 000 000s"},              {999.0, " 999.000 000 000s"},
                   {1e6, " 1000 000.000 000 000s"},        {-0.000000001, "-0.000 000 001s"}};
    for (const auto& s : seconds)
        EXPECT_EQ(FormatSeconds(s.seconds), s.text) << s.seconds;
}

std::vector<std::vector<std::string>> Names()
{
    return {{"TLP", "MRd32", "MRd64"}, {"DLLP", "Ack", "Nak", ""}, {"PLP", "TS1"}, {"MISC"}};
}

TEST(LinkTimeLine, PacketTypeNames)
{
    const auto names = Names();
    const struct {
        std::uint16_t flags;
        bool model;
        const char* text;
    } cases[] = {{0x1200, false, "Undefined"}, {0x0100, false, "Undefined"}, {0x0100, true, "Logic Idle"},
                 {0x1100, true, "Logic Idle"}, {0x0200, true, "TLP MRd32"},  {0x0201, true, "TLP MRd64"},
                 {0x0202, true, "TLP"},        {0x02FF, true, "TLP"},        {0x0301, true, "DLLP Nak"},
                 {0x0302, true, "DLLP"},       {0x1400, true, "PLP TS1"},    {0x0500, true, "MISC"},
                 {0x0600, true, "Undefined"},  {0x0000, true, "Undefined"},  {0x0F00, true, "Undefined"}};
    for (const auto& c : cases)
        EXPECT_EQ(PacketTypeName(c.flags, names, c.model), c.text) << std::hex << c.flags << " " << c.model;
    // A model whose table lacks a class column.
    EXPECT_EQ(PacketTypeName(0x0500, {{"TLP"}}, true), "Undefined");
}

// The PCI Express model's table names the classes and sub-types by column.
TEST(LinkTimeLine, PacketTypeNamesOfThePciExpressModel)
{
    EXPECT_TRUE(TypeNamesOf(nullptr).empty());
    const CPCIeModelDefinition model;
    const auto names = TypeNamesOf(&model);
    ASSERT_EQ(names.size(), 4u);
    const struct {
        std::uint16_t flags;
        const char* text;
    } cases[] = {{0x0200, "TLP Undefined"}, {0x0201, "TLP MRd"},        {0x0212, "TLP CplDLk"},
                 {0x0213, "TLP"},           {0x1301, "DLLP Ack"},       {0x0310, "DLLP UpdateFC_Cpl"},
                 {0x0311, "DLLP"},          {0x0406, "PLP Compliance Pattern"}, {0x0502, "MISC Link Down"},
                 {0x0503, "MISC"},          {0x0100, "Logic Idle"}};
    for (const auto& c : cases)
        EXPECT_EQ(PacketTypeName(c.flags, names, true), c.text) << std::hex << c.flags;
}

TEST(LinkTimeLine, PacketInfoGoldenHtml)
{
    TraceFacts facts;
    facts.triggerIndex = 2;
    facts.clockPeriodPs = 4000;
    facts.linkWidth = 4;
    facts.typeNames = Names();
    TooltipArea area{7, 28, 16, 0x1201, 60, 16, 75, 28};
    EXPECT_EQ(PacketInfoHtml(area, facts, 0, 0, true),
              "<table border=1>\r\n"
              "<tr><td colspan=2><center><h2>Packet Info</h2></center></td></tr>\r\n"
              "<tr><td>Number</td><td>5</td></tr>\r\n"
              "<tr><td>Start Time</td><td>11 sym</td></tr>\r\n"
              "<tr><td>End Time</td><td>14 sym</td></tr>\r\n"
              "<tr><td>Length</td><td>16 symbols</td></tr>\r\n"
              "<tr><td>Type</td><td>TLP MRd64</td></tr>\r\n"
              "</table>");
    // Seconds, a time zero after the packet (T - z <= 0), class 1 and a packet before the trigger.
    area = {1, 28, 16, 0x0100, 0, 0, 0, 0};
    const std::string html = PacketInfoHtml(area, facts, 20, 1, true);
    EXPECT_NE(html.find("<tr><td>Number</td><td>-1</td></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr><td>End Time</td><td>-0.000 000 024s</td></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr><td>Start Time</td><td>-0.000 000 036s</td></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr><td>Type</td><td>Logic Idle</td></tr>"), std::string::npos) << html;
    // A width of 0: no duration, no division by it.
    facts.linkWidth = 0;
    EXPECT_NE(PacketInfoHtml(area, facts, 0, 0, false).find("<td>Undefined</td>"), std::string::npos);
}

} // namespace
