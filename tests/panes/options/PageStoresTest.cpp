// The stored values of the options pages other than Analyzer Trace: the
// defaults with nothing stored, ranges, value names, the font record and
// the swatch text rule. Expected values are written out from the pages'
// tables by hand.

#include "panes/options/FileLocationsStore.h"
#include "panes/options/MiscOptionsStore.h"
#include "panes/options/PacketOptionsStore.h"
#include "panes/options/ProfileFont.h"
#include "panes/options/ViewOptionsStore.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Exercises the readers and writers of the remaining options pages without any dialog, against a
// settings store on a temporary file. A read takes a store, a section key and a struct to fill;
// with nothing stored the struct must end up with the built-in defaults, and after a write it must
// match what went in, in some tests across a reopened file. The Reread functions serve Cancel, and
// they differ in where a missing value comes from. Integer parsing, default folders and the swatch
// caption rule are plain functions checked by example.
const std::string kRoot = "Software\\TRELAX\\Quorbit5\\";

class PageStores : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qb_pagestores.XXXXXX";
        // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
        // TearDown, with store_ null and dir_ empty.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Reopen();
    }
    void TearDown() override
    {
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    // A new store object on the same file, as after a restart.
    void Reopen() { store_ = std::make_unique<plat::SettingsStore>(dir_ + "/settings.reg"); }
    std::string Key(const char* section) const { return kRoot + section; }
    std::string dir_;
    std::unique_ptr<plat::SettingsStore> store_;
};

TEST_F(PageStores, EmptyStoreDefaults)
{
    options::MiscOptions misc;
    options::ReadMiscOptions(*store_, Key("CustomizeMiscellaneous"), misc);
    appbase::SetupOptions setup;
    options::ReadSetupOptions(*store_, Key("CustomizeSetupPage"), setup);
    appbase::ChartOptions chart;
    options::ReadChartOptions(*store_, Key("CustomizeChartPage"), chart);
    appbase::ExerciserOptions exerciser;
    options::ReadExerciserOptions(*store_, Key("CustomizeExerciserPage"), exerciser);
    appbase::BatOptions bat;
    options::ReadBatOptions(*store_, Key("CustomizeBatPage"), bat);
    appbase::StatisticsSetupOptions stats;
    options::ReadStatisticsSetupOptions(*store_, Key("CustomizeStatisticsSetupPage"), stats);
    appbase::FontInfo notepad;
    options::ReadNotepadFont(*store_, Key("CustomizeNotepadPage"), notepad);

    const struct {
        const char* what;
        // Signed and wider than 32 bits, so that a height of -13 and an unsigned colour can share
        // one column without changing value.
        long long got;
        long long want;
    } cases[] = {
        {"Misc RecentWindows", misc.recentWindows, 10},
        {"Misc RecentFiles", misc.recentFiles, 6},
        {"Misc MenuTakeEntireRow", misc.menuTakeEntireRow, 1},
        {"Misc EscKey", misc.escKey, 1},
        {"Misc DialogToolTips", misc.dialogToolTips, 0},
        {"Misc HideMenu", misc.hideMenu, 0},
        {"Misc BeepChar", misc.beepChar, 1},
        {"Misc BeepSelection", misc.beepSelection, 1},
        {"Setup EventGrid", setup.eventGrid, 1},
        {"Setup FieldSwapping", setup.fieldSwapping, 1},
        {"Setup FieldTooltips", setup.fieldTooltips, 1},
        {"Setup event font height", options::ToLogFont(setup.eventFont).height, -13},
        {"Setup diagram font height", options::ToLogFont(setup.seqDiagramFont).height, -13},
        {"Setup event pitch", options::ToLogFont(setup.eventFont).pitchAndFamily, 0x31},
        {"Setup diagram pitch", options::ToLogFont(setup.seqDiagramFont).pitchAndFamily, 0x10},
        {"Chart data group 12 (ChartColor11)", chart.colors[11], 0x007CEA},
        {"Chart data group 1", chart.colors[0], 0xD751BC},
        {"Chart left wall", chart.colors[16], 0xB4B4B4},
        {"Chart bottom wall", chart.colors[17], 0x808080},
        {"Chart back wall", chart.colors[18], 0xE6E6E6},
        {"Chart grid", chart.colors[19], 0x646464},
        {"Exerciser Commands", exerciser.commands, 0x000000},
        {"Exerciser Output", exerciser.output, 0xA80000},
        {"Exerciser Error", exerciser.error, 0x0000FF},
        {"Bat ShowDetails", bat.showDetails, 1},
        {"Bat TooltipDetails", bat.tooltipDetails, 0},
        {"Statistics Grid", stats.grid, 1},
        {"Statistics FieldTooltips", stats.fieldTooltips, 1},
    };
    // The labels count data groups from 1 while colors counts from 0, so group 12 sits at index
    // 11; indexes 16 to 19 hold the three walls and the grid.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;

    const struct {
        const char* what;
        // Refers into the structs read above, which live until the end of the test.
        const appbase::FontInfo& font;
        const char* face;
    } fonts[] = {
        {"EventFont", setup.eventFont, "Courier"},       {"SeqTextFont", setup.seqTextFont, "Courier"},
        {"SeqDiagramFont", setup.seqDiagramFont, "Times New Roman"}, {"chart", chart.font, "Times New Roman"},
        {"exerciser", exerciser.font, "Courier"},         {"BatFont", bat.font, "Times New Roman"},
        {"statistics", stats.font, "Courier"},            {"notepad", notepad, "Courier"},
    };
    for (const auto& f : fonts) {
        EXPECT_EQ(f.font.face, f.face) << f.what;
        EXPECT_EQ(f.font.pointSize, 10) << f.what;
        EXPECT_EQ(f.font.weight, 400) << f.what;
    }
}

