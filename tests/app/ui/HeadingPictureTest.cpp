// Pictures of the headings a user reads, taken on the offscreen platform and
// measured: in each heading cell the span of the drawn text against the
// width its text has in the heading's font. A heading that fits is drawn
// whole (not cut at both ends, as "irstB" was); one that does not is
// elided at its end inside its cell, with a tooltip.

#include "app/ui/TraceWindowFixture.h"

#include "panes/busdevices/ui/CBusDevices.h"
#include "uikit/DockPane.h"
#include "uikit/MdiChildFrame.h"
#include "support/WidgetImage.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QMdiArea>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The columns of a picture's rectangle where something darker than the
// cell's background is drawn: the text's ink, left and right edge.
struct Ink {
    int left = -1, right = -1;
    int Width() const { return left < 0 ? 0 : right - left + 1; }
};

Ink InkIn(const QImage& picture, const QRect& cell)
{
    // Inside the cell's borders; the background is the cell's most common
    // light colour, the ink what is clearly darker.
    const QRect inner = cell.adjusted(2, 2, -2, -2) & picture.rect();
    int lightest = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            lightest = std::max(lightest, qGray(picture.pixel(x, y)));
    Ink ink;
    for (int x = inner.left(); x <= inner.right(); ++x)
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            if (qGray(picture.pixel(x, y)) < lightest - 80) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

QString TipAt(QWidget* widget, const QPoint& at)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    return QToolTip::text();
}

class HeadingPicture : public qbtest::TraceWindowFixture {
protected:
    struct Heading {
        QString text;
        QRect cell;
        QFont font;
    };
    // The top heading row of a trace grid's columns shown.
    static std::vector<Heading> GridHeadings(uikit::GridCtrl* grid)
    {
        std::vector<Heading> headings;
        for (int col = std::max(grid->GetLeftCol(), 0); col <= grid->GetRightCol(); ++col) {
            uikit::GridCell cell;
            QRect rect;
            if (grid->GetCell(col, -1, &cell) != 0 || grid->GetCellRect(col, -1, &rect) != 0 || cell.GetText().isEmpty())
                continue;
            if (rect.right() >= grid->viewport()->width())
                continue;   // cut by the window's edge, not by the grid
            headings.push_back({cell.GetText(), rect, cell.GetFont() ? *cell.GetFont() : grid->font()});
        }
        return headings;
    }
    // Each heading of the picture: drawn whole when its text fits its cell,
    // else elided at its end inside the cell with the whole text as tooltip.
    static void Measure(const QImage& picture, const std::vector<Heading>& headings, QWidget* tipsFrom,
                        const std::string& where)
    {
        ASSERT_FALSE(headings.empty()) << where;
        for (const Heading& h : headings) {
            const QFontMetrics metrics(h.font);
            const int text = metrics.horizontalAdvance(h.text);
            const Ink ink = InkIn(picture, h.cell);
            const std::string what = where + " \"" + h.text.toStdString() + "\" in " + std::to_string(h.cell.width()) +
                                     " px, " + std::to_string(text) + " px of text, " + std::to_string(ink.Width()) +
                                     " px drawn";
            ASSERT_GT(ink.Width(), 0) << what;
            if (text + 6 <= h.cell.width()) {
                // The whole text: its ink as wide as the text (less the
                // glyphs' side bearings), away from both borders.
                EXPECT_GE(ink.Width(), text - 4) << what;
                EXPECT_LE(ink.Width(), text + 1) << what;
                EXPECT_GT(ink.left, h.cell.left() + 1) << what;
                EXPECT_LT(ink.right, h.cell.right() - 1) << what;
            } else {
                // Elided: begins with the text's start, ends inside the cell.
                const QString elided = metrics.elidedText(h.text, Qt::ElideRight, h.cell.width() - 4);
                EXPECT_TRUE(elided.endsWith(QChar(0x2026))) << what;
                EXPECT_LE(ink.Width(), h.cell.width() - 3) << what;
                EXPECT_NEAR(ink.Width(), metrics.horizontalAdvance(elided), 6) << what;
                // and a tooltip says what is cut (the whole heading, or
                // the field it names in full).
                EXPECT_FALSE(TipAt(tipsFrom, h.cell.center()).isEmpty()) << what;
            }
        }
    }
};

TEST_F(HeadingPicture, TraceGridHeadingsAreDrawnWholeOrElidedWithTheirTooltip)
{
    ASSERT_TRUE(Start({}));
    Frame()->resize(1180, 860);
    Frame()->show();
    CTraceView* view = OpenTrace(Trace(0, 300, 1, 0), "headings.trc");
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    CTraceGrid* grid = view->GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(WaitFor([&] { return grid->GetRightCol() > grid->GetLeftCol(); }));
    Measure(qbtest::WidgetImage(*grid->viewport()), GridHeadings(grid), grid->viewport(), "at the opening widths");

    // The user narrows two columns below their headings' width.
    std::vector<Heading> headings = GridHeadings(grid);
    ASSERT_GE(headings.size(), 3u);
    int narrowed = 0;
    for (int col = std::max(grid->GetLeftCol(), 0); col <= grid->GetRightCol() && narrowed < 2; ++col) {
        uikit::GridCell cell;
        if (grid->GetCell(col, -1, &cell) != 0 || cell.GetText().size() < 5)
            continue;
        const QFontMetrics metrics(cell.GetFont() ? *cell.GetFont() : grid->font());
        grid->SetColWidth(col, metrics.horizontalAdvance(cell.GetText()) * 2 / 3);
        ++narrowed;
    }
    ASSERT_EQ(narrowed, 2);
    grid->viewport()->update();
    QApplication::processEvents();
    headings = GridHeadings(grid);
    int elided = 0;
    for (const Heading& h : headings)
        elided += QFontMetrics(h.font).horizontalAdvance(h.text) + 6 > h.cell.width();
    EXPECT_EQ(elided, 2);
    Measure(qbtest::WidgetImage(*grid->viewport()), headings, grid->viewport(), "narrowed");
}

TEST_F(HeadingPicture, TheBusDevicesRegisterListHeadingsAreDrawnWhole)
{
    ASSERT_TRUE(Start({}));
    Frame()->resize(1180, 860);
    Frame()->show();
    uikit::DockPane* pane = Frame()->FindDockPane(res::ID_VIEW_BUS_DEVICES);
    ASSERT_NE(pane, nullptr);
    if (pane->isHidden()) {
        ASSERT_TRUE(ChooseMenu({"View", "Bus Devices"}));
    }
    pane->raise();   // its tab clicked
    ASSERT_TRUE(WaitFor([&] { return pane->isVisible(); }));
    auto* devices = qobject_cast<busdev::CBusDevices*>(pane->Content());
    ASSERT_NE(devices, nullptr);
    QTabWidget* pages = devices->Pages();
    pages->setCurrentIndex(pages->count() - 1);   // "Registers"
    QApplication::processEvents();
    auto* list = qobject_cast<QTreeWidget*>(pages->currentWidget());
    ASSERT_NE(list, nullptr);
    QHeaderView* header = list->header();
    ASSERT_TRUE(header->isVisible());
    const QImage picture = qbtest::WidgetImage(*header);
    std::vector<Heading> headings;
    for (int section = 0; section < header->count(); ++section) {
        const QRect cell(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
        if (cell.right() < header->width())
            headings.push_back({list->headerItem()->text(section), cell, header->font()});
    }
    ASSERT_GE(headings.size(), 4u);
    Measure(picture, headings, header->viewport(), "register list");
}

} // namespace
