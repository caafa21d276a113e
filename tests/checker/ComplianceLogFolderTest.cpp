// The run's report folder and the removal of old log files: the checker's
// own files go to the trash without a question, others only after one; a
// link's target and the home folder are never touched.
#include "checker/compliance/CComplianceTestExecuter.h"

#include "ComplianceTestHost.h"
#include "ScriptTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

using namespace compliance;
using checker_test::FakeFrame;
using checker_test::TestHost;
namespace fs = std::filesystem;

namespace logfolder_test {

// Gives each test an empty log folder and an empty trash folder below one temporary root. host_ is
// declared before executer_, so it is built first and outlives it.
class LogFolder : public ::testing::Test {
protected:
    LogFolder() : executer_(host_)
    {
        logs_ = temp_.Root() + "logs/";
        trash_ = temp_.Root() + "trash/";
        fs::create_directories(logs_);
        fs::create_directories(trash_);
        host_.trashFolder_ = trash_;
    }
    // The temporary stream closes at the end of the statement, so the file is on disk when the
    // call returns. The folder must exist already, as a stream does not create one.
    void Touch(const std::string& path) { std::ofstream(path) << "x"; }
    // Counts direct entries only: a subfolder is one entry whatever it holds. The iterator throws
    // when the folder is missing, so a count of 0 also shows that the folder itself is still
    // there.
    int Count(const std::string& folder) const
    {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
            ++n;
        return n;
    }

    checker_test::ScriptTempFolder temp_;
    FakeFrame frame_;
    TestHost host_;
    CComplianceTestExecuter executer_;
    std::string logs_;
    std::string trash_;
};

} // namespace logfolder_test

using logfolder_test::LogFolder;

TEST_F(LogFolder, EachRunHasAFolderOfItsBusModeDateAndTime)
{
    std::tm t{};
    // A std::tm counts years from 1900 and months from 0, so 11 is December and the folder name
    // has 12.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 17;
    t.tm_hour = 2;
    t.tm_min = 5;
    t.tm_sec = 9;
    // With -1 mktime decides about daylight saving itself, so the local time keeps the hour given
    // here in any time zone.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    executer_.MakeRunFolder(temp_.Root() + "report", when);
    EXPECT_EQ(executer_.GetReportFolder(), temp_.Root() + "report/PCI/2026.12.17_02.05.09/");
    EXPECT_TRUE(fs::is_directory(executer_.GetReportFolder()));
    // A folder that cannot be made: the given one serves.
    Touch(temp_.Root() + "file");
    executer_.MakeRunFolder(temp_.Root() + "file", when);
    EXPECT_EQ(executer_.GetReportFolder(), temp_.Root() + "file/");
}

TEST_F(LogFolder, TheCheckersOwnFilesGoToTheTrashWithoutAQuestion)
{
    fs::create_directories(logs_ + "PCI/2026.01.01_10.00.00");
    Touch(logs_ + "PCI/2026.01.01_10.00.00/ComplianceTestCO6.trc");
    Touch(logs_ + "PCI/2026.01.01_10.00.00/CompTestResult.htm");
    EXPECT_TRUE(executer_.DeleteLogFiles(logs_));
    EXPECT_TRUE(host_.boxes_.empty());
    // The emptied PCI subfolders are gone as well, not just the two files in them.
    EXPECT_EQ(Count(logs_), 0);
    EXPECT_TRUE(fs::exists(trash_ + "PCI/2026.01.01_10.00.00/ComplianceTestCO6.trc"));
    // An empty folder is left as it is.
    host_.trashed_.clear();
    EXPECT_FALSE(executer_.DeleteLogFiles(logs_));
    EXPECT_TRUE(host_.trashed_.empty());
    EXPECT_TRUE(fs::is_directory(logs_));
}

TEST_F(LogFolder, ForeignFilesAreListedInTheQuestion)
{
    // Twelve foreign files are more than the ten names the question lists, which brings out the
    // "..." line.
    for (int i = 0; i < 12; ++i)
        Touch(logs_ + "note" + std::to_string(i) + ".txt");
    Touch(logs_ + "a.trc");
    host_.boxAnswer_ = kAnswerNo;
    EXPECT_FALSE(executer_.DeleteLogFiles(logs_));
    ASSERT_EQ(host_.boxes_.size(), 1u);
    const std::string& box = host_.boxes_[0];
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(box.rfind(": Directory " + logs_ + " contains files not part of Compliance Checker log output:\n\n", 0), 0u)
        << box;
    int listed = 0;
    // Counts the common path prefix of the names, so note1 and note10 each count once.
    for (std::size_t at = box.find(logs_ + "note"); at != std::string::npos; at = box.find(logs_ + "note", at + 1))
        ++listed;
    EXPECT_EQ(listed, 10);
    EXPECT_NE(box.find("...\n\nDo you want to delete these files?"), std::string::npos);
    // The 13 are the twelve notes and a.trc: answering No keeps the checker's own file too.
    EXPECT_EQ(Count(logs_), 13);   // No: nothing moved
    host_.boxes_.clear();
    host_.boxAnswer_ = kAnswerYes;
    EXPECT_TRUE(executer_.DeleteLogFiles(logs_));
    EXPECT_EQ(Count(logs_), 0);

    Touch(logs_ + "one.txt");
    host_.boxAnswer_ = kAnswerNo;
    host_.boxes_.clear();
    executer_.DeleteLogFiles(logs_);
    ASSERT_EQ(host_.boxes_.size(), 1u);
    // A single foreign file changes the wording to the singular.
    EXPECT_EQ(host_.boxes_[0], ": Directory " + logs_ + " contains a file not part of Compliance Checker log output:\n\n" +
                                   logs_ + "one.txt\n\nDo you want to delete this file?");
}

TEST_F(LogFolder, ALinksTargetIsNeverTouched)
{
    const std::string outside = temp_.Root() + "outside/";
    fs::create_directories(outside);
    Touch(outside + "keep.trc");
    // The link's name has no log file extension, so it counts as foreign although it leads to a
    // folder with a .trc file in it.
    fs::create_directory_symlink(outside, logs_ + "link");
    Touch(logs_ + "run.trc");
    host_.trashFolder_.clear();   // no trash: removed for good after asking
    host_.boxAnswer_ = kAnswerYes;
    EXPECT_TRUE(executer_.DeleteLogFiles(logs_));
    ASSERT_EQ(host_.boxes_.size(), 2u);   // the link is foreign, then the question without a trash
    // The link itself was removed with run.trc, while the next check shows that the file behind it
    // stayed.
    EXPECT_EQ(Count(logs_), 0);
    EXPECT_TRUE(fs::exists(outside + "keep.trc"));
}

TEST_F(LogFolder, TheHomeFolderTheRootAndAMissingFolderAreRefused)
{
    const char* home = std::getenv("HOME");
    // Stops here when HOME is unset, since a null pointer must not reach the std::string
    // parameter.
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(executer_.DeleteLogFiles(home));
    EXPECT_FALSE(executer_.DeleteLogFiles("/"));
    EXPECT_TRUE(host_.trashed_.empty());
    // Drops whatever the two refusals above showed, so that the count below belongs to the missing
    // folder alone.
    host_.boxes_.clear();
    EXPECT_FALSE(executer_.DeleteLogFiles(temp_.Root() + "missing"));
    ASSERT_EQ(host_.boxes_.size(), 1u);
    // The message shows the path with a slash at its end, although it was passed without one.
    EXPECT_EQ(host_.boxes_[0].rfind(": Failed to access directory " + temp_.Root() + "missing/\n", 0), 0u)
        << host_.boxes_[0];
}
