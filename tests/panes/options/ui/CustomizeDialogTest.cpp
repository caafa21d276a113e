// The options dialog through its widgets: the page list, which page an
// opening shows, Apply, OK and Cancel on the pages, the Miscellaneous range
// check, the swatches, font buttons and the packet colour page. Expected
// values are the pages' tables written out by hand.

#include "panes/options/ui/CColorButton.h"
#include "panes/options/ui/CColorPickerButton.h"
#include "panes/options/ui/CCustomizeBatPage.h"
#include "panes/options/ui/CCustomizeChartPage.h"
#include "panes/options/ui/CCustomizeExerciserPage.h"
#include "panes/options/ui/CCustomizeFileLocationPage.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CCustomizeMiscPage.h"
#include "panes/options/ui/CCustomizeNotepadPage.h"
#include "panes/options/ui/CCustomizePacketPage.h"
#include "panes/options/ui/CCustomizeSetupPage.h"
#include "panes/options/ui/CCustomizeStatisticsSetupPage.h"
#include "panes/options/ui/CCustomizeTracePage.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "platform/SettingsStore.h"
#include "uikit/ColorRef.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QTimer>
#include <QListView>
#include <QFontDialog>
#include <QFontDatabase>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

// Drives the options dialog through its widgets while message boxes and font and colour choices
// are answered by responders. Make builds a dialog whose pages read their values from the store
// and hand them to callbacks, and the fixture counts those calls for each page. The tests follow
// edits from there: Apply passes the active view page's values on and leaves storing to OK, OK
// stores the pages that were opened, and Cancel makes opened view pages read the store again. The
// store, the counts and the recorded messages show whether that happened.
const std::string kRoot = "Software\\TRELAX\\Quorbit5\\";

class CustomizeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qb_customize.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        store_ = std::make_unique<plat::SettingsStore>(dir_ + "/settings.reg");
        messages_.clear();
        // Answers each message box with OK and records its text, so a refused entry does not stop
        // the test at a modal box. The lambda captures this and is held outside the fixture, so
        // TearDown must replace it.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            messages_.push_back(r.text);
            return uikit::IDOK;
        });
        // Comes last because the pages read from store_ and call back while they are being
        // initialised.
        Make();
    }
    void TearDown() override
    {
        // The dialog goes first: its pages were given the raw store pointer and callbacks that
        // capture this. The responders are global state and would otherwise carry over into the
        // next test.
        dialog_.reset();
        uikit::SetMessageBoxResponder({});
        CFontPickerButton::SetFontDialogResponder({});
        CColorButton::SetColorDialogResponder({});
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::string Key(const char* section) const { return kRoot + section; }
    // A new dialog with every page initialised from the store, as the
    // frame's set-up step does.
    void Make()
    {
        dialog_ = std::make_unique<CCustomizeManager>(nullptr);
        CCustomizeManager& d = *dialog_;
        // Counts belong to one dialog. For the pages whose counts are checked, Initialize calls
        // back once by itself, so a page that has done nothing else stands at 1.
        applied_.clear();
        // Returns a callback that raises the count of one page. It keeps just the char pointer, so
        // page must be a string literal or live as long as the dialog.
        auto count = [this](const char* page) { return [this, page] { ++applied_[page]; }; };
        d.GetMiscPage()->Initialize(options::MiscOptions{}, store_.get(), Key("CustomizeMiscellaneous"),
                                    [this](const options::MiscOptions& o) {
                                        ++applied_["misc"];
                                        misc_ = o;
                                    });
        d.GetFileLocationPage()->Initialize(options::DefaultFileLocations("/d", "/a"), store_.get(),
                                            Key("CustomizeFileLocationPage"),
                                            [this](const options::FileLocations&) { ++applied_["files"]; });
        d.GetSetupPage()->Initialize(1, 1, 1, store_.get(), Key("CustomizeSetupPage"), count("setup"));
        d.GetTracePage()->Initialize(appbase::TraceOptions{}, store_.get(), Key("CustomizeTracePage"), count("trace"));
        d.GetStatisticsSetupPage()->Initialize(1, 1, 1, store_.get(), Key("CustomizeStatisticsSetupPage"),
                                               count("statistics"));
        d.GetChartPage()->Initialize(store_.get(), Key("CustomizeChartPage"), count("chart"));
        d.GetBatPage()->Initialize(1, 0, store_.get(), Key("CustomizeBatPage"), count("bat"));
        d.GetExerciserPage()->Initialize(store_.get(), Key("CustomizeExerciserPage"), count("exerciser"));
        d.GetNotepadPage()->Initialize(store_.get(), Key("CustomizeNotepadPage"), count("notepad"));
        // packetDefaults_ is read here, so a test that fills it must call Make again; the dialog
        // from SetUp was given an empty tree.
        d.GetPacketPage()->Initialize(packetDefaults_, store_.get(), Key("CustomizePacketPage"), count("packet"));
    }
    // Groups are the top-level items and pages their children, in display order. An unknown group
    // gives an empty list, not an error.
    std::vector<std::string> ListTitles(const QString& group) const
    {
        std::vector<std::string> titles;
        QTreeWidget* list = dialog_->PageList();
        for (int g = 0; g < list->topLevelItemCount(); ++g)
            if (list->topLevelItem(g)->text(0) == group)
                for (int i = 0; i < list->topLevelItem(g)->childCount(); ++i)
                    titles.push_back(list->topLevelItem(g)->child(i)->text(0).toStdString());
        return titles;
    }
    // Makes a click on a font button receive this font without a dialog, until the responder is
    // replaced or TearDown clears it. It only answers; the button still applies its own limits to
    // the size.
    void PickFont(const QFont& font)
    {
        CFontPickerButton::SetFontDialogResponder([font](CFontPickerButton&, const QFont&) { return font; });
    }

    std::string dir_;
    std::unique_ptr<plat::SettingsStore> store_;
    // Declared after store_, so that it is destroyed before it even if TearDown did not get that
    // far.
    std::unique_ptr<CCustomizeManager> dialog_;
    // Reading a missing page with [] gives 0, so a callback that did not run shows up as a failed
    // count.
    std::map<std::string, int> applied_;
    options::MiscOptions misc_;
    std::vector<std::string> messages_;
    appbase::PacketOptions packetDefaults_;
};

