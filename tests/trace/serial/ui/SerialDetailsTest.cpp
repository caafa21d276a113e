// The packet details pane offscreen: the header page's style sheet for a
// given font, the seven settings kept in "PacketDetails" (and stored values
// out of range read as defaults), the menu items' states, the payload list
// (heading colour, 4100 lines, the automatic row length from the font's
// metrics, nothing before the font is known, emptied by a null view), the
// splitter's first layout and pull-back, and the refresh request that
// "&Header Data Decoded" posts to the view.

#include "platform/MessageBus.h"
#include "platform/SettingsStore.h"
#include "grid/ui/CPacketDetailsHistoryCtrl.h"
#include "trace/serial/SerialDetailsStyleSheet.h"
#include "trace/serial/SerialPayloadText.h"
#include "trace/serial/ui/CSerialDetails.h"
#include "uikit/View.h"

#include <QApplication>
#include <QFontMetrics>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class SerialDetails : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qb_details_test.XXXXXX";
        folder_ = ::mkdtemp(pattern);
        plat::SettingsStore::SetUserPathForTesting(folder_ + "/settings.reg");
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    static QFont TestFont()
    {
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPixelSize(16);
        return f;
    }
    static std::uint32_t Stored(const char* name)
    {
        return plat::SettingsStore::User().GetDword(CSerialDetails::SettingsKey(), name, 0xDEAD);
    }
    static uikit::CmdUI State(CSerialDetails& pane, res::Id id)
    {
        uikit::CmdUI ui(id);
        EXPECT_TRUE(pane.OnUpdateCmdUI(ui)) << id;
        return ui;
    }
    std::string folder_;
};

const std::vector<std::uint8_t> kAbcd = {'A', 'B', 'C', 'D'};

TEST_F(SerialDetails, StyleSheetOfAGivenFont)
{
    CSerialDetails pane;
    ASSERT_EQ(pane.HeaderPage()->logicalDpiY(), 96) << "offscreen screens have 96 pixels an inch";
    pane.ApplyFont(TestFont(), false);
    // 16 pixels at 96 dpi: 120 tenths, 12 points.
    const std::string want =
        "body {font-size: 12pt; color:black; font-family:DejaVu Sans Mono}\r\n"
        "p {font-size: 12pt; color:black; font-family:DejaVu Sans Mono; font-weight:bold}\r\n"
        "h1 {font-size: 17pt; color:black; font-family:DejaVu Sans Mono; font-weight:bold}\r\n"
        "h2 {font-size: 16pt; color:#ff9900; font-family:DejaVu Sans Mono; font-weight:bold}\r\n"
        "h3 {font-size: 14pt; color:#ff9900; font-family:DejaVu Sans Mono; font-weight:bold}\r\n"
        "h4 {font-size: 12pt; color:black; font-family:DejaVu Sans Mono; font-weight:bold}\r\n"
        "h5 {font-size: 11pt; color:#ff9900; font-family:DejaVu Sans Mono; font-weight:bold}\r\n"
        "h6 {font-size: 65%; color:#626262; font-family:DejaVu Sans Mono; font-weight:normal}\r\n"
        "pre {font-size: 9pt; font-family:\"Courier\"; background-color:#fbedbb}\r\n"
        "code {color:#990000; font-family:Arial}\r\n"
        "a:link {text-decoration:none; color:blue}\r\n"
        "a:hover {text-decoration:underline; color:blue}\r\n"
        "sub {font-size:65%; vertical-align:bottom}\r\n"
        "sup {font-size:65%; vertical-align:top}\r\n"
        "big {font-size:125%}\r\n"
        "small {font-size:75%}\r\n"
        ".cpp-comment {color:green; font-style:italic}\r\n";
    EXPECT_EQ(pane.GetStyleSheet(), want);
    EXPECT_EQ(pane.HeaderPage()->document()->defaultStyleSheet().toStdString(), want);
    EXPECT_EQ(pane.GetCharWidth(), QFontMetrics(TestFont()).horizontalAdvance(QLatin1Char('X')));
    EXPECT_EQ(pane.PayloadList()->font().pixelSize(), 16);
    // The point size: |height| × 720 / dpi, rounded.
    const struct {
        int height, dpi, want;
    } sizes[] = {{13, 96, 10}, {-13, 96, 10}, {16, 96, 12}, {17, 120, 10}, {20, 144, 10}, {13, 0, 10}, {0, 96, 0}};
    for (const auto& s : sizes)
        EXPECT_EQ(serialdetails::StyleSheetPointSize(s.height, s.dpi), s.want) << s.height << " at " << s.dpi;
    // The header page shows the view's markup through the hint translator.
    pane.SetDetails(nullptr, "<h2>MWr</h2><p>Length 1 <bmp idres=208></p>");
    EXPECT_EQ(pane.GetHeaderHtml(), "<h2>MWr</h2><p>Length 1 <bmp idres=208></p>");
    EXPECT_TRUE(pane.HeaderPage()->toPlainText().contains(QStringLiteral("MWr")));
    EXPECT_FALSE(pane.HeaderPage()->toHtml().contains(QStringLiteral("idres"))) << "the bitmap became an image";
}

