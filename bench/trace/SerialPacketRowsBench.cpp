// The serial trace packet display's rows, 10 k and 10 M packets, each size
// in its own process: the packet layer's row set-up (nothing per row); the
// link and split layers' whole build as the display runs it off the GUI
// thread (the layer's lines read chunk by chunk, the compact table, the
// packet-to-first-row index, the glyph codes and heights of the groups,
// collapsed), with its steps; 10,000 PacketIndexToRow look-ups; time and
// resident memory, the process peak.
//
// Reference, measured in the same run just before each build: a plain
// copy of the same layer through the same line reader into one array (the
// least any build must do), and the build's ratio to it.
//
// The tables are synthetic: link groups of a TLP and its ACK between lone
// packets, splits of a request and two completions with link groups.

#include "BenchProcess.h"
#include "grid/ui/CPacketCtrl.h"
#include "trace/serial/CSerialPacketLayerBuild.h"
#include "trace/serial/CSerialPacketRowIndex.h"
#include "trace/serial/CSerialPacketRows.h"
#include "trace/serial/ui/CSerialPacketGridRows.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Table = std::vector<_SerialRemap_T>;
using Clock = std::chrono::steady_clock;
using LayerBuild = CSerialPacketLayerBuild;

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

// The layer's lines as the trace hands them out: appended chunk by chunk.
LayerBuild::LineReader ReaderOf(const Table& t)
{
    return [&t](std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out) {
        if (first + count > t.size())
            return false;
        out.insert(out.end(), t.begin() + std::ptrdiff_t(first), t.begin() + std::ptrdiff_t(first + count));
        return true;
    };
}

// The reference: every line read once through the reader into one array.
double PlainCopyMs(const Table& t, const LayerBuild::LineReader& read, std::size_t& check)
{
    const auto t0 = Clock::now();
    std::vector<_SerialRemap_T> all;
    all.reserve(t.size());
    std::vector<_SerialRemap_T> chunk;
    for (std::uint64_t first = 0; first < t.size(); first += LayerBuild::kChunkLines) {
        chunk.clear();
        const std::uint64_t count = std::min<std::uint64_t>(LayerBuild::kChunkLines, t.size() - first);
        if (!read(first, count, chunk))
            return -1;
        all.insert(all.end(), chunk.begin(), chunk.end());
    }
    const double ms = Ms(t0);
    check += all.size() + static_cast<std::size_t>(all.back().Packet);
    return ms;
}

constexpr int kRuns = 3;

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
    std::size_t check = 0;
    for (int layer : {2, 1}) {
        const char* name = layer == 2 ? "link" : "split";
        const Table t = layer == 2 ? LinkTable(packets) : SplitTable(packets);
        const LayerBuild::LineReader read = ReaderOf(t);
        LayerBuild::Request request;
        request.layer = layer;
        request.packetCount = packets;
        request.savedRange = packets - 1;
        request.shownHeight = 30;
        std::printf("  %s layer, %zu rows:\n", name, t.size());
        std::vector<double> builds, ratios;
        for (int run = 0; run < kRuns; ++run) {
            const double reference = PlainCopyMs(t, read, check);
            const long rss0 = benchprocess::CurrentRssKb();
            LayerBuild::Result result;
            auto t0 = Clock::now();
            if (!LayerBuild::Run(request, t.size(), read, nullptr, nullptr, result))
                return 1;
            const double build = Ms(t0);
            const long rss1 = benchprocess::CurrentRssKb();
            // The build's steps again on its own table: the index, and the
            // glyphs and heights of a fresh state.
            CSerialPacketRowIndex index;
            t0 = Clock::now();
            index.Build(*result.remap, packets);
            const double indexMs = Ms(t0);
            CSerialPacketRowState state(request.shownHeight);
            t0 = Clock::now();
            CSerialPacketRows::ApplyCollapse(*result.remap, layer, 0, 0, state);
            const double collapseMs = Ms(t0);
            t0 = Clock::now();
            std::int64_t sum = 0;
            for (int i = 0; i < 10000; ++i)
                sum += LayerBuild::PacketIndexToRow(layer, *result.remap, *result.index, (packets * i) / 10000, 0, -1,
                                                    packets - 1);
            const double look = Ms(t0);
            check += static_cast<std::size_t>(sum);
            builds.push_back(build);
            ratios.push_back(build / reference);
            std::printf("    build %.1f ms (+%ld kB: table %zu kB, index %zu kB, rows %zu kB); "
                        "reference plain copy %.1f ms; ratio %.2f | steps: index %.1f ms, glyphs and heights "
                        "%.1f ms; 10000 look-ups %.2f ms\n",
                        build, rss1 - rss0, result.remap->MemoryBytes() / 1024, result.index->MemoryBytes() / 1024,
                        result.state->MemoryBytes() / 1024, reference, build / reference, indexMs, collapseMs, look);
        }
        std::sort(builds.begin(), builds.end());
        std::sort(ratios.begin(), ratios.end());
        std::printf("  %s layer build: median %.1f ms (best %.1f), ratio to the plain copy median %.2f\n", name,
                    builds[kRuns / 2], builds[0], ratios[kRuns / 2]);
    }
    std::printf("  process peak %ld kB (check %zu)\n", benchprocess::PeakRssKb(), check % 7);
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
