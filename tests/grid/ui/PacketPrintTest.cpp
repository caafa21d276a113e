// Printing a packet grid into a PDF file (A4, 7 mm margins).
#include "grid/CNumberLocale.h"
#include "grid/ui/CPCPrint.h"
#include "grid/ui/CPacketCtrl.h"
#include "grid/ui/PCGlyphs.h"
#include "support/PinnedFont.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using grid::CPacketCtrl;

struct Printout {
    explicit Printout(std::int32_t rows)
    {
        grid::CNumberLocale::SetCurrent(grid::CNumberLocale::EnglishUS());
        ctrl.CreateControl(QRect(0, 0, 800, 400));
        ctrl.SetRowCount(rows);
        for (std::int32_t r = 0; r < rows; ++r) {
            ctrl.SetRowColumnCount(3, r);
            for (int c = 0; c < 3; ++c)
                ctrl.SetCellText(c, r, std::to_string(c) + "." + std::to_string(r));
        }
        for (int option = 3; option <= 6; ++option)
            ctrl.SetPrintOption(option, 7);
        // For looking at the printouts: keep them and say where.
        if (qEnvironmentVariableIsSet("QB_KEEP_PRINTOUTS")) {
            dir.setAutoRemove(false);
            std::printf("printouts in %s\n", qPrintable(dir.path()));
        }
    }
    // Prints every page in order; the results of PrintPage, one a page.
    std::vector<int> Print()
    {
        QPdfWriter writer(dir.filePath("out.pdf"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        ctrl.PrintInit(&writer, false, 0, 0, 2, ctrl.GetRowCount() - 1);
        std::vector<int> results;
        for (int page = 1; page < 50; ++page) {
            if (page > 1)
                writer.newPage();
            results.push_back(ctrl.PrintPage(&painter, page));
            if (results.back() != 0)
                break;
        }
        painter.end();
        return results;
    }
    int PdfPages(const QString& name = "out.pdf")
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray data = file.readAll();
        int count = 0;
        for (qsizetype at = data.indexOf("/Type /Page"); at >= 0; at = data.indexOf("/Type /Page", at + 1))
            if (data.mid(at, 12) != "/Type /Pages")
                ++count;
        return count;
    }
    QTemporaryDir dir;
    CPacketCtrl ctrl;
};

TEST(PacketPrint, OnePageEndsAtOnce)
{
    Printout p(5);
    EXPECT_EQ(p.Print(), std::vector<int>({-1}));
    EXPECT_EQ(p.PdfPages(), 1);
}

TEST(PacketPrint, PagesFollowEachOtherAndHiddenRowsTakeNoPaper)
{
    Printout p(30);
    // One row of 48 screen pixels: how many fit between the edges decides the pages.
    std::vector<int> results = p.Print();
    ASSERT_GE(results.size(), 2u);
    const std::size_t pages = results.size();
    for (std::size_t i = 0; i + 1 < pages; ++i)
        EXPECT_EQ(results[i], 0);
    EXPECT_EQ(results.back(), -1);
    EXPECT_EQ(p.PdfPages(), static_cast<int>(pages));
    // Each page starts after the last row of the one before.
    const auto& list = p.ctrl.Printer()->Pages();
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_EQ(list[i].startRow, list[i - 1].endRow + 1);
    EXPECT_EQ(list.back().endRow, 29);
}

TEST(PacketPrint, ThreePagesInOrderAndTheBottomEdgeAtThreeMargins)
{
    // Rows per page from the geometry, for a range of exactly three pages.
    Printout probe(200);
    probe.Print();
    const std::int32_t perPage = probe.ctrl.Printer()->Pages()[0].endRow + 1;
    Printout p(perPage * 2 + 1);
    EXPECT_EQ(p.Print(), std::vector<int>({0, 0, -1}));
    EXPECT_EQ(p.PdfPages(), 3);
    // 21 mm above the paper's bottom edge: three bottom margins.
    const grid::CPCPrint& print = *p.ctrl.Printer();
    QPdfWriter writer(p.dir.filePath("probe.pdf"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const double mm = writer.height() / static_cast<double>(writer.heightMM()) / print.UnitDivisor();
    EXPECT_NEAR((writer.height() / print.UnitDivisor() - print.BottomEdge()) / mm, 21.0, 0.5);
    EXPECT_NEAR(print.TopEdge() / mm, 7.0, 0.5);
    // Page 3 before page 2 is refused.
    p.ctrl.PrintInit(&writer, false, 0, 0, 2, p.ctrl.GetRowCount() - 1);
    QPainter painter(&writer);
    EXPECT_EQ(p.ctrl.PrintPage(&painter, 3), 1);
    EXPECT_EQ(p.ctrl.PrintPage(&painter, 1), 0);
    EXPECT_EQ(p.ctrl.PrintPage(&painter, 3), 1);
    EXPECT_EQ(p.ctrl.PrintPage(&painter, 2), 0);
    EXPECT_EQ(p.ctrl.PrintPage(&painter, 3), -1);
    painter.end();
    // Hidden rows take no paper: ten pages of hidden rows add no page.
    Printout hidden(perPage * 12 + 1);
    hidden.ctrl.SetLineHeights(perPage, perPage * 10, 0);
    EXPECT_EQ(hidden.Print(), std::vector<int>({0, 0, -1}));
}

// A PDF printer on A4 paper, the whole sheet addressable.
void SetUpPdfPrinter(QPrinter* printer, const QString& file)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
}

// Rows with glyphs of every code, wrapped rows and a marker, so that a
// printed page shows every part of the row layout.
void FillShowcase(CPacketCtrl& ctrl, std::int32_t rows)
{
    ctrl.SetRowCount(rows);
    for (std::int32_t r = 0; r < rows; ++r) {
        const int fields = r % 4 == 3 ? 14 : 3;
        ctrl.SetRowColumnCount(fields, r);
        for (int c = 0; c < fields; ++c)
            ctrl.SetCellText(c, r, "F" + std::to_string(c) + " " + std::to_string(r));
        ctrl.SetRowGlyph(r, 0, 1 + r % 10);
        ctrl.SetRowGlyph(r, 1, r % 3 == 0 ? 0 : 1 + (r * 7) % 10);
    }
    ctrl.SetMarker(1, 2);
}

// Page 1 of file rendered at dpi; a null image when pdftoppm fails.
QImage RenderFirstPage(const QString& pdf, const QString& prefix, int dpi)
{
    QProcess tool;
    tool.start("pdftoppm", {"-f", "1", "-l", "1", "-r", QString::number(dpi), "-gray", "-png", "-singlefile", pdf, prefix});
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_Grayscale8);
}

TEST(PacketPrint, PdfPrinterPrintsTheRangeOnAsManySheets)
{
    Printout probe(200);
    probe.Print();
    const std::int32_t perPage = probe.ctrl.Printer()->Pages()[0].endRow + 1;
    for (std::int32_t rows : {perPage, perPage * 2 + 1}) {
        Printout p(rows);
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(&printer, p.dir.filePath("printer.pdf"));
        const int printed = p.ctrl.Printer()->PrintRange(&printer, false, 0, 0, 2, rows - 1);
        EXPECT_EQ(printed, rows == perPage ? 1 : 3);
        EXPECT_EQ(p.PdfPages("printer.pdf"), printed);
        EXPECT_FALSE(p.ctrl.Printer()->IsPreview());
        EXPECT_EQ(p.ctrl.Printer()->UnitDivisor(), printer.width() / 450);
    }
}

TEST(PacketPrint, PreviewDialogPrintsWithThePreviewFlag)
{
    Printout p(40);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    std::unique_ptr<QPrintPreviewDialog> dialog(p.ctrl.Printer()->CreatePreview(&printer, nullptr, 0, 0, 2, 39));
    dialog->show();
    for (int i = 0; i < 20 && p.ctrl.Printer()->Pages().size() < 2; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(p.ctrl.Printer()->IsPreview());
    // One drawing unit a device pixel: no unit divisor in preview.
    EXPECT_EQ(p.ctrl.Printer()->UnitDivisor(), 1);
    EXPECT_GE(p.ctrl.Printer()->Pages().size(), 2u);
    dialog->close();
}

// The showcase of 120 rows printed into the PDF file pdf of p's folder.
void PrintShowcase(Printout& p, QPrinter& printer, const QString& pdf)
{
    FillShowcase(p.ctrl, 120);
    SetUpPdfPrinter(&printer, p.dir.filePath(pdf));
    ASSERT_GE(p.ctrl.Printer()->PrintRange(&printer, false, 0, 0, 13, 119), 2);
}

TEST(PacketPrint, FirstPageMatchesItsGoldenImageAndBreaksAtTheThreeMarginLine)
{
    // The image's font, whatever the machine's default.
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    Printout p(1);
    QPrinter printer(QPrinter::HighResolution);
    PrintShowcase(p, printer, "golden.pdf");
    if (HasFatalFailure())
        return;
    const int dpi = 50;
    const QImage page = RenderFirstPage(p.dir.filePath("golden.pdf"), p.dir.filePath("page"), dpi);
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) is needed";
    const double pxPerMm = dpi / 25.4;
    ASSERT_NEAR(page.height(), 297 * pxPerMm, 2);

    // The lowest printed pixel: the row that passed the edge 21 mm above the
    // paper's bottom was printed whole, and nothing lies below it.
    int lowest = -1;
    for (int y = page.height() - 1; y >= 0 && lowest < 0; --y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            if (line[x] < 250) {
                lowest = y;
                break;
            }
    }
    const double edge = (297 - 21) * pxPerMm;
    const std::int32_t lastRow = p.ctrl.Printer()->Pages()[0].endRow;
    const double rowMm = p.ctrl.GetRowHeight(lastRow) * p.ctrl.Printer()->VerticalScale() * p.ctrl.Printer()->UnitDivisor() /
                         (printer.height() / 297.0);
    EXPECT_GE(lowest, edge - 1);
    EXPECT_LE(lowest, edge + rowMm * pxPerMm + 1);

    const QString golden = QStringLiteral(QB_TEST_SOURCE_DIR "/tests/grid/ui/golden/packet-print-page1.png");
    const QImage want = QImage(golden).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(want.isNull()) << golden.toStdString();
    ASSERT_EQ(want.size(), page.size());
    // Font rasterising may move a few edge pixels; the layout must not move.
    int differing = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* a = page.constScanLine(y);
        const uchar* b = want.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            differing += std::abs(int(a[x]) - int(b[x])) > 32;
    }
    EXPECT_LT(differing, page.width() * page.height() / 1000) << "pixels off the golden image: " << differing;
}