TEST_F(SerialDetails, TheSevenSettingsPersistAndOutOfRangeValuesReadAsDefaults)
{
    {
        CSerialDetails pane;
        EXPECT_EQ(pane.GetOptions(), serialpayload::Options{}) << "nothing stored: the defaults";
        const struct {
            res::Id id;
            const char* name;
            std::uint32_t stored;
        } commands[] = {
            {CSerialDetails::kTypeNoData + 4, serialpayload::kDataWidth, 4},
            {CSerialDetails::kIntHex + 2, serialpayload::kIntFormat, 2},
            {CSerialDetails::kColumnsAuto + 4, serialpayload::kDataPerRow, 8},
            {CSerialDetails::kColumnsAuto, serialpayload::kDataPerRow, 0},
            {CSerialDetails::kColumnsLast, serialpayload::kDataPerRow, 64},
            {CSerialDetails::kBigEndian, serialpayload::kBigEndian, 1},
            {CSerialDetails::kShowText, serialpayload::kShowText, 0},
            {CSerialDetails::kHeaderDataDecoded, serialpayload::kHeaderDataDecoded, 0},
            {CSerialDetails::kMoveToTop, serialpayload::kMoveToTop, 1},
        };
        for (const auto& c : commands) {
            ASSERT_TRUE(pane.OnCmdMsg(c.id)) << c.id;
            EXPECT_EQ(Stored(c.name), c.stored) << c.id;
        }
    }
    CSerialDetails again;
    serialpayload::Options want;
    want.dataWidth = 4;
    want.intFormat = 2;
    want.dataPerRow = 64;
    want.bigEndian = true;
    want.showText = false;
    want.headerDataDecoded = false;
    want.moveToTop = true;
    EXPECT_EQ(again.GetOptions(), want);
    EXPECT_TRUE(again.GetMoveToTop());
    EXPECT_FALSE(again.IsHeaderDataDecoded());

    // Stored values outside their menus' ranges.
    plat::SettingsStore& s = plat::SettingsStore::User();
    const std::string key = CSerialDetails::SettingsKey();
    s.SetDword(key, serialpayload::kDataWidth, 7);
    s.SetDword(key, serialpayload::kIntFormat, 4);
    s.SetDword(key, serialpayload::kDataPerRow, 3);
    s.SetDword(key, serialpayload::kBigEndian, 2);
    s.SetDword(key, serialpayload::kShowText, 5);
    s.SetDword(key, serialpayload::kHeaderDataDecoded, 0xFFFFFFFF);
    s.SetDword(key, serialpayload::kMoveToTop, 9);
    CSerialDetails bad;
    EXPECT_EQ(bad.GetOptions(), serialpayload::Options{});
}

