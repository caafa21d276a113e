// The bookmark dialog's rows without widgets: the marker mask, the sample
// number, and which bookmarks are listed in which order.

#include "panes/dialogs/BookmarkList.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Stands in for the view that owns the bookmarks, with the bookmarks, the hidden rows and the
// waveform flag set directly by the test. ListBookmarks works from what the getters return, while
// the setters do nothing. The tests of the marker mask and the sample number need no owner, only
// plain arguments.
class Owner : public dialogs::IBookmarkOwner {
public:
    int GetMarkerMask() const override { return 0; }
    void SetMarkerMask(int) override {}
    std::map<std::int32_t, std::optional<std::string>> GetBookmarks() const override { return marks; }
    // Height 0 is what makes a row count as hidden.
    int GetRowHeight(std::int32_t row) const override { return hidden.count(row) ? 0 : 12; }
    bool IsWaveformView() const override { return waveform; }
    std::int32_t GetCurrentPosition() const override { return 0; }
    void SetBookmark(std::int32_t, const std::string&) override {}
    void ToggleBookmark(std::int32_t) override {}
    void GoToBookmark(const std::string&) override {}

    std::map<std::int32_t, std::optional<std::string>> marks;
    std::set<std::int32_t> hidden;
    bool waveform = false;
};

TEST(BookmarkList, MarkerMaskIsXPlusTwoYPlusFourZ)
{
    const struct {
        bool x, y, z;
        int mask;
    } cases[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
                 {false, false, true, 4}, {true, false, true, 5},  {true, true, true, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(dialogs::MarkerMask(c.x, c.y, c.z), c.mask);
}

TEST(BookmarkList, SampleTextIsTheRowLessTheTrigger)
{
    EXPECT_EQ(dialogs::SampleText(990, 1000), "-10");
    EXPECT_EQ(dialogs::SampleText(10, 0), "10");
    EXPECT_EQ(dialogs::SampleText(0, 0), "0");
    // The two extremes lie 4294967295 apart, which needs 64-bit arithmetic; 32 bits would wrap to
    // -1.
    EXPECT_EQ(dialogs::SampleText(2147483647, -2147483648LL), "4294967295");
}

TEST(BookmarkList, NamedShownBookmarksByNameLetterCaseAside)
{
    Owner owner;
    // Row 3 has no name at all and is left out, while the empty name of row 6 is listed and sorts
    // first.
    owner.marks = {{1, "beta"}, {2, "Alpha"}, {3, std::nullopt}, {4, "alpha"}, {5, "hidden"}, {6, ""}};
    owner.hidden = {5};
    std::vector<std::pair<std::string, std::int32_t>> got;
    for (const auto& m : dialogs::ListBookmarks(owner)) got.emplace_back(m.name, m.row);
    // Apart from case the two alphas are equal; they come out with row 2 before row 4.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::int32_t>>{{"", 6}, {"Alpha", 2}, {"alpha", 4}, {"beta", 1}}));
    owner.waveform = true;
    // Row 5 joins in despite its height of 0: six bookmarks less the one without a name.
    EXPECT_EQ(dialogs::ListBookmarks(owner).size(), 5u) << "the waveform view shows every row";
}

} // namespace
