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
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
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

TEST(PacketPrint, FirstPageMatchesItsGoldenImageAndBreaksAtTheThreeMarginLine)
{
    // The image's font, whatever the machine's default.
    const qbtest::PinnedFont font(9);
    ASSERT_TRUE(font.Loaded());
    Printout p(1);
    FillShowcase(p.ctrl, 120);
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdfPrinter(&printer, p.dir.filePath("golden.pdf"));
    ASSERT_GE(p.ctrl.Printer()->PrintRange(&printer, false, 0, 0, 13, 119), 2);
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
