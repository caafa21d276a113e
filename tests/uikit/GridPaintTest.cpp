// The kit grid's painted screen, pixel for pixel: once against a screen the
// test paints by hand from its own tables (the layout summed from the
// sizes it set, colours, alignments, borders and texts, drawn with plain
// QPainter calls), once as a scene of every drawing feature (two heading
// rows and columns, joins, a hidden row, low and tall rows, fonts, bitmaps,
// the button cell types, selection, the current cell's frame, markers,
// bookmarks, locked rows and columns) against committed images, and that
// scene's layout (column and row sizes, borders, the join, the selection)
// read from its pixels against the sizes and colours the test set.
//
// The images under golden/ were painted by the grid as it was before its
// paint was made cheaper (per-cell font keys, the grid lines drawn as lines),
// on this build's offscreen platform and fonts; they guard against change,
// while the hand-painted screen checks what the grid draws. A scene that
// differs writes what it painted and a difference image into the build
// folder.
#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"
#include "uikit/GridDataSource.h"
#include "support/PinnedFont.h"
#include "support/WidgetImage.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using uikit::GridCell;
using uikit::GridCtrl;

void SettlePaint()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// ---- the hand-painted screen ---------------------------------------------

constexpr int kHandCols = 5;
constexpr int kHandWidths[kHandCols] = {70, 55, 90, 30, 64};
constexpr int kHandSide = 44;
constexpr int kHandHeading = 22;
constexpr int kHandRow = 19;
constexpr std::int32_t kHandTop = 37;

// What each cell of the hand-painted screen is, by the test's own rules.
struct HandCell {
    QString text;
    bool ownBack = false;
    QColor back;
    bool ownFore = false;
    QColor fore;
    int alignment = 0;   // 0: the default
    int border = -1;     // -1: the default
};

HandCell HandCellAt(int col, std::int32_t row)
{
    HandCell c;
    c.text = col == 3 ? QStringLiteral("narrow %1").arg(row) : QStringLiteral("%1.%2").arg(row).arg(col);
    static const QColor backs[3] = {QColor(), QColor(0xFF, 0xF0, 0xC0), QColor(0xD0, 0xE8, 0xFF)};
    const int shade = (row + col) % 3;
    if (shade != 0) {
        c.ownBack = true;
        c.back = backs[shade];
    }
    if (col == 2) {
        c.ownFore = true;
        c.fore = QColor(0, 0x60, 0);
    }
    if (col == 1)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    else if (col == 2)
        c.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    else if (col == 4)
        c.alignment = Qt::AlignLeft | Qt::AlignBottom;
    if (col == 0 || col == 4)
        c.border = row % 4;
    return c;
}

QString HandHeading(int col, std::int32_t row)
{
    if (row == -1 && col == 2)
        return QStringLiteral("A heading wider than ninety pixels");
    if (row == -1 && col >= 0)
        return QStringLiteral("Col %1").arg(col);
    if (col == -1 && row >= 0)
        return QString::number(row);
    return QString();
}

class HandSource : public uikit::GridDataSource {
public:
    int GetCell(int col, std::int32_t row, GridCell* cell) override
    {
        fetched.insert(row);
        if (col < 0 || row < 0) {
            const QString text = HandHeading(col, row);
            if (!text.isEmpty())
                cell->SetText(text);
            return 0;
        }
        const HandCell c = HandCellAt(col, row);
        cell->SetText(c.text);
        if (c.ownBack)
            cell->SetBackColor(c.back);
        if (c.ownFore)
            cell->SetTextColor(c.fore);
        if (c.alignment)
            cell->SetAlignment(c.alignment);
        if (c.border >= 0)
            cell->SetBorder(c.border);
        return 0;
    }
    std::set<std::int32_t> fetched;
};

void HandPaintHeading(QPainter& p, const QRect& rect, const QString& text)
{
    const QPalette pal = QApplication::palette();
    p.save();
    p.setClipRect(rect);
    p.fillRect(rect, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(rect.topLeft(), rect.topRight());
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.setPen(pal.color(QPalette::ButtonText));
    const QRect inner = rect.adjusted(3, 0, -3, 0);
    p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, inner.width()));
    p.restore();
}

