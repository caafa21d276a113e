// The packet editors' drag control on the offscreen platform: the drop
// target on the drawing window, the drag source and the copy texts.
#include "grid/CDropText.h"
#include "grid/CNumberLocale.h"
#include "grid/CPCCell.h"
#include "grid/ui/CPCCellDropTarget.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPacketDragCtrl.h"
#include "uikit/ClipboardFormats.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using grid::CDropText;
using grid::CPacketDragCtrl;
using uikit::ClipFormat;

struct DropCall {
    int col;
    std::int32_t row;
    int kind;
    std::string text;
    int apply;
};

// A packet editor as the pattern editors build one: field data fits a field
// under the same label, packet data a row with the same field names; a drop
// pastes the values from the current cell on.
class EditorCtrl : public CPacketDragCtrl {
public:
    int OnDragEnterGrid(const QMimeData* data) override
    {
        ++enters;
        return enterAnswer;
    }
    int OnDragOverCell(const QMimeData* data, int col, std::int32_t row) override
    {
        ++overs;
        return col == refusedCol ? 0 : 1;
    }
    int OnDropOnCell(const QMimeData* data, int col, std::int32_t row) override
    {
        ++drops;
        return col == refusedCol ? 0 : 1;
    }
    int CanMoveTo(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) override { return allowMove ? 1 : 0; }
    int OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply) override
    {
        calls.push_back({col, row, kind, text, apply});
        const int curCol = Info()->currentCol;
        const std::int32_t curRow = Info()->currentRow;
        bool fits = false;
        if (kind == CDropText::kCells) {
            fits = CDropText::CellsFit(text, GetCellLabelText(curCol, curRow));
        } else if (kind == CDropText::kRows) {
            std::vector<std::string> names;
            for (int c = 0; c < GetRowColumnCount(curRow); ++c)
                names.push_back(GetCellLabelText(c, curRow));
            fits = CDropText::RowsFit(text, names);
        }
        if (fits && apply) {
            for (const CDropText::Piece& p : CDropText::Pieces(CDropText::Values(text))) {
                const std::int64_t r = std::int64_t(curRow) + p.rowOffset;
                const std::int64_t c = std::int64_t(curCol) + p.colOffset;
                if (r < GetRowCount() && c < GetRowColumnCount(static_cast<std::int32_t>(r)))
                    SetCellText(static_cast<int>(c), static_cast<std::int32_t>(r), p.value);
            }
        }
        return fits ? 1 : 0;
    }
    void ReservedDragNotify(long long a) override
    {
        CPacketDragCtrl::ReservedDragNotify(a);
        ++reserved;
    }

    std::vector<DropCall> calls;
    int enterAnswer = 1;
    int refusedCol = -100;
    bool allowMove = true;
    int enters = 0, overs = 0, drops = 0, reserved = 0;
};

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Rows of fields "Type", "Length", "Tag" (row 2 has "Type", "Address"),
// values "c.r".
struct DragFixture {
    DragFixture()
    {
        grid::CNumberLocale::SetCurrent(grid::CNumberLocale::EnglishUS());
        ctrl.CreateControl(QRect(0, 0, 900, 400));
        ctrl.SetRowCount(4);
        const std::vector<std::string> names{"Type", "Length", "Tag"};
        for (std::int32_t r = 0; r < 4; ++r) {
            ctrl.SetRowColumnCount(3, r);
            for (int c = 0; c < 3; ++c) {
                ctrl.SetCellLabelText(c, r, names[c]);
                ctrl.SetCellText(c, r, std::to_string(c) + "." + std::to_string(r));
            }
        }
        ctrl.SetRowColumnCount(2, 2);
        ctrl.SetCellLabelText(1, 2, "Address");
        ctrl.show();
        Settle();
        ctrl.MoveToCell(0, 0);
        ctrl.EnableDropTarget(true);
    }
    QPoint CellCentre(int col, std::int32_t row)
    {
        QRect rect;
        ctrl.GetCellRect(col, row, &rect);
        return rect.center();
    }
    // Sends a drag event to the drawing window as a drag would; the answer
    // is whether the event was accepted with the copy effect.
    bool Send(QEvent::Type type, const QMimeData& data, QPoint at)
    {
        QWidget* w = ctrl.GridWindow();
        std::unique_ptr<QDropEvent> event;
        if (type == QEvent::DragEnter)
            event = std::make_unique<QDragEnterEvent>(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        else if (type == QEvent::DragMove)
            event = std::make_unique<QDragMoveEvent>(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        else
            event = std::make_unique<QDropEvent>(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event->setAccepted(false);
        // Outside a running drag Qt does not route drag events to a widget,
        // so they go to the handler installed on the window, as Qt would.
        const bool handled = ctrl.DropTargetHandler() && ctrl.DropTargetHandler()->eventFilter(w, event.get());
        return handled && event->isAccepted() && event->dropAction() == Qt::CopyAction;
    }
    bool Over(const QMimeData& data, int col, std::int32_t row) { return Send(QEvent::DragMove, data, CellCentre(col, row)); }
    bool Drop(const QMimeData& data, int col, std::int32_t row) { return Send(QEvent::Drop, data, CellCentre(col, row)); }
    std::string Text(int col, std::int32_t row) { return ctrl.GetCellText(col, row); }

    EditorCtrl ctrl;
};

std::unique_ptr<QMimeData> Data(ClipFormat format, const std::string& text)
{
    auto data = std::make_unique<QMimeData>();
    uikit::SetPrivateText(*data, format, text);
    uikit::SetPlainText(*data, "plain");
    return data;
}

TEST(PacketDrag, FieldDataFitsItsFieldAndIsPastedThere)
{
    DragFixture f;
    const auto data = Data(ClipFormat::EventCell, "Length\tTag\t\nNEW1\tNEW2");
    // Entering is answered by OnDragEnterGrid.
    EXPECT_TRUE(f.Send(QEvent::DragEnter, *data, f.CellCentre(1, 1)));
    EXPECT_EQ(f.ctrl.enters, 1);
    // Over field 1 of row 1 (label "Length"): the cell becomes current and
    // the editor says yes, without pasting anything yet.
    EXPECT_TRUE(f.Over(*data, 1, 1));
    EXPECT_EQ(f.ctrl.Info()->currentCol, 1);
    EXPECT_EQ(f.ctrl.Info()->currentRow, 1);
    ASSERT_EQ(f.ctrl.calls.size(), 1u);
    EXPECT_EQ(f.ctrl.calls[0].kind, CDropText::kCells);
    EXPECT_EQ(f.ctrl.calls[0].apply, 0);
    EXPECT_EQ(f.ctrl.calls[0].col, 1);
    EXPECT_EQ(f.ctrl.calls[0].text, "Length\tTag\t\nNEW1\tNEW2");
    EXPECT_EQ(f.Text(1, 1), "1.1");
    // Dropped there: both values land from the current cell on.
    EXPECT_TRUE(f.Drop(*data, 1, 1));
    EXPECT_EQ(f.ctrl.calls.back().apply, 1);
    EXPECT_EQ(f.Text(1, 1), "NEW1");
    EXPECT_EQ(f.Text(2, 1), "NEW2");
    EXPECT_EQ(f.Text(0, 1), "0.1");
}

TEST(PacketDrag, RefusedFieldDropChangesNothing)
{
    DragFixture f;
    const auto data = Data(ClipFormat::EventCell, "Length\t\nNEW");
    // Field 2 is "Tag": the editor refuses. The drop's own answer is the
    // grid's OnDropOnCell, but nothing is pasted.
    EXPECT_FALSE(f.Over(*data, 2, 3));
    EXPECT_TRUE(f.Drop(*data, 2, 3));
    ASSERT_EQ(f.ctrl.calls.size(), 2u);
    EXPECT_EQ(f.ctrl.calls[1].apply, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(f.Text(c, 3), std::to_string(c) + ".3");
    // The grid's own hook refusing the cell: the editor is not asked at all.
    f.ctrl.MoveToCell(0, 0);
    f.ctrl.refusedCol = 1;
    f.ctrl.calls.clear();
    EXPECT_FALSE(f.Over(*data, 1, 3));
    EXPECT_FALSE(f.Drop(*data, 1, 3));
    EXPECT_TRUE(f.ctrl.calls.empty());
    EXPECT_EQ(f.Text(1, 3), "1.3");
    EXPECT_EQ(f.ctrl.Info()->currentRow, 0); // no move either
    // Data in neither event format: no effect, no question.
    const auto other = Data(ClipFormat::CmdListRow, "Length\t\nNEW");
    f.ctrl.refusedCol = -100;
    EXPECT_FALSE(f.Over(*other, 1, 1));
    EXPECT_FALSE(f.Drop(*other, 1, 1));
    EXPECT_TRUE(f.ctrl.calls.empty());
    EXPECT_EQ(f.Text(1, 1), "1.1");
    // A point on no cell (below the last row).
    EXPECT_FALSE(f.Send(QEvent::Drop, *data, QPoint(5, 395)));
    EXPECT_TRUE(f.ctrl.calls.empty());
}

TEST(PacketDrag, PacketDataGoesToColumnZeroOfARowWithTheSameFields)
{
    DragFixture f;
    const auto data = Data(ClipFormat::EventRow, "Type\tLength\tTag\t\nT\tL\tG");
    // Over field 2 of row 3: column 0 of the row becomes current.
    EXPECT_TRUE(f.Over(*data, 2, 3));
    EXPECT_EQ(f.ctrl.Info()->currentCol, 0);
    EXPECT_EQ(f.ctrl.Info()->currentRow, 3);
    ASSERT_EQ(f.ctrl.calls.size(), 1u);
    EXPECT_EQ(f.ctrl.calls[0].kind, CDropText::kRows);
    EXPECT_TRUE(f.Drop(*data, 2, 3));
    EXPECT_EQ(f.Text(0, 3), "T");
    EXPECT_EQ(f.Text(1, 3), "L");
    EXPECT_EQ(f.Text(2, 3), "G");
    // Row 2 has other fields: refused, row 2 unchanged.
    EXPECT_FALSE(f.Over(*data, 1, 2));
    f.Drop(*data, 1, 2);
    EXPECT_EQ(f.ctrl.calls.back().apply, 1);
    EXPECT_EQ(f.Text(0, 2), "0.2");
    EXPECT_EQ(f.Text(1, 2), "1.2");
    // Cell data comes first when a drag offers both.
    auto both = Data(ClipFormat::EventRow, "Type\tLength\tTag\t\nT\tL\tG");
    uikit::SetPrivateText(*both, ClipFormat::EventCell, "Tag\t\nX");
    f.ctrl.calls.clear();
    EXPECT_TRUE(f.Drop(*both, 2, 1));
    ASSERT_EQ(f.ctrl.calls.size(), 1u);
    EXPECT_EQ(f.ctrl.calls[0].kind, CDropText::kCells);
    EXPECT_EQ(f.Text(2, 1), "X");
    EXPECT_EQ(f.Text(0, 1), "0.1");
}

TEST(PacketDrag, RefusedMoveLeavesTheCurrentCellAndTheEditorJudges)
{
    DragFixture f;
    f.ctrl.allowMove = false;
    const auto data = Data(ClipFormat::EventCell, "Type\t\nZ");
    // The current cell stays at (0, 0), whose label is "Type": the editor,
    // judging at the current cell, takes it there.
    EXPECT_TRUE(f.Drop(*data, 2, 3));
    EXPECT_EQ(f.ctrl.Info()->currentCol, 0);
    EXPECT_EQ(f.ctrl.Info()->currentRow, 0);
    EXPECT_EQ(f.Text(0, 0), "Z");
    EXPECT_EQ(f.Text(2, 3), "2.3");
}

TEST(PacketDrag, DropsDisabledMeansNoTarget)
{
    DragFixture f;
    EXPECT_NE(f.ctrl.DropTargetHandler(), nullptr);
    EXPECT_TRUE(f.ctrl.GridWindow()->acceptDrops());
    f.ctrl.EnableDropTarget(false);
    EXPECT_EQ(f.ctrl.DropTargetHandler(), nullptr);
    EXPECT_FALSE(f.ctrl.GridWindow()->acceptDrops());
    const auto data = Data(ClipFormat::EventCell, "Length\t\nNEW");
    // Sent straight to the window, the drop reaches no handler.
    QDropEvent drop(QPointF(f.CellCentre(1, 1)), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(f.ctrl.GridWindow(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_TRUE(f.ctrl.calls.empty());
    EXPECT_EQ(f.ctrl.overs + f.ctrl.drops, 0);
    EXPECT_EQ(f.Text(1, 1), "1.1");
    // On again: one target, and enabling twice keeps that one.
    f.ctrl.EnableDropTarget(true);
    grid::CPCCellDropTarget* target = f.ctrl.DropTargetHandler();
    f.ctrl.EnableDropTarget(true);
    EXPECT_EQ(f.ctrl.DropTargetHandler(), target);
    EXPECT_TRUE(f.Drop(*data, 1, 1));
    EXPECT_EQ(f.Text(1, 1), "NEW");
}

TEST(PacketDrag, EnterIsTakenEvenWhenTheGridRefuses)
{
    DragFixture f;
    f.ctrl.enterAnswer = 0;
    const auto data = Data(ClipFormat::EventCell, "Type\t\nZ");
    QDragEnterEvent enter(f.CellCentre(0, 0), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    ASSERT_TRUE(f.ctrl.DropTargetHandler()->eventFilter(f.ctrl.GridWindow(), &enter));
    // Accepted, so that the moves come, but showing no effect.
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);
}

TEST(PacketDrag, BlocksAreReadOnlyWithinThemselves)
{
    DragFixture f;
    // A block without a zero byte: the text is the block, no more.
    QMimeData unterminated;
    const QByteArray bytes("Length\t\nNO_ZERO");
    unterminated.setData(uikit::ClipFormatMime(ClipFormat::EventCell), bytes);
    EXPECT_TRUE(f.Drop(unterminated, 1, 1));
    ASSERT_EQ(f.ctrl.calls.size(), 1u);
    EXPECT_EQ(f.ctrl.calls[0].text, "Length\t\nNO_ZERO");
    EXPECT_EQ(f.Text(1, 1), "NO_ZERO");
    // Bytes after the zero byte are not part of the text.
    QMimeData trailing;
    trailing.setData(uikit::ClipFormatMime(ClipFormat::EventCell), QByteArray("Length\t\nA\0Length\t\nB", 19));
    f.ctrl.calls.clear();
    EXPECT_TRUE(f.Drop(trailing, 1, 2));
    ASSERT_EQ(f.ctrl.calls.size(), 1u);
    EXPECT_EQ(f.ctrl.calls[0].text, "Length\t\nA");
    // Row 2's field 1 is "Address": refused. Row 0 takes it.
    EXPECT_EQ(f.Text(1, 2), "1.2");
    EXPECT_TRUE(f.Drop(trailing, 1, 0));
    EXPECT_EQ(f.Text(1, 0), "A");
    // A 1 MB block without a zero byte: read as 1 MB exactly.
    QByteArray big("Tag\t\n");
    big += QByteArray((1 << 20) - big.size(), 'v');
    QMimeData large;
    large.setData(uikit::ClipFormatMime(ClipFormat::EventCell), big);
    f.ctrl.calls.clear();
    EXPECT_TRUE(f.Drop(large, 2, 3));
    ASSERT_EQ(f.ctrl.calls.size(), 1u);
    EXPECT_EQ(f.ctrl.calls[0].text.size(), std::size_t(1) << 20);
    EXPECT_EQ(f.Text(2, 3).size(), (std::size_t(1) << 20) - 5);
    // Above the format's limit: no data at all.
    QMimeData huge;
    huge.setData(uikit::ClipFormatMime(ClipFormat::EventCell), QByteArray(uikit::kMaxBlockBytes + 1, 'h'));
    f.ctrl.calls.clear();
    EXPECT_FALSE(f.Drop(huge, 2, 3));
    EXPECT_TRUE(f.ctrl.calls.empty());
}

TEST(PacketDrag, ReservedNotifyDoesNothing)
{
    DragFixture f;
    const std::string before = f.Text(1, 1);
    const int col = f.ctrl.Info()->currentCol;
    for (long long a : {0LL, -1LL, 1LL << 40}) {
        f.ctrl.ReservedDragNotify(a);
        // The base form, called alone, changes nothing either.
        f.ctrl.CPacketDragCtrl::ReservedDragNotify(a);
    }
    EXPECT_EQ(f.ctrl.reserved, 3);
    EXPECT_EQ(f.Text(1, 1), before);
    EXPECT_EQ(f.ctrl.Info()->currentCol, col);
    EXPECT_TRUE(f.ctrl.calls.empty());
    // The base drag control accepts no dropped text.
    CPacketDragCtrl plain;
    EXPECT_EQ(plain.OnDropText(0, 0, CDropText::kCells, "Type\t\nZ", 0), 0);
    EXPECT_EQ(plain.OnDropText(0, 0, CDropText::kRows, "Type\t\nZ", 1), 0);
    EXPECT_EQ(plain.DropTargetHandler(), nullptr);
}

TEST(PacketDrag, DragSourceCarriesBothFormatsAndRunsACopy)
{
    DragFixture f;
    QMimeData* source = f.ctrl.DragSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(f.ctrl.DragSource(), source); // the same until a drag takes it
    uikit::SetPrivateText(*source, ClipFormat::EventCell, "Length\t\n1.1");
    uikit::SetPlainText(*source, "1.1");
    QPointer<QMimeData> watched(source);
    // The offscreen platform ends a drag at once without a drop.
    EXPECT_EQ(f.ctrl.StartDrag(), Qt::IgnoreAction);
    Settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The drag took the data; the next drag starts from an empty source.
    EXPECT_TRUE(watched.isNull());
    QMimeData* next = f.ctrl.DragSource();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->formats().isEmpty());
}

TEST(PacketDrag, CopyTextOfTheCurrentCellAlone)
{
    DragFixture f;
    std::string text = "old";
    f.ctrl.MoveToCell(2, 1);
    ASSERT_EQ(f.ctrl.CopySelectionText(&text, false), 0);
    EXPECT_EQ(text, "Tag\r\n2.1");
    // An empty value adds no line after the label.
    f.ctrl.SetCellText(2, 1, "");
    f.ctrl.CopySelectionText(&text, false);
    EXPECT_EQ(text, "Tag");
    // No label: an empty first line.
    f.ctrl.SetCellLabelText(1, 1, "");
    f.ctrl.MoveToCell(1, 1);
    f.ctrl.CopySelectionText(&text, false);
    EXPECT_EQ(text, "\r\n1.1");
    // Fields 1 and 2 of rows 0 and 1, with a short row 2 below not selected;
    // cut empties exactly the copied cells.
    f.ctrl.EnableMultipleSelection(true);
    f.ctrl.SetCellText(2, 1, "2.1");
    f.ctrl.SelectBlock(1, 0, 2, 1);
    f.ctrl.CopySelectionText(&text, true);
    EXPECT_EQ(text, "Length\tTag\r\n1.0\t2.0\r\n\r\n\tTag\r\n1.1\t2.1");
    EXPECT_EQ(f.Text(1, 0), "");
    EXPECT_EQ(f.Text(2, 1), "");
    EXPECT_EQ(f.Text(0, 0), "0.0");
    EXPECT_EQ(f.Text(0, 1), "0.1");
}

} // namespace
