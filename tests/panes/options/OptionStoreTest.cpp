// Font records and the stored values of the Analyzer Trace page.

#include "panes/options/ProfileFont.h"
#include "panes/options/TraceOptionsStore.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Checks how font records and trace options travel through the settings store, with a store on a
// fresh temporary file for each test. Writers in the options namespace turn a struct into values
// under one key, and the tests then look at the raw values and at what the matching reader makes
// of them. A font record spans several values and counts only with its marker value in place, so
// one test damages that marker.
constexpr const char* kKey = "Software\\TRELAX\\Quorbit5\\CustomizeTracePage";

class OptionStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qb_options.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        store_ = std::make_unique<plat::SettingsStore>(dir_ + "/settings.reg");
    }
    void TearDown() override
    {
        // The store goes before its folder, so no live store is left with its file deleted.
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
    std::unique_ptr<plat::SettingsStore> store_;
};

TEST_F(OptionStore, FontHeightsAndPointSizes)
{
    // Heights are negative and cut toward zero from points * 4 / 3: 20 points give 26.67 and so
    // -26. Going back, 26 * 3 / 4 is 19.5 and must come out as 20, so the reverse has to round up
    // where this direction cuts.
    const struct {
        int points;
        std::int32_t height;
    } cases[] = {{10, -13}, {12, -16}, {7, -9}, {20, -26}, {8, -10}};
    for (const auto& c : cases) {
        EXPECT_EQ(options::FontHeightOfPoints(c.points), c.height) << c.points;
        EXPECT_EQ(options::FontPointsOfHeight(c.height), c.points) << c.points;
    }
}

TEST_F(OptionStore, AFontRecordComesBackWithItsFaceSizeAndWeight)
{
    const appbase::FontInfo arial{"Arial", 12, false, 700, true};
    ASSERT_TRUE(options::WriteProfileFont(*store_, kKey, "Font", arial));
    EXPECT_EQ(store_->GetDword(kKey, "Font", 0), 1u);
    // The blanks are part of the value name, which is filled up to the length of
    // ".lfPitchAndFamily"; a lookup without them would miss. The height is stored unsigned, so it
    // needs the cast to read as -16.
    EXPECT_EQ(static_cast<std::int32_t>(store_->GetDword(kKey, "Font.lfHeight        ", 0)), -16);
    EXPECT_EQ(store_->GetDword(kKey, "Font.lfWeight        ", 0), 700u);
    EXPECT_EQ(store_->GetDword(kKey, "Font.lfPitchAndFamily", 0), 0x10u);
    EXPECT_EQ(store_->GetString(kKey, "Font.lfFaceName      ", ""), "Arial");
    appbase::FontInfo back;
    ASSERT_TRUE(options::ReadProfileFont(*store_, kKey, "Font", back));
    EXPECT_EQ(back, arial);
}

TEST_F(OptionStore, ARecordWithoutItsMarkerIsIgnored)
{
    const appbase::FontInfo arial{"Arial", 12, false, 700, false};
    ASSERT_TRUE(options::WriteProfileFont(*store_, kKey, "FontLadder", arial));
    // The 2 is not stored; it selects the pass that deletes the marker. The other values of the
    // record stay in place throughout, so a refusal can come only from the marker.
    for (std::uint32_t marker : {0u, 2u}) {
        if (marker == 0)
            store_->SetDword(kKey, "FontLadder", 0);
        else
            store_->DeleteValue(kKey, "FontLadder");
        appbase::FontInfo font;
        EXPECT_FALSE(options::ReadProfileFont(*store_, kKey, "FontLadder", font));
        EXPECT_EQ(font, appbase::FontInfo{});
    }
}

TEST_F(OptionStore, ALongFaceNameIsCutTo31Characters)
{
    appbase::FontInfo font;
    font.face = std::string(40, 'F');
    ASSERT_TRUE(options::WriteProfileFont(*store_, kKey, "Font", font));
    appbase::FontInfo back;
    ASSERT_TRUE(options::ReadProfileFont(*store_, kKey, "Font", back));
    EXPECT_EQ(back.face, std::string(31, 'F'));
}

TEST_F(OptionStore, TraceOptionsDefaultRoundTripAndTheKeyboardValuesAreNotStored)
{
    appbase::TraceOptions options;
    options::ReadTraceOptions(*store_, kKey, options);
    EXPECT_EQ(options, appbase::TraceOptions{}) << "nothing stored: the defaults";
    EXPECT_EQ(options.ballisticMode, 3);
    EXPECT_EQ(options.colors[2], 0x0000C0u);

    appbase::TraceOptions changed;
    changed.ballisticMode = 1;
    changed.tooltipData = 0;
    // Both keyboard values differ from their defaults of 10 and 1, so finding the defaults in a
    // fresh struct below shows they were left out of the store.
    changed.keyboardDoublingKeys = 500;
    changed.keyboardBallistic = 0;
    changed.colors[9] = 0x123456;
    changed.ladderFont = {"Arial", 9, false, 400, false};
    ASSERT_TRUE(options::WriteTraceOptions(*store_, kKey, changed));
    EXPECT_EQ(store_->GetDword(kKey, "ColorDiffField", 0), 0x123456u);

    appbase::TraceOptions back;
    options::ReadTraceOptions(*store_, kKey, back);
    EXPECT_EQ(back.ballisticMode, 1);
    EXPECT_EQ(back.tooltipData, 0);
    EXPECT_EQ(back.colors, changed.colors);
    EXPECT_EQ(back.ladderFont, changed.ladderFont);
    EXPECT_EQ(back.keyboardDoublingKeys, 10);
    EXPECT_EQ(back.keyboardBallistic, 1);
    for (const auto& value : store_->EnumValues(kKey))
        EXPECT_EQ(value.name.find("Keyboard"), std::string::npos) << value.name;
}

TEST_F(OptionStore, TheColourTableEntriesAndDefaults)
{
    const auto& entries = options::TraceColourEntries();
    EXPECT_STREQ(entries[9].valueName, "ColorDiffField");
    EXPECT_EQ(entries[9].fallback, 0x5BADFFu);
    EXPECT_STREQ(entries[10].valueName, "ColorSearchHighlightAndDiffLine");
    EXPECT_STREQ(entries[11].valueName, "ColorSearchHighlightAndDiffField");
    const appbase::TraceOptions defaults;
    // The defaults exist twice, in this table and in TraceOptions, and must be changed together;
    // the index is the same in both.
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].fallback, defaults.colors[i]) << i;
}

} // namespace
