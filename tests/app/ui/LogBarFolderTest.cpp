// The log bars as the program makes them: their files go to the log folder
// of the options' File Locations page, which the frame knows before it
// makes its panes, not to the folder the program was started in.

#include "app/ui/AppFixture.h"

#include "app/Profile.h"
#include "panes/logs/ui/CIpmiLog.h"
#include "panes/logs/ui/CLogBarLines.h"
#include "panes/logs/ui/CStatusLog.h"
#include "panes/meters/ui/CTempVoltMeter.h"
#include "panes/options/ui/CCustomizeFileLocationPage.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/FileLocationsStore.h"
#include "platform/Files.h"
#include "support/ScratchFolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

namespace {

using qbtest::AppFixture;

class LogBarFolderTest : public AppFixture {
protected:
    // The three log files switched on, with the names given ("" their
    // defaults), and the log folder of the File Locations page.
    void StoreLogs(const std::string& scratch, const std::string& folder, const std::string& status,
                   const std::string& ipmi, const std::string& tempVolt)
    {
        app::CProfile profile;
        options::FileLocations f = options::DefaultFileLocations(scratch, scratch);
        f.log = folder;
        ASSERT_TRUE(options::WriteFileLocations(profile.Store(), profile.SectionKey("CustomizeFileLocationPage"), f));
        const std::pair<const char*, const std::string*> logs[] = {
            {"StatusLog", &status}, {"IpmiLog", &ipmi}, {"TempVoltPropSheet", &tempVolt}};
        for (const auto& [section, name] : logs) {
            ASSERT_TRUE(profile.Store().SetDword(profile.SectionKey(section), "LogToFile", 1));
            if (!name->empty())
                ASSERT_TRUE(profile.Store().SetString(profile.SectionKey(section), "LogFileName", *name));
        }
    }
    // Tools > Customize..., File Locations, the log folder typed in, OK.
    void ChangeLogFolder(const std::string& folder)
    {
        ASSERT_TRUE(ChooseMenu({"Tools", "Customize..."}));
        CCustomizeManager* dialog = Frame()->GetCustomizeManager();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->ActivatePage(dialog->GetFileLocationPage()));
        QLineEdit* edit = dialog->GetFileLocationPage()->LogEdit();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(folder));
        dialog->OkButton()->click();
    }
    static bool FileHolds(const std::string& path, const std::string& text)
    {
        return WaitFor([&] {
            const auto content = plat::ReadFileText(path);
            return content && content->find(text) != std::string::npos;
        });
    }
};

TEST_F(LogBarFolderTest, TheStatusLogFileGoesToTheLogFolderOfTheOptions)
{
    const std::string scratch = qbtest::ScratchFolder("qb-log-bar-folder");
    ASSERT_FALSE(scratch.empty());
    const std::string logs = scratch + "/logs";
    const std::string started = scratch + "/started";
    ASSERT_TRUE(plat::MakeFolders(started + "/"));
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(started.c_str()), 0);
    struct Back {
        const char* to;
        ~Back() { (void)::chdir(to); }
    } back{old};

    // Stored as the options dialog stores them: the log folder, and the
    // status log written to a file.
    {
        app::CProfile profile;
        options::FileLocations f = options::DefaultFileLocations(scratch, scratch);
        f.log = logs;
        ASSERT_TRUE(options::WriteFileLocations(profile.Store(), profile.SectionKey("CustomizeFileLocationPage"), f));
        ASSERT_TRUE(profile.Store().SetDword(profile.SectionKey("StatusLog"), "LogToFile", 1));
        ASSERT_TRUE(profile.Store().SetDword(profile.SectionKey("IpmiLog"), "LogToFile", 1));
    }
    ASSERT_TRUE(Start({}));
    ASSERT_NE(Frame()->GetStatusLog(), nullptr);
    Frame()->GetStatusLog()->AddMessage(1, "Written where the options say");
    ASSERT_TRUE(WaitFor([&] {
        const auto text = plat::ReadFileText(logs + "/status.log");
        return text && text->find("Written where the options say") != std::string::npos;
    }));
    EXPECT_FALSE(plat::FileExists(started + "/status.log"));
    EXPECT_FALSE(plat::FileExists(started + "/ipmi_status.log"));
}

// A later change of the log folder in the options: the files under their
// default names go on in the new folder, at once and after a restart.
TEST_F(LogBarFolderTest, TheLogFilesFollowALaterChangeOfTheLogFolder)
{
    const std::string scratch = qbtest::ScratchFolder("qb-log-bar-follow");
    ASSERT_FALSE(scratch.empty());
    const std::string first = scratch + "/first", second = scratch + "/second";
    // The IPMI log's name stored as the options dialog stores it (still its default).
    StoreLogs(scratch, first, "", first + "/ipmi_status.log", "");
    ASSERT_TRUE(Start({}));
    Frame()->GetStatusLog()->AddMessage(1, "Before the change");
    ASSERT_TRUE(FileHolds(first + "/status.log", "Before the change"));
    ASSERT_TRUE(plat::FileExists(first + "/ipmi_status.log"));
    ASSERT_TRUE(plat::FileExists(first + "/log.tvf"));

    ChangeLogFolder(second);
    Frame()->GetStatusLog()->AddMessage(1, "After the change");
    EXPECT_TRUE(FileHolds(second + "/status.log", "After the change"));
    EXPECT_EQ(plat::ReadFileText(first + "/status.log")->find("After the change"), std::string::npos);
    EXPECT_EQ(Frame()->GetIpmiLog()->Lines().File().Path(), second + "/ipmi_status.log");
    EXPECT_TRUE(Frame()->GetIpmiLog()->Lines().File().IsOpen());
    EXPECT_TRUE(plat::FileExists(second + "/ipmi_status.log"));
    EXPECT_EQ(Frame()->GetTempVoltMeter()->Settings().logFileName, second + "/log.tvf");
    EXPECT_TRUE(plat::FileExists(second + "/log.tvf"));

    // The next start writes there too.
    app->Finish();
    app.reset();
    ASSERT_TRUE(Start({}));
    Frame()->GetStatusLog()->AddMessage(1, "After the restart");
    EXPECT_TRUE(FileHolds(second + "/status.log", "After the restart"));
    EXPECT_EQ(Frame()->GetIpmiLog()->Lines().File().Path(), second + "/ipmi_status.log");
    EXPECT_EQ(Frame()->GetTempVoltMeter()->Settings().logFileName, second + "/log.tvf");
}

// Files the user named elsewhere stay where they are.
TEST_F(LogBarFolderTest, ChosenLogFileNamesStayWhenTheLogFolderChanges)
{
    const std::string scratch = qbtest::ScratchFolder("qb-log-bar-chosen");
    ASSERT_FALSE(scratch.empty());
    const std::string first = scratch + "/first", second = scratch + "/second";
    const std::string status = scratch + "/mine.log", ipmi = scratch + "/mine_ipmi.log", temp = scratch + "/mine.tvf";
    StoreLogs(scratch, first, status, ipmi, temp);
    ASSERT_TRUE(Start({}));
    ChangeLogFolder(second);
    Frame()->GetStatusLog()->AddMessage(1, "Still in my file");
    EXPECT_TRUE(FileHolds(status, "Still in my file"));
    EXPECT_FALSE(plat::FileExists(second + "/status.log"));
    EXPECT_EQ(Frame()->GetIpmiLog()->Lines().File().Path(), ipmi);
    EXPECT_EQ(Frame()->GetTempVoltMeter()->Settings().logFileName, temp);
    EXPECT_FALSE(plat::FileExists(second + "/log.tvf"));
}

} // namespace
