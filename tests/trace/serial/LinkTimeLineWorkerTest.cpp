// The link time line's calculation thread: boxes and tooltip areas of a
// three-packet trace, the switch to the histogram, widths it cannot draw,
// the checkpoint build and its abort, a held calculation that painting
// does not wait for, and attaching, detaching and ending the worker while
// it calculates (this program runs under ThreadSanitizer too).
#include "trace/serial/CLinkPacketTable.h"
#include "trace/serial/CLinkTimeLineWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Worker = CLinkTimeLineWorker;

constexpr std::uint32_t kWindow = 0xFFFFFF;
constexpr std::array<std::uint32_t, 5> kColours = {0x0000C0, 0x00C000, 0xC00000, 0x808000, 0x008080};

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Worker::Input MakeInput(std::vector<_SerialTracePacketInfo> records, std::int64_t span, std::uint32_t width,
                        std::uint32_t dataSize)
{
    Worker::Input in;
    in.records = std::make_shared<CLinkPacketTable>(std::move(records));
    in.span = span;
    in.facts.linkWidth = width;
    in.facts.traceDataSize = dataSize;
    in.facts.clockPeriodPs = 4000;
    return in;
}

std::vector<_SerialTracePacketInfo> ThreePackets()
{
    return {{0x1200, 0, 10}, {0x0300, 30, 4}, {0x1400, 50, 2}};
}

// n packets of 10 bytes, alternating up TLP and down DLLP, idle 1.
std::vector<_SerialTracePacketInfo> Alternating(std::uint32_t n)
{
    std::vector<_SerialTracePacketInfo> r(n);
    for (std::uint32_t i = 0; i < n; ++i)
        r[i] = {std::uint16_t(i % 2 ? 0x0300 : 0x1200), i * 10, 1};
    return r;
}

// W 111 (L 100, edge 101), H 96 (row height 10).
constexpr Worker::Request kRequest{111, 96, 0, 1.0};

// Paints until a picture comes (the worker calculating in between).
bool PaintUntilCopied(Worker& w, const Worker::Request& r, Worker::Picture& pic)
{
    return WaitUntil([&] { return w.Paint(r, &pic) == Worker::PaintResult::Copied; });
}

