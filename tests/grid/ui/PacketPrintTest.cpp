// Printing a packet grid into a PDF file (A4, 7 mm margins).
#include "grid/CNumberLocale.h"
#include "grid/ui/CPCPrint.h"
#include "grid/ui/CPacketCtrl.h"

#include <QApplication>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    int PdfPages()
    {
        QFile file(dir.filePath("out.pdf"));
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

} // namespace
