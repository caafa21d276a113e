// The tip of the day at start-up: shown by a start whose "Tip" "StartUp"
// setting is 0 (the default), answered by the user, and not shown by the
// next start once "&Show Tips on StartUp" was cleared.

#include "app/ui/AppFixture.h"

#include "panes/dialogs/ui/CTipDlg.h"
#include "platform/Files.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <fstream>

namespace {

// Lets the program run its queued work for a while.
void Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        qbtest::PumpEvents(20);
}

constexpr const char* kTipKey = "Software\\TRELAX\\Quorbit5\\Tip";

// The program of the build's program folder, whose Help/ holds the tips file.
class TipAtStartUp : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        plat::SetProgramFolderForTesting(std::string(QB_TEST_PROGRAM_DIR) + "/");
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        plat::SetProgramFolderForTesting({});
    }
};

TEST_F(TipAtStartUp, AFreshStartShowsTheTipAndClosingWithTheBoxClearedKeepsTheNextStartQuiet)
{
    showTipAtStart = true;
    int shown = 0;
    std::string header, tip;
    bool ticked = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* tipDialog = dynamic_cast<CTipDlg*>(&dialog);
        if (!tipDialog)
            return QDialog::Rejected;
        ++shown;
        header = tipDialog->HeaderLabel()->text().toStdString();
        tip = tipDialog->TipLabel()->text().toStdString();
        ticked = tipDialog->StartUpCheck()->isChecked();
        // The user clears "&Show Tips on StartUp" and closes.
        tipDialog->StartUpCheck()->click();
        tipDialog->CloseButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(WaitFor([&] { return shown == 1; }));
    EXPECT_TRUE(ticked) << "\"StartUp\" 0 ticks the box";
    // The program's tips file: its first tip line, read here line by line.
    std::ifstream file(app->GetHelpFolder() + "Quorbit.tip");
    ASSERT_TRUE(file.good()) << "the tips file is installed with the manual";
    std::string line;
    while (std::getline(file, line) && (line.empty() || line[0] == ';' || line[0] == ' ' || line[0] == '\t')) {
    }
    EXPECT_EQ(header, "Did you know...");
    EXPECT_EQ(tip, line.substr(0, line.find('\t')));
    EXPECT_EQ(env.Store().GetDword(kTipKey, "StartUp"), std::optional<std::uint32_t>(1));
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->isVisible()) << "the tip comes after the window";

    app->Finish();
    app.reset();
    ASSERT_TRUE(Start({}));
    Settle(600);
    EXPECT_EQ(shown, 1) << "the box was cleared: no tip at this start";

    // The Help menu still shows it.
    ASSERT_TRUE(ChooseMenu({"Help", "Tip of the Day..."}));
    EXPECT_EQ(shown, 2);
}

TEST_F(TipAtStartUp, EscapeLeavesTheSettingSoTheNextStartShowsItAgain)
{
    showTipAtStart = true;
    int shown = 0;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        if (dynamic_cast<CTipDlg*>(&dialog))
            ++shown;
        return QDialog::Rejected;
    };
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(WaitFor([&] { return shown == 1; }));
    app->Finish();
    app.reset();
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(WaitFor([&] { return shown == 2; }));
}

TEST_F(TipAtStartUp, TheTipWaitsUntilTheStartsOwnDialogIsAnswered)
{
    showTipAtStart = true;
    int shown = 0;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        if (dynamic_cast<CTipDlg*>(&dialog))
            ++shown;
        return QDialog::Rejected;
    };
    ASSERT_TRUE(Start({}));
    // A dialog of the start (as the connection sheet) stays open a while.
    QDialog open;
    int shownWhileOpen = -1;
    QTimer::singleShot(700, &open, [&] {
        shownWhileOpen = shown;
        open.accept();
    });
    open.exec();
    EXPECT_EQ(shownWhileOpen, 0) << "no tip under an open dialog";
    // A second dialog a moment after the first (the bus choice after the
    // connection sheet): still no tip.
    Settle(300);
    EXPECT_EQ(shown, 0) << "no tip between the start's dialogs";
    QDialog next;
    QTimer::singleShot(500, &next, [&] {
        shownWhileOpen = shown;
        next.accept();
    });
    next.exec();
    EXPECT_EQ(shownWhileOpen, 0) << "no tip under the second dialog";
    ASSERT_TRUE(WaitFor([&] { return shown == 1; })) << "the tip once the dialog is answered";
}

TEST_F(TipAtStartUp, TheTestStartKeepsItOff)
{
    ASSERT_TRUE(Start({}));
    Settle(600);
    for (const std::string& name : dialogs)
        EXPECT_NE(name, "CTipDlg");
    EXPECT_EQ(env.Store().GetDword(kTipKey, "StartUp"), std::optional<std::uint32_t>(1));
}

} // namespace
