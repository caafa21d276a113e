// The File New sheet with its Files page, and the new analyzer setup that a
// board record opens when the workspace restore opened nothing.

#include "app/ui/AppFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "comm/Message.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "support/BoardRecord.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "uikit/DocTemplate.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

using qbtest::AppFixture;

// Runs the File New sheet without a person at it: each test sends a board record, installs a
// modalAnswer callback that fills in the sheet, then issues the menu command and inspects the
// setup template's documents, the message boxes and the files on disk. The callback stays
// installed between commands, so a test changes the counters or the answer and issues the command
// again. The bus type in the board record decides whether a setup opens by itself, and it comes
// before the sheet is used.
class FileNewSheetTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    void Board(int busType) {
        SendBoardRecord(qbtest::SimulatorBoardRecord(busType));
    }
    uikit::DocTemplate* Setups() const { return app->GetDocTemplate(res::IDR_SETUP); }
    // Answers the sheet with a name and a folder and presses OK; counts the showings.
    void AnswerSheet(const std::string& name, const std::string& folder, bool cancelSecond = true) {
        // Name and folder are captured by value because the callback runs later, after AnswerSheet
        // has returned.
        modalAnswer = [this, name, folder, cancelSecond](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
            if (!sheet) return QDialog::Rejected;
            ++sheets;
            // Recorded before anything is typed, so this is the name the program itself put in the
            // field.
            shownNames.push_back(sheet->FilesPage().FileNameEdit()->text().toStdString());
            // With the box answer fixed at No, the sheet would come back without end; cancelling
            // the second showing stops that. Its name is already recorded by then, but its list is
            // not.
            if (sheets > 1 && cancelSecond) return QDialog::Rejected;
            for (int i = 0; i < sheet->FilesPage().List()->count(); ++i)
                listed.push_back(sheet->FilesPage().List()->item(i)->text().toStdString());
            sheet->FilesPage().FileNameEdit()->setText(QString::fromStdString(name));
            // An empty folder leaves the location the sheet proposes.
            if (!folder.empty()) sheet->FilesPage().LocationEdit()->setText(QString::fromStdString(folder));
            sheet->OkButton()->click();
            // The click runs the sheet's OK handling first, so this is the result that handling
            // left, not one forced by the test.
            return dialog.result();
        };
    }
    // Counts on across commands; set it back to 0 before each one, or the first showing is taken
    // for a second and cancelled.
    int sheets = 0;
    std::vector<std::string> shownNames;
    std::vector<std::string> listed;
};

TEST(FileNewPath, NameAndLocation) {
    struct Case { const char* location; const char* name; const char* path; };
    // A trailing dot gives way to the extension, an extension already there in other case is kept,
    // and a foreign one stays part of the name: "a.b" becomes "a.b.stp". An empty location still
    // gets its slash.
    for (const Case& c : {Case{"/data", "setup.", "/data/setup.stp"}, Case{"/data/", "setup", "/data/setup.stp"},
                          Case{"/data", "setup.STP", "/data/setup.STP"}, Case{"", "a.b", "/a.b.stp"}})
        EXPECT_EQ(CFileNewFilesPropPg::BuildPath(c.location, c.name, ".stp"), c.path) << c.name;
}

TEST_F(FileNewSheetTest, BoardRecordOpensANewPciSetup) {
    // Nothing is open yet, so the one document found later comes from the board record.
    ASSERT_EQ(Setups()->Documents().size(), 0u);
    Board(0);
    ASSERT_EQ(Setups()->Documents().size(), 1u);
    auto* doc = dynamic_cast<CSetupDoc*>(Setups()->Documents()[0].get());
    ASSERT_NE(doc, nullptr);
    CSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsTabbed());
    ASSERT_EQ(view->GetTabs()->count(), 3);
    EXPECT_EQ(view->GetTabs()->tabText(0), "TRANSFER");
    EXPECT_EQ(view->GetTabs()->tabText(1), "STANDARD");
    EXPECT_EQ(view->GetTabs()->tabText(2), "CLOCK");
    // A setup the program opened by itself does not count as a change by the user.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileNewSheetTest, BoardOfNoBusOpensNoSetup) {
    Board(5);
    EXPECT_EQ(Setups()->Documents().size(), 0u);
}