void HandPaintCell(QPainter& p, const QRect& rect, const HandCell& c, bool selected)
{
    const QPalette pal = QApplication::palette();
    const QColor back = selected ? pal.color(QPalette::Highlight) : c.ownBack ? c.back : pal.color(QPalette::Base);
    const QColor fore = selected ? pal.color(QPalette::HighlightedText) : c.ownFore ? c.fore : pal.color(QPalette::Text);
    p.save();
    p.setClipRect(rect);
    p.fillRect(rect, back);
    p.setPen(fore);
    p.drawText(rect.adjusted(3, 0, -3, 0), (c.alignment ? c.alignment : int(Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine,
               c.text);
    const int border = c.border < 0 ? 3 : c.border;
    p.setPen(QColor(192, 192, 192));
    if (border & 1)
        p.drawLine(rect.topRight(), rect.bottomRight());
    if (border & 2)
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.restore();
}

bool HandSelected(int col, std::int32_t row) { return col >= 1 && col <= 2 && row >= kHandTop + 2 && row <= kHandTop + 3; }

// The screen as the test expects it, from its own sums of the sizes.
QImage HandScreen(const QSize& size, QImage::Format format, const QFont& font, std::int32_t* lastRow)
{
    QImage want(size, format);
    want.fill(Qt::black);
    QPainter p(&want);
    p.setFont(font);
    int right = kHandSide;
    for (int w : kHandWidths)
        right += w;
    HandPaintHeading(p, QRect(0, 0, kHandSide, kHandHeading), QString());
    int x = kHandSide;
    for (int c = 0; c < kHandCols; ++c) {
        HandPaintHeading(p, QRect(x, 0, kHandWidths[c], kHandHeading), HandHeading(c, -1));
        x += kHandWidths[c];
    }
    int y = kHandHeading;
    std::int32_t row = kHandTop;
    for (; y < size.height(); ++row, y += kHandRow) {
        HandPaintHeading(p, QRect(0, y, kHandSide, kHandRow), HandHeading(-1, row));
        x = kHandSide;
        for (int c = 0; c < kHandCols; ++c) {
            HandPaintCell(p, QRect(x, y, kHandWidths[c], kHandRow), HandCellAt(c, row), HandSelected(c, row));
            x += kHandWidths[c];
        }
    }
    *lastRow = row - 1;
    p.fillRect(QRect(right, 0, size.width() - right, y), QApplication::palette().color(QPalette::Window));
    return want;
}

struct Difference {
    int pixels = 0;
    QPoint first{-1, -1};
};

Difference Compare(const QImage& got, const QImage& want)
{
    Difference d;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y) && d.pixels++ == 0)
                d.first = QPoint(x, y);
    return d;
}

void SaveForReview(const QImage& got, const QImage& want, const QString& name)
{
    const QDir out(QStringLiteral(QB_TEST_BUILD_DIR));
    got.save(out.filePath(name + QStringLiteral("-painted.png")));
    QImage diff(want.size(), QImage::Format_RGB32);
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            diff.setPixel(x, y, got.pixel(x, y) == want.pixel(x, y) ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
    diff.save(out.filePath(name + QStringLiteral("-difference.png")));
}

} // namespace

// A scrolled screen of plain cells with their own colours, alignments and
// borders, a selection, an elided heading and the window's colour right of
// the last column, as the test paints it by hand: on the first paint and on
// the repaints that copy cell pictures. Only the rows in view are fetched.
TEST(GridPaint, ScreenMatchesTheHandPaintedOne)
{
    HandSource source;
    GridCtrl grid;
    grid.resize(460, 260);
    grid.SetDataSource(&source);
    grid.SetNumberCols(kHandCols);
    grid.SetNumberRows(1000);
    grid.SetColWidth(-1, kHandSide);
    grid.SetTH_RowHeight(-1, kHandHeading);
    grid.SetDefRowHeight(kHandRow);
    for (int c = 0; c < kHandCols; ++c)
        grid.SetColWidth(c, kHandWidths[c]);
    grid.SetMultiSelectMode(true);
    grid.SelectRange(1, kHandTop + 2, 2, kHandTop + 3);
    grid.show();
    SettlePaint();
    ASSERT_EQ(grid.SetTopRow(kHandTop), 0);
    ASSERT_EQ(grid.GetTopRow(), kHandTop);
    // No events until the grabs: the first grab is the first paint of these rows.
    const QSize size = grid.viewport()->size();
    ASSERT_GT(size.width(), 400);
    ASSERT_GT(size.height(), 150);

    for (int paint = 1; paint <= 3; ++paint) {
        SCOPED_TRACE(testing::Message() << "paint " << paint);
        source.fetched.clear();
        const QImage got = qbtest::WidgetImage(*grid.viewport());
        std::int32_t lastRow = 0;
        const QImage want = HandScreen(got.size(), got.format(), grid.viewport()->font(), &lastRow);
        const Difference d = Compare(got, want);
        if (d.pixels)
            SaveForReview(got, want, QStringLiteral("grid-hand-screen"));
        EXPECT_EQ(d.pixels, 0) << "first at " << d.first.x() << "," << d.first.y();
        const std::set<std::int32_t> shown = {-1};
        std::set<std::int32_t> expected = shown;
        for (std::int32_t r = kHandTop; r <= lastRow; ++r)
            expected.insert(r);
        EXPECT_EQ(source.fetched, expected);
    }
}