TEST_F(PageStores, MiscellaneousRangesAndTheirMessage)
{
    // Parsing has to take the whole text: blanks around a number are dropped, but "6x" is refused
    // instead of read as 6. Twenty nines do not fit in 64 bits and must be refused too, not
    // wrapped into range. The same "0" fails for recent files and passes for recent windows
    // because the lower limits are 1 and 0.
    const struct {
        const char* text;
        options::IntegerRange range;
        int want;   // -1: refused
    } cases[] = {
        {"16", options::kRecentFilesRange, -1}, {"15", options::kRecentFilesRange, 15},
        {"1", options::kRecentFilesRange, 1},   {"0", options::kRecentFilesRange, -1},
        {" 6 ", options::kRecentFilesRange, 6}, {"6x", options::kRecentFilesRange, -1},
        {"", options::kRecentFilesRange, -1},   {"-1", options::kRecentWindowsRange, -1},
        {"0", options::kRecentWindowsRange, 0}, {"30", options::kRecentWindowsRange, 30},
        {"31", options::kRecentWindowsRange, -1}, {"99999999999999999999", options::kRecentWindowsRange, -1},
    };
    for (const auto& c : cases) {
        const auto got = options::ReadIntegerInRange(c.text, c.range);
        // An empty optional means refused. Turning it into -1 is unambiguous because neither range
        // contains -1.
        EXPECT_EQ(got.value_or(-1), c.want) << '"' << c.text << '"';
    }
    EXPECT_EQ(options::RangeMessage(options::kRecentFilesRange), "Enter an integer between 1 and 15.");
    EXPECT_EQ(options::RangeMessage(options::kRecentWindowsRange), "Enter an integer between 0 and 30.");
    // The clamp does not refuse: it moves a number to the nearer end of 0 to 30, so 45 becomes 30
    // where the text check above rejects 31.
    EXPECT_EQ(options::ClampRecentWindows(-5), 0u);
    EXPECT_EQ(options::ClampRecentWindows(45), 30u);
    EXPECT_EQ(options::ClampRecentWindows(17), 17u);
}

