// The serial trace grid with its data source on an opened golden .str
// file, offscreen: the data display's cells (row headings from the trigger
// row, TRIG, direction arrows), one packet read per row per paint, rows
// that cannot be read drawing empty, the lane display's upper headings,
// marker activation by a click on a marker's row, the delta texts (halt
// reference), one details call after several quick moves, the found rows'
// colour, and the single-cell copy format.
#include "../SerialTraceTestSource.h"
#include "../SerialUploadSupport.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/CTraceField.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/ISerialTraceGridHost.h"
#include "trace/ui/CDecodingAndFormattingDlg.h"
#include "trace/ui/CLaneViewDecodingAndFormatting.h"
#include "resources/ResourceIds.h"
#include "uikit/ModalDialog.h"
#include "uikit/GridCell.h"
#include "uikit/HintMarkup.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QRadioButton>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <map>
#include <memory>
#include <regex>
#include <set>

namespace {

using namespace tracetest;

// Stands in for the window around the grid. Vectors keep every call so that tests can count them,
// while the maps keep the latest value per index. The host counts markers the other way round from
// the grid: X is 4 in SetMarker and 0 here, Y is 3 there and 1 here.
struct RecordingHost : ISerialTraceGridHost {
    void SetActiveMarker(int marker) override { active.push_back(marker); }
    void SetMarkerButtonTooltip(int marker, std::int64_t row) override { tooltips[marker] = row; }
    // Field 0 is X against the trigger or halt marker, 1 is X - Y, 2 is X - Z and 3 is Y - Z.
    void SetDeltaText(int field, const std::string& text) override { deltas[field] = text; }
    void SetModified() override { ++modified; }
    void ShowPacketDetails(const std::string& html, std::uint64_t, const std::vector<std::uint8_t>&, int, int,
                           int) override
    {
        details.push_back(html);
    }
    std::vector<int> active;
    std::map<int, std::int64_t> tooltips;
    std::map<int, std::string> deltas;
    std::vector<std::string> details;
    int modified = 0;
};

class CountingSource : public CSerialTraceDataSource {
public:
    // Counts reads of data lines only and passes other kinds straight on. The count is raised
    // before the failure check, so a row listed in failRows counts as a read as well.
    bool ReadPacket(std::uint32_t index, int kind, std::uint8_t* buffer, CSerialTraceCache::PacketData& out) override
    {
        if (kind == CSerialTraceCache::kDataLine) {
            ++dataReads;
            if (failRows.count(index))
                return false;
        }
        return CSerialTraceDataSource::ReadPacket(index, kind, buffer, out);
    }
    int dataReads = 0;
    std::set<std::uint32_t> failRows;
};

struct SerialGrid : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    TestDocument doc;
    RecordingHost host;
    std::unique_ptr<CSerialTrace> trace;
    std::unique_ptr<CountingSource> source;
    std::unique_ptr<CSerialTraceGrid> grid;
    qbtest::GoldenSerialTrace golden;