// A word of a printed page as poppler's pdftotext reads it, in points from
// the paper's top left corner.
struct PrintedWord {
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The words of page 1 of pdf and the page's size in points; no words when
// pdftotext fails.
std::vector<PrintedWord> ReadFirstPageWords(const QString& pdf, const QString& html, QSizeF& page)
{
    QProcess tool;
    tool.start("pdftotext", {"-f", "1", "-l", "1", "-bbox", pdf, html});
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    QFile file(html);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression pageTag(QStringLiteral(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re"));
    const QRegularExpressionMatch size = pageTag.match(text);
    if (size.hasMatch())
        page = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    const QRegularExpression wordTag(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    std::vector<PrintedWord> words;
    for (auto it = wordTag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

// The first page of the showcase read back as text by poppler: each row from
// the first to the page's last shows all its fields ("F<column> <row>"),
// once, and nothing else; rows run down the page in order, the fields of a
// line left to right, a field that opens a new line below the one before;
// every word lies inside the 7 mm margins; only long rows (14 fields) wrap.
TEST(PacketPrint, FirstPageReadAsTextHoldsItsRowsInOrderInsideTheMargins)
{
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    Printout p(1);
    QPrinter printer(QPrinter::HighResolution);
    PrintShowcase(p, printer, "text.pdf");
    if (HasFatalFailure())
        return;
    QSizeF page;
    const std::vector<PrintedWord> words = ReadFirstPageWords(p.dir.filePath("text.pdf"), p.dir.filePath("text.html"), page);
    ASSERT_FALSE(words.empty()) << "pdftotext (poppler-utils) is needed";
    const double mm = 72.0 / 25.4;
    ASSERT_NEAR(page.width(), 210 * mm, 1);
    ASSERT_NEAR(page.height(), 297 * mm, 1);

    // Pair the words into fields: "F<column>" then "<row>".
    struct Field {
        int column, row;
        double left, top, right, bottom;
    };
    std::vector<Field> fields;
    const QRegularExpression name(QStringLiteral("^F([0-9]+)$"));
    for (std::size_t i = 0; i < words.size(); ++i) {
        const QRegularExpressionMatch m = name.match(words[i].text);
        ASSERT_TRUE(m.hasMatch() && i + 1 < words.size()) << "a word of no field: " << words[i].text.toStdString();
        bool number = false;
        const int row = words[i + 1].text.toInt(&number);
        ASSERT_TRUE(number) << words[i + 1].text.toStdString();
        fields.push_back({m.captured(1).toInt(), row, words[i].left, std::min(words[i].top, words[i + 1].top),
                          words[i + 1].right, std::max(words[i].bottom, words[i + 1].bottom)});
        ++i;
    }
    ASSERT_FALSE(fields.empty());

    // Rows 0 to the page's last, each with all its fields once.
    const int lastRow = std::max_element(fields.begin(), fields.end(),
                                         [](const Field& a, const Field& b) { return a.row < b.row; })->row;
    EXPECT_GE(lastRow, 10) << "an A4 page holds more than ten rows";
    EXPECT_LT(lastRow, 119);
    std::map<std::pair<int, int>, int> seen;
    for (const Field& f : fields)
        ++seen[{f.row, f.column}];
    std::map<std::pair<int, int>, int> expected;
    for (int r = 0; r <= lastRow; ++r)
        for (int c = 0; c < (r % 4 == 3 ? 14 : 3); ++c)
            expected[{r, c}] = 1;
    EXPECT_EQ(seen, expected);

    // Inside the margins (the last row may reach into the bottom margin).
    for (const Field& f : fields) {
        EXPECT_GE(f.left, 7 * mm - 0.5) << f.column << "/" << f.row;
        EXPECT_LE(f.right, page.width() - 7 * mm + 0.5) << f.column << "/" << f.row;
        EXPECT_GE(f.top, 7 * mm - 0.5) << f.column << "/" << f.row;
        EXPECT_LE(f.bottom, page.height() - 7 * mm) << f.column << "/" << f.row;
    }

    // Down the page in row order; within a line, left to right by column.
    std::map<int, std::vector<const Field*>> byRow;
    for (const Field& f : fields)
        byRow[f.row].push_back(&f);
    double previousBottom = 0;
    std::map<int, int> linesOf;
    for (auto& [row, list] : byRow) {
        std::sort(list.begin(), list.end(), [](const Field* a, const Field* b) { return a->column < b->column; });
        double top = list.front()->top, bottom = list.front()->bottom;
        int lines = 1;
        for (std::size_t k = 1; k < list.size(); ++k) {
            const Field& a = *list[k - 1];
            const Field& b = *list[k];
            if (b.top >= a.bottom - 0.5)
                ++lines;   // column k opened a new line below
            else {
                EXPECT_NEAR(b.top, a.top, 0.5) << "row " << row << " column " << b.column;
                EXPECT_GT(b.left, a.right) << "row " << row << " column " << b.column;
            }
            top = std::min(top, b.top);
            bottom = std::max(bottom, b.bottom);
        }
        EXPECT_GE(top, previousBottom - 0.5) << "row " << row;
        previousBottom = bottom;
        linesOf[row] = lines;
    }
    // Only the long rows can be too wide for the paper.
    for (const auto& [row, lines] : linesOf)
        if (row % 4 != 3)
            EXPECT_EQ(lines, 1) << "row " << row;
    // The page ends with the row that passed the edge 21 mm above the
    // paper's bottom: the last row starts above that edge.
    EXPECT_LT(byRow[lastRow].front()->top, page.height() - 21 * mm);
}

// Which of the continuation lines' places (level 0 at h + 1, level 0's
// hand-on at 2U + 1) a code pair draws on paper or on the screen.
TEST(PacketPrint, ContinuationLinesOnPaperDifferFromTheScreen)
{
    struct Case {
        int code0, code1;
        bool printing;
        bool level0, handOn;
    };
    const Case cases[] = {
        {6, 0, false, false, false}, {6, 0, true, true, false},
        {9, 0, false, false, true},  {9, 0, true, true, false},
        {8, 0, false, true, false},  {8, 0, true, true, true},
        {3, 0, false, true, true},   {3, 0, true, true, true},
        {0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code0 << "/" << c.code1 << (c.printing ? " paper" : " screen"));
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        grid::PCGlyphFrame frame;
        frame.top = 0;
        frame.bottom = 16;
        frame.gap = 2;
        frame.box = 12;
        frame.branchEnd = 40;
        grid::DrawPCContinuation(&painter, frame, c.code0, c.code1, c.printing);
        painter.end();
        EXPECT_EQ(image.pixelColor(7, 10) != Qt::white, c.level0);
        EXPECT_EQ(image.pixelColor(25, 10) != Qt::white, c.handOn);
    }
}

} // namespace