TEST_F(PageStores, MiscellaneousValuesComeBackAfterARestart)
{
    options::MiscOptions written;
    // The four numbers set here differ from their defaults (6, 10, 0 and 0), so a read that fell
    // back to defaults could not pass.
    written.recentFiles = 12;
    written.recentWindows = 3;
    written.hideMenu = 1;
    written.dialogToolTips = 1;
    ASSERT_TRUE(options::WriteMiscOptions(*store_, Key("CustomizeMiscellaneous"), written));
    // The assignment builds the new store before it destroys the old one, so a writer should not
    // count on the old store's destructor to put its values in the file.
    Reopen();
    EXPECT_EQ(store_->GetDword(Key("CustomizeMiscellaneous"), "RecentFiles", 0), 12u);
    EXPECT_EQ(store_->GetDword(Key("CustomizeMiscellaneous"), "HideMenu", 0), 1u);
    options::MiscOptions back;
    options::ReadMiscOptions(*store_, Key("CustomizeMiscellaneous"), back);
    EXPECT_EQ(back, written);
}

TEST_F(PageStores, FileLocationDefaults)
{
    // The first folder ends in a slash and the second does not, so joining must add a separator
    // only where one is missing. Documents and compliance go below the first, templates and log
    // below the second.
    const options::FileLocations got = options::DefaultFileLocations("/home/u/Documents/", "/home/u/.local/share");
    EXPECT_EQ(got.documents, "/home/u/Documents/Quorbit/Documents");
    EXPECT_EQ(got.templates, "/home/u/.local/share/TRELAX/Quorbit5/Templates");
    EXPECT_EQ(got.compliance, "/home/u/Documents/Quorbit/Compliance");
    EXPECT_EQ(got.log, "/home/u/.local/share/TRELAX/Quorbit5/Log");

    // A stored folder wins over the default and loses a trailing '/'.
    store_->SetString(Key("CustomizeFileLocationPage"), "Log", "/var/tmp/logs/");
    // Starts as a copy of the defaults because the reader replaces just the folders it finds; with
    // "Log" alone stored, documents has to stay as it was.
    options::FileLocations read = got;
    options::ReadFileLocations(*store_, Key("CustomizeFileLocationPage"), read);
    EXPECT_EQ(read.log, "/var/tmp/logs");
    EXPECT_EQ(read.documents, got.documents);
}

TEST_F(PageStores, FontRecordWithMarkerAndTrailingBlankNames)
{
    const std::string key = Key("CustomizeSetupPage");
    appbase::SetupOptions setup;
    setup.eventFont = appbase::FontInfo{"Arial", 12, false, 700, false};
    ASSERT_TRUE(options::WriteSetupOptions(*store_, key, setup));
    Reopen();
    EXPECT_EQ(store_->GetDword(key, "EventFont", 0), 1u);
    // The fourteen values, names 17 characters after the key, blank padded.
    const char* names[] = {"EventFont.lfHeight        ", "EventFont.lfWidth         ", "EventFont.lfEscapement    ",
                           "EventFont.lfOrientation   ", "EventFont.lfWeight        ", "EventFont.lfItalic        ",
                           "EventFont.lfUnderline     ", "EventFont.lfStrikeOut     ", "EventFont.lfCharSet       ",
                           "EventFont.lfOutPrecision  ", "EventFont.lfClipPrecision ", "EventFont.lfQuality       ",
                           "EventFont.lfPitchAndFamily", "EventFont.lfFaceName      "};
    for (const char* name : names)
        EXPECT_TRUE(store_->ValueExists(key, name)) << '"' << name << '"';
    // The store holds unsigned 32-bit numbers, so -16 lies there as 4294967280 and is cast back
    // before the comparison.
    EXPECT_EQ(static_cast<std::int32_t>(store_->GetDword(key, "EventFont.lfHeight        ", 0)), -16);
    EXPECT_EQ(store_->GetDword(key, "EventFont.lfWeight        ", 0), 700u);
    EXPECT_EQ(store_->GetDword(key, "EventFont.lfQuality       ", 0), 2u);
    EXPECT_EQ(store_->GetString(key, "EventFont.lfFaceName      ", ""), "Arial");

    appbase::SetupOptions back;
    options::ReadSetupOptions(*store_, key, back);
    EXPECT_EQ(back.eventFont.face, "Arial");
    EXPECT_EQ(back.eventFont.pointSize, 12);
    EXPECT_EQ(back.eventFont.weight, 700);
    // A second font under the same key keeps its own face, because the value names begin with the
    // name of the font.
    EXPECT_EQ(back.seqTextFont.face, "Courier");
}