TEST_F(SerialDetails, MenuItemStates)
{
    CSerialDetails pane;
    pane.resize(600, 200);
    pane.show();
    pane.ApplyFont(TestFont(), false);
    // "&Big Endian" only above one byte; "Type &Format" checked for the current width.
    for (int width = 0; width <= 6; ++width) {
        ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kTypeNoData + res::Id(width)));
        EXPECT_EQ(State(pane, CSerialDetails::kBigEndian).enabled, width > 1) << width;
        for (int other = 0; other <= 6; ++other) {
            const uikit::CmdUI ui = State(pane, CSerialDetails::kTypeNoData + res::Id(other));
            EXPECT_TRUE(ui.checkable);
            EXPECT_EQ(ui.checked, other == width) << width << " " << other;
        }
    }
    // "No Data" shows the text: "Show &Text" checked while it is chosen.
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kShowText));
    ASSERT_FALSE(pane.GetOptions().showText);
    EXPECT_FALSE(State(pane, CSerialDetails::kShowText).checked);
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kTypeNoData));
    EXPECT_TRUE(State(pane, CSerialDetails::kShowText).checked);
    EXPECT_FALSE(pane.GetOptions().showText) << "in memory only";
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kTypeNoData + 3));
    // The checked items follow their values.
    EXPECT_TRUE(State(pane, CSerialDetails::kColumnsAuto + 3).checked) << "4 a row";
    EXPECT_FALSE(State(pane, CSerialDetails::kColumnsAuto).checked);
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kColumnsAuto));
    EXPECT_TRUE(State(pane, CSerialDetails::kColumnsAuto).checked);
    EXPECT_TRUE(State(pane, CSerialDetails::kIntHex).checked);
    EXPECT_FALSE(State(pane, CSerialDetails::kIntHex + 1).checked);
    EXPECT_TRUE(State(pane, CSerialDetails::kHeaderDataDecoded).checked);
    EXPECT_FALSE(State(pane, CSerialDetails::kMoveToTop).checked);
    // "&Copy" while the payload list has a selection.
    pane.BuildPayloadText(0x1000, kAbcd, 1, 0xF, 0xF);
    EXPECT_FALSE(State(pane, CSerialDetails::kCopy).enabled);
    pane.PayloadList()->Lines().SetSelectionEnds(1, 0, 1, 8);
    ASSERT_TRUE(pane.PayloadList()->HasSelection());
    EXPECT_TRUE(State(pane, CSerialDetails::kCopy).enabled);
    // The menu's items in order.
    const auto items = CSerialDetails::ContextMenuItems();
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0].text, "&Copy");
    EXPECT_EQ(items[5].text, "Type &Format");
    EXPECT_EQ(items[5].children.size(), 8u);
    EXPECT_EQ(items[7].id, CSerialDetails::kBigEndian);
}

TEST_F(SerialDetails, PayloadList)
{
    CSerialDetails pane;
    pane.resize(900, 300);
    pane.show();
    // Before the font is known nothing is formatted.
    pane.BuildPayloadText(0x1000, kAbcd, 1, 0x6, 0x0);
    EXPECT_EQ(pane.GetBuildCount(), 0);
    EXPECT_TRUE(pane.PayloadLines().empty());

    pane.ApplyFont(TestFont(), false);
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kTypeNoData + 1));   // 1-byte
    pane.BuildPayloadText(0x1000, kAbcd, 1, 0x6, 0x0);
    EXPECT_EQ(pane.PayloadLines(), (std::vector<std::string>{"TLP Payload", "00001000 : .. 42 43 .. .BC."}));
    const std::vector<grid::HistoryEntry> entries = pane.PayloadList()->Lines().Lines(0, 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].textColor, 0xA80000u) << "RGB(0, 0, 168)";
    EXPECT_NE(entries[1].textColor, 0xA80000u) << "the list's own colour again";

    // An option re-formats the stored copy.
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kIntHex + 1));
    EXPECT_EQ(pane.PayloadLines().at(1), "00001000 : ........ 01000010 01000011 ........ .BC.");
    // A length past the bytes given: what is there.
    pane.BuildPayloadText(0, kAbcd, 9, 0xF, 0xF);
    EXPECT_EQ(pane.PayloadLines().size(), 2u);
    // Zero length: no heading.
    pane.BuildPayloadText(0, kAbcd, 0, 0xF, 0xF);
    EXPECT_TRUE(pane.PayloadLines().empty());

    // 4400 rows of one byte: the list keeps the last 4100 lines.
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kIntHex));
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kColumnsAuto + 1));
    std::vector<std::uint8_t> big(4400);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t(i);
    pane.BuildPayloadText(0, big, 1100, 0xF, 0xF);
    const std::vector<std::string> lines = pane.PayloadLines();
    ASSERT_EQ(lines.size(), 4100u);
    EXPECT_EQ(lines.back(), "0000112F : 2F /");
    EXPECT_EQ(lines.front(), "0000012C : 2C ,") << "the heading and the first rows went";

    // Automatic: the row length from the font's width of "X" and the list's width.
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kTypeNoData + 3));
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kColumnsAuto));
    pane.Splitter()->setSizes({200, 694});
    QApplication::processEvents();
    const std::vector<std::uint8_t> many(256, 0x41);
    pane.BuildPayloadText(0x2000, many, 64, 0xF, 0xF);
    const int x = QFontMetrics(TestFont()).horizontalAdvance(QLatin1Char('X'));
    const auto expected = [&] {
        return serialpayload::ElementsPerRow(pane.GetOptions(), 0x2000, pane.PayloadList()->viewport()->width(), x);
    };
    EXPECT_EQ(pane.GetElementsPerRow(), expected());
    EXPECT_GT(pane.GetElementsPerRow(), 1);
    const std::string row = pane.PayloadLines().at(1);
    EXPECT_EQ(row.size(), std::size_t(10 + pane.GetElementsPerRow() * 9 + 1 + pane.GetElementsPerRow() * 4));
    // A wider list rebuilds with more elements; a fixed length does not rebuild.
    const int before = pane.GetElementsPerRow();
    const int builds = pane.GetBuildCount();
    pane.Splitter()->setSizes({100, 1200});
    emit pane.Splitter()->splitterMoved(100, 1);   // as the user's drag of the handle
    pane.resize(1400, 300);
    QApplication::processEvents();
    EXPECT_GT(pane.GetBuildCount(), builds);
    EXPECT_EQ(pane.GetElementsPerRow(), expected());
    EXPECT_GT(pane.GetElementsPerRow(), before);
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kColumnsAuto + 3));
    const int fixedBuilds = pane.GetBuildCount();
    pane.resize(1000, 300);
    QApplication::processEvents();
    EXPECT_EQ(pane.GetBuildCount(), fixedBuilds);

    // A null view empties the list and forgets the header.
    pane.SetDetails(nullptr, std::string());
    EXPECT_TRUE(pane.PayloadLines().empty());
    EXPECT_EQ(pane.GetView(), nullptr);
}