TEST(LinkTimeLineWorker, ThreePacketsDrawBoxesWithTooltipAreas)
{
    Worker w;
    w.SetColours(kColours, kWindow);
    Worker::Picture pic;
    EXPECT_EQ(w.Paint(kRequest, &pic), Worker::PaintResult::Detached);
    w.Attach(MakeInput(ThreePackets(), 20, 4, 80));
    ASSERT_TRUE(PaintUntilCopied(w, kRequest, pic));
    EXPECT_EQ(w.GetPacketsInView(), 3);
    EXPECT_EQ(w.GetOriginOffset(), 14);   // packet 0 ends at 28 calculation units
    ASSERT_EQ(pic.width, 111);
    ASSERT_EQ(pic.height, 96);
    // Boxes (start x + 5 to end x + 5): TLP up row 0 at 55..75, DLLP down row 5 at 25..35, PLP up row 2 at 85..105.
    const struct {
        int x, y;
        bool hit;
        std::uint32_t packet;
        std::uint32_t colour;
    } probes[] = {{55, 16, true, 0, kColours[0]}, {75, 25, true, 0, kColours[0]}, {25, 66, true, 1, kColours[1]},
                  {85, 36, true, 2, kColours[2]}, {105, 45, true, 2, kColours[2]}, {40, 20, false, 0, kWindow},
                  {60, 66, false, 0, kWindow}};
    for (const auto& p : probes) {
        linktime::TooltipArea area;
        EXPECT_EQ(w.FindArea(p.x, p.y, area), p.hit) << p.x << "," << p.y;
        if (p.hit) {
            EXPECT_EQ(area.packet, p.packet);
            EXPECT_EQ(area.symbols, p.packet == 1 ? 8u : 16u);
        }
        EXPECT_EQ(pic.At(p.x, p.y) & 0xFFFFFF, p.colour) << p.x << "," << p.y;
    }
    // The dotted limit lines at 5 and W - 5 over the full height.
    EXPECT_EQ(pic.At(5, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(pic.At(106, 94) & 0xFFFFFF, 0u);
    EXPECT_EQ(pic.At(5, 1) & 0xFFFFFF, kWindow);
    // The same request again copies the same picture without a new calculation.
    const std::size_t done = w.CompletedCalculations();
    Worker::Picture again;
    EXPECT_EQ(w.Paint(kRequest, &again), Worker::PaintResult::Copied);
    EXPECT_EQ(again.pixels, pic.pixels);
    EXPECT_EQ(w.CompletedCalculations(), done);
    // Detached: nothing to draw, no areas.
    w.Detach();
    linktime::TooltipArea area;
    EXPECT_FALSE(w.FindArea(60, 20, area));
    EXPECT_EQ(w.Paint(kRequest, &pic), Worker::PaintResult::Detached);
    EXPECT_EQ(w.GetPacketsInView(), -1);
}

TEST(LinkTimeLineWorker, TwoTlpsOfOneDirectionInOneColumnSwitchToTheHistogram)
{
    Worker w;
    w.SetColours(kColours, kWindow);
    // Up TLP, up TLP right after it, down DLLP: over a span of 100000 all end in column 0.
    w.Attach(MakeInput({{0x1200, 0, 10}, {0x1201, 30, 1}, {0x0300, 60, 12}}, 100000, 4, 90));
    Worker::Picture pic;
    ASSERT_TRUE(PaintUntilCopied(w, kRequest, pic));
    linktime::TooltipArea area;
    EXPECT_FALSE(w.FindArea(5, 20, area));
    EXPECT_EQ(w.GetPacketsInView(), 3);
    // TLP: two packets, the largest count: the whole row 0 (16..25) at x 5.
    EXPECT_EQ(pic.At(5, 16) & 0xFFFFFF, kColours[0]);
    EXPECT_EQ(pic.At(5, 25) & 0xFFFFFF, kColours[0]);
    // DLLP down (row 5, 66..75): one of two is half the row.
    EXPECT_EQ(pic.At(5, 75) & 0xFFFFFF, kColours[1]);
    EXPECT_EQ(pic.At(5, 71) & 0xFFFFFF, kColours[1]);
    EXPECT_NE(pic.At(5, 69) & 0xFFFFFF, kColours[1]);
    // With the second TLP moved far away each column holds one: boxes again.
    w.Attach(MakeInput({{0x1200, 0, 10}, {0x1201, 30, 50000}, {0x0300, 60, 12}}, 100000, 4, 90));
    ASSERT_TRUE(PaintUntilCopied(w, kRequest, pic));
    EXPECT_TRUE(w.FindArea(5, 20, area));
}

TEST(LinkTimeLineWorker, LinkWidthOutsideOneToThirtyTwoDrawsNothing)
{
    for (const std::uint32_t width : {0u, 33u, 0xFFFFFFFFu}) {
        Worker w;
        w.SetColours(kColours, kWindow);
        w.Attach(MakeInput(ThreePackets(), 20, width, 80));
        Worker::Picture pic;
        ASSERT_TRUE(PaintUntilCopied(w, kRequest, pic)) << width;
        EXPECT_EQ(w.GetPacketsInView(), 0) << width;
        for (int x = 6; x < 106; ++x)
            for (int y = 0; y < 96; ++y)
                ASSERT_EQ(pic.At(x, y) & 0xFFFFFF, kWindow) << width << " " << x << "," << y;
        linktime::TooltipArea area;
        EXPECT_FALSE(w.FindArea(60, 20, area));
    }
    // A span of 10 and a window narrower than its margins draw without a fault.
    Worker w;
    w.Attach(MakeInput(ThreePackets(), 10, 4, 80));
    Worker::Picture pic;
    ASSERT_TRUE(PaintUntilCopied(w, {8, 10, 0, 1.0}, pic));
    EXPECT_EQ(w.GetPacketsInView(), 0);
    EXPECT_TRUE(PaintUntilCopied(w, {111, 96, 0, 1.0}, pic));
}

TEST(LinkTimeLineWorker, CheckpointsAreBuiltOnceAndAnAbortedBuildEmptiesThem)
{
    Worker w;
    w.Attach(MakeInput(Alternating(4096), 8192, 4, 40960));
    Worker::Picture pic;
    ASSERT_TRUE(PaintUntilCopied(w, kRequest, pic));
    EXPECT_EQ(w.CheckpointCount(), 1024u);
    // A zoomed view later in the trace restarts from the table.
    ASSERT_TRUE(PaintUntilCopied(w, {111, 96, 1000, 64.0}, pic));
    EXPECT_EQ(w.CheckpointCount(), 1024u);
    EXPECT_GT(w.GetPacketsInView(), 0);
    // Attaching again empties the table; a build aborted on its way leaves none and no picture.
    w.Attach(MakeInput(Alternating(4096), 8192, 4, 40960));
    w.SetCalculationHook([&w] { w.Abort(); });
    const std::size_t done = w.CompletedCalculations();
    EXPECT_EQ(w.Paint(kRequest, &pic), Worker::PaintResult::Requested);
    ASSERT_TRUE(WaitUntil([&] { return w.CompletedCalculations() > done; }));
    EXPECT_EQ(w.CheckpointCount(), 0u);
    EXPECT_EQ(w.GetPacketsInView(), -1);
    EXPECT_FALSE(w.IsBuilding());
    w.SetCalculationHook({});
    ASSERT_TRUE(PaintUntilCopied(w, kRequest, pic));
    EXPECT_EQ(w.CheckpointCount(), 1024u);
}

// Holds the worker inside its calculation until released.
struct Hold {
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool release = false;
    void Enter()
    {
        std::unique_lock<std::mutex> l(m);
        held = true;
        cv.notify_all();
        cv.wait(l, [this] { return release; });
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(10), [this] { return held; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> l(m);
        release = true;
        cv.notify_all();
    }
};

TEST(LinkTimeLineWorker, PaintDoesNotWaitForAHeldCalculation)
{
    for (const bool building : {false, true}) {
        Worker w;
        Hold hold;
        w.SetCalculationHook([&hold] { hold.Enter(); });
        w.Attach(MakeInput(building ? Alternating(4096) : ThreePackets(), building ? 8192 : 20, 4,
                           building ? 40960 : 80));
        Worker::Picture pic;
        EXPECT_EQ(w.Paint(kRequest, &pic), Worker::PaintResult::Requested);
        ASSERT_TRUE(hold.WaitHeld());
        EXPECT_EQ(w.IsBuilding(), building);
        EXPECT_FALSE(w.IsIdle());
        EXPECT_EQ(w.Paint(kRequest, &pic), Worker::PaintResult::Busy);
        if (building) {   // another size leaves the build alone
            EXPECT_EQ(w.Paint({200, 96, 0, 1.0}, &pic), Worker::PaintResult::Building);
        }
        hold.Release();
        ASSERT_TRUE(WaitUntil([&] { return w.IsIdle(); }));
        w.SetCalculationHook({});
        EXPECT_TRUE(PaintUntilCopied(w, kRequest, pic));
    }
}

// The histogram of a trace of several read blocks, drawn here from the
// records by the plain formulas: each packet's duration symbols x lane
// factor / width after its idle time x lane factor, its column the
// mapping's (t - view start) x L / span x zoom truncated, the first pass
// over every packet from packet 0, a later one from the last checkpoint
// (the times before packet k x step, k >= 1) at or before the view start
// and ending at the first packet at or beyond the edge.
struct PlainPicture {
    std::vector<std::uint32_t> pixels;
    int inView = 0;
    std::uint32_t maxCount = 0;
};

struct PlainTrace {
    std::vector<_SerialTracePacketInfo> records;
    std::uint32_t dataSize = 0;
    std::uint32_t width = 0;
    std::int64_t span = 0;
};

// n packets of 20 to 58 bytes, directions in uneven runs, classes 1 to 6
// (1 and 6 are "undefined"), idle 0 to 9.
PlainTrace MakePlainTrace(std::uint32_t n, std::uint32_t width)
{
    PlainTrace t;
    t.width = width;
    t.records.resize(n);
    std::uint32_t seed = 12345, offset = 0;
    bool up = true;
    for (std::uint32_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t r = seed >> 8;
        if (r % 3 == 0)
            up = !up;
        t.records[i] = {std::uint16_t((up ? 0x1000 : 0) | ((1 + (r >> 5) % 6) << 8) | (r >> 9) % 4), offset,
                        (r >> 12) % 10};
        offset += 20 + 2 * (r % 20);
    }
    t.dataSize = offset;
    const std::int64_t f = linktime::LaneFactor(width);
    std::int64_t times[2] = {-1, -1}, first = 0, latest = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t next = i + 1 < n ? t.records[i + 1].Offset : t.records[0].Offset + t.dataSize;
        std::int64_t& running = times[(t.records[i].Kind & 0x1000) ? 0 : 1];
        running = std::max<std::int64_t>(running, 0) + std::int64_t(t.records[i].IdleTime) * f +
                  std::int64_t(((next - t.records[i].Offset) * 8 - 80) / 10) * f / width;
        if (i == 0)
            first = running;
        latest = std::max(latest, running);
    }
    t.span = (latest - first) / f + 1;
    return t;
}

PlainPicture DrawPlain(const PlainTrace& t, const Worker::Request& q, bool first)
{
    const std::int64_t f = linktime::LaneFactor(t.width);
    const std::uint32_t n = std::uint32_t(t.records.size());
    const int l = q.width - 11, edge = q.width - 10, c = (q.height - 16) / 8;
    const std::int64_t viewStartC = q.viewStart * f, spanC = t.span * f;
    // Every packet's end and the times before it.
    std::vector<std::int64_t> ends(n), beforeUp(n), beforeDown(n);
    std::int64_t times[2] = {-1, -1};
    for (std::uint32_t i = 0; i < n; ++i) {
        beforeUp[i] = times[0];
        beforeDown[i] = times[1];
        const std::uint32_t next = i + 1 < n ? t.records[i + 1].Offset : t.records[0].Offset + t.dataSize;
        std::int64_t& running = times[(t.records[i].Kind & 0x1000) ? 0 : 1];
        running = std::max<std::int64_t>(running, 0) + std::int64_t(t.records[i].IdleTime) * f +
                  std::int64_t(((next - t.records[i].Offset) * 8 - 80) / 10) * f / t.width;
        ends[i] = running;
    }
    const std::int64_t origin = ends[0];
    std::uint32_t from = 0;
    if (!first) {
        const std::uint32_t entries = std::min<std::uint32_t>(n, 1024), step = n / entries;
        for (std::uint32_t k = entries; k-- > 1;) {
            const std::uint32_t p = k * step;
            if (beforeUp[p] >= 0 && beforeDown[p] >= 0 && beforeUp[p] <= viewStartC && beforeDown[p] <= viewStartC) {
                from = p;
                break;
            }
        }
    }
    std::vector<std::array<std::uint32_t, 10>> bins(std::size_t(edge) + 1, std::array<std::uint32_t, 10>{});
    PlainPicture out;
    for (std::uint32_t i = from; i < n; ++i) {
        const std::int64_t x =
            std::int64_t(double(ends[i] - origin - viewStartC) * double(l) / double(spanC) * q.zoom);
        if (x < 0)
            continue;
        if (x > edge) {
            if (first)
                continue;
            break;
        }
        const int cls = (t.records[i].Kind >> 8) & 0xF;
        const int index = ((t.records[i].Kind & 0x1000) ? 0 : 5) + (cls >= 2 && cls <= 5 ? cls - 2 : 4);
        out.maxCount = std::max(out.maxCount, ++bins[std::size_t(x)][std::size_t(index)]);
        if (x < edge)
            ++out.inView;
        else if (!first)
            break;
    }
    out.pixels.assign(std::size_t(q.width) * std::size_t(q.height), 0xFF000000u | kWindow);
    const auto put = [&](int x, int y, std::uint32_t colour) {
        if (x >= 0 && x < q.width && y >= 0 && y < q.height)
            out.pixels[std::size_t(y) * std::size_t(q.width) + std::size_t(x)] = colour;
    };
    for (int y = 0; y < q.height; y += 2) {
        put(5, y, 0xFF000000u);
        put(q.width - 5, y, 0xFF000000u);
    }
    for (int cls = 0; cls < 5; ++cls)
        for (int x = 0; x <= edge; ++x)
            for (int half = 0; half < 2; ++half) {
                const std::uint32_t k = bins[std::size_t(x)][std::size_t(half * 5 + cls)];
                if (k == 0)
                    continue;
                const int bottom = (std::min(cls, 3) + 1 + half * 4) * c + 16;
                const int h = std::max(c - int(std::floor(double(c) - double(k) * c / double(out.maxCount) + 0.5)), 4);
                for (int y = bottom - h; y < bottom; ++y)
                    put(x + 5, y, 0xFF000000u | kColours[std::size_t(cls)]);
            }
    return out;
}

TEST(LinkTimeLineWorker, HistogramOfSeveralBlocksMatchesAPlainComputation)
{
    for (const std::uint32_t width : {8u, 12u}) {
        const PlainTrace t = MakePlainTrace(200'000, width);   // four read blocks
        Worker w;
        w.SetColours(kColours, kWindow);
        Worker::Input in;
        in.records = std::make_shared<CLinkPacketTable>(t.records);
        in.span = t.span;
        in.facts.linkWidth = width;
        in.facts.traceDataSize = t.dataSize;
        // The first calculation (the checkpoint build), then views from the table.
        const Worker::Request requests[] = {{311, 96, 0, 1.0},
                                            {311, 96, t.span / 2, 1.0},
                                            {311, 96, t.span / 3, 50.0},
                                            {311, 96, t.span - t.span / 7, 3.0}};
        w.Attach(in);
        bool first = true;
        for (const Worker::Request& q : requests) {
            const PlainPicture expected = DrawPlain(t, q, first);
            ASSERT_GT(expected.maxCount, 1u) << "a histogram, not boxes: " << width << " " << q.viewStart << " " << q.zoom << " " << expected.inView;
            Worker::Picture pic;
            ASSERT_TRUE(PaintUntilCopied(w, q, pic));
            EXPECT_EQ(w.CheckpointCount(), 1024u);
            EXPECT_EQ(w.GetPacketsInView(), expected.inView) << width << " " << q.viewStart << " " << q.zoom;
            ASSERT_EQ(pic.pixels.size(), expected.pixels.size());
            std::size_t differing = 0;
            for (std::size_t p = 0; p < pic.pixels.size(); ++p)
                differing += pic.pixels[p] != expected.pixels[p];
            EXPECT_EQ(differing, 0u) << width << " " << q.viewStart << " " << q.zoom;
            first = false;
        }
    }
}

// A trace long enough that a calculation is still running when the GUI side acts.
Worker::Input LongInput()
{
    return MakeInput(Alternating(2'000'000), 4'000'000, 4, 20'000'000);
}

TEST(LinkTimeLineWorker, AttachDetachAndEndWhileCalculating)
{
    const Worker::Input input = LongInput();
    for (int action = 0; action < 3; ++action) {
        auto w = std::make_unique<Worker>();
        std::atomic<bool> entered{false};
        w->SetCalculationHook([&entered] { entered.store(true); });
        w->Attach(input);
        Worker::Picture pic;
        EXPECT_EQ(w->Paint(kRequest, &pic), Worker::PaintResult::Requested);
        ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
        if (action == 0) {
            w->Attach(MakeInput(ThreePackets(), 20, 4, 80));
            EXPECT_TRUE(PaintUntilCopied(*w, kRequest, pic));
            EXPECT_EQ(w->GetPacketsInView(), 3);
        } else if (action == 1) {
            w->Detach();
            EXPECT_EQ(w->Paint(kRequest, &pic), Worker::PaintResult::Detached);
            EXPECT_EQ(w->GetPacketsInView(), -1);
        }
        w.reset();   // action 2: ended mid-calculation
    }
}

} // namespace
