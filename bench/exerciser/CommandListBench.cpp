// The command list executer at the PCI-X row limit (5,460 rows): a list
// loaded into the grid (InsertCommandList), the same rows pasted from the
// clipboard, the block of command 551 built from the grid (Execute) and the
// ".rcl" text written (Save), and one paint of the grid. The peer is a
// QTableWidget filled with the same 5,460 x 7 texts and painted the same way.
#include "appbase/FrameServices.h"
#include "comm/HwInfo.h"
#include "exerciser/ExerciserFileFormats.h"
#include "exerciser/commandlist/CommandListBlock.h"
#include "exerciser/commandlist/CommandListRow.h"
#include "exerciser/commandlist/ui/CCommandExecuterDlg.h"
#include "exerciser/commandlist/ui/CCommandExecuterGrid.h"
#include "platform/Files.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr std::int32_t kRows = 5460;

// Reports a PCI-X machine with the 64-bit capability. Its bus type 1 has to agree with the 1 that
// Block and RowsText pass by hand, or the dialog and the prepared rows would be for different
// buses.
class PciXServices : public appbase::IFrameServices {
public:
    HwInfo_T GetHwInfo() override {
        HwInfo_T r = MakeInitialHwInfo();
        r.busType = 1;
        r.capabilityFlags |= kHwCapBus64;
        return r;
    }
};

// Each benchmark calls this before it creates a dialog, so that the dialog finds the frame
// services. The object is a function static and outlives the dialogs. The responder answers OK to
// every message box, since a box waiting for a user would hang the run.
PciXServices& Services() {
    static PciXServices s;
    appbase::SetFrameServices(&s);
    uikit::SetMessageBoxResponder([](const uikit::MessageBoxRequest&) { return uikit::IDOK; });
    return s;
}

