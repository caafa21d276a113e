// The editable kit grids' drag and drop layer: selection kinds, headings,
// the paste rule against the clipboard, and drops through synthetic drag
// events on the cell area and the row heading.
#include "uikit/ClipboardFormats.h"
#include "uikit/GridDragCtrl.h"
#include "uikit/GridDropTarget.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using uikit::ClipFormat;

struct DropCall {
    int col;
    std::int32_t row;
    int kind;
    std::string text;
    int apply;
};

// A grid whose hooks let everything through and which records what it is
// offered.
class RecordingGrid : public uikit::GridDragCtrl {
public:
    RecordingGrid(int cols, std::int32_t rows)
    {
        resize(500, 300);
        SetNumberCols(cols);
        SetNumberRows(rows);
        for (int c = 0; c < cols; ++c)
            QuickSetText(c, -1, QString("H%1").arg(c));
        for (std::int32_t r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                QuickSetText(c, r, QString("%1.%2").arg(c).arg(r));
        SetMultiSelectMode(true);
    }
    int OnDragEnter(const QMimeData*) override { return 1; }
    int OnDragOver(const QMimeData*, int, std::int32_t) override { return 1; }
    int OnDragDrop(const QMimeData*, int, std::int32_t) override { return 1; }
    int OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply) override
    {
        calls.push_back({col, row, kind, text, apply});
        return 1;
    }
    std::vector<DropCall> calls;
};

QPoint CellPoint(uikit::GridCtrl& grid, int col, std::int32_t row)
{
    QRect rect;
    grid.GetCellRect(col, row, &rect);
    return rect.center();
}

// The application delivers drag events only while a drag of its own runs,
// so synthetic ones are handed to the viewport's event handlers (the
// registered drop targets, last registered first) as the viewport would.
void Deliver(uikit::GridDragCtrl& grid, QEvent* event)
{
    event->ignore();
    for (uikit::GridDropTarget* target : {grid.SideHeadingDropTargetHandler(), grid.GridDropTargetHandler()})
        if (target && target->eventFilter(grid.viewport(), event))
            return;
}

