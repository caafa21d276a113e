// The "Bookmark" dialog offscreen over a trace control of the test's own
// that keeps its bookmarks as a grid does: the sorted list and its rows, the
// sample number against the trigger, hidden rows, Add, Delete, Go to and
// the Move boxes.

#include "panes/dialogs/ui/CBookmarkDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

// A grid's bookmarks: rows with optional names, hidden rows of the list view.
class FakeOwner : public dialogs::IBookmarkOwner {
public:
    int GetMarkerMask() const override { return mask; }
    void SetMarkerMask(int m) override
    {
        // The mask is overwritten, but each write is also appended to masks, so a test can check
        // the order of the writes and not just the last one.
        mask = m;
        masks.push_back(m);
    }
    std::map<std::int32_t, std::optional<std::string>> GetBookmarks() const override { return marks; }
    // Height 0 is how this owner reports a hidden row. The 16 only has to be above zero.
    int GetRowHeight(std::int32_t row) const override { return hidden.count(row) ? 0 : 16; }
    bool IsWaveformView() const override { return waveform; }
    std::int32_t GetCurrentPosition() const override { return current; }
    void SetBookmark(std::int32_t row, const std::string& name) override { marks[row] = name; }
    void ToggleBookmark(std::int32_t row) override
    {
        // erase returns how many entries it removed. A bookmarked row gives 1 and is gone, name
        // included; a row without a bookmark gives 0 and gets one with no name.
        if (!marks.erase(row))
            marks[row] = std::nullopt;
    }
    void GoToBookmark(const std::string& name) override
    {
        // The mask is copied at the moment of the call, which proves that the dialog had set it
        // before it asked for the jump. The final mask alone would not show that order.
        wentTo = name;
        maskAtGoTo = mask;
    }

    int mask = 1;
    std::vector<int> masks;
    // Keyed by row, so it iterates in row order and any order by name has to come from the dialog.
    // A nullopt is a bookmark that exists but has no name, which differs from a row that is not in
    // the map.
    std::map<std::int32_t, std::optional<std::string>> marks;
    std::set<std::int32_t> hidden;
    bool waveform = false;
    std::int32_t current = 0;
    std::string wentTo;
    // No combination of the Move boxes gives -1, so the value shows that GoToBookmark was not
    // called.
    int maskAtGoTo = -1;
};

// Reads the names in the order the list shows them, so comparing the result checks the sorting as
// well as the content.
std::vector<std::string> Names(const CBookmarkDlg& dialog)
{
    std::vector<std::string> names;
    for (int i = 0; i < dialog.List()->count(); ++i)
        names.push_back(dialog.List()->item(i)->text().toStdString());
    return names;
}

// Makes the selection exactly the given list positions, which count in sorted order and are not
// row numbers. Clearing comes first because the dialog opens with an entry selected, which would
// otherwise stay in the selection. Each index must exist, since item() returns null outside the
// list.
void Select(CBookmarkDlg& dialog, std::initializer_list<int> indexes)
{
    dialog.List()->clearSelection();
    for (int i : indexes)
        dialog.List()->item(i)->setSelected(true);
}

TEST(BookmarkDlg, NamesListSortedWithTheirRowsAndTheSampleNumberOfTheSelectedOne)
{
    FakeOwner owner;
    // The names are out of order on purpose. "Gamma" is expected after "beta", although a plain
    // byte comparison would put the capital letter first, so the sort has to disregard case.
    owner.marks = {{20, "beta"}, {10, "alpha"}, {30, std::nullopt}, {40, "Gamma"}};
    CBookmarkDlg dialog(owner, 0, false);
    EXPECT_EQ(dialog.windowTitle(), "Bookmark");
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"alpha", "beta", "Gamma"})) << "a row without a name is not listed";
    // Rows() runs parallel to the list: entry 2 is "Gamma" and its row is 40. Row 30 is absent
    // from both because it has no name.
    EXPECT_EQ(dialog.Rows(), (std::vector<std::int32_t>{10, 20, 40}));
    // The first entry starts selected: its sample number shows.
    EXPECT_EQ(dialog.SampleLabel()->text(), "10");
    Select(dialog, {1});
    EXPECT_EQ(dialog.SampleLabel()->text(), "20");
    Select(dialog, {0});
    EXPECT_EQ(dialog.SampleLabel()->text(), "10");
}

