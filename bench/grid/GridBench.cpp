// Paints a 1920x1080 screen and pages down in the kit grid (20 columns) and
// the packet grid (12 wrapped fields a row), at 10 thousand and 100 million
// rows, and the kit grid with every other row hidden at 10 thousand and 10
// million rows. Counters report the resident memory the grid added. Each
// kit grid case ends with its reference of the same run: the packet grid
// painting or paging the same screen, in rounds alternating with the kit
// grid's (kit_ms, packet_ref_ms, and vs_packet, their ratio).
#include "grid/CPCCell.h"
#include "grid/CPCDataSource.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPacketCtrl.h"
#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"
#include "uikit/GridDataSource.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Heap bytes in use, in MB: what building the grid adds, free of pages
// that earlier cases left resident.
double HeapMB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The process's peak resident set, in MB.
double PeakResidentMB()
{
    double peak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                peak = std::atof(line + 6) / 1024.0;
        std::fclose(f);
    }
    return peak;
}

[[maybe_unused]] double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class TextSource : public uikit::GridDataSource {
public:
    int GetCell(int col, std::int32_t row, uikit::GridCell* cell) override
    {
        cell->SetText(row < 0 ? QStringLiteral("Field %1").arg(col) : QStringLiteral("%1:%2").arg(row).arg(col));
        return 0;
    }
};

class PacketSource : public grid::CPCDataSource {
public:
    explicit PacketSource(std::int32_t rows) : rows_(rows) {}
    std::int32_t GetRowCount() override { return rows_; }
    int GetColumnCount() override { return 12; }
    int GetRowColumnCount(std::int32_t row) override { return row >= 0 && row < rows_ ? 12 : 0; }
    int GetCell(int col, std::int32_t row, grid::CPCCell* cell) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(row * 13 + col));
        cell->SetText(text);
        cell->SetLabelText(col == 0 ? "Type" : "Field");
        return 0;
    }
    int GetColumnWidth(int col, std::int32_t row) override { return 200; }
    int GetDefaultColumnWidth(int col) override { return 200; }

private:
    std::int32_t rows_;
};

void SendKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// One kit grid of 20 columns on a 1920x1080 screen; a step repaints the
// screen as it is, or pages on (down to near the end, then back up) and
// repaints.
class KitScreen {
public:
    KitScreen(std::int32_t rows, bool hideEveryOther) : rows_(rows)
    {
        grid_->resize(1920, 1080);
        grid_->SetDataSource(&source_);
        grid_->SetNumberCols(20);
        grid_->SetNumberRows(rows);
        if (hideEveryOther) {
            for (std::int32_t r = 1; r < rows; r += 2)
                grid_->SetRowHeight(r, 0, false);
            grid_->RedrawAll();
        }
        grid_->show();
        QApplication::processEvents();
        grid_->GotoCell(0, 0);
        grid_->viewport()->repaint();
    }
    void Step(bool pageDown)
    {
        if (pageDown) {
            if (grid_->GetCurrentRow() > rows_ - 200)
                down_ = false;
            else if (grid_->GetCurrentRow() < 200)
                down_ = true;
            SendKey(grid_.get(), down_ ? Qt::Key_PageDown : Qt::Key_PageUp);
        }
        grid_->viewport()->repaint();
    }
    int RowsPerPage() const { return grid_->GetBottomRow() - grid_->GetTopRow() + 1; }

private:
    std::int32_t rows_;
    TextSource source_;
    std::unique_ptr<uikit::GridCtrl> grid_ = std::make_unique<uikit::GridCtrl>();
    bool down_ = true;
};

