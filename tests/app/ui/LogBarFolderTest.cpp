// The log bars as the program makes them: their files go to the log folder
// of the options' File Locations page, which the frame knows before it
// makes its panes, not to the folder the program was started in.

#include "app/ui/AppFixture.h"

#include "app/Profile.h"
#include "panes/logs/ui/CStatusLog.h"
#include "panes/options/FileLocationsStore.h"
#include "platform/Files.h"
#include "support/ScratchFolder.h"

#include <unistd.h>

namespace {

using qbtest::AppFixture;

class LogBarFolderTest : public AppFixture {};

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

} // namespace