// Sends a drag move (or a drop) to the grid's viewport; whether it was taken.
bool SendDrag(uikit::GridDragCtrl& grid, const QPoint& point, const QMimeData& data, bool drop)
{
    if (drop) {
        QDropEvent event(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        Deliver(grid, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    QDragMoveEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    Deliver(grid, &event);
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

TEST(GridDrag, SelectionKindsOfTheWidget)
{
    RecordingGrid grid(3, 5);
    grid.SelectRange(0, 2, 2, 2);
    EXPECT_EQ(grid.GetSelectionType(), 2);
    grid.ClearSelections();
    grid.SelectRange(0, 1, 2, 2);
    EXPECT_EQ(grid.GetSelectionType(), 3);
    grid.ClearSelections();
    grid.SelectRange(0, 0, 2, 4);
    EXPECT_EQ(grid.GetSelectionType(), 6);
    grid.ClearSelections();
    grid.SelectRange(1, 1, 2, 3);
    EXPECT_EQ(grid.GetSelectionType(), 1);
    RecordingGrid single(1, 1);
    single.SelectRange(0, 0, 0, 0);
    EXPECT_EQ(single.GetSelectionType(), 6);
}

TEST(GridDrag, HeadingsLineAndCellsTextOfColumnsThreeAndOne)
{
    RecordingGrid grid(4, 3);
    grid.SelectRange(3, 1, 3, 1);
    grid.SelectRange(1, 1, 1, 1);
    std::string headings;
    grid.GetSelectedColumnHeadings(&headings);
    EXPECT_EQ(headings, "H1\tH3\t\n");
    std::string cells;
    grid.CopySelectedCells(&cells, false);
    EXPECT_EQ(cells, "1.1\t3.1");
    grid.CopySelectedCells(&cells, true);
    std::string after;
    grid.CopySelectedCells(&after, false);
    EXPECT_EQ(after, "\t");
}

TEST(GridDrag, PasteFollowsTheClipboardAndTheCurrentHeading)
{
    RecordingGrid grid(3, 5);
    grid.GotoCell(1, 2);
    // Nothing on the clipboard: refused for every selection.
    uikit::ClearClipboard();
    EXPECT_TRUE(grid.IsPasteRefused());
    grid.SelectRange(0, 2, 2, 2);
    EXPECT_TRUE(grid.IsPasteRefused());
    grid.ClearSelections();
    std::string text = "kept";
    EXPECT_EQ(grid.GetClipboardText(&text), 0);
    EXPECT_EQ(text, "kept");

    // Cells copied from column H1 paste into a cell of column H1 only.
    uikit::PutOnClipboard(uikit::NewClipData(ClipFormat::EventCell, "H1\t\n7", "7"));
    EXPECT_FALSE(grid.IsPasteRefused());
    EXPECT_EQ(grid.GetClipboardText(&text), 1);
    EXPECT_EQ(text, "H1\t\n7");
    grid.GotoCell(2, 2);
    EXPECT_TRUE(grid.IsPasteRefused());
    uikit::PutOnClipboard(uikit::NewClipData(ClipFormat::EventCell, "h2\t\n7", "7"));
    EXPECT_TRUE(grid.IsPasteRefused()) << "the heading comparison is case-sensitive";

    // Rows of the command-list format paste into cells and rows.
    uikit::PutOnClipboard(uikit::NewClipData(ClipFormat::CmdListRow, "a\tb\tc\n", "a\tb\tc"));
    EXPECT_FALSE(grid.IsPasteRefused());
    grid.SelectRange(0, 1, 2, 3);
    EXPECT_FALSE(grid.IsPasteRefused());
    EXPECT_EQ(grid.GetClipboardText(&text), 2);
    uikit::ClearClipboard();
}

TEST(GridDrag, DropsReachOnlyTheTargetOfTheirKind)
{
    RecordingGrid grid(3, 5);
    grid.show();
    QMimeData cells, rows;
    uikit::SetPrivateText(cells, ClipFormat::EventCell, "H1\t\n9");
    uikit::SetPrivateText(rows, ClipFormat::EventRow, "H0\tH1\tH2\t\n1\t2\t3");
    const QPoint cell = CellPoint(grid, 1, 2);
    const QPoint side = CellPoint(grid, -1, 3);

    // No target enabled: nothing is taken.
    EXPECT_FALSE(SendDrag(grid, cell, cells, false));
    grid.EnableGridDropTarget(true);
    grid.EnableSideHeadingDropTarget(true);

    // Cell data over a row heading, row data over a cell: no effect.
    EXPECT_FALSE(SendDrag(grid, side, cells, false));
    EXPECT_FALSE(SendDrag(grid, cell, rows, false));
    EXPECT_FALSE(SendDrag(grid, side, cells, true));
    EXPECT_TRUE(grid.calls.empty());

    // Each kind over its own target.
    EXPECT_TRUE(SendDrag(grid, cell, cells, false));
    ASSERT_EQ(grid.calls.size(), 1u);
    EXPECT_EQ(grid.calls[0].kind, 1);
    EXPECT_EQ(grid.calls[0].apply, 0);
    EXPECT_EQ(grid.calls[0].text, "H1\t\n9");
    EXPECT_EQ(grid.GetCurrentCol(), 1);
    EXPECT_EQ(grid.GetCurrentRow(), 2);
    EXPECT_TRUE(SendDrag(grid, side, rows, true));
    ASSERT_EQ(grid.calls.size(), 2u);
    EXPECT_EQ(grid.calls[1].kind, 2);
    EXPECT_EQ(grid.calls[1].row, 3);
    EXPECT_EQ(grid.calls[1].apply, 1);
    EXPECT_EQ(grid.GetCurrentCol(), 0);
    EXPECT_EQ(grid.GetCurrentRow(), 3);

    // Switched off again: the cell area takes nothing.
    grid.EnableGridDropTarget(false);
    EXPECT_FALSE(SendDrag(grid, cell, cells, false));
}

TEST(GridDrag, DroppedBlocksAreReadOnlyWithinThemselves)
{
    RecordingGrid grid(3, 5);
    grid.show();
    grid.EnableGridDropTarget(true);
    const QPoint cell = CellPoint(grid, 0, 0);
    QMimeData data;
    // No zero byte: the text is the whole block.
    data.setData(uikit::ClipFormatMime(ClipFormat::EventCell), QByteArray("H0\t\nabc"));
    EXPECT_TRUE(SendDrag(grid, cell, data, true));
    ASSERT_EQ(grid.calls.size(), 1u);
    EXPECT_EQ(grid.calls[0].text, "H0\t\nabc");
    // One megabyte without a zero byte: exactly that much.
    data.setData(uikit::ClipFormatMime(ClipFormat::EventCell), QByteArray(1024 * 1024, 'x'));
    EXPECT_TRUE(SendDrag(grid, cell, data, true));
    ASSERT_EQ(grid.calls.size(), 2u);
    EXPECT_EQ(grid.calls[1].text.size(), 1024u * 1024u);
    // A zero byte ends the text even with bytes behind it.
    data.setData(uikit::ClipFormatMime(ClipFormat::EventCell), QByteArray("H0\t\n1\0garbage", 13));
    EXPECT_TRUE(SendDrag(grid, cell, data, true));
    ASSERT_EQ(grid.calls.size(), 3u);
    EXPECT_EQ(grid.calls[2].text, "H0\t\n1");
}

} // namespace