// The packet grid (12 wrapped fields a row) on the same screen, stepped the same way.
class PacketScreen {
public:
    explicit PacketScreen(std::int32_t rows) : rows_(rows), source_(rows)
    {
        const int index = ctrl_->RegisterDataSource(&source_);
        ctrl_->SelectDataSource(index);
        ctrl_->CreateControl(QRect(0, 0, 1920, 1080));
        ctrl_->LoadFromDataSource(index);
        ctrl_->show();
        QApplication::processEvents();
        ctrl_->MoveToCell(0, 0);
        ctrl_->GridWindow()->setFocus();
        ctrl_->GridWindow()->repaint();
    }
    void Step(bool pageDown)
    {
        if (pageDown) {
            const std::int32_t current = ctrl_->Info()->currentRow;
            if (current > rows_ - 100)
                down_ = false;
            else if (current < 100)
                down_ = true;
            SendKey(ctrl_->GridWindow(), down_ ? Qt::Key_PageDown : Qt::Key_PageUp);
        }
        ctrl_->GridWindow()->repaint();
    }
    int LinesPerRow() const { return ctrl_->GetRowLineCount(ctrl_->Info()->firstRow); }

private:
    std::int32_t rows_;
    PacketSource source_;
    std::unique_ptr<grid::CPacketCtrl> ctrl_ = std::make_unique<grid::CPacketCtrl>();
    bool down_ = true;
};

template <typename Step>
double MsPerStep(Step step, int count)
{
    const auto from = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count() / count;
}

// The reference of the same run: the packet grid of as many rows stepped the
// same way, in rounds that alternate with the kit grid's (so both see the
// same load); the medians of the rounds and their ratio.
void PacketReference(benchmark::State& state, KitScreen& kit, bool pageDown)
{
    PacketScreen packet(static_cast<std::int32_t>(state.range(0)));
    constexpr int kRounds = 7, kSteps = 10;
    std::vector<double> kitMs, packetMs;
    for (int round = 0; round < kRounds; ++round) {
        kitMs.push_back(MsPerStep([&] { kit.Step(pageDown); }, kSteps));
        packetMs.push_back(MsPerStep([&] { packet.Step(pageDown); }, kSteps));
    }
    std::sort(kitMs.begin(), kitMs.end());
    std::sort(packetMs.begin(), packetMs.end());
    const double kitMedian = kitMs[kRounds / 2], packetMedian = packetMs[kRounds / 2];
    state.counters["kit_ms"] = kitMedian;
    state.counters["packet_ref_ms"] = packetMedian;
    state.counters["vs_packet"] = packetMedian > 0 ? kitMedian / packetMedian : 0;
}

void KitGrid(benchmark::State& state, bool hideEveryOther, bool pageDown)
{
    const std::int32_t rows = static_cast<std::int32_t>(state.range(0));
    const double before = HeapMB();
    KitScreen kit(rows, hideEveryOther);
    const double added = HeapMB() - before;
    for (auto _ : state)
        kit.Step(pageDown);
    state.counters["heap_added_MB"] = added;
    state.counters["peak_rss_MB"] = PeakResidentMB();
    state.counters["rows_per_page"] = kit.RowsPerPage();
    PacketReference(state, kit, pageDown);
}

void PacketGrid(benchmark::State& state, bool pageDown)
{
    const std::int32_t rows = static_cast<std::int32_t>(state.range(0));
    const double before = HeapMB();
    PacketScreen packet(rows);
    const double added = HeapMB() - before;
    for (auto _ : state)
        packet.Step(pageDown);
    state.counters["heap_added_MB"] = added;
    state.counters["peak_rss_MB"] = PeakResidentMB();
    state.counters["lines_per_row"] = packet.LinesPerRow();
}

void BM_KitGridScreen(benchmark::State& state) { KitGrid(state, false, false); }
void BM_KitGridPageDown(benchmark::State& state) { KitGrid(state, false, true); }
void BM_KitGridHiddenScreen(benchmark::State& state) { KitGrid(state, true, false); }
void BM_KitGridHiddenPageDown(benchmark::State& state) { KitGrid(state, true, true); }
void BM_PacketGridScreen(benchmark::State& state) { PacketGrid(state, false); }
void BM_PacketGridPageDown(benchmark::State& state) { PacketGrid(state, true); }

BENCHMARK(BM_KitGridScreen)->Arg(10000)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitGridPageDown)->Arg(10000)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitGridHiddenScreen)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitGridHiddenPageDown)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketGridScreen)->Arg(10000)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketGridPageDown)->Arg(10000)->Arg(100000000)->Unit(benchmark::kMillisecond);

} // namespace