std::vector<VmeExerciserDmaCommand_T> Records() {
    std::vector<VmeExerciserDmaCommand_T> rows;
    for (std::int32_t i = 0; i < kRows; ++i) {
        VmeExerciserDmaCommand_T r = cmdlist::DefaultCommand(false);
        // Each row covers 4 KiB and starts where the one before ended: row 1 is 0x1000 to 0x1FFF
        // and the last, row 5459, is 0x1553000 to 0x1553FFF. The command runs through 0 to 7 and
        // starts again.
        r.startAddress = 0x1000u * static_cast<std::uint64_t>(i);
        r.endAddress = r.startAddress + 0xFFF;
        r.command = static_cast<std::uint32_t>(i % 8);
        r.value = 0xA5A5A5A5u;
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::uint8_t> Block() {
    return cmdlist::CommandListBlock::Build({1, false, true}, 1, Records());
}

// Gives the rows as clipboard text: seven cells separated by six tabs, with a newline after each
// row. BM_PeerTableFill splits the same text, so a change of separators has to be made in both
// places.
std::string RowsText() {
    std::string text;
    const cmdlist::CmdListBus bus{1, false, true};
    for (const VmeExerciserDmaCommand_T& r : Records()) {
        const cmdlist::CommandListRow row = cmdlist::FillRow(bus, r);
        for (int c = 0; c < 7; ++c) text += row[c].text + (c < 6 ? "\t" : "\n");
    }
    return text;
}

// Deletes from the bottom, so the index is that of an existing row each time and no rows below
// have to move up. The benchmarks also call it on a new dialog, so they do not depend on how many
// rows one starts with.
void Reset(CCommandExecuterDlg& dlg) {
    while (dlg.Grid()->GetNumberRows() > 0) dlg.DeleteRow(dlg.Grid()->GetNumberRows() - 1);
}

void BM_Load(benchmark::State& state) {
    Services();
    CCommandExecuterDlg dlg(nullptr, nullptr);
    const std::vector<std::uint8_t> block = Block();
    for (auto _ : state) {
        // Emptying the grid is left out of the measurement; without it each round would insert
        // into a grid still holding the rows of the round before.
        state.PauseTiming();
        Reset(dlg);
        state.ResumeTiming();
        dlg.InsertCommandList(block, false);
    }
    state.counters["rows"] = dlg.Grid()->GetNumberRows();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Paste(benchmark::State& state) {
    Services();
    CCommandExecuterDlg dlg(nullptr, nullptr);
    const std::string text = RowsText();
    for (auto _ : state) {
        state.PauseTiming();
        Reset(dlg);
        // The paste needs a target, so the emptied grid gets one row, and its seven cells, columns
        // 0 to 6, are selected. The clipboard is filled afresh as well, all with the clock
        // stopped, so OnEditPaste alone is timed.
        dlg.InsertDefaultRow(0);
        uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::CmdListRow, text, text));
        dlg.Grid()->GotoCell(0, 0);
        dlg.Grid()->SetMultiSelectMode(true);
        dlg.Grid()->SelectRange(0, 0, 6, 0);
        state.ResumeTiming();
        dlg.Grid()->OnEditPaste();
    }
    state.counters["rows"] = dlg.Grid()->GetNumberRows();
}
BENCHMARK(BM_Paste)->Unit(benchmark::kMillisecond);

void BM_Execute(benchmark::State& state) {
    Services();
    CCommandExecuterDlg dlg(nullptr, nullptr);
    Reset(dlg);
    dlg.InsertCommandList(Block(), false);
    std::size_t bytes = 0;
    // The grid is loaded once and read in every round. Keeping the size uses the result and gives
    // the counter its value.
    for (auto _ : state) bytes = dlg.BuildCommandList().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Execute)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    Services();
    CCommandExecuterDlg dlg(nullptr, nullptr);
    Reset(dlg);
    dlg.InsertCommandList(Block(), false);
    // The process ID in the name keeps two runs at the same time from writing the same file. The
    // file is removed after the loop.
    const std::string path = plat::TempFolder() + "qb-cmdlist-bench-" + std::to_string(::getpid()) + ".rcl";
    for (auto _ : state) {
        // A round covers the whole save: the block built from the grid, its formatting as text and
        // the write to disk.
        std::string text, error;
        exer::FormatCommandList(dlg.BuildCommandList(), 1, text, error);
        plat::WriteFileAtomic(path, text);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_PaintGrid(benchmark::State& state) {
    Services();
    CCommandExecuterDlg dlg(nullptr, nullptr);
    Reset(dlg);
    dlg.InsertCommandList(Block(), false);
    dlg.resize(800, 500);
    dlg.show();
    // Handles the pending show and layout events first, so the first grab does not pay for them.
    QApplication::processEvents();
    for (auto _ : state) benchmark::DoNotOptimize(dlg.Grid()->grab());
}
BENCHMARK(BM_PaintGrid)->Unit(benchmark::kMillisecond);

// The peer: a plain Qt table with the same texts.
void BM_PeerTableFill(benchmark::State& state) {
    const std::string text = RowsText();
    std::vector<QString> cells;
    // The outer split drops the empty piece after the last newline. The inner one keeps empty
    // pieces, because a missing empty cell would shift every later text by one.
    for (const auto& piece : QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        for (const QString& c : piece.split(QLatin1Char('\t'))) cells.push_back(c);
    for (auto _ : state) {
        QTableWidget table(kRows, 7);
        // The texts lie row after row, seven to a row, so row 2, column 3 is at 2 * 7 + 3 = 17.
        // The table owns its items and is made and destroyed inside the round, so both are part of
        // the time.
        for (std::int32_t r = 0; r < kRows; ++r)
            for (int c = 0; c < 7; ++c) table.setItem(r, c, new QTableWidgetItem(cells[static_cast<std::size_t>(r * 7 + c)]));
        benchmark::DoNotOptimize(table.rowCount());
    }
}
BENCHMARK(BM_PeerTableFill)->Unit(benchmark::kMillisecond);

void BM_PeerTablePaint(benchmark::State& state) {
    QTableWidget table(kRows, 7);
    for (std::int32_t r = 0; r < kRows; ++r)
        for (int c = 0; c < 7; ++c) table.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1").arg(r * 7 + c, 0, 16)));
    table.resize(800, 500);
    table.show();
    QApplication::processEvents();
    for (auto _ : state) benchmark::DoNotOptimize(table.grab());
}
BENCHMARK(BM_PeerTablePaint)->Unit(benchmark::kMillisecond);

} // namespace