    void SetUp() override { qbtest::RegisterBusModels(); }
    // The grid points to the source and the trace, and the source points to the trace, so they go
    // in that order. The host, document and recorder are declared earlier and outlive all three.
    void TearDown() override
    {
        grid.reset();
        source.reset();
        trace.reset();
    }
    // Builds the whole chain: golden file, loaded trace, counting source, grid with the columns of
    // both displays, shown in the data display. Passing 0 for triggered makes a capture that was
    // halted, whose reference row reads "HALT" instead of "TRIG".
    void Open(std::uint32_t triggered = 1)
    {
        golden = qbtest::MakeGoldenSerialTrace(20);
        qbtest::GiveBlockLineCounts(golden);
        golden.triggered = triggered;
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        trace->SetDocument(&doc);
        const std::string path = folder.path + "grid.str";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
        ASSERT_TRUE(trace->OpenFile(path));
        // Loading is reported by a message to the recorder, so the source and the grid are set up
        // only after it has arrived.
        ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
        source = std::make_unique<CountingSource>();
        source->SetTrace(trace.get());
        grid = std::make_unique<CSerialTraceGrid>(&host);
        grid->SetTrace(trace.get());
        CModelDefinition* model = trace->GetModelDefinition();
        for (int mode : {serialgrid::kDataDisplay, serialgrid::kLaneDisplay}) {
            const CFieldDefinitionArray* defs = model->GetDefaultTraceFields(mode, 0, mode == 4 ? 2 : 0);
            ASSERT_NE(defs, nullptr);
            // The position passed along starts at -1 and grows by one per definition, so that the
            // columns follow the order of the definition array.
            int at = -1;
            for (CFieldDefinition* d : *defs)
                ASSERT_TRUE(grid->InsertFieldColumn(mode, d, at++));
        }
        grid->resize(900, 400);
        grid->SetMode(serialgrid::kDataDisplay, source.get());
        grid->show();
        QApplication::processEvents();
    }
    // A generated trace of the packets over the lanes (with lane lines) in
    // a new grid with the lane display's default columns, not yet shown;
    // loads counts the trace loads the recorder has seen by then.
    void OpenLanes(const char* name, std::uint32_t packets, std::uint32_t lanes, int loads)
    {
        // The old grid and source must go before trace is assigned below, since that assignment
        // destroys the trace they point to.
        grid.reset();
        source.reset();
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        trace->SetDocument(&doc);
        const std::string path = folder.path + name;
        ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, packets, lanes));
        ASSERT_TRUE(trace->OpenFile(path));
        // The recorder counts over the whole test, so a test that has already loaded a trace
        // through Open must pass 2. With 1 the wait would end at once on the earlier message,
        // before the new trace is loaded.
        ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= loads; }));
        source = std::make_unique<CountingSource>();
        source->SetTrace(trace.get());
        grid = std::make_unique<CSerialTraceGrid>(&host);
        grid->SetTrace(trace.get());
        const CFieldDefinitionArray* defs = trace->GetModelDefinition()->GetDefaultTraceFields(4, 0, 2);
        ASSERT_NE(defs, nullptr);
        int at = -1;
        for (CFieldDefinition* d : *defs)
            ASSERT_TRUE(grid->InsertFieldColumn(serialgrid::kLaneDisplay, d, at++));
    }
    // The result of GetCell is ignored on purpose of brevity: a cell that cannot be read simply
    // yields the text the empty cell has. Row -1 is the heading, row -2 the upper heading and
    // column -1 the row heading.
    std::string Text(int col, std::int32_t row)
    {
        uikit::GridCell cell;
        grid->GetCell(col, row, &cell);
        return cell.GetText().toStdString();
    }
    // Compares the heading exactly, padding included, as in "  Dir  ". The result is -1 when no
    // column matches, so callers assert a result above 0, which also rules out the bookmark column
    // 0.
    int ColumnOf(const std::string& heading)
    {
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            if (Text(c, -1) == heading)
                return c;
        return -1;
    }
};

TEST_F(SerialGrid, DataDisplayCellsFromTheTriggerRow)
{
    Open();
    const std::int32_t rows = grid->GetNumberRows();
    ASSERT_GE(rows, 2);
    EXPECT_EQ(Text(-1, -1), "Sample");
    const std::int64_t trigger = source->GetTriggerRow();
    ASSERT_GE(trigger, 0);
    const int packetCol = ColumnOf("Packet"), dirCol = ColumnOf("  Dir  ");
    ASSERT_GT(packetCol, 0);
    ASSERT_GT(dirCol, 0);
    for (std::int32_t r = 0; r < rows; ++r) {
        // Row headings count from the trigger row, which is 0 itself: with the trigger on row 5,
        // row 3 reads "-2".
        EXPECT_EQ(Text(-1, r), std::to_string(r - trigger)) << r;
        uikit::GridCell cell;
        ASSERT_EQ(source->GetCell(dirCol, r, &cell), 0);
        // The direction is drawn by a cell type of its own, so the property is checked and not the
        // text.
        EXPECT_TRUE(cell.IsPropertySet(uikit::GridCell::kCellType)) << r;
    }
    EXPECT_EQ(Text(packetCol, std::int32_t(trigger)), "TRIG");
    EXPECT_EQ(Text(0, 0), "");
}

TEST_F(SerialGrid, HaltedCaptureShowsHaltAndMeasuresAgainstTheHaltMarker)
{
    Open(0);
    const int packetCol = ColumnOf("Packet");
    const std::int64_t trigger = source->GetTriggerRow();
    EXPECT_EQ(Text(packetCol, std::int32_t(trigger)), "HALT");
    grid->SetMarker(0, 0);   // halt marker, trigger marker unset
    // With flag 1 the X marker follows the current row, so GotoRow(1) puts X on row 1 and the host
    // receives the deltas measured from there.
    grid->SetMarkerMoveFlags(1);
    grid->GotoRow(1);
    // Asserted before the map is indexed, because operator[] would add an empty text for a delta
    // that was never reported.
    ASSERT_TRUE(host.deltas.count(0));
    EXPECT_EQ(host.deltas[0], grid->GetDeltaText(1, 0, grid->GetTimeUnits() ? 1 : 0));
    EXPECT_NE(host.deltas[0], "-");
    // Y and Z unset: their deltas are "-".
    EXPECT_EQ(host.deltas[1], "-");
    EXPECT_EQ(host.deltas[3], "-");
    EXPECT_EQ(grid->GetDeltaText(-1, 0, 0), "-");
}