TEST_F(CustomizeDialog, PageListByGroupAndWhichPageAnOpeningShows)
{
    QTreeWidget* list = dialog_->PageList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "User Interface");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Views");
    EXPECT_EQ(ListTitles("User Interface"), (std::vector<std::string>{"Miscellaneous", "File Locations"}));
    EXPECT_EQ(ListTitles("Views"),
              (std::vector<std::string>{"Analyzer Setup", "Analyzer Trace", "PCI Express Packet View Colors",
                                        "Statistics Setup", "Statistic Chart", "Protocol Checker", "Exerciser",
                                        "Notepad"}));
    // The first opening shows the first page of "User Interface".
    dialog_->ShowDialog();
    EXPECT_EQ(dialog_->ActivePage(), dialog_->GetMiscPage());
    // Apply depends on the active page: off on the two User Interface pages, on for the trace
    // page.
    EXPECT_FALSE(dialog_->ApplyButton()->isEnabled());
    dialog_->ActivatePage(dialog_->GetFileLocationPage());
    EXPECT_FALSE(dialog_->ApplyButton()->isEnabled());
    dialog_->ActivatePage(dialog_->GetTracePage());
    EXPECT_TRUE(dialog_->ApplyButton()->isEnabled());
    // Closed on "Analyzer Trace": the next opening shows it again.
    dialog_->CancelButton()->click();
    EXPECT_FALSE(dialog_->isVisible());
    dialog_->ShowDialog();
    EXPECT_EQ(dialog_->ActivePage(), dialog_->GetTracePage());

    // ShowPage has its own numbering, which is not the order of the list: 2 is the statistics
    // page, although the list has the packet colours in third place.
    const struct {
        int index;
        CCustomizePage* page;
    } pages[] = {{0, dialog_->GetSetupPage()},          {1, dialog_->GetTracePage()},
                 {2, dialog_->GetStatisticsSetupPage()}, {3, dialog_->GetChartPage()},
                 {4, dialog_->GetBatPage()},             {5, dialog_->GetExerciserPage()},
                 {7, dialog_->GetNotepadPage()}};
    for (const auto& p : pages) {
        dialog_->ShowPage(p.index);
        EXPECT_EQ(dialog_->ActivePage(), p.page) << p.index;
    }
    // 6 only shows the dialog: the page shown stays.
    dialog_->ShowPage(6);
    EXPECT_EQ(dialog_->ActivePage(), dialog_->GetNotepadPage());
    dialog_->CancelButton()->click();
    // Tooltips of the pages that have one.
    EXPECT_EQ(dialog_->GetSetupPage()->Tooltip(), "Cuztomize the analyzer setup views");
    EXPECT_EQ(dialog_->GetExerciserPage()->Tooltip(), "Cuztomize the exerciser views");
    EXPECT_TRUE(dialog_->GetNotepadPage()->Tooltip().isEmpty());
}