namespace {

// ---- the scene of every feature -------------------------------------------

QPixmap SceneBitmap(QColor colour, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    for (int i = 0; i < size; ++i)
        image.setPixel(i, i, qRgb(255, 255, 255));
    return QPixmap::fromImage(image);
}

class SceneSource : public uikit::GridDataSource {
public:
    explicit SceneSource(const QFont& font) : bold_(font) { bold_.setBold(true); }
    int GetCell(int col, std::int32_t row, GridCell* cell) override
    {
        if (row == -2) {
            if (col >= 0)
                cell->SetText(QStringLiteral("Group %1").arg(col / 2));
            return 0;
        }
        if (row == -1) {
            if (col == -1)
                cell->SetText(QStringLiteral("#"));
            else if (col == 2)
                cell->SetText(QStringLiteral("A heading far wider than its column"));
            else if (col == 3) {
                cell->SetText(QStringLiteral("Coloured"));
                cell->SetBackColor(QColor(0xC0, 0xE0, 0xC0));
                cell->SetTextColor(QColor(0, 0, 0x80));
                cell->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            } else if (col == 4) {
                cell->SetText(QStringLiteral("Bm"));
                cell->SetBitmap(SceneBitmap(QColor(0xD0, 0x20, 0x20), 10));
            } else if (col >= 0)
                cell->SetText(QStringLiteral("Col %1").arg(col));
            return 0;
        }
        if (col == -1) {
            cell->SetText(QString::number(row));
            return 0;
        }
        if (col == -2) {
            cell->SetText(row % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
            return 0;
        }
        cell->SetText(QStringLiteral("r%1c%2").arg(row).arg(col));
        switch (col) {
        case 0:
            if (row == 6)
                cell->SetText(QStringLiteral("tab\tand\nnew line"));
            else if (row == 8)
                cell->SetText(QString());
            else if (row == 10)
                cell->SetText(QStringLiteral("a&b && c"));
            else if (row == 12)
                cell->SetNumber(1234.5678, 2);
            break;
        case 1: {
            static const QColor backs[4] = {QColor(0xFF, 0xFF, 0xE0), QColor(0xE0, 0xF0, 0xFF), QColor(0x30, 0x30, 0x30),
                                            QColor(0xFF, 0xD0, 0xD0)};
            cell->SetBackColor(backs[row % 4]);
            if (row % 4 == 2)
                cell->SetTextColor(QColor(0xFF, 0xFF, 0xFF));
            cell->SetHBackColor(QColor(0x80, 0x00, 0x80));
            break;
        }
        case 2:
            cell->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cell->SetTextColor(QColor(0xA0, 0, 0));
            break;
        case 3:
            cell->SetFont(bold_);
            cell->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
            break;
        case 4:
            cell->SetBorder(row % 4);
            cell->SetAlignment(Qt::AlignLeft | Qt::AlignBottom);
            break;
        case 5:
            if (row % 2 == 0)
                cell->SetBitmap(SceneBitmap(QColor(0x20, 0x40, 0xC0), 8));
            break;
        case 6:
            cell->SetText(QStringLiteral("a long text in a narrow cell"));
            break;
        case 7:
            if (row % 4 == 0) {
                cell->SetCellType(GridCtrl::kTypeCheckBox);
                cell->SetLabelText(QStringLiteral("check"));
                cell->SetNumber(row % 8 == 0 ? 1 : 0);
            } else if (row % 4 == 1) {
                cell->SetCellType(GridCtrl::kTypeDropList);
            } else if (row % 4 == 2) {
                cell->SetCellType(GridCtrl::kTypeSpin);
            }
            break;
        default:
            break;
        }
        return 0;
    }

private:
    QFont bold_;
};

constexpr int kSceneWidths[] = {60, 56, 70, 64, 50, 60, 24, 80};

// The grid is shown, active and focused before it gets its cells, so that
// the scene's first paint is the test's first grab.
void BuildScene(GridCtrl& grid, SceneSource& source, std::int32_t rows)
{
    grid.resize(620, 420);
    grid.show();
    grid.activateWindow();
    grid.setFocus();
    SettlePaint();
    grid.SetDataSource(&source);
    grid.SetNumberCols(8);
    grid.SetNumberRows(rows);
    grid.SetTH_NumberRows(2);
    grid.SetSH_NumberCols(2);
    grid.SetColWidth(-2, 34);
    grid.SetColWidth(-1, 30);
    for (int c = 0; c < 8; ++c)
        grid.SetColWidth(c, kSceneWidths[c]);
    grid.SetRowHeight(2, 30);
    grid.SetRowHeight(4, 0);
    grid.SetRowHeight(5, 12);
    grid.JoinCells(0, -2, 1, -2);
    grid.JoinCells(2, -2, 3, -2);
    grid.JoinCells(1, 9, 2, 10);
    grid.SetMultiSelectMode(true);
    grid.SelectRange(1, 1, 3, 2);
    grid.SetMarker(1, 7);
    grid.Bookmarks().Add(8, std::nullopt);
    grid.Bookmarks().Add(11, std::string("note"));
}

void ExpectGolden(GridCtrl& grid, const QString& name)
{
    const QString golden = QStringLiteral(QB_TEST_SOURCE_DIR "/tests/uikit/golden/") + name + QStringLiteral(".png");
    // Three paints: the first draws every cell, the second makes the
    // pictures of the looks it sees again, the third copies them.
    for (int paint = 1; paint <= 3; ++paint) {
        SCOPED_TRACE(testing::Message() << "paint " << paint);
        const QImage got = qbtest::WidgetImage(*grid.viewport()).convertToFormat(QImage::Format_RGB32);
        const QImage want = QImage(golden).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(want.isNull()) << golden.toStdString();
        ASSERT_EQ(want.size(), got.size());
        const Difference d = Compare(got, want);
        if (d.pixels)
            SaveForReview(got, want, name);
        EXPECT_EQ(d.pixels, 0) << "first at " << d.first.x() << "," << d.first.y();
    }
}

// The scene of 14 rows with its current cell at column 4, row 3.
void BuildSmallScene(GridCtrl& grid, SceneSource& source)
{
    BuildScene(grid, source, 14);
    ASSERT_EQ(grid.GotoCell(4, 3), 0);
    ASSERT_TRUE(grid.hasFocus()) << "the current cell's frame needs the focus";
}

} // namespace

TEST(GridPaint, SceneOfEveryFeatureMatchesItsImage)
{
    // The images' font, DejaVu Sans of 9 points, whatever the machine's default.
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    GridCtrl grid;
    SceneSource source(grid.font());
    BuildSmallScene(grid, source);
    ExpectGolden(grid, QStringLiteral("kit-grid-scene"));
}

TEST(GridPaint, ScrolledSceneWithLockedRowAndColumnMatchesItsImage)
{
    // The images' font, DejaVu Sans of 9 points, whatever the machine's default.
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    GridCtrl grid;
    SceneSource source(grid.font());
    BuildScene(grid, source, 200);
    grid.resize(430, 420);   // narrower than the columns: they scroll
    grid.SetLockRowNum(1);
    grid.SetLockColNum(1);
    grid.SetCurrentCellMode(GridCtrl::kCurrentFocus | GridCtrl::kCurrentHighlightRow);
    ASSERT_EQ(grid.GotoCell(5, 9), 0);
    ASSERT_EQ(grid.SetTopRow(6), 0);
    ASSERT_EQ(grid.SetLeftCol(3), 0);
    ASSERT_TRUE(grid.hasFocus()) << "the current cell's frame needs the focus";
    ExpectGolden(grid, QStringLiteral("kit-grid-scrolled"));
}

namespace {

const QRgb kLineGrey = qRgb(192, 192, 192);

// Whether every pixel of the run is the cells' grid line grey.
bool GreyRun(const QImage& image, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (image.pixel(x, y) != kLineGrey)
                return false;
    return true;
}

} // namespace

// The scene's layout read from its pixels against the sizes, colours, joins,
// borders and selection the test set (independent of the committed image):
// the columns start after the two side heading columns (34 + 30) and are as
// wide as set, with each cell's grid lines on its right and bottom edge as
// its border asks; rows 2 and 5 are 30 and 12 high, row 4 takes no room, the
// rest share one height; the joined block (columns 1-2, rows 9-10) has no
// line inside and row 9's looks; the selection (columns 1-3, rows 1-2) shows
// the highlight, or a cell's own highlight colour; right of the last column
// the window colour shows.
TEST(GridPaint, SceneLayoutFollowsTheSizesAndLooksTheTestSet)
{
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    GridCtrl grid;
    SceneSource source(grid.font());
    BuildSmallScene(grid, source);
    const QImage image = qbtest::WidgetImage(*grid.viewport()).convertToFormat(QImage::Format_RGB32);

    int lefts[9] = {64};
    for (int c = 0; c < 8; ++c)
        lefts[c + 1] = lefts[c] + kSceneWidths[c];
    ASSERT_LT(lefts[8], image.width());

    // The rows' bottom lines, found down column 0 (default border).
    std::vector<int> bottoms;
    for (int y = 0; y < image.height(); ++y)
        if (GreyRun(image, lefts[0] + 1, y, lefts[1] - 2, y))
            bottoms.push_back(y);
    // Rows 0-3 and 5-13 show; row 4 does not.
    ASSERT_EQ(bottoms.size(), 13u);
    const int rowHeight = bottoms[1] - bottoms[0];
    ASSERT_GT(rowHeight, 12);
    const std::int32_t shownRows[13] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    std::map<std::int32_t, std::pair<int, int>> band;   // row: top, bottom line
    band[0] = {bottoms[0] - rowHeight + 1, bottoms[0]};
    for (std::size_t i = 1; i < 13; ++i) {
        const std::int32_t row = shownRows[i];
        const int expected = row == 2 ? 30 : row == 5 ? 12 : rowHeight;
        EXPECT_EQ(bottoms[i] - bottoms[i - 1], expected) << "row " << row;
        band[row] = {bottoms[i - 1] + 1, bottoms[i]};
    }
    EXPECT_GT(band[0].first, 0) << "the two heading rows lie above row 0";

    // Vertical lines of row 0: every column's right edge but column 4's
    // (border 0 on rows 4k); row 3 (border 3) has column 4's too.
    const auto rightLine = [&](std::int32_t row, int col) {
        return GreyRun(image, lefts[col + 1] - 1, band[row].first, lefts[col + 1] - 1, band[row].second - 1);
    };
    for (int c : {0, 1, 2, 3, 5, 6, 7})
        EXPECT_TRUE(rightLine(0, c)) << "column " << c;
    EXPECT_FALSE(rightLine(0, 4));
    EXPECT_TRUE(rightLine(3, 4));
    // Column 4's bottom line follows its border bit 2 (rows 2 and 3 have it).
    const auto bottomLine = [&](std::int32_t row, int col) {
        return GreyRun(image, lefts[col] + 1, band[row].second, lefts[col + 1] - 2, band[row].second);
    };
    EXPECT_FALSE(bottomLine(0, 4));
    EXPECT_FALSE(bottomLine(1, 4));
    EXPECT_TRUE(bottomLine(2, 4));
    EXPECT_TRUE(bottomLine(3, 4));

    // The joined block: no line between its columns or rows, row 9's back.
    EXPECT_FALSE(GreyRun(image, lefts[2] - 1, band[9].first + 1, lefts[2] - 1, band[9].first + 1));
    EXPECT_FALSE(GreyRun(image, lefts[2] - 1, band[10].first + 1, lefts[2] - 1, band[10].first + 1));
    EXPECT_FALSE(bottomLine(9, 1));
    EXPECT_FALSE(bottomLine(9, 2));
    EXPECT_TRUE(bottomLine(10, 1));
    const auto inside = [&](std::int32_t row, int col) { return image.pixel(lefts[col] + 1, band[row].first + 1); };
    EXPECT_EQ(inside(10, 2), qRgb(0xE0, 0xF0, 0xFF)) << "row 9's column 1 back over the block";
    EXPECT_EQ(inside(11, 2), QApplication::palette().color(QPalette::Base).rgb());

    // Column 1's own backs by row, its own highlight colour when selected;
    // the others selected show the palette's highlight.
    EXPECT_EQ(inside(0, 1), qRgb(0xFF, 0xFF, 0xE0));
    EXPECT_EQ(inside(3, 1), qRgb(0xFF, 0xD0, 0xD0));
    EXPECT_EQ(inside(6, 1), qRgb(0x30, 0x30, 0x30));
    const QRgb highlight = QApplication::palette().color(QPalette::Highlight).rgb();
    for (std::int32_t row : {1, 2}) {
        EXPECT_EQ(inside(row, 1), qRgb(0x80, 0x00, 0x80)) << row;
        EXPECT_EQ(inside(row, 2), highlight) << row;
        EXPECT_EQ(inside(row, 3), highlight) << row;
        EXPECT_NE(inside(row, 0), highlight) << row;
        EXPECT_NE(inside(row, 5), highlight) << row;
    }
    EXPECT_NE(inside(3, 2), highlight);
    EXPECT_NE(inside(0, 2), highlight);

    // Right of the last column: the window colour, down every row.
    const QRgb window = QApplication::palette().color(QPalette::Window).rgb();
    for (const auto& [row, rows] : band)
        EXPECT_EQ(image.pixel(lefts[8] + 3, rows.first + 1), window) << row;
}

namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (counting && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    bool counting = false;
    int paints = 0;
};

} // namespace

