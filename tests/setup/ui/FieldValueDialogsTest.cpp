// The conditions and payload dialogs through their widgets: the condition
// word, the payload rows and their texts, Delete, more than 64 DWORDs, and
// the placement kept per field.

#include "appbase/FrameServices.h"
#include "grid/ui/CQbPCMaskedEdit.h"
#include "platform/SettingsStore.h"
#include "setup/ui/CMnemonicConditionsDlg.h"
#include "setup/ui/CPayloadDlg.h"
#include "setup/ui/CPayloadGrid.h"
#include "uikit/GridCell.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Frame services over a settings store that the test owns, so the dialogs keep their placement in
// a scratch file. GetProfileStore hands out a pointer to the member, so the object has to outlive
// each dialog that uses it and has to be unregistered before it goes out of scope.
class ProfileServices : public appbase::IFrameServices {
public:
    explicit ProfileServices(const std::string& path) : store(path) {}
    plat::SettingsStore* GetProfileStore() override { return &store; }
    std::string GetProfileSectionKey(const std::string& section) override
    {
        // Plain concatenation with no escaping. PlacementPerField spells out the same prefix when
        // it looks for the key, so the two have to change together.
        return "Software\\TRELAX\\Quorbit5\\" + section;
    }
    plat::SettingsStore store;
};

class FieldValueDialogsTest : public ::testing::Test {
protected:
    // Responders capture a test's locals by reference. Clearing the responder here, which also
    // happens after a failed ASSERT, keeps a later dialog from calling into a finished stack
    // frame.
    void TearDown() override { uikit::SetModalResponder({}); }
};

// The number in each name is the condition's index and so its bit number: Names(3) gives C0, C1,
// C2.
std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("C" + std::to_string(i));
    return names;
}

TEST_F(FieldValueDialogsTest, ConditionWord)
{
    // One run: the word the dialog starts with, what the user does, and the word expected after
    // OK. Conditions 0 to 31 are the bits of word[0] and later ones go to word[1], so condition 35
    // is bit 3 of word[1], or 0x8, and 40 checked conditions give 0xFFFFFFFF and 0xFF.
    struct Case {
        int count;
        std::array<std::uint32_t, 2> start;
        std::function<void(CMnemonicConditionsDlg&)> act;
        std::array<std::uint32_t, 2> word;
    };
    const Case cases[] = {
        {5, {0, 0}, [](CMnemonicConditionsDlg&) {}, {0, 0}},
        {5, {0, 0}, [](CMnemonicConditionsDlg& d) { d.findChild<QPushButton*>(QStringLiteral("SelectAll"))->click(); },
         {0x1F, 0}},
        {40, {0, 0}, [](CMnemonicConditionsDlg& d) { d.findChild<QPushButton*>(QStringLiteral("SelectAll"))->click(); },
         {0xFFFFFFFFu, 0xFF}},
        {40, {0x3, 0x10}, [](CMnemonicConditionsDlg& d) { d.findChild<QPushButton*>(QStringLiteral("SelectNone"))->click(); },
         {0, 0}},
        {40, {0, 0}, [](CMnemonicConditionsDlg& d) { d.Tree()->topLevelItem(35)->setCheckState(0, Qt::Checked); },
         {0, 0x8}},
        {40, {0x2, 0x8}, [](CMnemonicConditionsDlg& d) { d.Tree()->topLevelItem(35)->setCheckState(0, Qt::Unchecked); },
         {0x2, 0}},
    };
    for (const Case& c : cases) {
        CMnemonicConditionsDlg dialog;
        dialog.fieldName = "Conds";
        dialog.conditions = Names(c.count);
        dialog.conditionWord = c.start;
        // Runs while DoModal is active and plays the user. It returns no result of its own, so the
        // IDOK asserted below has to come from the click on OK.
        uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Conds"));
            EXPECT_EQ(dialog.Tree()->topLevelItemCount(), c.count);
            // Row 1 stands for bit 1, hence the mask 2. The smallest case has five conditions, so
            // the row exists in each run.
            EXPECT_EQ(dialog.Tree()->topLevelItem(1)->checkState(0), (c.start[0] & 2) ? Qt::Checked : Qt::Unchecked);
            c.act(dialog);
            dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return std::nullopt;
        });
        ASSERT_EQ(dialog.DoModal(), uikit::IDOK);
        EXPECT_EQ(dialog.conditionWord, c.word) << c.count;
    }
}