TEST_F(CustomizeDialog, EmptyStoreDefaultsOnThePages)
{
    EXPECT_EQ(applied_["misc"], 1);
    EXPECT_EQ(misc_.recentWindows, 10u);
    EXPECT_EQ(misc_.recentFiles, 6u);
    EXPECT_EQ(misc_.menuTakeEntireRow, 1u);
    EXPECT_EQ(misc_.escKey, 1u);
    EXPECT_EQ(misc_.dialogToolTips, 0u);
    const appbase::SetupOptions& setup = dialog_->GetSetupPage()->GetSettings();
    EXPECT_EQ(setup.eventGrid, 1);
    EXPECT_EQ(setup.eventFont.face, "Courier");
    EXPECT_EQ(setup.seqDiagramFont.face, "Times New Roman");
    EXPECT_EQ(dialog_->GetChartPage()->GetSettings().colors[11], 0x007CEAu);
    EXPECT_EQ(dialog_->GetChartPage()->GetSettings().colors[18], 0xE6E6E6u);
    EXPECT_EQ(dialog_->GetChartPage()->GetSettings().font.face, "Times New Roman");
    EXPECT_EQ(dialog_->GetExerciserPage()->GetSettings().output, 0xA80000u);
    EXPECT_EQ(dialog_->GetExerciserPage()->GetSettings().error, 0x0000FFu);
    EXPECT_EQ(dialog_->GetBatPage()->GetSettings().showDetails, 1);
    EXPECT_EQ(dialog_->GetBatPage()->GetSettings().tooltipDetails, 0);
    // The page shows them.
    dialog_->ShowPage(0);
    EXPECT_TRUE(dialog_->GetSetupPage()->EventGridBox()->isChecked());
    EXPECT_EQ(dialog_->GetSetupPage()->EventFontButton()->Buddy()->text(), "10 pt, Courier");
    // Before a pick this sample shows the face and leaves the size out, unlike the Courier one; a
    // picked font shows both, as in "12 pt, Arial".
    EXPECT_EQ(dialog_->GetSetupPage()->SeqDiagramFontButton()->Buddy()->text(), "Times New Roman");
    dialog_->CancelButton()->click();
}

TEST_F(CustomizeDialog, SixteenRecentFilesIsRefusedAndNothingTaken)
{
    dialog_->ShowDialog();
    ASSERT_EQ(dialog_->ActivePage(), dialog_->GetMiscPage());
    dialog_->GetMiscPage()->RecentFilesEdit()->setText("16");
    // A valid edit next to the bad one. The page checks before it takes anything, so this box must
    // not reach misc_ or the store until the number is mended.
    dialog_->GetMiscPage()->DialogToolTipsBox()->setChecked(true);
    // Another page active when OK is pressed: the refusing page comes to the front.
    dialog_->ActivatePage(dialog_->GetNotepadPage());
    // The notepad page is in front here, so OK has to check more than the visible page.
    dialog_->OkButton()->click();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Enter an integer between 1 and 15.");
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(dialog_->ActivePage(), dialog_->GetMiscPage());
    EXPECT_EQ(applied_["misc"], 1);   // only the start-up step's
    EXPECT_FALSE(store_->ValueExists(Key("CustomizeMiscellaneous"), "RecentFiles"));
    EXPECT_FALSE(store_->ValueExists(Key("CustomizeMiscellaneous"), "DialogToolTips"));
    EXPECT_EQ(misc_.dialogToolTips, 0u);
    // Mended, OK takes and stores.
    dialog_->GetMiscPage()->RecentFilesEdit()->setText("15");
    dialog_->OkButton()->click();
    EXPECT_FALSE(dialog_->isVisible());
    // One call from Initialize and one from this OK; the refused OK added none.
    EXPECT_EQ(applied_["misc"], 2);
    EXPECT_EQ(store_->GetDword(Key("CustomizeMiscellaneous"), "RecentFiles", 0), 15u);
    EXPECT_EQ(misc_.dialogToolTips, 1u);
}