TEST_F(PageStores, FontValuesWithoutMarkerAndOldFaceStringsAreIgnored)
{
    const std::string key = Key("CustomizeSetupPage");
    // What earlier builds stored: the face name as a string under the key.
    store_->SetString(key, "EventFont", "Courier New");
    // The opposite case: plausible values of a record with no marker beside them. Reading them
    // without the marker would give bold Arial.
    store_->SetString(key, "SeqTextFont.lfFaceName      ", "Arial");
    store_->SetDword(key, "SeqTextFont.lfWeight        ", 700);
    appbase::SetupOptions back;
    options::ReadSetupOptions(*store_, key, back);
    EXPECT_EQ(back.eventFont, appbase::CourierFont());
    EXPECT_EQ(back.seqTextFont, appbase::CourierFont());
}

TEST_F(PageStores, ALongFaceIsStoredAsItsFirst31Characters)
{
    const std::string key = Key("CustomizeNotepadPage");
    // Forty different letters, so the cut is visible: the 26 capitals and then a to e are the
    // first 31. A run of one letter could not show which end was dropped.
    const std::string face40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    ASSERT_EQ(face40.size(), 40u);
    options::WriteNotepadFont(*store_, key, appbase::FontInfo{face40, 10, true, 400, false});
    EXPECT_EQ(store_->GetString(key, "Font.lfFaceName      ", ""), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    EXPECT_EQ(options::RereadNotepadFont(*store_, key).face, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
}

TEST_F(PageStores, CancelRereadTakesBuiltInColoursAndFlagsInMemory)
{
    const std::string key = Key("CustomizeChartPage");
    store_->SetDword(key, "ChartColor3", 0x123456);
    const appbase::ChartOptions back = options::RereadChartOptions(*store_, key);
    EXPECT_EQ(back.colors[3], 0x123456u);
    EXPECT_EQ(back.colors[4], 0x33CC33u);   // not stored: the built-in default

    appbase::BatOptions current;
    // 0 is not the default for this flag, which is 1, so the result tells memory and default
    // apart. The font is changed as well, and there the reread must ignore memory.
    current.showDetails = 0;
    current.font = appbase::FontInfo{"Arial", 14, false, 400, false};
    const appbase::BatOptions bat = options::RereadBatOptions(*store_, Key("CustomizeBatPage"), current);
    EXPECT_EQ(bat.showDetails, 0);                        // the value in memory
    EXPECT_EQ(bat.font, appbase::TimesFont());            // no record: the default
}

TEST_F(PageStores, ExerciserColoursLiveApartFromTheChartOnes)
{
    appbase::ChartOptions chart;
    chart.colors[0] = 0x111111;
    options::WriteChartOptions(*store_, Key("CustomizeChartPage"), chart);
    appbase::ExerciserOptions exerciser;
    exerciser.error = 0x222222;
    options::WriteExerciserOptions(*store_, Key("CustomizeExerciserPage"), exerciser);
    // Both pages use value names that start with ChartColor, so only the section in the key
    // separates them; number 2 is error on one page and the third data group on the other.
    EXPECT_EQ(store_->GetDword(Key("CustomizeExerciserPage"), "ChartColor2", 0), 0x222222u);
    EXPECT_EQ(store_->GetDword(Key("CustomizeChartPage"), "ChartColor2", 0), 0xB58348u);
    EXPECT_EQ(store_->GetDword(Key("CustomizeChartPage"), "ChartColor0", 0), 0x111111u);
    // The fallback of 7 would show up if the value were missing, so 0 here means that black was
    // really written.
    EXPECT_EQ(store_->GetDword(Key("CustomizeExerciserPage"), "ChartColor0", 7), 0u);
}

TEST_F(PageStores, PacketColourNamesAndRows)
{
    const std::string key = Key("CustomizePacketPage");
    appbase::PacketOptions defaults;
    // Each inner list is a group whose first entry is the group itself. The colour vectors are
    // flat, one entry for each row with the group rows counted, so this tree needs exactly one of
    // each.
    defaults.tree = {{"G"}};
    defaults.textColours = {0x80000000};
    defaults.backColours = {0x00FFEE};
    appbase::PacketOptions in;
    // The struct starts without a tree, yet the write below produces values from it, so the read
    // has to bring the tree over from defaults along with the colours.
    options::ReadPacketColours(*store_, key, defaults, in);
    ASSERT_EQ(in.textColours.size(), 1u);
    EXPECT_EQ(in.backColours[0], 0x00FFEEu);
    ASSERT_TRUE(options::WritePacketColours(*store_, key, in));
    const auto values = store_->EnumValues(key);
    ASSERT_EQ(values.size(), 2u);
    // A value is named group, row, then T or B; the group's own row repeats the group name. T
    // before B is not alphabetical, so the check also depends on the order in which EnumValues
    // lists them.
    EXPECT_EQ(values[0].name, "G_G_T");
    EXPECT_EQ(values[1].name, "G_G_B");

    // Two groups with a row of the same name store apart.
    appbase::PacketOptions two;
    two.tree = {{"TLP", "Header"}, {"DLLP", "Header"}};
    // Rows run 0 TLP, 1 its Header, 2 DLLP, 3 its Header. The text colour of row 3 is therefore 4,
    // and the back colour of row 2 is 7.
    two.textColours = {1, 2, 3, 4};
    two.backColours = {5, 6, 7, 8};
    ASSERT_TRUE(options::WritePacketColours(*store_, key, two));
    EXPECT_EQ(store_->GetDword(key, "TLP_Header_T", 0), 2u);
    EXPECT_EQ(store_->GetDword(key, "DLLP_Header_T", 0), 4u);
    EXPECT_EQ(store_->GetDword(key, "DLLP_DLLP_B", 0), 7u);
    appbase::PacketOptions back;
    // Defaults of zero, so that a value missing from the store could not pass for the one written.
    appbase::PacketOptions zeros = two;
    zeros.textColours.assign(4, 0);
    zeros.backColours.assign(4, 0);
    options::ReadPacketColours(*store_, key, zeros, back);
    EXPECT_EQ(back.textColours, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(back.backColours, (std::vector<std::uint32_t>{5, 6, 7, 8}));
    EXPECT_EQ(options::PacketRowCount(two.tree), 4u);
}

TEST_F(PageStores, SwatchTextRule)
{
    // The bytes are added without weighting, and white is used below 144: 0x004847 gives 72 + 71 =
    // 143, one more step gives 144. 0x0000C0 reaches 192 from a single byte, so its text is not
    // white.
    const struct {
        std::uint32_t colour;
        bool white;
    } cases[] = {
        {0x000000, true},  {0x00008F, true},  {0x004847, true},   // byte sum 143
        {0x004848, false},                                         // byte sum 144
        {0x0000C0, false}, {0x808080, false}, {0xFFFFFF, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(options::SwatchTextIsWhite(c.colour), c.white) << std::hex << c.colour;
}

} // namespace