TEST_F(SerialGrid, OnePacketReadPerRowPerPaintAndUnreadableRowsDrawEmpty)
{
    Open();
    const int rows = grid->GetNumberRows();
    for (int paint = 0; paint < 2; ++paint) {
        // Dropping the cached line forces the first row to be read again. Otherwise a row left
        // over from the previous paint would be served from the cache and the count would be one
        // short.
        source->InvalidateLine();
        source->dataReads = 0;
        (void)grid->grab();
        EXPECT_EQ(source->dataReads, rows) << "paint " << paint;
    }
    source->failRows = {1};
    // Needed again after the failure is set up: had row 1 been the cached line, the cell would
    // come from the cache and the failing read would not happen.
    source->InvalidateLine();
    uikit::GridCell cell;
    EXPECT_EQ(source->GetCell(1, 1, &cell), -1);
    EXPECT_EQ(source->GetCell(1, 0, &cell), 0);
    (void)grid->grab();   // paints without the row
}

TEST_F(SerialGrid, LaneDisplayJoinsTheDirectionsOverTheLanes)
{
    Open();
    grid->SetMode(serialgrid::kLaneDisplay, source.get());
    // Column 0 holds the bookmarks, then each direction has its four lanes and one more column: 1
    // + 5 + 5 = 11. Downstream therefore joins columns 1 to 5, and Upstream starts at 6.
    ASSERT_EQ(grid->GetNumberCols(), 2 * 4 + 3);
    EXPECT_EQ(Text(1, -2), "Downstream");
    EXPECT_EQ(Text(4 + 2, -2), "Upstream");
    int c1 = 0, c2 = 0;
    std::int32_t r1 = 0, r2 = 0;
    ASSERT_TRUE(grid->GetJoinRange(3, -2, &c1, &r1, &c2, &r2));
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(c2, 4 + 1);
    // Columns 2 and 3 lie under the same joined heading, and the lane display refuses to swap
    // them.
    EXPECT_FALSE(grid->OnCanColSwap(2, 3));
}

TEST_F(SerialGrid, AClickOnAMarkersRowActivatesItOnceAfterTheRelease)
{
    Open();
    // With the move flags at 0 the markers stay where they are, so reaching a marker's row can
    // only activate that marker and not drag another one there.
    grid->SetMarkerMoveFlags(0);
    grid->SetMarker(3, 1);   // Y on row 1
    grid->SetMarker(4, 0);   // X on row 0 (set last)
    grid->GotoRow(1);
    ASSERT_EQ(host.active.size(), 1u);
    EXPECT_EQ(host.active[0], 1);   // Y
    // Further moves (keys) before a release change nothing.
    grid->GotoRow(0);
    EXPECT_EQ(host.active.size(), 1u);
    // A release ends the latch: the next move may activate again.
    grid->OnLClicked(1, 0, 0, {}, {}, 0);
    grid->GotoRow(1);
    EXPECT_EQ(host.active.size(), 2u);
}

TEST_F(SerialGrid, OneDetailsCallAfterSeveralQuickMoves)
{
    Open();
    grid->SetMarkerMoveFlags(1);
    grid->GotoRow(1);
    grid->GotoRow(0);
    grid->GotoRow(1);
    // No events are processed since the moves, so the timer cannot have run by itself.
    // FireDetailsTimer then runs the pending call directly, which spares the test a wait, and
    // returns false once nothing is pending.
    EXPECT_TRUE(host.details.empty());
    EXPECT_TRUE(grid->IsDetailsTimerPending());
    EXPECT_TRUE(grid->FireDetailsTimer());
    EXPECT_EQ(host.details.size(), 1u);
    EXPECT_FALSE(grid->FireDetailsTimer());
    EXPECT_EQ(host.tooltips[0], 1);   // X followed the row
}

TEST_F(SerialGrid, FoundRowsTakeTheSearchColour)
{
    Open();
    std::array<QColor, CSerialTraceDataSource::kColourCount> colours;
    // All other colours are black, so a cell painted with a colour from the wrong index would
    // differ visibly from entry 7, the back colour of found rows.
    colours.fill(QColor(0, 0, 0));
    colours[7] = QColor(1, 2, 3);
    source->SetColors(colours);
    // The found list holds packet indices, not grid rows, so the row has to be converted first.
    const std::uint32_t packet = std::uint32_t(source->RowToPacketIndex(1));
    grid->SetFoundList(0, 0, {packet}, 0, false, false, true);
    uikit::GridCell found, plain;
    ASSERT_EQ(source->GetCell(2, 1, &found), 0);
    ASSERT_EQ(source->GetCell(2, 0, &plain), 0);
    EXPECT_EQ(found.GetBackColor(), QColor(1, 2, 3));
    EXPECT_FALSE(plain.IsPropertySet(uikit::GridCell::kBackColor));
    // The same list with the last argument false: the packet is still passed, but its row no
    // longer counts as found.
    grid->SetFoundList(0, 0, {packet}, 0, false, false, false);
    EXPECT_FALSE(grid->IsRowFound(1));
}

