// The Current Status page as painted for the boards.
#include "panes/logs/ui/CStatusLogCurrent.h"
#include "support/WidgetImage.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// The widget asks for the board facts and the exerciser through callbacks, so a test can change
// these fields and paint again. The callbacks hold this object's address, so a Page must stay
// where it was made. The two fields stand before the widget and are therefore ready when it is
// built.
struct Page {
    logs::BoardFacts board{0, -1, 0};
    bool exerciser = true;
    CStatusLogCurrent widget{[this] { return board; }, [this] { return exerciser; }};
    const std::vector<CStatusLogCurrent::PaintedRow>& Paint()
    {
        widget.resize(700, 300);
        // grab paints at once, without a visible window or an event loop, and fills the row list
        // that is returned. The list belongs to the widget, so a later paint can change it under a
        // held reference.
        widget.grab();
        return widget.PaintedRows();
    }
};

std::vector<std::string> Texts(const std::vector<CStatusLogCurrent::PaintedRow>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.text);
    return out;
}

// With the default facts the page has eight rows: four lines, memory, I/O, the lamps and the PC
// memory. Six lamps stand for the interrupts A to D and the two DMA channels.
TEST(CurrentStatusPage, PciBoardRows)
{
    Page p;
    const auto& rows = p.Paint();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"Analyzer        : ", "Statistics      : ", "Protocol Checker: ",
                                                      "Exerciser       : ", "Target Memory   : (Unknown)",
                                                      "Target I/O      : (Unknown)", "Interrupts / DMA: ",
                                                      "PC Target Memory: (Unknown)"}));
    EXPECT_EQ(rows[6].labels, (std::vector<std::string>{"A", "B", "C", "D", "DMA1", "DMA2"}));
    EXPECT_EQ(rows[6].lamps.size(), 6u);
    // The first update changes "Target Memory" to "Memory Target".
    p.widget.SetTargetWindows({1, 0xA0000000ull, 0x1000, 0, 0, 0});
    EXPECT_EQ(p.Paint()[4].text, "Memory Target   : A0000000-A0000FFF");
}

// Bus type 2 drops the I/O row, which moves the lamps from row 6 to row 5, and replaces the
// letters A to D with the levels 1 to 7.
TEST(CurrentStatusPage, VmeBoardShowsSevenLevelsAndDma1Only)
{
    Page p;
    p.board.busType = 2;
    p.widget.SetInterruptLevels({1, 0, 0, 0, 0, 0, 1});
    p.widget.SetDmaState(1, 0);
    const auto& rows = p.Paint();
    ASSERT_EQ(rows.size(), 7u);   // no I/O row
    for (const auto& r : rows) EXPECT_EQ(r.text.find("I/O"), std::string::npos) << r.text;
    const auto& lamps = rows[5];
    EXPECT_EQ(lamps.text, "Interrupts / DMA: ");
    EXPECT_EQ(lamps.labels, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "DMA1"}));
    // Levels 1 and 7 and DMA1 were set active, and they show 226; the idle ones show 225.
    EXPECT_EQ(lamps.lamps, (std::vector<unsigned>{226, 225, 225, 225, 225, 225, 226, 226}));
}

TEST(CurrentStatusPage, HostExerciserAndNoExerciser)
{
    Page p;
    // This flag renames the fourth row and takes away the I/O and lamp rows, even though a DMA
    // state has been set.
    p.board.capabilityFlags = 0x20000000u;
    p.widget.SetLine(3, 1, "Ready");
    p.widget.SetDmaState(1, 0);
    auto rows = p.Paint();
    ASSERT_EQ(rows.size(), 6u);   // lines, memory, PC memory
    EXPECT_EQ(rows[3].text, "Host Exerciser  : Ready");
    EXPECT_EQ(rows[5].text, "PC Target Memory: (Unknown)");
    // Without an exerciser its own row and the memory rows go as well, leaving the first three
    // lines.
    p.exerciser = false;
    rows = p.Paint();
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"Analyzer        : ", "Statistics      : ", "Protocol Checker: "}));
}

TEST(CurrentStatusPage, StateThreeKeepsTheColourAndLampsDrawn)
{
    Page p;
    p.widget.SetLine(0, 2, "Setup Error");
    // State 2 made the line red. State 3 brings a new text but leaves the colour, so red is still
    // expected.
    p.widget.SetLine(0, 3, "Halted");
    EXPECT_EQ(p.widget.Model().GetLine(0).color, 0x0000FFu);
    p.widget.SetModuleBitmap(0, 228);
    p.widget.resize(700, 300);
    const QImage image = qbtest::WidgetImage(p.widget);
    // The lamp of the first row (x 4..16) is red, not the background.
    const int y = p.widget.CharHeight() / 2;
    const QColor lamp = image.pixelColor(10, y);
    EXPECT_GT(lamp.red(), 150) << lamp.name().toStdString();
    // Bounds instead of an exact colour, so that shading in the bitmap does not matter; the
    // distance to green rules out a grey or white background.
    EXPECT_GT(lamp.red() - lamp.green(), 60) << lamp.name().toStdString();
    // The red text of the row is drawn right of it.
    bool red = false;
    // Looks for a single clearly red pixel, because the shape and place of the letters depend on
    // the font. It starts at 20 to stay clear of the lamp and stops at the first hit.
    for (int x = 20; x < 200 && !red; ++x)
        for (int yy = 0; yy < p.widget.CharHeight() && !red; ++yy) {
            const QColor c = image.pixelColor(x, yy);
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
}

TEST(CurrentStatusPage, PcMemoryTargetTexts)
{
    Page p;
    WdSystemMemory_T m{};
    // FFFFF000 + 2000 - 1 is 100000FFF, which no longer fits in 32 bits. Both ends then take 16
    // digits, even though the start alone would fit in 8.
    m.pciAddress = 0xFFFFF000ull;
    m.size = 0x2000;
    p.widget.SetPcMemoryTarget(m);
    EXPECT_EQ(p.Paint().back().text, "PC Memory Target: 00000000FFFFF000-0000000100000FFF");
    m.pciAddress = 0x80000000ull;
    m.size = 0x1000;
    p.widget.SetPcMemoryTarget(m);
    EXPECT_EQ(p.Paint().back().text, "PC Memory Target: 80000000-80000FFF");
}

TEST(CurrentStatusPage, ScrollsWhenSmallerThanItsRows)
{
    Page p;
    p.widget.resize(80, 40);
    p.widget.grab();
    EXPECT_GT(p.widget.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(p.widget.verticalScrollBar()->maximum(), 0);
    // Just too low for the eight rows: the last one is reached by scrolling.
    p.widget.resize(700, 8 * p.widget.CharHeight() - 4);
    // isVisible stays false for a bar in a hidden window, so the page has to be shown and its
    // events handled first.
    p.widget.show();
    QApplication::processEvents();
    EXPECT_GT(p.widget.verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(p.widget.verticalScrollBar()->isVisible());
}

} // namespace