TEST(BookmarkDlg, SampleNumbersCountFromTheTrigger)
{
    FakeOwner owner;
    owner.marks = {{990, "before"}, {1005, "after"}};
    // The second argument is the trigger row, which is subtracted from the bookmark's row: 990 -
    // 1000 = -10 and 1005 - 1000 = 5. Sorting by name puts "after" at index 0 and "before" at
    // index 1, the reverse of their row order.
    CBookmarkDlg dialog(owner, 1000, false);
    Select(dialog, {1});
    EXPECT_EQ(dialog.List()->item(1)->text(), "before");
    EXPECT_EQ(dialog.SampleLabel()->text(), "-10");
    Select(dialog, {0});
    EXPECT_EQ(dialog.SampleLabel()->text(), "5");
    // Two or none selected: no sample number.
    Select(dialog, {0, 1});
    EXPECT_EQ(dialog.SampleLabel()->text(), "");
}

TEST(BookmarkDlg, AHiddenRowIsListedOnlyInTheWaveformView)
{
    FakeOwner owner;
    owner.marks = {{5, "shown"}, {6, "folded"}};
    owner.hidden = {6};
    {
        CBookmarkDlg list(owner, 0, false);
        EXPECT_EQ(Names(list), (std::vector<std::string>{"shown"}));
    }
    // Row 6 still has height 0, so the view flag alone makes the difference here.
    owner.waveform = true;
    CBookmarkDlg waveform(owner, 0, false);
    EXPECT_EQ(Names(waveform), (std::vector<std::string>{"folded", "shown"}));
}

TEST(BookmarkDlg, ButtonsFollowTheNameAndTheSelection)
{
    FakeOwner owner;
    CBookmarkDlg empty(owner, 0, false);
    // No bookmarks: only Close, and Add once a name is typed.
    EXPECT_FALSE(empty.AddButton()->isEnabled());
    EXPECT_FALSE(empty.DeleteButton()->isEnabled());
    EXPECT_FALSE(empty.GoToButton()->isEnabled());
    for (int m = 0; m < 3; ++m)
        EXPECT_FALSE(empty.MoveBox(m)->isEnabled());
    EXPECT_TRUE(empty.CloseButton()->isEnabled());
    EXPECT_TRUE(empty.CloseButton()->isDefault());
    // Typing through key events changes the text as a user would. With a name present the default
    // button moves from Close to Add, so Enter would add the bookmark.
    QTest::keyClicks(empty.NameEdit(), "x");
    EXPECT_TRUE(empty.AddButton()->isEnabled());
    EXPECT_TRUE(empty.AddButton()->isDefault());
    EXPECT_FALSE(empty.CloseButton()->isDefault());

    // The bookmarks change after the first dialog was built, so a second one is made to read them.
    // It opens with its first entry selected, which is why Go to and the Move boxes are enabled
    // without a call to Select.
    owner.marks = {{1, "a"}, {2, "b"}};
    CBookmarkDlg dialog(owner, 0, false);
    EXPECT_TRUE(dialog.GoToButton()->isEnabled());
    EXPECT_TRUE(dialog.MoveBox(0)->isEnabled());
    // Delete accepts several entries, while Go to and the Move boxes need a single target.
    Select(dialog, {0, 1});
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
    EXPECT_FALSE(dialog.GoToButton()->isEnabled());
    for (int m = 0; m < 3; ++m)
        EXPECT_FALSE(dialog.MoveBox(m)->isEnabled());
}

