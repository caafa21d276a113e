// The program started as a user starts it, as its own process: a second
// start that only hands a file over leaves the running copy's settings
// alone; a termination signal (a logout, a service stop) ends the program
// although a question would wait; a session killed in its first minutes
// leaves its settings marked with this version.
#include "app/ui/AppFixture.h"

#include "app/SingleInstance.h"
#include "panes/notepad/ui/CNotepadDoc.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "support/EventWait.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using qbtest::AppFixture;
constexpr const char* kProcessRoot = "Software\\TRELAX\\Quorbit5";

std::string ReadProgramFile(const std::string& path) { return plat::ReadFileText(path).value_or(std::string()); }

// The program as its own process, with this process's environment (the
// test's private HOME and XDG folders); stderr goes to a file.
class Program {
public:
    Program(const std::vector<std::string>& args, const std::string& errPath) {
        std::vector<std::string> all{QB_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, QB_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
        }
    }
    pid_t Pid() const { return pid_; }
    // Waits for the end by the clock, running this process's events meanwhile
    // (a running copy in this process answers the program).
    bool WaitForEnd(std::chrono::seconds limit) {
        if (pid_ <= 0) return false;
        qbtest::PumpUntil([this] { return ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_; }, limit);
        return ended_;
    }
    bool Exited() const { return ended_ && WIFEXITED(status_); }
    int ExitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    int Signal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

class ProgramProcessTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // This process and the program share the settings file of the
        // private configuration folder.
        plat::SettingsStore::SetUserPathForTesting(env.Path("config/quorbit5/settings.reg"));
    }
    std::string SettingsPath() const { return env.Path("config/quorbit5/settings.reg"); }
    std::string ErrPath() const { return env.Path("program-stderr.txt"); }
    // The program is up once its instance socket listens and this version
    // stands in its settings file.
    bool WaitForProgramUp(Program& program) {
        const std::string socket = app::CSingleInstance::DefaultSocketPath();
        return qbtest::PumpUntil(
            [&] {
                std::error_code ec;
                return std::filesystem::is_socket(socket, ec) &&
                       ReadProgramFile(SettingsPath()).find("\"Version\"=\"5.40.000\"") != std::string::npos;
            },
            60s) &&
               program.Pid() > 0;
    }
};

// The running copy asked for a reset at its next start (Reset Customize);
// a second start that only hands a file over must not carry it out on the
// running copy's settings.
TEST_F(ProgramProcessTest, HandOverLeavesTheRunningCopysSettings) {
    ASSERT_TRUE(Start({}));
    ASSERT_EQ(app::CSingleInstance::DefaultSocketPath().rfind(env.Path("runtime/"), 0), 0u);
    app->SetResetAtNextStart(1);
    ASSERT_EQ(env.Store().GetString(kProcessRoot, "Version"), std::optional<std::string>("Delete"));
    ASSERT_TRUE(env.Store().ValueExists(std::string(kProcessRoot) + "\\CustomizeMiscellaneous", "RecentFiles"));
    const std::string note = env.Path("note.txt");
    std::ofstream(note) << "handed over";
    const std::size_t linesBefore = plat::Split(ReadProgramFile(SettingsPath()), '\n').size();

    Program second({note}, ErrPath());
    ASSERT_TRUE(second.WaitForEnd(60s)) << ReadProgramFile(ErrPath());
    EXPECT_EQ(second.ExitCode(), 0) << ReadProgramFile(ErrPath());
    // The file went to the running copy.
    ASSERT_TRUE(WaitFor([&] { return !DocumentsOf<CNotepadDoc>(res::IDR_NOTEPAD).empty(); }));
    EXPECT_EQ(DocumentsOf<CNotepadDoc>(res::IDR_NOTEPAD)[0]->GetPathName(), note);
    // Its settings as they were: the reset waits for the running copy's next start.
    EXPECT_EQ(env.Store().GetString(kProcessRoot, "Version"), std::optional<std::string>("Delete"));
    EXPECT_TRUE(env.Store().ValueExists(std::string(kProcessRoot) + "\\CustomizeMiscellaneous", "RecentFiles"));
    EXPECT_GE(plat::Split(ReadProgramFile(SettingsPath()), '\n').size(), linesBefore);
}

// SIGTERM while the tip of the day waits and the workspace holds an
// unsaved document: no question, the program ends by itself with exit
// code 0 and saves nothing (the workspace gets no file).
TEST_F(ProgramProcessTest, TerminationSignalEndsTheProgramWithoutAQuestion) {
    const std::string note = env.Path("note.txt");
    std::ofstream(note) << "open in the workspace";
    Program program({note}, ErrPath());
    ASSERT_TRUE(WaitForProgramUp(program)) << ReadProgramFile(ErrPath());
    ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
    // A program that waits on a question never ends; 60 s is far beyond
    // what ending takes on any machine.
    ASSERT_TRUE(program.WaitForEnd(60s)) << ReadProgramFile(ErrPath());
    EXPECT_TRUE(program.Exited()) << "signal " << program.Signal();
    EXPECT_EQ(program.ExitCode(), 0) << ReadProgramFile(ErrPath());
    EXPECT_EQ(ReadProgramFile(note), "open in the workspace");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(env.Root()))
        EXPECT_NE(entry.path().extension(), ".wsp") << entry.path();
    EXPECT_NE(ReadProgramFile(ErrPath()).find("Termination signal"), std::string::npos) << ReadProgramFile(ErrPath());
}

// A session killed right after its start (a crash, a power cut) leaves
// settings that the next start takes for this version's.
TEST_F(ProgramProcessTest, SessionKilledAfterItsStartLeavesThisVersionOnDisk) {
    env.Store().SetString(kProcessRoot, "Version", "5.30.000");   // an older version's: reset at the start
    env.Store().SetDword(std::string(kProcessRoot) + "\\Tip", "StartUp", 1);
    Program program({}, ErrPath());
    ASSERT_TRUE(WaitForProgramUp(program)) << ReadProgramFile(ErrPath());
    // The user's change in the session, as the options write it.
    ASSERT_TRUE(env.Store().SetDword(std::string(kProcessRoot) + "\\CustomizeMiscellaneous", "RecentFiles", 3));
    ASSERT_EQ(::kill(program.Pid(), SIGKILL), 0);
    ASSERT_TRUE(program.WaitForEnd(60s));
    EXPECT_EQ(program.Signal(), SIGKILL);
    showTipAtStart = true;   // the next start as it comes
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(env.Store().GetDword(std::string(kProcessRoot) + "\\CustomizeMiscellaneous", "RecentFiles"),
              std::optional<std::uint32_t>(3));
    EXPECT_EQ(env.Store().GetString(kProcessRoot, "Version"), std::optional<std::string>("5.40.000"));
}

} // namespace
