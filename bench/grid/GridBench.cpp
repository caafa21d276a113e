// Paints a 1920x1080 screen and pages down in the kit grid (20 columns) and
// the packet grid (12 wrapped fields a row), at 10 thousand and 100 million
// rows, and the kit grid with every other row hidden at 10 thousand and 10
// million rows. Counters report the resident memory the grid added.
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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <unistd.h>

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

void KitGrid(benchmark::State& state, bool hideEveryOther, bool pageDown)
{
    const std::int32_t rows = static_cast<std::int32_t>(state.range(0));
    const double before = HeapMB();
    TextSource source;
    auto grid = std::make_unique<uikit::GridCtrl>();
    grid->resize(1920, 1080);
    grid->SetDataSource(&source);
    grid->SetNumberCols(20);
    grid->SetNumberRows(rows);
    if (hideEveryOther) {
        for (std::int32_t r = 1; r < rows; r += 2)
            grid->SetRowHeight(r, 0, false);
        grid->RedrawAll();
    }
    grid->show();
    QApplication::processEvents();
    grid->GotoCell(0, 0);
    grid->viewport()->repaint();
    const double added = HeapMB() - before;
    bool down = true;
    for (auto _ : state) {
        if (!pageDown) {
            grid->viewport()->repaint();
            continue;
        }
        if (grid->GetCurrentRow() > rows - 200)
            down = false;
        else if (grid->GetCurrentRow() < 200)
            down = true;
        SendKey(grid.get(), down ? Qt::Key_PageDown : Qt::Key_PageUp);
        grid->viewport()->repaint();
    }
    state.counters["heap_added_MB"] = added;
    state.counters["peak_rss_MB"] = PeakResidentMB();
    state.counters["rows_per_page"] = grid->GetBottomRow() - grid->GetTopRow() + 1;
}

void PacketGrid(benchmark::State& state, bool pageDown)
{
    const std::int32_t rows = static_cast<std::int32_t>(state.range(0));
    const double before = HeapMB();
    PacketSource source(rows);
    auto ctrl = std::make_unique<grid::CPacketCtrl>();
    const int index = ctrl->RegisterDataSource(&source);
    ctrl->SelectDataSource(index);
    ctrl->CreateControl(QRect(0, 0, 1920, 1080));
    ctrl->LoadFromDataSource(index);
    ctrl->show();
    QApplication::processEvents();
    ctrl->MoveToCell(0, 0);
    ctrl->GridWindow()->setFocus();
    ctrl->GridWindow()->repaint();
    const double added = HeapMB() - before;
    bool down = true;
    for (auto _ : state) {
        if (!pageDown) {
            ctrl->GridWindow()->repaint();
            continue;
        }
        const std::int32_t current = ctrl->Info()->currentRow;
        if (current > rows - 100)
            down = false;
        else if (current < 100)
            down = true;
        SendKey(ctrl->GridWindow(), down ? Qt::Key_PageDown : Qt::Key_PageUp);
        ctrl->GridWindow()->repaint();
    }
    state.counters["heap_added_MB"] = added;
    state.counters["peak_rss_MB"] = PeakResidentMB();
    state.counters["lines_per_row"] = ctrl->GetRowLineCount(ctrl->Info()->firstRow);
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
