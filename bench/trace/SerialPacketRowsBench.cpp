// The serial trace packet display's rows on the kit grid, 10 k and 10 M
// packets, each size in its own process: the packet layer's row set-up
// (nothing per row), the link and split layers' glyph codes and heights
// (collapsed), the packet-to-first-row index and 10,000 PacketIndexToRow
// look-ups; time and resident memory of each step, the process peak.
// The tables are synthetic: link groups of a TLP and its ACK between
// lone packets, splits of a request and two completions with link groups.

#include "BenchProcess.h"
#include "grid/ui/CPacketCtrl.h"
#include "trace/serial/CSerialPacketRowIndex.h"
#include "trace/serial/CSerialPacketRows.h"
#include "trace/serial/ui/CSerialPacketGridRows.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Table = std::vector<_SerialRemap_T>;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

Table LinkTable(std::int64_t packets)
{
    Table t;
    t.reserve(static_cast<std::size_t>(packets + packets / 3));
    for (std::int32_t p = 0; p < packets;) {
        if (p % 3 == 0 || p + 1 >= packets) {
            t.push_back({0, p++});
        } else {
            t.push_back({2, p});
            t.push_back({6, p});
            t.push_back({6, p + 1});
            p += 2;
        }
    }
    return t;
}

Table SplitTable(std::int64_t packets)
{
    Table t;
    t.reserve(static_cast<std::size_t>(packets * 2));
    for (std::int32_t p = 0; p < packets;) {
        if (p + 3 >= packets) {
            t.push_back({0, p++});
            continue;
        }
        t.push_back({1, p});
        t.push_back({3, p});
        t.push_back({7, p});
        t.push_back({7, p + 1});
        t.push_back({5, p + 2});
        t.push_back({5, p + 3});
        p += 4;
    }
    return t;
}

int RunSize(std::int64_t packets)
{
    std::printf("%lld packets\n", static_cast<long long>(packets));
    {
        const long rss0 = benchprocess::CurrentRssKb();
        grid::CPacketCtrl grid;
        grid.SetUniformLineHeight(false);
        grid.SetDefaultLineHeight(30);
        const auto t0 = Clock::now();
        grid.SetRowCount(static_cast<std::int32_t>(packets), false);
        CSerialPacketGridRows sink(grid);
        CSerialPacketRows::ApplyCollapse(CSerialRemapRowsOf<Table>(Table{}), 0, 0, 0, sink);
        std::printf("  packet layer rows: %.2f ms, grid per-row %zu bytes, +%ld kB RSS\n", Ms(t0),
                    grid.Info()->PerRowMemoryBytes(), benchprocess::CurrentRssKb() - rss0);
    }
    for (int layer : {2, 1}) {
        const Table t = layer == 2 ? LinkTable(packets) : SplitTable(packets);
        CSerialRemapRowsOf<Table> rows(t);
        const long rss0 = benchprocess::CurrentRssKb();
        grid::CPacketCtrl grid;
        grid.SetUniformLineHeight(false);
        grid.SetDefaultLineHeight(30);
        CSerialPacketGridRows sink(grid);
        auto t0 = Clock::now();
        CSerialPacketRows::ApplyCollapse(rows, layer, 0, 0, sink);
        const double apply = Ms(t0);
        const long rss1 = benchprocess::CurrentRssKb();
        CSerialPacketRowIndex index;
        t0 = Clock::now();
        index.Build(rows, packets);
        const double build = Ms(t0);
        t0 = Clock::now();
        std::int64_t sum = 0;
        for (int i = 0; i < 10000; ++i)
            sum += index.PacketIndexToRow(rows, (packets * i) / 10000, 0, -1, packets - 1);
        const double look = Ms(t0);
        std::printf("  %s layer, %zu rows: collapse %.1f ms (+%ld kB), index %.1f ms (%zu kB), "
                    "10000 look-ups %.2f ms (%lld)\n",
                    layer == 2 ? "link" : "split", t.size(), apply, rss1 - rss0, build, index.MemoryBytes() / 1024,
                    look, static_cast<long long>(sum % 7));
    }
    std::printf("  process peak %ld kB\n", benchprocess::PeakRssKb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--size") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RunSize(std::atoll(argv[2]));
    }
    for (const char* size : {"10000", "10000000"}) {
        const benchprocess::ChildResult r = benchprocess::RunChild({"--size", size});
        std::fputs(r.output.c_str(), stdout);
        if (!r.ok)
            return 1;
    }
    return 0;
}