TEST_F(CustomizeDialog, RecentWindowsOutsideItsRangeIsRefusedToo)
{
    dialog_->ShowDialog();
    dialog_->GetMiscPage()->RecentWindowsEdit()->setText("31");
    dialog_->OkButton()->click();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Enter an integer between 0 and 30.");
    EXPECT_TRUE(dialog_->isVisible());
    dialog_->CancelButton()->click();
    EXPECT_EQ(applied_["misc"], 1);   // Cancel does nothing on this page
}

TEST_F(CustomizeDialog, ApplyThenCancelRestoresEveryViewPage)
{
    const QFont arial(QStringLiteral("Arial"), 12);
    PickFont(arial);
    dialog_->ShowPage(7);
    dialog_->GetNotepadPage()->FontButton()->click();
    // Apply works on the active page alone. The notepad count is 2 after this and gains nothing
    // from the two later clicks on Apply for other pages.
    dialog_->ApplyButton()->click();
    EXPECT_EQ(applied_["notepad"], 2);
    EXPECT_EQ(dialog_->GetNotepadPage()->GetFont().face, "Arial");
    dialog_->ShowPage(0);
    dialog_->GetSetupPage()->EventFontButton()->click();
    dialog_->GetSetupPage()->EventGridBox()->setChecked(false);
    dialog_->ApplyButton()->click();
    EXPECT_EQ(dialog_->GetSetupPage()->GetSettings().eventFont.face, "Arial");
    EXPECT_EQ(dialog_->GetSetupPage()->GetSettings().eventGrid, 0);
    dialog_->ShowPage(3);
    CColorButton::SetColorDialogResponder([](CColorButton&) { return std::optional<std::uint32_t>(0x123456); });
    dialog_->GetChartPage()->Swatch(3)->ChooseColor();
    dialog_->ApplyButton()->click();
    EXPECT_EQ(dialog_->GetChartPage()->GetSettings().colors[3], 0x123456u);

    dialog_->CancelButton()->click();
    // Cancel: the stored values (none) again, pushed to the views.
    EXPECT_EQ(dialog_->GetNotepadPage()->GetFont(), appbase::CourierFont());
    // 1 from Initialize, 1 from its Apply and 1 from Cancel make 3. The chart count below adds up
    // the same way, which shows that Cancel pushes the values it has read again to the views.
    EXPECT_EQ(applied_["notepad"], 3);
    EXPECT_EQ(dialog_->GetSetupPage()->GetSettings().eventFont, appbase::CourierFont());
    // A flag is read again with the value in memory as its default.
    EXPECT_EQ(dialog_->GetSetupPage()->GetSettings().eventGrid, 0);
    // A colour missing from the store takes its built-in default.
    EXPECT_EQ(dialog_->GetChartPage()->GetSettings().colors[3], 0x201FB5u);
    EXPECT_EQ(applied_["chart"], 3);
    // Apply changed the page in memory but left the store untouched, which is why Cancel comes
    // back to the defaults.
    EXPECT_FALSE(store_->KeyExists(Key("CustomizeNotepadPage")));
    // Pages never opened were neither stored nor read again.
    EXPECT_EQ(applied_["bat"], 1);
    EXPECT_EQ(applied_["exerciser"], 1);
    EXPECT_EQ(applied_["misc"], 1);
}