TEST_F(SerialGrid, CopyOfOneCellGivesTheCellFormat)
{
    Open();
    const int packetCol = ColumnOf("Packet");
    grid->GotoCell(packetCol, 0);
    std::string plain;
    const serialgrid::CopyData data = grid->MakeCopyData(&plain);
    EXPECT_EQ(data.format, "TVCT_QUORBIT_TRACE_CELL");
    EXPECT_EQ(plain, Text(packetCol, 0) + "\n");
    // The copied data is a heading line followed by the plain text. For a single cell the heading
    // line is empty, which leaves just its line break in front.
    EXPECT_EQ(data.data, "\n" + plain);
    grid->SelectAllCells();
    EXPECT_EQ(grid->GetSelectionKind(), 6);
    EXPECT_EQ(grid->MakeCopyData(&plain).format, "TVCT_QUORBIT_TRACE_ROW");
}

TEST_F(SerialGrid, SelectAllBeyondOneScreenCopiesThroughASecondDataSource)
{
    OpenLanes("lanes.str", 100, 32, 1);
    if (HasFatalFailure())
        return;
    grid->resize(600, 150);
    grid->SetMode(serialgrid::kLaneDisplay, source.get());
    grid->show();
    QApplication::processEvents();
    ASSERT_EQ(grid->GetNumberRows(), 200);
    // A precondition: the copy takes the path with the second data source only when the rows
    // exceed one screen. If the grid ever showed all 200 rows, the checks below would prove
    // nothing.
    ASSERT_LT(grid->GetBottomRow() - grid->GetTopRow() + 1, 200);
    grid->GotoRow(3);
    (void)grid->grab();
    // Painting has just filled the source's cache. The cached row and the read count are kept so
    // that both can be compared after the copy; either would change if the copy read through the
    // grid's own source.
    const std::int64_t cached = source->GetCachedRow();
    const int readsBefore = source->dataReads;
    grid->SelectAllCells();
    std::string plain;
    const serialgrid::CopyData data = grid->MakeCopyData(&plain);
    EXPECT_EQ(data.format, "TVCT_QUORBIT_TRACE_ROW");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 200);
    // The GUI thread's data source was not used: its cached line stays.
    EXPECT_EQ(source->GetCachedRow(), cached);
    EXPECT_EQ(source->dataReads, readsBefore);
    // The heading line names the selected field columns.
    EXPECT_EQ(data.data.substr(0, data.data.find('\n') + 1).find("\t\n") != std::string::npos, true);
}

// Escape in the progress of a copy beyond one screen cancels it: nothing is
// copied. (The worker waits at its first row until the progress showed.)
TEST_F(SerialGrid, EscapeCancelsACopyBeyondOneScreen)
{
    OpenLanes("lanes.str", 100, 32, 1);
    if (HasFatalFailure())
        return;
    grid->resize(600, 150);
    grid->SetMode(serialgrid::kLaneDisplay, source.get());
    grid->show();
    QApplication::processEvents();
    grid->SelectAllCells();

    bool escaped = false;
    // Atomic because the timer's handler sets it on the GUI thread while the copying thread polls
    // it in the probe. The flag escaped is touched on the GUI thread alone.
    std::atomic<bool> release{false};
    // Bounds the wait for a progress dialog. Once it has expired the handler releases the worker
    // without pressing Escape, so the test fails with a message instead of hanging. It is not
    // restarted, so the 20 seconds cover both cancelled copies.
    const QDeadlineTimer deadline(20000);
    QTimer poll;
    // Runs while MakeCopyData is still busy, because the progress keeps the GUI thread's events
    // going. The dialog is looked for both among the top-level windows and among the grid's
    // children.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QProgressDialog* progress = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
                progress = p;
        for (QProgressDialog* p : grid->findChildren<QProgressDialog*>())
            if (p->isVisible())
                progress = p;
        if (!progress && !deadline.hasExpired())
            return;
        // Stopped before the key is sent, so that events processed meanwhile cannot enter this
        // handler a second time.
        poll.stop();
        if (progress) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(progress, &press);
            escaped = true;
        }
        // Set after Escape has been delivered. Released earlier, the worker could finish all 200
        // rows before the cancel arrives.
        release = true;
    });
    CSerialTraceGrid::SetCopyRowProbe([&](std::int64_t) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    poll.start(20);
    std::string plain = "untouched";
    const serialgrid::CopyData data = grid->MakeCopyData(&plain);
    // The probe is static and captures a local by reference, so it is cleared before any assertion
    // can leave the test.
    CSerialTraceGrid::SetCopyRowProbe({});
    ASSERT_TRUE(escaped) << "no progress appeared";
    EXPECT_TRUE(data.format.empty());
    EXPECT_TRUE(data.data.empty());
    EXPECT_EQ(plain, "untouched");
    // Copy cancelled the same way leaves the clipboard as it was.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    escaped = false;
    release = false;
    CSerialTraceGrid::SetCopyRowProbe([&](std::int64_t) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    poll.start(20);
    grid->CopyToClipboard();
    CSerialTraceGrid::SetCopyRowProbe({});
    ASSERT_TRUE(escaped) << "no progress appeared";
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    // Without Escape the same copy gives every row.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 0);
    std::string all;
    // Also shows that a cancelled copy leaves nothing behind that would stop the next one.
    grid->MakeCopyData(&all);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 200);
}

// In the lane display with times in symbols, the marker deltas are the
// differences of the rows' symbol times, as the time column shows them.
TEST_F(SerialGrid, LaneDeltasInSymbolsFollowTheRowsSymbolTimes)
{
    OpenLanes("lanes.str", 100, 32, 1);
    if (HasFatalFailure())
        return;
    grid->resize(600, 300);
    grid->SetMode(serialgrid::kLaneDisplay, source.get());
    // The first argument names the flags to set and the second those to clear, so this switches
    // the time units off and the times are given in symbols.
    grid->SetDecodeFlags(0, serialgrid::kDecodeTimeUnits);
    grid->show();
    QApplication::processEvents();
    // The time column as a copy reads it (a second source: the grid's stays).
    CSerialTraceDataSource reader;
    // The reader needs trace, mode, columns and flags before Refresh, and it takes the grid's own
    // flags so that both format times alike.
    reader.SetTrace(trace.get());
    reader.SetMode(serialgrid::kLaneDisplay);
    reader.SetColumns(&grid->ColumnSet(serialgrid::kLaneDisplay));
    reader.SetDecodeFlags(grid->GetDecodeFlags());
    reader.Refresh();
    auto time = [&](std::int32_t row) {
        EXPECT_TRUE(reader.LoadLine(row)) << row;
        // stoll stops at the first character that is not a digit, so "120 sym" gives 120. A row
        // without fields counts as 0.
        return reader.GetLine().empty() ? 0LL : std::stoll(reader.GetLine()[0]);
    };
    struct Case {
        std::int32_t x, y, z;
    };
    // The cases put X after both markers, before both, and on the same row as Z, so the deltas
    // come out with either sign and as "0 sym".
    for (const Case c : {Case{5, 2, 0}, Case{0, 7, 3}, Case{150, 1, 150}}) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.z);
        // Y and Z are placed first, so that the deltas reported when X reaches its row already
        // include them.
        grid->SetMarker(3, c.y);
        grid->SetMarker(2, c.z);
        grid->GotoRow(c.x);   // the active marker X follows the current row
        QApplication::processEvents();
        ASSERT_EQ(grid->Markers().Get(4).line, c.x);
        const auto sym = [](long long d) { return std::to_string(d) + " sym"; };
        EXPECT_EQ(host.deltas[1], sym(time(c.x) - time(c.y)));
        EXPECT_EQ(host.deltas[2], sym(time(c.x) - time(c.z)));
        EXPECT_EQ(host.deltas[3], sym(time(c.y) - time(c.z)));
    }
}