// The grid's bar over a hundred million rows: paged on, its shown pixels
// (the window's) are at every step what a fresh drawing of the bar at that
// value gives, though it repaints only when its thumb moves or its value
// reaches an end.
TEST(GridPaint, ScrollBarShowsItsValueAndRepaintsOnlyWhenTheThumbMoves)
{
    GridCtrl grid;
    grid.resize(300, 400);
    grid.SetNumberCols(3);
    grid.SetNumberRows(100000000);
    grid.show();
    SettlePaint();
    QScrollBar* bar = grid.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 99000000);
    PaintCounter counter;
    bar->installEventFilter(&counter);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint at = bar->mapTo(&grid, QPoint(0, 0));
    const QRect barRect(at, bar->size());
    std::vector<int> values;
    for (int v = 0; v < 40 * 58; v += 58)
        values.push_back(v);   // pages near the start: the thumb stays put
    for (int v = 1; v < 12; ++v)
        values.push_back(v * 9000000);   // far jumps: it moves
    values.push_back(bar->maximum() - 58);
    values.push_back(bar->maximum());
    values.push_back(bar->maximum() - 58);
    values.push_back(0);
    int changes = 0;
    for (int v : values) {
        SCOPED_TRACE(testing::Message() << "value " << v);
        changes += bar->value() != v;
        counter.counting = true;   // (the grab below paints the bar too)
        bar->setValue(v);
        SettlePaint();
        counter.counting = false;
        // What the window shows and the bar painted anew, both in the
        // screen's device pixels. A platform whose window picture is not in
        // device pixels (the offscreen one at a scale above 1 gives it
        // resampled to the window's size) shows nothing to compare.
        const QImage window = screen->grabWindow(grid.winId()).toImage();
        const qreal ratio = grid.devicePixelRatioF();
        if (window.width() != qRound(grid.width() * ratio))
            GTEST_SKIP() << "the window's picture is resampled at a screen scale of " << ratio;
        const QRect devicePixels(barRect.topLeft() * ratio, barRect.size() * ratio);
        const QImage shown = window.copy(devicePixels).convertToFormat(QImage::Format_RGB32);
        const QImage fresh = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), fresh.size());
        const Difference d = Compare(shown, fresh);
        EXPECT_EQ(d.pixels, 0) << "first at " << d.first.x() << "," << d.first.y();
    }
    EXPECT_GT(counter.paints, 10);
    EXPECT_LT(counter.paints, changes / 2);
}