TEST_F(CustomizeDialog, OkStoresOnlyThePagesThatWereOpened)
{
    dialog_->ShowPage(4);
    dialog_->GetBatPage()->TooltipDetailsBox()->setChecked(true);
    dialog_->OkButton()->click();
    // OK writes the whole page, not just the changed box: the font record appears with its marker
    // and default face.
    EXPECT_EQ(store_->GetDword(Key("CustomizeBatPage"), "TooltipDetails", 0), 1u);
    EXPECT_EQ(store_->GetDword(Key("CustomizeBatPage"), "BatFont", 0), 1u);
    EXPECT_EQ(store_->GetString(Key("CustomizeBatPage"), "BatFont.lfFaceName      ", ""), "Times New Roman");
    EXPECT_FALSE(store_->KeyExists(Key("CustomizeChartPage")));
    EXPECT_FALSE(store_->KeyExists(Key("CustomizeExerciserPage")));
    EXPECT_FALSE(store_->KeyExists(Key("CustomizeNotepadPage")));
    EXPECT_EQ(applied_["chart"], 1);
    // A restart reads them back.
    Make();
    // The new dialog reads the same store object, so this covers the page's own writing and
    // reading but not the file.
    EXPECT_EQ(dialog_->GetBatPage()->GetSettings().tooltipDetails, 1);
}

TEST_F(CustomizeDialog, ChartSwatchesEditTheirOwnValues)
{
    dialog_->ShowPage(3);
    CCustomizeChartPage* page = dialog_->GetChartPage();
    EXPECT_EQ(page->Swatch(16)->text(), "Left");
    EXPECT_EQ(page->Swatch(17)->text(), "Bottom");
    EXPECT_EQ(page->Swatch(0)->text(), "1");
    EXPECT_EQ(page->Swatch(17)->GetColor(), 0x808080u);
    // The two swatches get different colours, the higher index first, so values swapped between
    // neighbours would be noticed.
    CColorButton::SetColorDialogResponder([](CColorButton&) { return std::optional<std::uint32_t>(0x0A0B0C); });
    page->Swatch(17)->ChooseColor();
    CColorButton::SetColorDialogResponder([](CColorButton&) { return std::optional<std::uint32_t>(0x010203); });
    page->Swatch(16)->ChooseColor();
    dialog_->OkButton()->click();
    EXPECT_EQ(store_->GetDword(Key("CustomizeChartPage"), "ChartColor17", 0), 0x0A0B0Cu);
    EXPECT_EQ(store_->GetDword(Key("CustomizeChartPage"), "ChartColor16", 0), 0x010203u);
    EXPECT_EQ(store_->GetDword(Key("CustomizeChartPage"), "ChartColor18", 0), 0xE6E6E6u);
}

TEST_F(CustomizeDialog, ExerciserColoursAndFontStoreUnderTheirOwnSection)
{
    dialog_->ShowPage(5);
    CCustomizeExerciserPage* page = dialog_->GetExerciserPage();
    EXPECT_EQ(page->Swatch(1)->GetColor(), 0xA80000u);
    EXPECT_EQ(page->FontButton()->Buddy()->text(), "10 pt, Courier");
    CColorButton::SetColorDialogResponder([](CColorButton&) { return std::optional<std::uint32_t>(0x00FF00); });
    // Swatch 1 is output and swatch 2 is error, so this edit must end in error and in ChartColor2
    // of this section.
    page->Swatch(2)->ChooseColor();
    dialog_->OkButton()->click();
    EXPECT_EQ(store_->GetDword(Key("CustomizeExerciserPage"), "ChartColor2", 0), 0x00FF00u);
    EXPECT_EQ(store_->GetDword(Key("CustomizeExerciserPage"), "ChartColor1", 0), 0xA80000u);
    EXPECT_EQ(dialog_->GetExerciserPage()->GetSettings().error, 0x00FF00u);
}

TEST_F(CustomizeDialog, SwatchCaptionIsWhiteOnDarkColours)
{
    // One swatch is reused for the four colours, dark ones first, so the later cases also prove
    // that a white caption is taken back. 0x00008F sums to 143, just inside the dark side.
    CColorButton swatch(QStringLiteral("x"));
    const struct {
        std::uint32_t colour;
        bool white;
    } cases[] = {{0x000000, true}, {0x00008F, true}, {0x0000C0, false}, {0x808080, false}};
    for (const auto& c : cases) {
        swatch.SetColor(c.colour);
        EXPECT_EQ(swatch.HasWhiteText(), c.white) << std::hex << c.colour;
        EXPECT_EQ(swatch.palette().color(QPalette::Window), uikit::ColorFromRef(c.colour));
        if (c.white)
            EXPECT_EQ(swatch.palette().color(QPalette::WindowText), QColor(Qt::white));
        else
            EXPECT_EQ(swatch.palette().color(QPalette::WindowText),
                      QApplication::palette().color(QPalette::WindowText));
    }
}

