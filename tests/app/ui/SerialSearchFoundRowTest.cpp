// The search sheet over a serial trace's data display: a Find from the
// Packets page whose hit lies under the sheet leaves the found row in view
// and the sheet beside it, not over it.

#include "app/ui/AppFixture.h"

#include "app/ui/MainFrame.h"
#include "search/ui/CSearchPacketCtrl.h"
#include "search/ui/CSearchPacketPropPg.h"
#include "search/ui/CSearchPropPg.h"
#include "search/ui/CSearchPacketTypeGrid.h"
#include "search/ui/CSearchPacketTypePage.h"
#include "search/ui/CSearchPropSheet.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/GridCell.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

namespace {

// Fixture for tests that open a serial trace in the running application and drive its search
// sheet. The helpers read grid cells and turn rows into screen rectangles, so that windows with
// different parents can be compared in one coordinate system.
class SerialSearchFoundRow : public qbtest::AppFixture {
protected:
    // Runs even when a test stops early at an ASSERT, so app is checked first. The two passes keep
    // their order: the wait covers the search jobs of all open documents before the first one is
    // closed.
    void TearDown() override
    {
        if (app) {
            for (CSerialTraceDoc* doc : Docs())
                WaitFor([doc] { return !doc->GetTrace().GetCache().HasSearchJob(); });
            for (CSerialTraceDoc* doc : Docs())
                doc->OnCloseDocument();
        }
        // Objects released through deleteLater() are destroyed here, before the base fixture tears
        // down; processEvents() alone does not deliver DeferredDelete events posted outside an
        // event loop.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    std::vector<CSerialTraceDoc*> Docs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    static std::string Text(CSearchPacketTypeGrid* grid, int col, int row)
    {
        uikit::GridCell cell;
        grid->GetCell(col, row, &cell);
        return cell.GetText().toStdString();
    }
    // The global rectangle of a data display row across its viewport.
    static QRect RowOnScreen(CSerialTraceGrid* grid, std::int32_t row)
    {
        // A nonzero result from GetCellRect gives an empty rectangle. Callers must assert that it
        // is not empty, because an empty QRect intersects nothing and would let the final overlap
        // check pass for no reason.
        QRect cell;
        if (grid->GetCellRect(0, row, &cell) != 0)
            return {};
        QWidget* port = grid->viewport();
        // Only the top and height come from the cell; the left edge and width are the viewport's.
        // A cell at top 40, height 20, in a viewport 600 wide gives a 600 by 20 strip.
        return QRect(port->mapToGlobal(QPoint(0, cell.top())), QSize(port->width(), cell.height()));
    }
};

TEST_F(SerialSearchFoundRow, FoundRowIsInViewBesideTheSheet)
{
    qbtest::RegisterBusModels();
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
    qbtest::GiveBlockLineCounts(golden);
    const std::string path = env.Path("found.str");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CSerialTraceView* view = Docs()[0]->GetSerialTraceView();
    ASSERT_TRUE(view && WaitFor([view] { return view->AreDisplaysReady(); }));
    ASSERT_EQ(view->GetViewType(), CSerialTraceView::kDataView);
    CSerialTraceGrid* grid = view->GetGrid();
    CSerialTraceDataSource* source = view->GetGridSource();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    // Display rows are not packet indexes: row 1 shows packet 6, and the search must land on that
    // row.
    ASSERT_EQ(source->RowToPacketIndex(1), 6) << "the MWr";
    // Starting on row 0 makes a later current row of 1 proof that Find moved it.
    grid->GotoRow(0);
    grid->SetMarker(4, 0);   // X

    CMainFrame* frame = Frame();
    ASSERT_TRUE(frame->ExecuteCommand(res::Id(34035)));   // Ctrl+F
    // QPointer turns null if the sheet is destroyed, so the check after the search can detect that
    // without touching a dead object.
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    sheet->SetActivePage(1);
    QApplication::processEvents();
    // The user drags the sheet over the MWr's row.
    const QRect before = RowOnScreen(grid, 1);
    ASSERT_FALSE(before.isEmpty());
    // With the row at left 100, top 300, the sheet goes to 120, 290, so its frame starts just
    // above the row and reaches down across it.
    sheet->move(before.left() + 20, before.top() - 10);
    QApplication::processEvents();
    // Without a real overlap beforehand, the closing check would prove nothing.
    ASSERT_TRUE(sheet->frameGeometry().intersects(before));

    CSearchPacketTypePage* page = sheet->PacketPage()->TypePage();
    CSearchPacketTypeGrid* types = page->Grid();
    bool marked = false;
    // Marks the first cell whose text starts with "MWr "; the trailing space keeps out longer
    // names with the same prefix. Both loops test marked, so one type at most is selected.
    for (int c = 0; c < types->GetNumberCols() && !marked; ++c)
        for (int r = 0; r < types->GetNumberRows() && !marked; ++r)
            if (Text(types, c, r).rfind("MWr ", 0) == 0) {
                types->SetCellState(c, r, 2);
                marked = true;
            }
    ASSERT_TRUE(marked);
    QPushButton* find = nullptr;
    // text() keeps the mnemonic ampersand, so the comparison needs it too.
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Find"))
            find = b;
    ASSERT_NE(find, nullptr);
    find->click();
    // The result is polled for, since the current row may change only after click() has returned.
    ASSERT_TRUE(WaitFor([&] { return grid->GetCurrentRow() == 1; })) << grid->GetCurrentRow();
    QApplication::processEvents();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);

    // The row is in the display and the sheet no longer covers it.
    const QRect found = RowOnScreen(grid, 1);
    ASSERT_FALSE(found.isEmpty());
    const QRect port(grid->viewport()->mapToGlobal(QPoint(0, 0)), grid->viewport()->size());
    // contains() wants the whole row inside the viewport, so a partly cut off row fails.
    EXPECT_TRUE(port.contains(found)) << "row " << found.top() << " in " << port.top() << ".." << port.bottom();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->frameGeometry().intersects(found))
        << "sheet " << sheet->frameGeometry().top() << ".." << sheet->frameGeometry().bottom() << ", row "
        << found.top() << ".." << found.bottom();
}

// The Events page edits a serial trace's patterns in the packet editor,
// which shows more than one pattern row.
TEST_F(SerialSearchFoundRow, PatternEditorShowsSeveralRows)
{
    qbtest::RegisterBusModels();
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
    qbtest::GiveBlockLineCounts(golden);
    const std::string path = env.Path("editor.str");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CSerialTraceView* view = Docs()[0]->GetSerialTraceView();
    ASSERT_TRUE(view && WaitFor([view] { return view->AreDisplaysReady(); }));
    CMainFrame* frame = Frame();
    ASSERT_TRUE(frame->ExecuteCommand(res::Id(34035)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    sheet->SetActivePage(0);
    QApplication::processEvents();
    CSearchPacketCtrl* editor = sheet->FieldPage()->PacketEditor();
    ASSERT_TRUE(editor->isVisible());
    // The height check needs a row to measure, so one is inserted when the editor starts empty.
    if (editor->GetRowCount() == 0)
        ASSERT_TRUE(editor->InsertEvent("Rd", 0, true));
    ASSERT_GE(editor->GetRowCount(), 1);
    const int row = editor->GetRowHeight(0);
    // A zero row height would make the comparison below true for any editor.
    ASSERT_GT(row, 0);
    // Room for three rows is required, however many are filled: a 20 px row needs an editor of at
    // least 60 px.
    EXPECT_GE(editor->height(), 3 * row) << "editor " << editor->height() << " px, a row " << row << " px";
}

} // namespace
