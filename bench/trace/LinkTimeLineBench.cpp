// The link time line on 10 000 000 packets: the first calculation (which
// walks the whole trace and builds the checkpoint table; goal <= 250 ms,
// printed beside a plain pass of the same run over the same records: read
// in blocks as the worker reads them, every packet's running time, nothing
// else; "ratio" is the fastest calculation over the fastest plain pass),
// a zoomed recalculation in the middle of the trace from the table (goal
// <= 30 ms), and a paint of the widget while its worker holds the
// calculation (goal <= 16 ms: painting never waits for the worker).

#include "trace/serial/CLinkPacketTable.h"
#include "trace/serial/CLinkTimeLineWorker.h"
#include "trace/serial/ui/CLineHistoryCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kPackets = 10'000'000;
constexpr std::uint32_t kWidth = 4;
constexpr std::uint32_t kBytes = 40;   // 24 symbols a packet

struct Trace {
    LinkPacketRecords records;
    std::int64_t span = 0;
    linktime::TraceFacts facts;
};

// Up and down packets of all classes, a few idle symbols apart.
const Trace& TenMillion()
{
    static const Trace trace = [] {
        std::vector<_SerialTracePacketInfo> r(kPackets);
        for (std::uint32_t i = 0; i < kPackets; ++i)
            r[i] = {std::uint16_t(((i & 1) ? 0x1000 : 0) | (0x0200 + ((i >> 1) % 4) * 0x100)), i * kBytes,
                    1 + (i * 7) % 5};
        Trace t;
        t.facts.linkWidth = kWidth;
        t.facts.traceDataSize = kBytes;
        t.facts.clockPeriodPs = 4000;
        linktime::PacketClock clock(linktime::LaneFactor(kWidth), kWidth);
        std::int64_t first = 0, last = 0;
        for (std::uint32_t i = 0; i < kPackets; ++i) {
            const linktime::TimedPacket p =
                clock.Step(r[i], linktime::NextOffset(r.data(), i, kPackets, r[0].Offset, kBytes));
            if (i == 0)
                first = p.end;
            last = std::max(last, p.end);
        }
        t.span = (last - first) / linktime::LaneFactor(kWidth) + 1;
        t.records = std::make_shared<CLinkPacketTable>(std::move(r));
        return t;
    }();
    return trace;
}

CLinkTimeLineWorker::Input InputOf(const Trace& t) { return {t.records, t.span, t.facts}; }

// Paints until the picture of the request is there.
void WaitPicture(CLinkTimeLineWorker& w, const CLinkTimeLineWorker::Request& r)
{
    CLinkTimeLineWorker::Picture pic;
    while (w.Paint(r, &pic) != CLinkTimeLineWorker::PaintResult::Copied)
        std::this_thread::yield();
}