TEST_F(CustomizeDialog, FontButtonSampleAndSizes)
{
    dialog_->ShowPage(4);
    CFontPickerButton* bat = dialog_->GetBatPage()->FontButton();
    EXPECT_EQ(bat->Buddy()->text(), "Times New Roman");
    PickFont(QFont(QStringLiteral("Arial"), 12));
    bat->click();
    EXPECT_EQ(bat->Buddy()->text(), "12 pt, Arial");
    // Sizes 7 to 20 unless unlimited.
    PickFont(QFont(QStringLiteral("Arial"), 28));
    // The size is pulled to the nearer limit, 28 to 20 here and 5 to 7 below; the pick is not
    // refused.
    bat->click();
    EXPECT_EQ(bat->GetFontInfo().pointSize, 20);
    PickFont(QFont(QStringLiteral("Arial"), 5));
    bat->click();
    EXPECT_EQ(bat->GetFontInfo().pointSize, 7);
    EXPECT_FALSE(bat->OfferedSizes().contains(24));
    EXPECT_TRUE(bat->OfferedSizes().contains(20));
    dialog_->ShowPage(3);
    CFontPickerButton* chart = dialog_->GetChartPage()->FontButton();
    // The chart button is the unlimited one: it offers 24, and a pick of 28 comes back unchanged.
    EXPECT_TRUE(chart->OfferedSizes().contains(24));
    PickFont(QFont(QStringLiteral("Arial"), 28));
    chart->click();
    EXPECT_EQ(chart->GetFontInfo().pointSize, 28);
    // Cancelled: nothing changes.
    CFontPickerButton::SetFontDialogResponder([](CFontPickerButton&, const QFont&) { return std::nullopt; });
    chart->click();
    EXPECT_EQ(chart->GetFontInfo().pointSize, 28);
    dialog_->CancelButton()->click();
}

TEST_F(CustomizeDialog, AFontStoredAsArialTwelveBoldComesBackAfterARestart)
{
    QFont arial(QStringLiteral("Arial"), 12);
    // Bold turns up in the record as weight 700, the number that must come back after the restart.
    arial.setBold(true);
    PickFont(arial);
    dialog_->ShowPage(2);
    dialog_->GetStatisticsSetupPage()->FontButton()->click();
    dialog_->OkButton()->click();
    EXPECT_EQ(static_cast<std::int32_t>(store_->GetDword(Key("CustomizeStatisticsSetupPage"), "Font.lfHeight        ", 0)),
              -16);
    EXPECT_EQ(store_->GetDword(Key("CustomizeStatisticsSetupPage"), "Font.lfWeight        ", 0), 700u);
    // A new store reads the file, which Make alone would not show. The old dialog's pages were
    // given the replaced store, so Make must follow before any page is used again.
    store_ = std::make_unique<plat::SettingsStore>(dir_ + "/settings.reg");
    Make();
    const appbase::FontInfo font = dialog_->GetStatisticsSetupPage()->GetSettings().font;
    EXPECT_EQ(font.face, "Arial");
    EXPECT_EQ(font.pointSize, 12);
    EXPECT_EQ(font.weight, 700);
}

TEST_F(CustomizeDialog, PacketPageOfOneGroupWithOneElement)
{
    packetDefaults_.tree = {{"G"}};
    packetDefaults_.textColours = {0x80000000};
    packetDefaults_.backColours = {0x00C0FF};
    Make();
    dialog_->ActivatePage(dialog_->GetPacketPage());
    dialog_->ShowDialog();
    dialog_->ActivatePage(dialog_->GetPacketPage());
    QTreeWidget* tree = dialog_->GetPacketPage()->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "G");
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    // A negative colour shows as the system's text colour.
    EXPECT_EQ(tree->topLevelItem(0)->foreground(0).color(), QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(tree->topLevelItem(0)->background(0).color(), uikit::ColorFromRef(0x00C0FF));
    EXPECT_EQ(dialog_->GetPacketPage()->TextPicker()->GetColor(),
              uikit::ColorToRef(QApplication::palette().color(QPalette::WindowText)));
    dialog_->OkButton()->click();
    const auto values = store_->EnumValues(Key("CustomizePacketPage"));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "G_G_T");
    EXPECT_EQ(values[1].name, "G_G_B");
    // Resolving a negative colour is for display only. The stored value keeps its top bit, so the
    // row goes on following the system's text colour.
    EXPECT_EQ(store_->GetDword(Key("CustomizePacketPage"), "G_G_T", 0), 0x80000000u);
}

