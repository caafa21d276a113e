// The PCI Express trace window readable at 1600 x 1000 pixels: a capture of
// the 27x simulator's traffic, opened by File > Open, shown in each of its
// displays as View > View Type chooses them. No cell of a default column is
// cut, neither in the rows in view at the start nor at the trigger or the
// end of the trace (where the numbers and times are the widest): each text
// is measured here in the font its display paints in and must fit its
// column with the display's margins. The direction shows as arrows (the
// arrow cell type, no text). A drag of a heading border widens the column.
// With QB_SHOT_DIR set, the window's grab of each display is written there.

#include "app/ui/SerialTraceWindowFixture.h"

#include "grid/CPCCell.h"
#include "grid/CPCGridInfo.h"
#include "grid/ui/CPCGrid.h"
#include "resources/ResourceIds.h"
#include "tools/simdata/BigTraceFiles.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "uikit/GridCell.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPixmap>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

class SerialTraceReadable : public qbtest::SerialTraceWindowFixture {
protected:
    void Shoot(const char* name)
    {
        QApplication::processEvents();
        if (const char* dir = std::getenv("QB_SHOT_DIR"))
            Frame()->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QString::fromUtf8(name) + ".png");
    }
    // The cells of the kit grid's rows in view that do not fit their columns:
    // text plus both margins wider than the column (a joined heading over
    // its joined columns).
    static std::vector<std::string> CutGridCells(CSerialTraceGrid* grid)
    {
        std::vector<std::string> cut;
        const QFontMetricsF metrics(grid->viewport()->font());
        const int headingRows = grid->GetMode() == 4 ? 2 : 1;
        auto check = [&](int col, std::int32_t row) {
            uikit::GridCell cell;
            grid->GetCell(col, row, &cell);
            if (cell.GetCellType() == uikit::GridCtrl::kTypeArrow)
                return;
            const QString text = cell.GetText();
            if (text.isEmpty())
                return;
            int width = grid->GetColWidth(col);
            if (row == -2 && grid->GetMode() == 4)
                return;   // "Downstream" and "Upstream" span the lanes
            // The text as the painter lays it out, in whole pixels.
            const int needed = int(std::ceil(metrics.horizontalAdvance(text))) + 2 * uikit::GridCtrl::kCellMargin;
            if (needed > width) {
                std::ostringstream s;
                s << "column " << col << " row " << row << " \"" << text.toStdString() << "\" needs " << needed
                  << " of " << width;
                cut.push_back(s.str());
            }
        };
        const int last = grid->GetRightCol();
        for (int col = -1; col <= last && col < grid->GetNumberCols(); ++col) {
            if (col == 0)
                continue;
            for (int h = -headingRows; h < 0; ++h)
                check(col, h);
            for (std::int32_t row = grid->GetTopRow(); row <= grid->GetBottomRow(); ++row)
                check(col, row);
        }
        return cut;
    }
    // The packet display's fields in view whose text or label does not fit:
    // text and bitmap plus both margins and the borders wider than the field.
    static std::vector<std::string> CutPacketCells(CTracePacketCtrl* ctrl)
    {
        std::vector<std::string> cut;
        const grid::CPCGridInfo& info = *ctrl->Info();
        const int margin = info.cellMargin;
        for (std::int32_t row = info.firstRow; row <= info.lastVisibleRow && row < ctrl->GetRowCount(); ++row)
            ctrl->LayoutRow(row, 0, [&](const grid::CPacketCtrl::Field& f) {
                grid::CPCCell cell;
                ctrl->FetchCell(f.col, row, &cell);
                const QFont font = cell.GetFont() ? *static_cast<const QFont*>(cell.GetFont())
                                                  : ctrl->GridWindow()->font();
                const QFontMetricsF metrics(font);
                auto width = [&](const char* text, const void* bitmap) {
                    const int b = bitmap ? static_cast<const QPixmap*>(bitmap)->width() + 4 : 0;
                    return (text ? int(std::ceil(metrics.horizontalAdvance(QString::fromUtf8(text)))) : 0) + b;
                };
                const bool arrow = cell.GetCellType() == 3;
                const int value = arrow ? 0 : width(cell.GetText(), cell.GetBitmap());
                const int label = width(cell.GetLabelText(), cell.GetLabelBitmap());
                const int needed = std::max(value, label) + 2 * margin + 2;
                if (needed > f.rect.width()) {
                    std::ostringstream s;
                    s << "row " << row << " column " << f.col << " \"" << (cell.GetLabelText() ? cell.GetLabelText() : "")
                      << "\" / \"" << (cell.GetText() ? cell.GetText() : "") << "\" needs " << needed << " of "
                      << f.rect.width();
                    cut.push_back(s.str());
                }
                return true;
            });
        return cut;
    }
    static std::string Join(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }
};