TEST_F(FileNewSheetTest, NewUntitledAndNamedSetups) {
    Board(2);   // VME: the new setups have two sub-setups
    // The board record may already have opened a setup, so later counts are relative to this one.
    const std::size_t before = Setups()->Documents().size();
    AnswerSheet("", "");
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"Analyzer Setup", "Exerciser", "Notepad", "Protocol Checker", "Statistics Setup"}));
    ASSERT_EQ(Setups()->Documents().size(), before + 1);
    EXPECT_TRUE(Setups()->Documents().back()->GetPathName().empty());

    // A name is saved at once, with the type's extension.
    sheets = 0;
    const std::string folder = env.Path("docs");
    ASSERT_TRUE(plat::MakeFolders(folder));
    AnswerSheet("setup.", folder);
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    const std::string path = folder + "/setup.stp";
    ASSERT_TRUE(plat::FileExists(path));
    EXPECT_EQ(Setups()->Documents().back()->GetPathName(), path);
    auto* doc = dynamic_cast<CSetupDoc*>(Setups()->Documents().back().get());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetSetup().GetSubSetupCount(), 2);

    // An existing file: No brings the sheet back with the name typed.
    const auto size = plat::FileSize(path);
    // Three bytes that differ from a stored setup, so both keeping and overwriting the file can be
    // seen.
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string("old")));
    sheets = 0;
    shownNames.clear();
    boxes.clear();
    answer = uikit::IDNO;
    AnswerSheet("setup", folder);
    const std::size_t count = Setups()->Documents().size();
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    EXPECT_EQ(sheets, 2);
    ASSERT_EQ(shownNames.size(), 2u);
    // The name comes back as typed, without the extension that the path received.
    EXPECT_EQ(shownNames[1], "setup");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "A file with the specified name exists at the specified location.\n"
                             "Do you want to overwrite it with this new file");
    EXPECT_EQ(Setups()->Documents().size(), count);
    EXPECT_EQ(*plat::ReadFileText(path), "old");
    // Yes overwrites it with the new setup.
    sheets = 0;
    answer = uikit::IDYES;
    // The callback from the No case answers again; with the count back at 0 it treats this as a
    // first showing.
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    EXPECT_EQ(sheets, 1);
    // Back to the size of the first new setup, no longer the three bytes of "old".
    EXPECT_EQ(plat::FileSize(path), size);
    EXPECT_EQ(Setups()->Documents().size(), count + 1);
}

// The page preselects the type chosen last in this run of the program, the
// analyzer setup at first; a new run starts from the analyzer setup again.
TEST_F(FileNewSheetTest, TheLastChosenTypeIsPreselectedForTheRestOfTheRun) {
    Board(1);
    std::vector<std::string> preselected;
    std::string choose = "Notepad";
    // Captures by reference, so changing choose between commands changes the next pick.
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        QListWidget* list = sheet->FilesPage().List();
        // Read before the pick below, so it shows the program's own selection; an empty string
        // means none.
        preselected.push_back(list->currentItem() ? list->currentItem()->text().toStdString() : std::string());
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == choose) list->setCurrentRow(i);
        sheet->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    choose = "Analyzer Setup";
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    // Each entry is the pick of the showing before it: Notepad, chosen first, appears second, and
    // Analyzer Setup, chosen second, appears third.
    EXPECT_EQ(preselected, (std::vector<std::string>{"Analyzer Setup", "Notepad", "Analyzer Setup"}));

    // Notepad last; the next run of the program does not know it.
    choose = "Notepad";
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    app->Finish();
    // The old program object is gone before Start makes the next, yet the process is the same, so
    // a choice kept in a static would show up here.
    app.reset();
    ASSERT_TRUE(Start({}));
    // The new run has seen no board yet and needs its own record.
    Board(1);
    preselected.clear();
    choose = "Analyzer Setup";
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    EXPECT_EQ(preselected, (std::vector<std::string>{"Analyzer Setup"}));
}

} // namespace