TEST_F(CustomizeDialog, PacketPageRowsOfTwoGroupsAndDefaultColors)
{
    packetDefaults_.tree = {{"TLP", "Header", "Data"}, {"DLLP", "Header"}};
    packetDefaults_.textColours = {0x80000000, 0x80000000, 0x80000000, 0x80000000, 0x80000000};
    // Flat over both groups: rows 0 to 2 are TLP, Header and Data, rows 3 and 4 are DLLP and its
    // Header. 0x00BBBB therefore belongs to the DLLP row itself.
    packetDefaults_.backColours = {0x00AAAA, 0x80000000, 0x80000000, 0x00BBBB, 0x80000000};
    Make();
    dialog_->ShowDialog();
    dialog_->ActivatePage(dialog_->GetPacketPage());
    CCustomizePacketPage* page = dialog_->GetPacketPage();
    QTreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    // DLLP's "Header" is row 4.
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    EXPECT_EQ(page->SelectedRow(), 4);
    // The picker acts on the selected row, so the row must be selected before a colour is chosen.
    page->BackPicker()->ChooseColor(0x112233);
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    EXPECT_EQ(page->SelectedRow(), 1);
    page->BackPicker()->ChooseColor(0x445566);
    dialog_->OkButton()->click();
    EXPECT_EQ(store_->GetDword(Key("CustomizePacketPage"), "DLLP_Header_B", 0), 0x112233u);
    EXPECT_EQ(store_->GetDword(Key("CustomizePacketPage"), "TLP_Header_B", 0), 0x445566u);
    EXPECT_EQ(store_->GetDword(Key("CustomizePacketPage"), "DLLP_DLLP_B", 0), 0x00BBBBu);

    // "Default Colors" and OK: the model's defaults for every row.
    dialog_->ShowDialog();
    dialog_->ActivatePage(page);
    page->DefaultColorsButton()->click();
    // A negative back colour is shown as the palette's button colour, where a negative text colour
    // uses the text colour. The stored value is still 0x80000000, as the checks after OK show.
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->background(0).color(), QApplication::palette().color(QPalette::Button));
    dialog_->OkButton()->click();
    EXPECT_EQ(store_->GetDword(Key("CustomizePacketPage"), "DLLP_Header_B", 0), 0x80000000u);
    EXPECT_EQ(store_->GetDword(Key("CustomizePacketPage"), "TLP_Header_B", 0), 0x80000000u);
    EXPECT_EQ(page->GetSettings().backColours, packetDefaults_.backColours);

    // Cancel after an applied change: read again, one entry per row.
    dialog_->ShowDialog();
    dialog_->ActivatePage(page);
    tree->setCurrentItem(tree->topLevelItem(0));
    // Apply takes this into memory only. The store still has 0x80000000 from the OK before, and
    // that is the value Cancel brings back.
    page->TextPicker()->ChooseColor(0x0000FF);
    dialog_->ApplyButton()->click();
    EXPECT_EQ(page->GetSettings().textColours[0], 0x0000FFu);
    dialog_->CancelButton()->click();
    EXPECT_EQ(page->GetSettings().textColours[0], 0x80000000u);
    // Five, not ten: reading again has to replace the vectors, since appending would break the
    // rule of one entry for each row.
    EXPECT_EQ(page->GetSettings().textColours.size(), 5u);
    EXPECT_EQ(page->GetSettings().backColours.size(), 5u);
}

TEST_F(CustomizeDialog, FileLocationsOkHandsAndStoresCancelKeeps)
{
    dialog_->ShowDialog();
    dialog_->ActivatePage(dialog_->GetFileLocationPage());
    EXPECT_EQ(dialog_->GetFileLocationPage()->LogEdit()->text(), "/a/TRELAX/Quorbit5/Log");
    EXPECT_EQ(dialog_->GetFileLocationPage()->DocumentsEdit()->text(), "/d/Quorbit/Documents");
    // Cancel must drop this text, and the next opening must show the kept path, not the abandoned
    // one.
    dialog_->GetFileLocationPage()->LogEdit()->setText("/tmp/elsewhere/");
    dialog_->CancelButton()->click();
    EXPECT_FALSE(store_->KeyExists(Key("CustomizeFileLocationPage")));
    EXPECT_EQ(dialog_->GetFileLocationPage()->GetSettings().log, "/a/TRELAX/Quorbit5/Log");
    dialog_->ShowDialog();
    dialog_->ActivatePage(dialog_->GetFileLocationPage());
    EXPECT_EQ(dialog_->GetFileLocationPage()->LogEdit()->text(), "/a/TRELAX/Quorbit5/Log");
    dialog_->GetFileLocationPage()->LogEdit()->setText("/tmp/elsewhere/");
    dialog_->OkButton()->click();
    // The trailing slash is gone before the folder is stored.
    EXPECT_EQ(store_->GetString(Key("CustomizeFileLocationPage"), "Log", ""), "/tmp/elsewhere");
    // Initialize and this OK make 2; the cancelled round did not call back.
    EXPECT_EQ(applied_["files"], 2);
}

TEST_F(CustomizeDialog, EveryPageFitsTheDialogUnclipped)
{
    packetDefaults_.tree = {{"TLP", "MRd", "MWr", "CplD"}, {"DLLP", "Ack", "Nak"}};
    Make();
    dialog_->ShowDialog();
    // Unset gives a null pointer and no pictures are saved; the size checks run either way.
    const char* folder = std::getenv("QB_SCREENSHOT_DIR");
    for (CCustomizePage* page : dialog_->Pages()) {
        ASSERT_TRUE(dialog_->ActivatePage(page));
        // Lets pending layout events run, so that the page has settled before its size is
        // compared.
        QApplication::processEvents();
        const QSize need = page->minimumSizeHint();
        // A page smaller than its minimum size hint could have its contents cut off, so the hint
        // must fit in both directions.
        EXPECT_LE(need.width(), page->width()) << page->Title().toStdString();
        EXPECT_LE(need.height(), page->height()) << page->Title().toStdString();
        if (folder)
            dialog_->grab().save(QString::fromUtf8(folder) + QStringLiteral("/%1.png").arg(page->Id()));
    }
    dialog_->CancelButton()->click();
}

// The font dialog itself: a fixed-pitch button lists fixed-pitch families
// only and offers no effects; starting from the button's font.
TEST_F(CustomizeDialog, TheFontDialogListsFixedPitchFamiliesWithoutEffects)
{
    // No font responder is set in this test, so the click opens a real QFontDialog.
    dialog_->ShowPage(7);
    CFontPickerButton* button = dialog_->GetNotepadPage()->FontButton();
    QStringList families;
    // Starts as true so that the last check fails if the timer code does not get to look at the
    // dialog.
    bool effectsShown = true;
    // The click does not return while the modal dialog is open, so the inspection is queued
    // beforehand and runs inside the dialog's own event loop. The locals captured by reference are
    // still there because the test is waiting in click.
    QTimer::singleShot(0, [&] {
        auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!fonts) {
            ADD_FAILURE() << "no font dialog";
            return;
        }
        // The first list view holds the families.
        const QList<QListView*> lists = fonts->findChildren<QListView*>();
        if (!lists.isEmpty() && lists[0]->model())
            for (int r = 0; r < lists[0]->model()->rowCount(); ++r)
                families << lists[0]->model()->index(r, 0).data().toString();
        effectsShown = false;
        // isVisibleTo asks whether a box would show whenever the dialog does, so the answer does
        // not depend on the dialog already being on screen.
        for (QCheckBox* box : fonts->findChildren<QCheckBox*>())
            effectsShown = effectsShown || box->isVisibleTo(fonts);
        // Closes the dialog without a choice; otherwise click would go on waiting.
        fonts->reject();
    });
    button->click();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(families.isEmpty());
    for (const QString& family : families)
        EXPECT_TRUE(QFontDatabase::isFixedPitch(family)) << family.toStdString();
    EXPECT_FALSE(effectsShown);
    dialog_->CancelButton()->click();
}

} // namespace