TEST_F(SerialGrid, LanePacketStartsTakeTheirClassColours)
{
    trace = std::make_unique<CSerialTrace>(&rec.bus);
    trace->SetDocument(&doc);
    const std::string path = folder.path + "lanes.str";
    ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, 40, 16));
    ASSERT_TRUE(trace->OpenFile(path));
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
    source = std::make_unique<CountingSource>();
    source->SetTrace(trace.get());
    // The first colour list gives the text and the second the background, one entry per class
    // name. Index 1 is therefore "DLLP" with background 8, 8, 8, and an index beyond the list
    // gives white.
    source->SetPacketClasses({"TLP", "DLLP"}, {QColor(1, 1, 1), QColor(2, 2, 2)}, {QColor(9, 9, 9), QColor(8, 8, 8)});
    EXPECT_EQ(source->GetPacketClassColor(1), QColor(8, 8, 8));
    EXPECT_EQ(source->GetPacketClassColor(5), QColor(255, 255, 255));
    grid = std::make_unique<CSerialTraceGrid>(&host);
    grid->SetTrace(trace.get());
    const CFieldDefinitionArray* defs = trace->GetModelDefinition()->GetDefaultTraceFields(4, 0, 2);
    ASSERT_NE(defs, nullptr);
    int at = -1;
    for (CFieldDefinition* d : *defs)
        ASSERT_TRUE(grid->InsertFieldColumn(serialgrid::kLaneDisplay, d, at++));
    grid->SetMode(serialgrid::kLaneDisplay, source.get());
    int starts = 0;
    for (std::int32_t row = 0; row < grid->GetNumberRows(); ++row) {
        // The packet starts belong to the line loaded last, so each row is loaded before it is
        // asked for them. A start column of 0 means that no packet starts in that direction on
        // this row.
        ASSERT_TRUE(source->LoadLine(row));
        for (int d = 0; d < 2; ++d) {
            const int col = source->GetPacketStartCol(d);
            if (col == 0)
                continue;
            ++starts;
            uikit::GridCell cell;
            ASSERT_EQ(source->GetCell(col, row, &cell), 0);
            ASSERT_EQ(serialgrid::StartSymbolClass(source->GetPacketStart(d)), 1) << row;   // DLLPs
            EXPECT_EQ(cell.GetBackColor(), QColor(8, 8, 8)) << row;
            EXPECT_EQ(cell.GetTextColor(), QColor(2, 2, 2)) << row;
        }
    }
    // Rows without a start are skipped above, so this guards against a pass in which nothing was
    // compared. The trace holds 40 packets, each with a start.
    EXPECT_GE(starts, 40);
}

// The hints of both displays, through the grid's hint calls: the bookmark
// heading, a field heading's description, the Dir cell's direction texts
// (row by row), the lane display's packet starts, each off with its option.
TEST_F(SerialGrid, HintsOfTheDataAndLaneDisplaysFollowTheirOptions)
{
    Open();
    // OnHint returns false when there is no hint, which is turned into an empty string here, so
    // "switched off" and "no text" compare alike.
    const auto hint = [this](int col, std::int32_t row) {
        QString text;
        return grid->OnHint(col, row, 0, &text) ? text : QString();
    };
    const auto raw = [](const std::string& s) { return uikit::TranslateHintMarkup(QString::fromStdString(s)); };
    const int dirCol = ColumnOf("  Dir  ");
    ASSERT_GT(dirCol, 0);
    // The column set leaves out the bookmark column 0, so grid column n is entry n - 1.
    const CFieldDefinition* dirField = grid->ColumnSet(serialgrid::kDataDisplay)[std::size_t(dirCol - 1)]->GetDefinition();
    ASSERT_NE(dirField, nullptr);
    // Were the description empty, the heading's hint would look the same with its option on and
    // off, and the comparison below would show nothing.
    ASSERT_FALSE(dirField->GetDescription(0).empty());
    const std::string down = "This Packet is sent\nin the downstream direction\n(away from the root complex)";
    const std::string up = "This Packet is sent\nin the upstream direction\n(towards the root complex)";
    // Options: heading, cell and bookmark hints.
    struct Case {
        bool heading, cell, bookmark;
    };
    // All options on, then each one off by itself, so that a hint tied to the wrong option would
    // appear or vanish in the wrong case.
    const Case cases[] = {{true, true, true}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << c.cell << c.bookmark);
        grid->ApplyDisplayOptions(false, 0, false, 0, false, c.heading, c.cell, c.bookmark);
        grid->SetMode(serialgrid::kDataDisplay, source.get());
        EXPECT_EQ(hint(0, -1), c.bookmark ? QStringLiteral("Edits or navigates bookmarks") : QString());
        EXPECT_EQ(hint(dirCol, -1), c.heading ? raw(dirField->GetDescription(0)) : QString());
        int downs = 0, ups = 0;
        for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r) {
            // IsUpstream describes the loaded line, so the row is loaded first; the hint for the
            // same row must then agree with it.
            ASSERT_TRUE(source->LoadLine(r));
            const bool upstream = source->IsUpstream();
            (upstream ? ups : downs) += 1;
            EXPECT_EQ(hint(dirCol, r), c.cell ? raw(upstream ? up : down) : QString()) << r;
        }
        EXPECT_GT(downs + ups, 0);
        grid->SetMode(serialgrid::kLaneDisplay, source.get());
        EXPECT_EQ(hint(3, -1), QString()) << "no heading hints in the lane display";
    }
    // The lane display's packet starts (a trace with lane lines), numbered from the trigger.
    OpenLanes("hints.str", 40, 16, 2);
    if (HasFatalFailure())
        return;
    for (bool cell : {true, false}) {
        SCOPED_TRACE(cell);
        // OpenLanes made a new grid, so the options have to be applied again. The last three are
        // the heading, cell and bookmark hints.
        grid->ApplyDisplayOptions(false, 0, false, 0, false, true, cell, true);
        grid->SetMode(serialgrid::kLaneDisplay, source.get());
        const Case c{true, cell, true};
        int starts = 0;
        for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r) {
            ASSERT_TRUE(source->LoadLine(r));
            for (int d = 0; d < 2; ++d) {
                const int col = source->GetPacketStartCol(d);
                if (col == 0)
                    continue;
                ++starts;
                // The number in the hint must be the text the cell itself shows, so it is taken
                // from the grid and not computed a second time.
                const std::string expected = "<table border=1><tr><td><h2>Packet</h2></td><td><h2>" + Text(col, r) +
                                             "</h2></td></tr><tr><td>Type</td><td>" +
                                             serialgrid::StartSymbolType(source->GetPacketStart(d)) +
                                             "</td></tr></table>";
                EXPECT_EQ(hint(col, r), c.cell ? raw(expected) : QString()) << r << " " << col;
            }
        }
        EXPECT_GT(starts, 0);
    }
}

