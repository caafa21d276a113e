// Printing a kit grid into a PDF file: pages of a range and their headings.
#include "uikit/GridCtrl.h"
#include "uikit/GridPrint.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using uikit::GridPrint;

// Whether text holds word as a whole word.
bool HasWord(const std::string& text, const std::string& word)
{
    return std::regex_search(text, std::regex("(^|[^A-Za-z0-9])" + word + "([^A-Za-z0-9]|$)"));
}

struct KitPrintout {
    explicit KitPrintout(std::int32_t rows)
    {
        grid.resize(400, 300);
        grid.SetNumberCols(3);
        grid.SetNumberRows(rows);
        const char* headings[] = {"Alpha", "Beta", "Gamma"};
        for (int c = 0; c < 3; ++c)
            grid.QuickSetText(c, -1, headings[c]);
        for (std::int32_t r = 0; r < rows; ++r) {
            grid.QuickSetText(-1, r, QString("S%1").arg(r));
            for (int c = 0; c < 3; ++c)
                grid.QuickSetText(c, r, QString("c%1r%2").arg(c).arg(r));
        }
        for (int option = GridPrint::kLeftMargin; option <= GridPrint::kBottomMargin; ++option)
            grid.PrintSetOption(option, 7);
        grid.PrintSetOption(GridPrint::kFrame, 0);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("kit.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
    }
    // Prepares and prints every page; the page count.
    int Print(std::int32_t first, std::int32_t last)
    {
        QPainter painter(&printer);
        const int pages = grid.PrintInit(&printer, 0, first, 2, last);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                printer.newPage();
            EXPECT_EQ(grid.PrintPage(&painter, page), 0);
        }
        EXPECT_EQ(grid.PrintPage(&painter, pages + 1), 1);
        painter.end();
        return pages;
    }
    // The text of one page of the file (pdftotext of poppler-utils).
    std::string PageText(int page)
    {
        QProcess tool;
        tool.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), dir.filePath("kit.pdf"), "-"});
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
            return "<pdftotext failed>";
        return tool.readAllStandardOutput().toStdString();
    }
    QTemporaryDir dir;
    uikit::GridCtrl grid;
    QPrinter printer{QPrinter::HighResolution};
};

TEST(GridPrint, ThreePagesRepeatTheirHeadings)
{
    // Rows a page holds: the printable height (A4 less two 7 mm margins, at
    // 3.78 screen pixels a millimetre) less the heading, in rows.
    KitPrintout probe(1);
    const int perPage = (static_cast<int>((297 - 14) * 3.78) - probe.grid.GetRowHeight(-1)) / probe.grid.GetRowHeight(0);
    KitPrintout p(perPage * 2 + perPage / 2);
    EXPECT_EQ(p.Print(0, p.grid.GetNumberRows() - 1), 3);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::string text = p.PageText(page);
        for (const char* heading : {"Alpha", "Beta", "Gamma"})
            EXPECT_TRUE(HasWord(text, heading)) << text.substr(0, 300);
        // The side heading and the cells of the page's first row.
        const std::int32_t first = (page - 1) * perPage;
        EXPECT_TRUE(HasWord(text, "S" + std::to_string(first))) << text.substr(0, 120);
        EXPECT_TRUE(HasWord(text, "c2r" + std::to_string(first)));
        if (page > 1) {
            EXPECT_FALSE(HasWord(text, "c0r" + std::to_string(first - 1)));
        }
    }
}

TEST(GridPrint, HeadingsAndHiddenRowsFollowTheOptions)
{
    KitPrintout p(30);
    p.grid.SetRowHeights(5, 20, 0);
    p.grid.PrintSetOption(GridPrint::kTopHeading, 0);
    EXPECT_EQ(p.grid.PrintGetOption(GridPrint::kTopHeading), 0);
    EXPECT_EQ(p.grid.PrintSetOption(99, 1), 1);
    EXPECT_EQ(p.Print(0, 29), 1);
    const std::string text = p.PageText(1);
    EXPECT_FALSE(HasWord(text, "Alpha"));
    EXPECT_TRUE(HasWord(text, "c1r4"));
    EXPECT_FALSE(HasWord(text, "c1r5"));
    EXPECT_TRUE(HasWord(text, "c1r25"));
    // An empty range has no pages.
    QPainter painter(&p.printer);
    EXPECT_EQ(p.grid.PrintInit(&p.printer, 0, 10, 2, 5), 0);
    EXPECT_EQ(p.grid.PrintPage(&painter, 1), 1);
}

} // namespace