TEST_F(FieldValueDialogsTest, PayloadRows)
{
    CPayloadDlg dialog;
    dialog.fieldName = "Payload";
    // The grid shows 64 rows, so DWORDs 64 to 79 can't be edited and have to come back unchanged.
    dialog.dwordCount = 80;   // more than the dialog holds
    for (int j = 0; j < 80; ++j) {
        dialog.values.push_back(0x1000u + static_cast<unsigned>(j));
        dialog.masks.push_back(0xFFFFFFFFu);
    }
    // With value 0x1001 and just the low byte compared, row 1 has to read xxxxxx01.
    dialog.masks[1] = 0xFF;
    uikit::SetModalResponder([&](QDialog&) -> std::optional<int> {
        CPayloadGrid* grid = dialog.Grid();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Payload"));
        EXPECT_EQ(grid->GetNumberRows(), 64);
        EXPECT_EQ(grid->GetNumberCols(), 1);
        uikit::GridCell cell;
        // Cells are addressed as column, then row, and -1 means the heading: (-1, -1) is the
        // corner, (0, -1) the column title and (-1, 63) the number of the last row.
        grid->GetCell(-1, -1, &cell);
        EXPECT_EQ(cell.GetText(), QStringLiteral("DWord#"));
        grid->GetCell(0, -1, &cell);
        EXPECT_EQ(cell.GetText(), QStringLiteral("Value"));
        grid->GetCell(-1, 63, &cell);
        EXPECT_EQ(cell.GetText(), QStringLiteral("63"));
        EXPECT_EQ(grid->GetRowText(0), QStringLiteral("00001000"));
        EXPECT_EQ(grid->GetRowText(1), QStringLiteral("xxxxxx01"));
        // Delete in column 0: the whole DWORD don't care.
        grid->setFocus();
        grid->GotoCell(0, 2);
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(grid->GetRowText(2), QStringLiteral("xxxxxxxx"));
        // Typing edits the current cell.
        grid->GotoCell(0, 3);
        grid->StartEdit();
        EXPECT_TRUE(grid->IsEditing());
        grid->Edit()->setText(QStringLiteral("ABCD12xx"));
        QTest::keyClick(grid->Edit(), Qt::Key_Return);
        // Return may carry the editor on to another row, so the check rules out just an edit still
        // open on row 3.
        EXPECT_FALSE(grid->IsEditing() && grid->GetCurrentRow() == 3);
        EXPECT_EQ(grid->GetRowText(3), QStringLiteral("ABCD12xx"));
        // The bracketed group is a single hex digit written bit by bit. 01x0 gives value bits 0100
        // (4) and mask bits 1101 (D), hence 0x12344678 with mask 0xFFFFDFFF below.
        grid->QuickSetText(0, 4, QStringLiteral("1234(01x0)678"));   // a mixed nibble
        dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return std::nullopt;
    });
    ASSERT_EQ(dialog.DoModal(), uikit::IDOK);
    ASSERT_EQ(dialog.values.size(), 80u);
    EXPECT_EQ(dialog.values[0], 0x1000u);
    EXPECT_EQ(dialog.masks[1], 0xFFu);
    // Don't care bits are stored as 0 in the value too, not just in the mask; the old 0x1002 is
    // gone.
    EXPECT_EQ(dialog.values[2], 0u);
    EXPECT_EQ(dialog.masks[2], 0u);
    EXPECT_EQ(dialog.values[3], 0xABCD1200u);
    EXPECT_EQ(dialog.masks[3], 0xFFFFFF00u);
    EXPECT_EQ(dialog.values[4], 0x12344678u);
    EXPECT_EQ(dialog.masks[4], 0xFFFFDFFFu);
    for (int j = 64; j < 80; ++j) {
        EXPECT_EQ(dialog.values[static_cast<std::size_t>(j)], 0x1000u + static_cast<unsigned>(j));
        EXPECT_EQ(dialog.masks[static_cast<std::size_t>(j)], 0xFFFFFFFFu);
    }
    EXPECT_EQ(CPayloadDlg::FormatDword(0x12345678, 0xFFFF0000), "1234xxxx");
}

TEST_F(FieldValueDialogsTest, PlacementPerField)
{
    // The process id keeps test runs at the same time out of each other's settings.
    const auto folder = std::filesystem::temp_directory_path() / ("qb-set30-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ProfileServices services((folder / "settings.reg").string());
    appbase::SetFrameServices(&services);
    // Opens the dialog for a field, notes the size it came up with, then resizes it if asked. The
    // returned size is the one from before the resize, so a stored placement shows up in the next
    // run for that field.
    auto runOnce = [](const std::string& field, QSize resizeTo) {
        CMnemonicConditionsDlg dialog;
        dialog.fieldName = field;
        dialog.conditions = Names(3);
        QSize shown;
        uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
            shown = d.size();
            // A default QSize is invalid and means: leave the size alone.
            if (resizeTo.isValid())
                d.resize(resizeTo);
            // Leaves by Cancel, so the checks below also show that the placement is kept without
            // OK.
            return uikit::IDCANCEL;
        });
        dialog.DoModal();
        return shown;
    };
    const QSize first = runOnce("C/BE[7:0]#", QSize(420, 330));
    // If the default size were already 420 x 330, the next check would pass without anything
    // having been stored.
    EXPECT_NE(first, QSize(420, 330));
    EXPECT_EQ(runOnce("C/BE[7:0]#", QSize()), QSize(420, 330));
    EXPECT_EQ(runOnce("C/BE[3:0]#", QSize()), first);
    // The slash in the field name appears as %2F in the key, while the colon, brackets and # stay
    // as they are.
    EXPECT_TRUE(services.store.KeyExists("Software\\TRELAX\\Quorbit5\\C%2FBE[7:0]#"));
    // Has to come before services, a local, is destroyed.
    appbase::SetFrameServices(nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace
