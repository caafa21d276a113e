// The status log bar: lines and colours, its file, its options and the
// commands of its context menu.
#include "LogBarFixture.h"

#include "grid/ui/CHistoryCtrl.h"
#include "panes/logs/LogFormat.h"
#include "panes/logs/ui/CLogBarLines.h"
#include "panes/logs/ui/CStatusLog.h"
#include "panes/logs/ui/CStatusLogCurrent.h"
#include "panes/logs/ui/CStatusLogOptionsDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <regex>

namespace {

using logtest::LogBarFixture;
using logtest::Request;
namespace fs = std::filesystem;

// Follows the status log bar from its stored settings to the page, the log file and the options
// dialog. Settings go into store_ before MakeBar, because the bar takes them up when it is built.
// A message appears on the page at once but reaches the file only when Turn lets the event loop
// run or when the bar is destroyed. The options dialog is answered by a modal responder installed
// before the action is triggered, and TearDown removes it.
class StatusLogBarTest : public LogBarFixture {
protected:
    std::unique_ptr<CStatusLog> MakeBar() { return std::make_unique<CStatusLog>(Services("StatusLog")); }
    fs::path StatusFile() const { return dir_ / "log" / "status.log"; }

    // Answers the options dialog: sets the fields and presses OK.
    void AnswerOptions(const std::function<void(CStatusLogOptionsDlg&)>& fill)
    {
        // The responder keeps its own copy of fill, but whatever fill captures by reference must
        // live until the action has been triggered. OK is pressed inside fill, through PressOk;
        // nullopt then leaves the result to the dialog.
        uikit::SetModalResponder([fill](QDialog& d) -> std::optional<int> {
            auto& dialog = dynamic_cast<CStatusLogOptionsDlg&>(d);
            fill(dialog);
            return std::nullopt;
        });
    }
    static void PressOk(QDialog& d)
    {
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    void TearDown() override
    {
        // The responders go first and the base class last. The call to the base is needed because
        // this override replaces it.
        uikit::SetModalResponder({});
        uikit::SetMessageBoxResponder({});
        LogBarFixture::TearDown();
    }
};

TEST_F(StatusLogBarTest, PagesAndKindsColours)
{
    auto bar = MakeBar();
    ASSERT_EQ(bar->Tabs()->count(), 2);
    EXPECT_EQ(bar->Tabs()->tabText(0), "Log");
    EXPECT_EQ(bar->Tabs()->tabText(1), "Current Status");
    EXPECT_EQ(bar->Tabs()->currentIndex(), 0);
    bar->AddMessage(1, "Connected");
    bar->AddMessage(2, "Connection lost");
    bar->AddMessage(0, "Bus mode changed to PCI");
    bar->AddMessage(7, "Other");
    const std::vector<grid::HistoryEntry> lines = bar->LogPage()->Lines().Lines(0, 4);
    ASSERT_EQ(lines.size(), 4u);
    // Brings the palette colour into the 0x00BBGGRR form of the stored lines: red in the low byte,
    // green shifted by 8, blue by 16. It is read from the palette because the normal text colour
    // depends on the desktop theme.
    const std::uint32_t normal = [&] {
        const QColor c = bar->LogPage()->palette().color(QPalette::Text);
        return static_cast<std::uint32_t>(c.red() | c.green() << 8 | c.blue() << 16);
    }();
    EXPECT_EQ(lines[0].textColor, 0xFF0000u);   // RGB 0,0,255 as 0x00BBGGRR
    EXPECT_EQ(lines[1].textColor, 0x0000FFu);   // RGB 255,0,0
    // Kind 0 and the unknown kind 7 both fall back to the normal colour; only 1 and 2 have their
    // own.
    EXPECT_EQ(lines[2].textColor, normal);
    EXPECT_EQ(lines[3].textColor, normal);
    // The default stamp "[HH:MM:SS]" and one blank.
    EXPECT_TRUE(std::regex_match(lines[0].text, std::regex(R"(\[\d\d:\d\d:\d\d\] Connected)"))) << lines[0].text;
}

TEST_F(StatusLogBarTest, EmptyFormatGivesALeadingBlankOnThePageAndInTheFile)
{
    store_->SetString("StatusLog", "TimeFormat", "");
    store_->SetDword("StatusLog", "LogToFile", 1);
    auto bar = MakeBar();
    bar->AddMessage(0, "Connected");
    Turn();
    EXPECT_EQ(bar->LogPage()->Lines().LineText(0), " Connected");
    // The blank that separates stamp and text is written even when the stamp is empty. The line
    // break stands before each line and not after it, so the file begins with one and has none at
    // its end.
    EXPECT_EQ(ReadAll(StatusFile()), "\r\n Connected");
}

TEST_F(StatusLogBarTest, TwoProgramRunsAppendToTheSameFile)
{
    // This format is copied out unchanged, which makes the stamp a fixed text and the whole file
    // comparable without a pattern.
    store_->SetString("StatusLog", "TimeFormat", "[run]");
    store_->SetDword("StatusLog", "LogToFile", 1);
    {
        auto bar = MakeBar();
        bar->AddMessage(1, "Connected");
        bar->AddMessage(0, "Disconnected");
        Turn();
    }
    {
        auto bar = MakeBar();
        // The second bar starts with an empty page: the old lines are not read back from the file,
        // only added to.
        EXPECT_EQ(bar->LogPage()->GetCount(), 0);
        bar->AddMessage(2, "Connection Failed");
    }   // written when the bar goes
    EXPECT_EQ(ReadAll(StatusFile()), "\r\n[run] Connected\r\n[run] Disconnected\r\n[run] Connection Failed");
}

TEST_F(StatusLogBarTest, BurstIsWrittenOncePerTurn)
{
    store_->SetDword("StatusLog", "LogToFile", 1);
    auto bar = MakeBar();
    for (int i = 0; i < 1000; ++i) bar->AddMessage(0, "line");
    EXPECT_EQ(ReadAll(StatusFile()), "");   // not yet: once the loop turns
    Turn();
    // 17 bytes for each line: 2 for the line break, 11 for the stamp "[HH:MM:SS]" with its blank,
    // and 4 for "line". A thousand lines give 17000.
    EXPECT_EQ(ReadAll(StatusFile()).size(), 1000u * (2 + 11 + 4));
    // The one attempt covers the whole burst; a file that is open is not opened again for each
    // line.
    EXPECT_EQ(bar->Lines().File().OpenAttempts(), 1);
}

TEST_F(StatusLogBarTest, StoredEntriesOfZeroKeepOneLine)
{
    store_->SetDword("StatusLog", "LogEntries", 0);
    auto bar = MakeBar();
    EXPECT_EQ(bar->LogPage()->GetMaxLines(), 1);
    bar->AddMessage(0, "first");
    bar->AddMessage(0, "second");
    // With room for one line the second message pushes out the first.
    ASSERT_EQ(bar->LogPage()->GetCount(), 1);
    EXPECT_NE(bar->LogPage()->Lines().LineText(0).find("second"), std::string::npos);
    // The stored number counts as signed before it is limited, so this gives the minimum of 1.
    // Taken as unsigned it would end at the upper limit of 32000, like the 99999 below.
    store_->SetDword("StatusLog", "LogEntries", 0xFFFFFFFFu);   // -1 as stored
    EXPECT_EQ(MakeBar()->LogPage()->GetMaxLines(), 1);
    store_->SetDword("StatusLog", "LogEntries", 99999);
    EXPECT_EQ(MakeBar()->LogPage()->GetMaxLines(), 32000);
}

TEST_F(StatusLogBarTest, ClearHistoryKeepsTheFileAndResetsTheCurrentStatusLines)
{
    store_->SetDword("StatusLog", "LogToFile", 1);
    auto bar = MakeBar();
    bar->AddMessage(0, "kept in the file");
    bar->SetCurrentStatus(0, 2, "Setup Error");
    bar->SetCurrentStatus(1, 1, "Running");
    Turn();
    const std::string before = ReadAll(StatusFile());
    // Makes sure that the comparison after clearing is not between two empty strings.
    ASSERT_FALSE(before.empty());
    bar->ContextMenu();
    bar->ClearAction()->trigger();
    Turn();
    EXPECT_EQ(bar->LogPage()->GetCount(), 0);
    EXPECT_EQ(ReadAll(StatusFile()), before);
    const logs::CCurrentStatus& page = bar->CurrentPage()->Model();
    // Only the label remains. The texts "Setup Error" and "Running" are gone, and so are the
    // colours of kinds 2 and 1.
    EXPECT_EQ(page.GetLine(0).text, "Analyzer        : ");
    EXPECT_EQ(page.GetLine(1).text, "Statistics      : ");
    EXPECT_EQ(page.GetLine(0).color, logs::kNormalColor);
    EXPECT_EQ(page.GetLine(1).color, logs::kNormalColor);
}

TEST_F(StatusLogBarTest, TimeFormatChangeKeepsTheFileAndANewNameContinuesThere)
{
    store_->SetDword("StatusLog", "LogToFile", 1);
    auto bar = MakeBar();
    bar->AddMessage(0, "one");
    Turn();
    AnswerOptions([](CStatusLogOptionsDlg& d) {
        EXPECT_TRUE(d.FormatButton(1)->isChecked());
        // Clicks near the left edge, where the round indicator is. The middle of a stretched radio
        // button can lie outside its clickable part. Button 0 is "None", which is stored as an
        // empty format.
        QTest::mouseClick(d.FormatButton(0), Qt::LeftButton, {}, QPoint(6, d.FormatButton(0)->height() / 2));
        PressOk(d);
    });
    bar->ContextMenu();
    bar->OptionsAction()->trigger();
    EXPECT_EQ(store_->GetString("StatusLog", "TimeFormat", "?"), "");
    // The new format also has to reach the second page, not just the log page and the store.
    EXPECT_EQ(bar->CurrentPage()->Model().TimeFormat(), "");
    bar->AddMessage(0, "two");
    Turn();
    const std::string first = ReadAll(StatusFile());
    // The first line keeps its stamp and the second has only the blank, both in one file: a new
    // format neither restarts the file nor rewrites old lines.
    EXPECT_TRUE(std::regex_match(first, std::regex("\r\n\\[\\d\\d:\\d\\d:\\d\\d\\] one\r\n two"))) << first;

    const fs::path other = dir_ / "log" / "other.log";
    AnswerOptions([&other](CStatusLogOptionsDlg& d) {
        d.FileNameEdit()->setText(QString::fromStdString(other.string()));
        PressOk(d);
    });
    bar->OptionsAction()->trigger();
    bar->AddMessage(0, "three");
    Turn();
    // The old file is left as it was; the third line goes only to the new name, still with the
    // empty format chosen before.
    EXPECT_EQ(ReadAll(StatusFile()), first);
    EXPECT_EQ(ReadAll(other), "\r\n three");
    EXPECT_EQ(store_->GetString("StatusLog", "LogFileName", ""), other.string());
    EXPECT_EQ(store_->GetDword("StatusLog", "LogToFile", 0), 1u);
}

TEST_F(StatusLogBarTest, CancelledOptionsChangeNothing)
{
    auto bar = MakeBar();
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& dialog = dynamic_cast<CStatusLogOptionsDlg&>(d);
        dialog.EntriesEdit()->setText("7");
        QTest::mouseClick(dialog.FormatButton(3), Qt::LeftButton, {}, QPoint(6, dialog.FormatButton(3)->height() / 2));
        EXPECT_TRUE(dialog.FormatButton(3)->isChecked());
        // The fields were changed but the dialog ends without OK, so none of the edits may reach
        // the bar or the store.
        return QDialog::Rejected;
    });
    bar->OptionsAction()->trigger();
    // 500 is the number of lines used when nothing is stored.
    EXPECT_EQ(bar->LogPage()->GetMaxLines(), 500);
    // The values must be absent, not merely equal to the defaults: a cancelled dialog writes
    // nothing at all.
    EXPECT_FALSE(store_->ValueExists("StatusLog", "TimeFormat"));
    EXPECT_FALSE(store_->ValueExists("StatusLog", "LogEntries"));
}

TEST_F(StatusLogBarTest, UnwritableFolderShowsTheLinesAndTriesOncePerLine)
{
    store_->SetDword("StatusLog", "LogToFile", 1);
    store_->SetString("StatusLog", "LogFileName", (dir_ / "missing" / "status.log").string());
    auto bar = MakeBar();
    const int atStart = bar->Lines().File().OpenAttempts();
    EXPECT_EQ(atStart, 1);   // switching logging on opens at once
    for (int i = 1; i <= 3; ++i) {
        bar->AddMessage(2, "line " + std::to_string(i));
        Turn();
        // One failed attempt at the start and one more for each line: 2, 3 and 4 after the three
        // passes. Turn inside the loop matters, because lines waiting together would be written in
        // one go.
        EXPECT_EQ(bar->Lines().File().OpenAttempts(), atStart + i);
    }
    EXPECT_EQ(bar->LogPage()->GetCount(), 3);
    // The missing folder is not created on the way.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(StatusLogBarTest, MoveToTopToggleIsStoredAndChecked)
{
    auto bar = MakeBar();
    EXPECT_TRUE(bar->GetMoveToTop());
    EXPECT_TRUE(bar->ContextMenu()->actions().contains(bar->MoveToTopAction()));
    EXPECT_TRUE(bar->MoveToTopAction()->isChecked());
    bar->MoveToTopAction()->trigger();
    EXPECT_FALSE(bar->GetMoveToTop());
    // The check mark is brought up to date when the menu is asked for, so this call has to come
    // before the test of the action.
    bar->ContextMenu();
    EXPECT_FALSE(bar->MoveToTopAction()->isChecked());
    // The fallback 9 tells a stored 0 from a missing value.
    EXPECT_EQ(store_->GetDword("StatusLog", "MoveToTop", 9), 0u);
    EXPECT_FALSE(MakeBar()->GetMoveToTop());
}

TEST_F(StatusLogBarTest, CopyIsEnabledBySelection)
{
    auto bar = MakeBar();
    bar->AddMessage(0, "Connected");
    bar->ContextMenu();
    EXPECT_FALSE(bar->CopyAction()->isEnabled());
    bar->LogPage()->Lines().SetSelectionEnds(0, 0, 0, 5);
    // The selection alone does not enable the command; its state is worked out again each time the
    // menu is requested.
    bar->ContextMenu();
    EXPECT_TRUE(bar->CopyAction()->isEnabled());
}

} // namespace