// Decoding & Formatting (34026): the data display's dialog shows decoding,
// address mnemonics and the current column's own decoding and writes them
// back on OK (the document modified only when something changed); the
// lane display's dialog takes and writes the symbol format; Cancel changes
// nothing.
TEST_F(SerialGrid, DecodingAndFormattingOfTheDataAndLaneDisplays)
{
    Open();
    const int col = ColumnOf("  Dir  ");
    ASSERT_GT(col, 0);
    CTraceField* field = grid->ColumnSet(serialgrid::kDataDisplay)[std::size_t(col - 1)];
    // The dialog's own-decoding box refers to the current column, so the cursor has to be on it
    // first.
    grid->GotoCol(col);
    ASSERT_EQ(grid->GetCurrentCol(), col);
    struct Case {
        const char* name;
        bool ok, global, fieldOn, mnemonics;
    };
    const Case cases[] = {
        {"the column's decoding off", true, true, false, true},
        {"unchanged", true, true, false, true},
        {"global and mnemonics off", true, false, false, false},
        {"cancelled", false, true, true, true},
        {"all on", true, true, true, true},
    };
    // Each case starts from the flags the one before has left. "unchanged" repeats the values of
    // the first case and must therefore not count as a modification, and "cancelled" sets every
    // box before rejecting, so that an unwanted write would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t flags = grid->GetDecodeFlags();
        const std::uint32_t fieldFlags = field->GetFlags();
        const int modified = host.modified;
        std::string shownName;
        int shownGlobal = -1, shownField = -1, shownMnemonics = -1;
        // The responder takes the place of the user: it gets the dialog, reads what it shows,
        // changes the boxes and returns the result. For any other dialog the shown values stay -1
        // and the checks after the call fail.
        uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CDecodingAndFormattingDlg*>(&d);
            if (!dlg)
                return QDialog::Rejected;
            shownName = dlg->fieldName.toStdString();
            shownGlobal = dlg->GlobalBox()->isChecked();
            shownField = dlg->FieldBox()->isChecked();
            shownMnemonics = dlg->MnemonicsBox()->isChecked();
            // click() emits clicked as a user's click does, which setChecked() would not. It comes
            // before the other two boxes are set, so a reaction of the dialog to the click cannot
            // overwrite them.
            if (dlg->GlobalBox()->isChecked() != c.global)
                dlg->GlobalBox()->click();
            dlg->FieldBox()->setChecked(c.fieldOn);
            dlg->MnemonicsBox()->setChecked(c.mnemonics);
            if (!c.ok)
                return QDialog::Rejected;
            dlg->accept();
            return dlg->result();
        });
        grid->OnDecodingAndFormatting();
        // The responder captures this pass's locals by reference, so it must be gone before they
        // are.
        uikit::SetModalResponder({});
        EXPECT_EQ(shownName, field->GetName());
        EXPECT_EQ(shownGlobal, (flags & serialgrid::kDecodeNames) ? 1 : 0);
        EXPECT_EQ(shownMnemonics, (flags & serialgrid::kDecodeMnemonics) ? 1 : 0);
        EXPECT_EQ(shownField, (fieldFlags & CTraceField::kFlagDecode) ? 1 : 0);
        if (!c.ok) {
            EXPECT_EQ(grid->GetDecodeFlags(), flags);
            EXPECT_EQ(field->GetFlags(), fieldFlags);
            EXPECT_EQ(host.modified, modified);
            continue;
        }
        EXPECT_EQ((grid->GetDecodeFlags() & serialgrid::kDecodeNames) != 0, c.global);
        EXPECT_EQ((grid->GetDecodeFlags() & serialgrid::kDecodeMnemonics) != 0, c.mnemonics);
        // The remaining bits of the flags must come through the dialog unchanged.
        EXPECT_EQ((grid->GetDecodeFlags() & ~(serialgrid::kDecodeNames | serialgrid::kDecodeMnemonics)),
                  flags & ~(serialgrid::kDecodeNames | serialgrid::kDecodeMnemonics));
        EXPECT_EQ((field->GetFlags() & CTraceField::kFlagDecode) != 0, c.fieldOn);
        const bool changed = grid->GetDecodeFlags() != flags || field->GetFlags() != fieldFlags;
        // The host is told once, however many of the settings changed, and not at all when OK is
        // pressed without a change.
        EXPECT_EQ(host.modified, modified + (changed ? 1 : 0));
    }

    // The lane display: symbol name (0x200) shows as choice 3; Mnemonic chosen writes 0x400 alone.
    grid->SetMode(serialgrid::kLaneDisplay, source.get());
    // Sets 0x200 and clears the other format bits in the same call, so that exactly one format is
    // active when the dialog reads them.
    grid->SetDecodeFlags(0x200, serialgrid::kDecodeSymbolFormats & ~0x200u);
    int shownChoice = -1;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CLaneViewDecodingAndFormatting*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        for (int i = 0; i < 5; ++i)
            if (dlg->ShowAsButton(i)->isChecked())
                shownChoice = i;
        dlg->ShowAsButton(4)->setChecked(true);
        dlg->KSymbolBox()->setChecked(true);
        dlg->accept();
        return dlg->result();
    });
    const int modified = host.modified;
    // Goes through the command this time, which must reach the lane dialog because of the current
    // display mode.
    ASSERT_TRUE(grid->OnCmdMsg(res::ID_TRACE_DECODING));
    uikit::SetModalResponder({});
    EXPECT_EQ(shownChoice, 3);
    // Compared over the whole format mask: had the old 0x200 stayed set, the result would be 0x600
    // and fail.
    EXPECT_EQ(grid->GetDecodeFlags() & serialgrid::kDecodeSymbolFormats, 0x400u);
    EXPECT_NE(grid->GetDecodeFlags() & serialgrid::kDecodeKSymbols, 0u);
    EXPECT_EQ(host.modified, modified + 1);
}