TEST_F(SerialDetails, SplitterFirstLayoutAndPullBack)
{
    CSerialDetails pane;
    pane.resize(800, 200);
    pane.show();
    QApplication::processEvents();
    QList<int> sizes = pane.Splitter()->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // 7/8 of the pane, less what the payload list needs for a row of four
    // DWs after a 64-bit address.
    EXPECT_LE(sizes[0], 700) << "at most 7/8 of the pane";
    EXPECT_GE(sizes[0], 800 / 2);
    EXPECT_EQ(sizes[0] + sizes[1] + pane.Splitter()->handleWidth(), 800);
    // The user's position is kept ...
    pane.Splitter()->setSizes({300, 494});
    emit pane.Splitter()->splitterMoved(300, 1);   // as the user's drag of the handle
    pane.resize(800, 250);
    QApplication::processEvents();
    EXPECT_EQ(pane.Splitter()->sizes()[0], 300);
    // ... unless the header page reaches past the right edge less 16 pixels.
    pane.Splitter()->setSizes({794, 0});
    pane.resize(790, 250);
    QApplication::processEvents();
    EXPECT_EQ(pane.Splitter()->sizes()[0], 790 - 16);
}

TEST_F(SerialDetails, HeaderDataDecodedPostsTheRefreshToTheView)
{
    CSerialDetails pane;
    plat::MessageBus& bus = plat::MessageBus::Main();
    bus.DispatchPending();
    std::vector<std::uintptr_t> posted;
    const auto handler = bus.AddHandler(100, [&](plat::BusMessage& m) {
        if (m.id != CSerialDetails::kMsgRefreshPanes)
            return false;
        posted.push_back(m.wParam);
        return true;
    });
    // No view: toggled and stored, nothing posted.
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kHeaderDataDecoded));
    bus.DispatchPending();
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(pane.IsHeaderDataDecoded());
    {
        uikit::View view(nullptr);
        pane.SetDetails(&view, "<p>x</p>");
        ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kHeaderDataDecoded));
        bus.DispatchPending();
        EXPECT_EQ(posted, std::vector<std::uintptr_t>{reinterpret_cast<std::uintptr_t>(&view)});
        EXPECT_TRUE(pane.IsHeaderDataDecoded());
    }
    // The view went: the pane does not keep a dangling one.
    EXPECT_EQ(pane.GetView(), nullptr);
    ASSERT_TRUE(pane.OnCmdMsg(CSerialDetails::kHeaderDataDecoded));
    bus.DispatchPending();
    EXPECT_EQ(posted.size(), 1u);
    bus.RemoveHandler(handler);
}

} // namespace