TEST(BookmarkDlg, AddNamesTheCurrentRowAndRenamesABookmarkThere)
{
    FakeOwner owner;
    owner.marks = {{7, "old"}};
    owner.current = 12;
    CBookmarkDlg dialog(owner, 0, false);
    QTest::keyClicks(dialog.NameEdit(), "new");
    dialog.AddButton()->click();
    // at() throws when row 12 has no bookmark, so the check also fails if Add used another row.
    EXPECT_EQ(owner.marks.at(12), std::optional<std::string>("new"));
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"new", "old"}));
    // The current row is bookmarked already: it takes the new name.
    owner.current = 7;
    // setText replaces whatever the field holds after the first Add, where keyClicks would type
    // into it.
    dialog.NameEdit()->setText("renamed");
    dialog.AddButton()->click();
    // Still two bookmarks: row 7 was renamed in place, and the name "old" is gone.
    EXPECT_EQ(owner.marks.size(), 2u);
    EXPECT_EQ(owner.marks.at(7), std::optional<std::string>("renamed"));
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"new", "renamed"}));
}

TEST(BookmarkDlg, DeleteRemovesEverySelectedBookmarkAndKeepsTheMoveBoxes)
{
    FakeOwner owner;
    // With mask 0 the boxes start unchecked, so checking box 1 alone gives the mask 2 expected
    // below.
    owner.mask = 0;
    owner.marks = {{1, "a"}, {2, "b"}, {3, "c"}};
    CBookmarkDlg dialog(owner, 0, false);
    dialog.MoveBox(1)->setChecked(true);   // Y
    Select(dialog, {0, 2});
    // Forgets the writes made while the dialog was set up, so that masks holds just what Delete
    // writes.
    owner.masks.clear();
    dialog.DeleteButton()->click();
    // Entries 0 and 2 are rows 1 and 3. Both are toggled off, and row 2 is left with its name.
    EXPECT_EQ(owner.marks, (std::map<std::int32_t, std::optional<std::string>>{{2, "b"}}));
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"b"}));
    EXPECT_EQ(owner.masks, (std::vector<int>{0, 2})) << "cleared while toggling, then the boxes' mask";
}

TEST(BookmarkDlg, GoToMovesTheChosenMarkersAndCloses)
{
    FakeOwner owner;
    owner.mask = 1;   // X
    owner.marks = {{4, "four"}, {9, "nine"}};
    CBookmarkDlg dialog(owner, 0, false);
    EXPECT_TRUE(dialog.MoveBox(0)->isChecked()) << "the boxes start from the owner's mask";
    EXPECT_FALSE(dialog.MoveBox(1)->isChecked());
    // Box m stands for bit m of the mask. With box 0 off and boxes 1 and 2 on, the mask is 2 + 4 =
    // 6, and the owner must hold it by the time it is told to go to "nine".
    dialog.MoveBox(0)->setChecked(false);
    dialog.MoveBox(1)->setChecked(true);
    dialog.MoveBox(2)->setChecked(true);
    Select(dialog, {1});
    dialog.GoToButton()->click();
    EXPECT_EQ(owner.wentTo, "nine");
    EXPECT_EQ(owner.maskAtGoTo, 2 + 4);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(BookmarkDlg, TooltipsOnlyWithTheProgramsOption)
{
    FakeOwner owner;
    CBookmarkDlg off(owner, 0, false);
    EXPECT_TRUE(off.List()->toolTip().isEmpty());
    // The same dialog with the third argument true, which is what turns the tooltips on.
    CBookmarkDlg on(owner, 0, true);
    EXPECT_EQ(on.MoveBox(1)->toolTip(), "Check tis to move the Y marker to when you go to a bookmark.");
    EXPECT_EQ(on.GoToButton()->toolTip(),
              "Click to go to the selected bookmark. This button is disabled until you select a bookmark.");
}

} // namespace