TEST_F(SerialTraceReadable, NoDefaultColumnOfASimulatorCaptureIsCut)
{
    CSerialTraceView* view = OpenCapture(60000);
    ASSERT_NE(view, nullptr);
    ASSERT_GE(Frame()->width(), 1600);

    // The data display, at its start, its trigger and its end.
    ASSERT_TRUE(ChooseMenu({"View", "View Type", "Data"}));
    ASSERT_EQ(view->GetViewType(), 3);
    CSerialTraceGrid* grid = view->GetGrid();
    ASSERT_GT(grid->GetNumberCols(), 5);
    Shoot("data");
    std::set<std::string> cut;
    auto collect = [&](const std::vector<std::string>& lines) { cut.insert(lines.begin(), lines.end()); };
    collect(CutGridCells(grid));
    // The direction column draws arrows.
    bool arrows = false;
    for (int col = 1; col < grid->GetNumberCols(); ++col) {
        uikit::GridCell cell;
        grid->GetCell(col, -1, &cell);
        if (cell.GetText() == QStringLiteral("  Dir  ")) {
            grid->GetCell(col, grid->GetTopRow(), &cell);
            arrows = cell.GetCellType() == uikit::GridCtrl::kTypeArrow &&
                     (cell.GetCellTypeEx() == 0x44000 || cell.GetCellTypeEx() == 0x48000);
        }
    }
    EXPECT_TRUE(arrows);
    grid->GotoRow(0);
    QApplication::processEvents();
    collect(CutGridCells(grid));
    grid->GotoRow(grid->GetNumberRows() - 1);
    QApplication::processEvents();
    Shoot("data-end");
    collect(CutGridCells(grid));
    EXPECT_TRUE(cut.empty()) << "data display:\n" << Join({cut.begin(), cut.end()});

    // The lane display.
    cut.clear();
    ASSERT_TRUE(ChooseMenu({"View", "View Type", "Lane"}));
    ASSERT_EQ(view->GetViewType(), 4);
    Shoot("lane");
    collect(CutGridCells(grid));
    grid->GotoRow(0);
    QApplication::processEvents();
    collect(CutGridCells(grid));
    grid->GotoRow(grid->GetNumberRows() - 1);
    QApplication::processEvents();
    collect(CutGridCells(grid));
    EXPECT_TRUE(cut.empty()) << "lane display:\n" << Join({cut.begin(), cut.end()});

    // The packet display.
    cut.clear();
    ASSERT_TRUE(ChooseMenu({"View", "View Type", "Packet"}));
    ASSERT_EQ(view->GetViewType(), 1);
    CTracePacketCtrl* packets = view->GetPacketCtrl();
    QApplication::processEvents();
    Shoot("packet");
    collect(CutPacketCells(packets));
    packets->MoveToRow(packets->GetRowCount() - 1);
    QApplication::processEvents();
    Shoot("packet-end");
    collect(CutPacketCells(packets));
    EXPECT_TRUE(cut.empty()) << "packet display:\n" << Join({cut.begin(), cut.end()});
}

TEST_F(SerialTraceReadable, AHeadingBorderDragWidensTheColumn)
{
    CSerialTraceView* view = OpenCapture(60000);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ChooseMenu({"View", "View Type", "Data"}));
    CSerialTraceGrid* grid = view->GetGrid();
    const int col = 2;
    QRect heading;
    ASSERT_EQ(grid->GetCellRect(col, -1, &heading), 0);
    uikit::GridCell before;
    grid->GetCell(col, -1, &before);
    const int width = grid->GetColWidth(col);
    QWidget* port = grid->viewport();
    const QPoint from(heading.right(), heading.center().y()), to = from + QPoint(40, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, port->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(port, &press);
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, port->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(port, &release);
    EXPECT_EQ(grid->GetColWidth(col), width + 40);
    // The column stays where it was: the same heading, no swap.
    uikit::GridCell after;
    grid->GetCell(col, -1, &after);
    EXPECT_EQ(after.GetText(), before.GetText());
    // Column 0 (the bookmarks) cannot be sized.
    QRect zero;
    ASSERT_EQ(grid->GetCellRect(0, -1, &zero), 0);
    const int zeroWidth = grid->GetColWidth(0);
    const QPoint z(zero.right(), zero.center().y()), z2 = z + QPoint(30, 0);
    QMouseEvent p0(QEvent::MouseButtonPress, z, port->mapToGlobal(z), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &p0);
    QMouseEvent m0(QEvent::MouseMove, z2, port->mapToGlobal(z2), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &m0);
    QMouseEvent r0(QEvent::MouseButtonRelease, z2, port->mapToGlobal(z2), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(port, &r0);
    EXPECT_EQ(grid->GetColWidth(0), zeroWidth);
}

} // namespace