// The reference: the records read in blocks of 65536 through the handle,
// each packet's running time taken; seconds, the sum of the ends kept.
double PlainPass(const Trace& t, std::int64_t* sum)
{
    const ILinkPacketRecords& records = *t.records;
    const std::uint32_t n = records.GetCount();
    const std::uint32_t factor = linktime::LaneFactor(t.facts.linkWidth);
    static std::vector<_SerialTracePacketInfo> block(65537);
    const auto start = Clock::now();
    std::int64_t up = -1, down = -1, total = 0;
    std::uint32_t firstOffset = 0;
    for (std::uint32_t first = 0; first < n; first += 65536) {
        const std::uint32_t count = std::min<std::uint32_t>(65537, n - first);
        if (!records.Read(first, count, block.data()))
            return -1;
        if (first == 0)
            firstOffset = block[0].Offset;
        const std::uint32_t own = std::min<std::uint32_t>(65536, count);
        for (std::uint32_t k = 0; k < own; ++k) {
            const _SerialTracePacketInfo& rec = block[k];
            const std::uint32_t next = k + 1 < count ? block[k + 1].Offset : firstOffset + t.facts.traceDataSize;
            const std::uint32_t duration = linktime::PacketSymbols(rec.Offset, next) * factor / t.facts.linkWidth;
            std::int64_t& running = linktime::IsUpstream(rec.Kind) ? up : down;
            running = std::max<std::int64_t>(running, 0) + std::int64_t(rec.IdleTime) * factor + duration;
            total += running;
        }
    }
    *sum = total;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_LinkTimeLineFirstCalculation(benchmark::State& state)
{
    const Trace& t = TenMillion();
    CLinkTimeLineWorker w;
    const CLinkTimeLineWorker::Request r{1000, 200, 0, 1.0};
    double best = 0, bestPlain = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        w.Attach(InputOf(t));   // no checkpoints, no picture
        const auto start = Clock::now();
        WaitPicture(w, r);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        const double plain = PlainPass(t, &sum);
        if (plain < 0) {
            state.SkipWithError("the records cannot be read");
            return;
        }
        best = best == 0 ? seconds : std::min(best, seconds);
        bestPlain = bestPlain == 0 ? plain : std::min(bestPlain, plain);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["checkpoints"] = double(w.CheckpointCount());
    state.counters["packets_in_view"] = w.GetPacketsInView();
    state.counters["best_ms"] = best * 1e3;
    state.counters["plain_pass_ms"] = bestPlain * 1e3;
    state.counters["ratio"] = bestPlain > 0 ? best / bestPlain : 0;
}
BENCHMARK(BM_LinkTimeLineFirstCalculation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LinkTimeLineZoomedRecalculation(benchmark::State& state)
{
    const Trace& t = TenMillion();
    CLinkTimeLineWorker w;
    w.Attach(InputOf(t));
    WaitPicture(w, {1000, 200, 0, 1.0});
    std::int64_t step = 0;
    for (auto _ : state) {
        // Zoom 1000 somewhere in the middle, a new place each time.
        const std::int64_t viewStart = t.span / 3 + (step++ % 97) * (t.span / 1000);
        const CLinkTimeLineWorker::Request r{1000, 200, viewStart, 1000.0};
        const auto start = Clock::now();
        WaitPicture(w, r);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["packets_in_view"] = w.GetPacketsInView();
}
BENCHMARK(BM_LinkTimeLineZoomedRecalculation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

class BenchView : public ILineHistoryView {
public:
    QColor GetPacketClassColor(int c) const override { return QColor::fromHsv(c * 60, 255, 192); }
    linktime::TraceFacts GetLinkTimeFacts() const override { return TenMillion().facts; }
    void GoToTime(std::int64_t, bool, std::int64_t) override {}
};

class BenchBar : public ILineHistoryBar {
public:
    void SetTimeText(int, const std::string&) override {}
    void SetPacketCountText(const std::string&) override {}
    void GetScrollRange(int& max, int& min) override { max = 1000, min = 1; }
    void SetScrollPosition(int) override {}
};

void BM_LinkTimeLinePaintWhileBusy(benchmark::State& state)
{
    const Trace& t = TenMillion();
    BenchBar bar;
    BenchView view;
    CLineHistoryCtrl ctrl(&bar);
    ctrl.resize(1000, 220);
    ctrl.show();
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    ctrl.Worker().SetCalculationHook([&] {
        std::unique_lock<std::mutex> l(m);
        held = true;
        cv.notify_all();
        cv.wait(l, [&] { return release; });
    });
    ctrl.SetTrace(&view, t.records, t.span);
    ctrl.grab();   // the first paint asks for the calculation
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return held; });
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ctrl.grab());   // a whole paint, the worker busy: "Calculating"
    state.counters["animating"] = ctrl.IsAnimating() ? 1 : 0;
    {
        std::lock_guard<std::mutex> l(m);
        release = true;
        cv.notify_all();
    }
    ctrl.Worker().SetCalculationHook({});
}
BENCHMARK(BM_LinkTimeLinePaintWhileBusy)->Unit(benchmark::kMillisecond);

} // namespace