// The lane display's row heading is the row's time as the time column
// ("AbsTime") formats it: "<n> sym" in symbol times, seconds grouped in
// threes with the time units on; never a bare number under "AbsTime".
TEST_F(SerialGrid, LaneRowHeadingsAreTimesAsTheTimeColumnFormatsThem)
{
    OpenLanes("lanes.str", 100, 4, 1);
    if (HasFatalFailure())
        return;
    grid->SetMode(serialgrid::kLaneDisplay, source.get());
    uikit::GridCell corner;
    grid->GetCell(-1, -1, &corner);
    EXPECT_EQ(corner.GetText(), QStringLiteral("AbsTime"));
    const std::regex symbols("-?[0-9]+ sym");
    // The pattern has to match the whole text, such as "0.000 001 234s": optional space and sign,
    // the seconds, and three groups of three decimals.
    const std::regex seconds(" ?-?[0-9]*\\.[0-9]{3} [0-9]{3} [0-9]{3}s");
    for (const bool units : {false, true}) {
        SCOPED_TRACE(units);
        if (units)
            grid->SetDecodeFlags(serialgrid::kDecodeTimeUnits | serialgrid::kDecodeNames, 0);
        else
            grid->SetDecodeFlags(serialgrid::kDecodeNames, serialgrid::kDecodeTimeUnits);
        // The source gets the grid's flags and is refreshed, so that no heading is served from a
        // line formatted with the previous units.
        source->SetDecodeFlags(grid->GetDecodeFlags());
        source->Refresh();
        int rows = 0;
        for (std::int32_t row = 0; row < std::min<std::int32_t>(40, grid->GetNumberRows()); ++row) {
            uikit::GridCell cell;
            if (grid->GetCell(-1, row, &cell) != 0 || cell.GetText().isEmpty())
                continue;
            ++rows;
            const std::string text = cell.GetText().toStdString();
            EXPECT_TRUE(std::regex_match(text, units ? seconds : symbols)) << row << ": \"" << text << "\"";
        }
        // Rows without a time are skipped above, so this makes sure that enough of the first 40
        // rows were really matched.
        EXPECT_GT(rows, 10);
    }
}

} // namespace
