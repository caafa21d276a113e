// The crash handler in a child process: each fault writes ERRORLOG.TXT and
// CRASH.DMP into the log folder and starts the reporter (a recording fake)
// with five arguments; the child then ends by the same signal.
#include "app/CrashHandler.h"
#include "crashreport/CrashTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;
// Present in a sanitizer build only: the crash child then checks that the
// handler allocates nothing.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));

namespace {

using namespace std::chrono_literals;
using crashtest::ReadFile;
using crashtest::TempFolder;
using crashtest::WriteFile;

// Tests must look at ended first: it stays false when the child could not be started or ran out of
// time, and in the second case signal holds the SIGKILL sent by RunChild.
struct ChildResult {
    bool ended = false;
    int signal = 0;        // the terminating signal, 0 for a normal exit
    int exitCode = -1;
    std::string stderrText;
};

// Runs the crash child with the sanitizers' own fault handlers off and waits
// for it by the clock.
ChildResult RunChild(const std::string& what, const std::string& logFolder, const std::string& reporter,
                     const std::string& scratch, int hwLength = 0, const std::vector<std::string>& extraEnv = {})
{
    // The file name is appended directly, so the scratch path has to end with a slash.
    const std::string errPath = scratch + "child-stderr.txt";
    std::vector<std::string> args = {QB_CRASH_CHILD, what, logFolder, reporter, std::to_string(hwLength)};
    // The pointers lead into the strings of args, which therefore must stay unchanged until the
    // spawn; the same holds for env and envp below. Both arrays need a null pointer at the end.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string item = *e;
        // Inherited options are left out so that the values added below are the only ones and do
        // not compete with a second entry of the same name.
        if (item.rfind("ASAN_OPTIONS=", 0) == 0 || item.rfind("UBSAN_OPTIONS=", 0) == 0) continue;
        env.push_back(item);
    }
    // A sanitizer that kept its own fault handlers could report the fault itself and end the child
    // in its own way, so neither the report nor the final signal would be those of the handler
    // under test. Leak checking is off because its findings would alter exit codes.
    const std::string off = "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:"
                            "allow_user_segv_handler=1:detect_leaks=0";
    env.push_back("ASAN_OPTIONS=" + off);
    env.push_back("UBSAN_OPTIONS=" + off);
    for (const std::string& e : extraEnv) env.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A file instead of a pipe: nobody has to drain it while the parent polls, so a talkative
    // child cannot block.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ChildResult result;
    // posix_spawn returns the error number directly. The file actions are needed only during the
    // call and are released whether or not it worked.
    const int rc = posix_spawn(&pid, QB_CRASH_CHILD, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return result;
    // The steady clock does not jump when the system time is set. Together with WNOHANG it limits
    // the wait, so a handler that hangs fails the test instead of stopping the whole run.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            result.ended = true;
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    if (!result.ended) {
        // The blocking wait after SIGKILL collects the child, so no zombie is left and status is
        // filled in for the macros below.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // The signal and the exit code are defined only for their own kind of ending; the other field
    // keeps its default.
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.stderrText = ReadFile(errPath);
    return result;
}

// A fake reporter: records its arguments, one a line, in args.txt beside it.
std::string MakeFakeReporter(const std::string& folder)
{
    const std::string path = folder + "fake-reporter.sh";
    WriteFile(path, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" + folder +
                        "args.tmp'\nmv '" + folder + "args.tmp' '" + folder + "args.txt'\n");
    // The crash child has to execute the script, so the owner needs the execute bit.
    chmod(path.c_str(), 0700);
    return path;
}

// Waits by the clock for a file to appear.
bool WaitForFile(const std::string& path, std::chrono::milliseconds limit)
{
    // The reporter is started by the crash child, not by this process, so waitpid cannot be used
    // on it; its output file is the only sign that it ran.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (plat::FileExists(path)) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, for a file that appeared during the final sleep.
    return plat::FileExists(path);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    // getline drops the line feed and gives no extra entry for the last one, so the number of
    // entries equals the number of arguments; an empty argument still counts as an empty line.
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

// Each needle found after the previous one; the first missing one, or "".
std::string FirstMissingInOrder(const std::string& text, const std::vector<std::string>& needles)
{
    std::size_t at = 0;
    for (const std::string& n : needles) {
        const std::size_t found = text.find(n, at);
        if (found == std::string::npos) return n;
        // The next search starts behind the end of this match, so two needles cannot share
        // characters and a section in the wrong place is reported as missing.
        at = found + n.size();
    }
    return {};
}

std::size_t Count(const std::string& text, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

std::string HwText(int length)
{
    std::string hw;
    // The alphabet repeats, so 28 characters end in "ZAB". The child has to produce the same text
    // for the same length, as the tests look for it as one piece; a lost or inserted character
    // breaks the match.
    for (int i = 0; i < length; ++i) hw += static_cast<char>('A' + i % 26);
    return hw;
}

// The code is held in lower case as the report prints it; the test derives the reporter's
// upper-case form from it.
struct CrashCase {
    const char* what;
    int signal;
    const char* codeName;
    const char* code;        // argument 5
    const char* accessLine;  // "" for none
    const char* frame;       // a function the call stack names
    const char* module;      // the module of the faulting instruction
};

class CrashChildTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashChildTest, WritesTheWholeReportAndStartsTheReporter)
{
    const CrashCase& c = GetParam();
    TempFolder scratch;
    const std::string log = scratch.File("Log/");   // missing: made at install
    const std::string reporter = MakeFakeReporter(scratch.Path());
    const ChildResult r = RunChild(c.what, log, reporter, scratch.Path(), 8191);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.signal, c.signal) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("ALLOCATION IN HANDLER"), std::string::npos);
    // The allocation check runs where the sanitizer's hooks exist; without
    // them the child says it could not check, and that is all it may say.
    const bool hooks = __sanitizer_install_malloc_and_free_hooks != nullptr;
    EXPECT_EQ(r.stderrText.find("no allocation hook") != std::string::npos, !hooks) << r.stderrText;
    if (!hooks) RecordProperty("allocation_check", "no sanitizer allocation hooks in this build");

    const std::string report = ReadFile(log + "ERRORLOG.TXT");
    // 0033 is the code segment selector of 64-bit user programs on x86-64 Linux. The offset after
    // the colon changes from run to run and is left out.
    const std::string firstLine = std::string("CrashChild caused ") + c.codeName + " (" + c.code + ") \r\nin module " + c.module + " at 0033:";
    // The list has to stay in the order of the report, because each entry is searched for behind
    // the one before it.
    std::vector<std::string> sections = {firstLine, "Exception handler called in gQuorbitCrashHandlerExceptionFilter.\r\n",
                                         "\r\n\r\nSystem Information:\r\nError occurred at ", "processor(s)",
                                         "MBytes user address space free.\r\n"};
    // An empty accessLine means that the signal has no access to describe. The address is all
    // zeros because both access cases go through a null pointer.
    if (*c.accessLine) sections.push_back(std::string(c.accessLine) + " location 0000000000000000 caused an access violation.\r\n");
    for (const char* s : {"\r\nQuorbit Status:\r\n", "Version: 5.40.000\r\n", "Hidden Mode: TRUE\r\n",
                          "Connected (Change Status: Connected, Type: Test, Serial number: 42)\r\n", "\r\nHw Info:\r\n"})
        sections.push_back(s);
    sections.push_back(HwText(8191) + "\r\n");
    for (const char* s : {"\r\nRegisters:\r\nContext:\r\nRDI:    0x", "RIP:    0x", "\r\nBytes at CS:RIP:\r\n",
                          "\r\nStack:\r\n0x", "\r\nCall stack:\r\n", c.frame, "\r\n\r\nModules:\r\nModule 1\r\n", "CrashChild\r\n",
                          "\r\n===== [end of ERRORLOG.TXT] =====\r\n"})
        sections.push_back(s);
    EXPECT_EQ(FirstMissingInOrder(report, sections), "") << report.substr(0, 3000);
    // The ordered search cannot notice a line too many, so this count proves that there is no
    // access line for abort, division and SIGBUS, and just one for the null accesses.
    EXPECT_EQ(Count(report, "location "), *c.accessLine ? 1u : 0u);
    EXPECT_EQ(Count(report, " was sent by process "), 0u);   // abort() sends SIGABRT to itself
    // The explicit length 8 keeps the zero byte in the expected string; without it the string
    // would end after seven characters.
    EXPECT_EQ(ReadFile(log + "CRASH.DMP").substr(0, 8), std::string("QB5DUMP\0", 8));

    // The reporter runs on its own after the child has ended, so its output may come later than
    // RunChild returns.
    ASSERT_TRUE(WaitForFile(scratch.File("args.txt"), 20s));
    const std::vector<std::string> args = Lines(ReadFile(scratch.File("args.txt")));
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0], reporter);
    EXPECT_EQ(args[1], QB_CRASH_CHILD);
    EXPECT_EQ(args[2], "5.40.000");
    EXPECT_EQ(args[3], "0");
    // The "0x" is cut off before the digits are turned to upper case and put back afterwards,
    // since its x stays small: 0xc0000005 becomes 0xC0000005.
    std::string upper = std::string(c.code).substr(2);
    // toupper is defined only for values of unsigned char and EOF, hence the inner cast.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(args[4], "0x" + upper);   // "0x%8.8X"
}

// abort raises its signal inside the C library, so the faulting module is libc.so.6, while the
// call stack must still lead back to CrashChildAbort. The first field doubles as the test name and
// so may hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Faults, CrashChildTest,
    ::testing::Values(
        CrashCase{"nullread", SIGSEGV, "an Access Violation", "0xc0000005", "Read from", "CrashChildNullRead", "CrashChild"},
        CrashCase{"nullwrite", SIGSEGV, "an Access Violation", "0xc0000005", "Write to", "CrashChildNullWrite", "CrashChild"},
        CrashCase{"abort", SIGABRT, "an Unknown exception type", "0x40000015", "", "CrashChildAbort", "libc.so.6"},
        CrashCase{"divzero", SIGFPE, "an Integer Divide by Zero", "0xc0000094", "", "CrashChildDivideByZero", "CrashChild"},
        CrashCase{"sigbus", SIGBUS, "an In Page Error", "0xc0000006", "", "CrashChildBusError", "CrashChild"}),
    [](const auto& info) { return std::string(info.param.what); });

// Stack overflow, and any fault once the frame is gone: no file, no
// reporter, the same signal. "overflowtop" first touches past the stack's
// end at the top of a frame, 3.5 KiB above the stack pointer.
TEST(CrashHandler, StackOverflowAndFrameGoneWriteNothing)
{
    for (const char* what : {"overflow", "overflowtop", "framegone"}) {
        SCOPED_TRACE(what);
        // A new folder for each kind of fault, so that a file left by one round cannot be blamed
        // on the next.
        TempFolder scratch;
        const std::string log = scratch.File("Log/");
        const ChildResult r = RunChild(what, log, MakeFakeReporter(scratch.Path()), scratch.Path());
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.signal, SIGSEGV);
        EXPECT_FALSE(plat::FileExists(log + "ERRORLOG.TXT"));
        EXPECT_FALSE(plat::FileExists(log + "CRASH.DMP"));
        EXPECT_FALSE(plat::FileExists(scratch.File("args.txt")));
    }
}

// A SIGSEGV sent by another process: the report names the sender (its pid
// is what si_addr would show as a fault address) and claims no access.
TEST(CrashHandler, SignalSentByAnotherProcessNamesTheSender)
{
    TempFolder scratch;
    const std::string log = scratch.File("Log/");
    const ChildResult r = RunChild("sentsegv", log, MakeFakeReporter(scratch.Path()), scratch.Path());
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.signal, SIGSEGV);
    const std::size_t at = r.stderrText.find("sender ");
    ASSERT_NE(at, std::string::npos) << r.stderrText;
    // The child prints the sender's process id on stderr; 7 is the length of "sender ", and strtol
    // stops at the first character that is no digit.
    const long sender = std::strtol(r.stderrText.c_str() + at + 7, nullptr, 10);
    ASSERT_GT(sender, 0);
    const std::string report = ReadFile(log + "ERRORLOG.TXT");
    // 11 is SIGSEGV on Linux. The user is the one running this test, since the processes it starts
    // inherit it.
    const std::string line = "Signal 11 was sent by process " + std::to_string(sender) + " (user " +
                             std::to_string(::getuid()) + "); no instruction of the program faulted.\r\n";
    EXPECT_NE(report.find(line), std::string::npos) << report.substr(0, 2000);
    EXPECT_EQ(Count(report, "caused an access violation"), 0u);
    // The headline still names an Access Violation, as it follows from the signal; only the sender
    // line tells that nothing in the program faulted.
    EXPECT_EQ(report.rfind("CrashChild caused an Access Violation (0xc0000005)", 0), 0u);
    EXPECT_TRUE(WaitForFile(scratch.File("args.txt"), 20s));
}

TEST(CrashHandler, TwoThreadsFaultingAtOnceGiveOneWholeReport)
{
    TempFolder scratch;
    const std::string log = scratch.File("Log/");
    const ChildResult r = RunChild("twothreads", log, MakeFakeReporter(scratch.Path()), scratch.Path());
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.signal, SIGSEGV);
    const std::string report = ReadFile(log + "ERRORLOG.TXT");
    // One headline, one end mark, and that mark at the very end: together they show that the
    // second thread neither wrote a report of its own nor added text to the first one.
    EXPECT_EQ(Count(report, " caused an Access Violation"), 1u);
    EXPECT_EQ(Count(report, "===== [end of ERRORLOG.TXT] ====="), 1u);
    EXPECT_TRUE(report.ends_with("\r\n===== [end of ERRORLOG.TXT] =====\r\n"));
    ASSERT_TRUE(WaitForFile(scratch.File("args.txt"), 20s));
    EXPECT_EQ(Lines(ReadFile(scratch.File("args.txt"))).size(), 5u);
}

// No reporter: the fallback text on stderr names the three files. A log
// folder two levels deep that is missing is made (the report is written); one
// that cannot be made (a level is a file): the second trace line, no
// reporter, same signal.
TEST(CrashHandler, FailuresToStartOrToWrite)
{
    TempFolder scratch;
    const std::string log = scratch.File("Log/");
    // The path leads to no file, so starting the reporter fails after the report is written. The
    // child must still end by its original signal.
    ChildResult r = RunChild("nullread", log, scratch.File("no-such-reporter"), scratch.Path());
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.signal, SIGSEGV);
    EXPECT_TRUE(plat::FileExists(log + "ERRORLOG.TXT"));
    EXPECT_NE(r.stderrText.find("The application has encountered a problem and needs to close.\r\n"
                                "The automatic error report failed to start!\r\nPlease send the files:\r\n\t'" +
                                log + "CRASH.DMP'\r\n\t'" + log + "ERRORLOG.TXT'\r\n\t'" + log +
                                "DEVICEMESSAGES.LOG'\r\nto support@test.example.\r\n\r\nWe are sorry for the inconvenience."),
              std::string::npos)
        << r.stderrText;

    const std::string deep = scratch.File("missing/Log/");
    r = RunChild("nullread", deep, MakeFakeReporter(scratch.Path()), scratch.Path());
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.signal, SIGSEGV);
    EXPECT_EQ(r.stderrText.find("unable to create log dir"), std::string::npos) << r.stderrText;
    EXPECT_EQ(ReadFile(deep + "ERRORLOG.TXT").rfind("CrashChild caused an Access Violation (0xc0000005)", 0), 0u);
    EXPECT_TRUE(WaitForFile(scratch.File("args.txt"), 20s));
    // The last round uses the same scratch folder and expects no args.txt, so the one from this
    // round has to go first.
    plat::RemoveFile(scratch.File("args.txt"));

    // A level that is a plain file stops the folder from being made even for root, which a folder
    // without write permission would not.
    WriteFile(scratch.File("plain-file"), "not a folder");
    const std::string blocked = scratch.File("plain-file/Log/");
    r = RunChild("nullread", blocked, MakeFakeReporter(scratch.Path()), scratch.Path());
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.signal, SIGSEGV);
    EXPECT_NE(r.stderrText.find("Error creating exception report, unable to create log dir"), std::string::npos);
    EXPECT_FALSE(plat::FileExists(blocked + "ERRORLOG.TXT"));
    std::this_thread::sleep_for(200ms);   // a wrongly started reporter would have written by now
    EXPECT_FALSE(plat::FileExists(scratch.File("args.txt")));
}

// A fresh profile: no $XDG_DATA_HOME/TRELAX/Quorbit5/ yet and no "Log"
// setting. The first crash and the first device failure report land in
// $XDG_DATA_HOME/TRELAX/Quorbit5/Log/, whether the folder made at start is
// still there or was removed before the report (the report makes every
// missing level again), and the reporter starts.
TEST(CrashHandler, FirstReportsOnAFreshProfile)
{
    struct Case {
        const char* what;
        bool removedBeforeReport;
        const char* firstLine;
    };
    const Case cases[] = {
        {"nullread", false, "CrashChild caused an Access Violation (0xc0000005)"},
        {"nullread", true, "CrashChild caused an Access Violation (0xc0000005)"},
        {"device", false, "The Halvarex Device failed with an Integer Divide by Zero (0xc0000094) at 0x00ab12cd.\r\n"},
        {"device", true, "The Halvarex Device failed with an Integer Divide by Zero (0xc0000094) at 0x00ab12cd.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.removedBeforeReport ? ", folder removed before the report" : ""));
        TempFolder scratch;
        const std::string data = scratch.File("data");   // missing
        const std::string config = scratch.File("config");
        // Only the config folder is made beforehand; the data folder must stay missing, because
        // making its levels is what is being checked.
        ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
        // Both variables point into the scratch folder, so the child finds no settings there and
        // leaves the user's real profile alone.
        std::vector<std::string> env = {"XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME=" + config};
        if (c.removedBeforeReport) env.push_back("QB_CRASH_CHILD_REMOVE=" + data);
        // The empty log folder argument leaves the choice to the program's default rule, which
        // must lead to the path put together below.
        const ChildResult r = RunChild(c.what, "", MakeFakeReporter(scratch.Path()), scratch.Path(), 0, env);
        ASSERT_TRUE(r.ended);
        // A failure of the device is reported without a crash: the child carries on and exits
        // normally, so the exit code is checked instead of a signal.
        if (std::string(c.what) == "device") {
            EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        } else {
            EXPECT_EQ(r.signal, SIGSEGV) << r.stderrText;
        }
        EXPECT_EQ(r.stderrText.find("unable to create log dir"), std::string::npos) << r.stderrText;
        const std::string log = data + "/TRELAX/Quorbit5/Log/";
        EXPECT_EQ(ReadFile(log + "ERRORLOG.TXT").rfind(c.firstLine, 0), 0u) << r.stderrText;
        struct stat st {};
        ASSERT_EQ(::stat(log.c_str(), &st), 0);
        // The folder is for its owner alone. st_mode also holds the file type, hence the mask.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_TRUE(WaitForFile(scratch.File("args.txt"), 20s));
        const std::vector<std::string> args = Lines(ReadFile(scratch.File("args.txt")));
        ASSERT_EQ(args.size(), 5u);
        // This argument tells the reporter what happened: 0 for a crash of the program, 2 for a
        // failure of the device.
        EXPECT_EQ(args[3], std::string(c.what) == "device" ? "2" : "0");
    }
}

TEST(CrashHandler, DeviceFailureReportAndItsReporterArguments)
{
    TempFolder scratch;
    const std::string log = scratch.File("Log/");
    const ChildResult r = RunChild("device", log, MakeFakeReporter(scratch.Path()), scratch.Path(), 1500);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string report = ReadFile(log + "ERRORLOG.TXT");
    EXPECT_EQ(FirstMissingInOrder(report, {"The Halvarex Device failed with an Integer Divide by Zero (0xc0000094) at 0x00ab12cd.\r\n",
                                           "\r\n\r\nSystem Information:\r\n", "\r\nQuorbit Status:\r\n", "\r\nHw Info:\r\n",
                                           HwText(1500) + "\r\n", "\r\n\r\nModules:\r\n",
                                           "\r\n===== [end of ERRORLOG.TXT] =====\r\n"}),
              "");
    // These sections describe the state of a faulting thread, and here no thread of the program
    // faulted. For the same reason no CRASH.DMP is expected.
    for (const char* absent : {"Registers:", "Bytes at", "Stack:", "Call stack:"})
        EXPECT_EQ(report.find(absent), std::string::npos) << absent;
    EXPECT_FALSE(plat::FileExists(log + "CRASH.DMP"));
    ASSERT_TRUE(WaitForFile(scratch.File("args.txt"), 20s));
    const std::vector<std::string> args = Lines(ReadFile(scratch.File("args.txt")));
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[3], "2");
    // The device address 0x00ab12cd is passed as eight upper-case digits without a prefix, unlike
    // the exception code of a crash, which keeps its "0x".
    EXPECT_EQ(args[4], "00AB12CD");

    // With no reporter to start, the child reports the failure by exit code 4 and is not ended by
    // a signal.
    const ChildResult none = RunChild("device", log, scratch.File("no-such-reporter"), scratch.Path());
    EXPECT_EQ(none.exitCode, 4);
}

TEST(CrashHandler, CodesOfSignalsAndTheirNames)
{
    struct Row {
        int signo, siCode;
        std::uint32_t code;
        const char* name;
    };
    // The signal alone is not enough: si_code decides within it. SIGBUS, for instance, is an In
    // Page Error for a bad address and a Datatype Misalignment for an unaligned one. SIGABRT does
    // get a code, but one without a name of its own.
    const Row rows[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005, "an Access Violation"},
        {SIGBUS, BUS_ADRERR, 0xC0000006, "an In Page Error"},
        {SIGBUS, BUS_ADRALN, 0x80000002, "a Datatype Misalignment"},
        {SIGFPE, FPE_INTDIV, 0xC0000094, "an Integer Divide by Zero"},
        {SIGFPE, FPE_FLTDIV, 0xC000008E, "a Float Divide by Zero"},
        {SIGFPE, FPE_FLTINV, 0xC0000090, "a Float Invalid Operation"},
        {SIGILL, ILL_ILLOPC, 0xC000001D, "an Illegal Instruction"},
        {SIGILL, ILL_PRVOPC, 0xC0000096, "a Privileged Instruction"},
        {SIGABRT, 0, 0x40000015, "an Unknown exception type"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(app::ExceptionCodeOfSignal(row.signo, row.siCode), row.code) << row.name;
        EXPECT_STREQ(app::DescribeExceptionCode(row.code), row.name);
    }
    // None of the rows above yields these two codes, so only the lookup of their names is checked.
    EXPECT_STREQ(app::DescribeExceptionCode(0xC00000FD), "a Stack Overflow");
    EXPECT_STREQ(app::DescribeExceptionCode(0xE06D7363), "a Microsoft C++ Exception");
}

#ifdef QB_CRASH_REPORT_PROGRAM
// The real crash report program (offscreen) after a real crash: it finds the
// same log folder by the same rule (it removes the description an earlier
// report left there) and packs no archive before Send.
TEST(CrashHandler, RealReporterFindsTheLogFolder)
{
    TempFolder scratch;
    const std::string data = scratch.File("data");
    const std::string log = data + "/TRELAX/Quorbit5/Log/";
    // Here the folders must exist before the crash, because the files of an earlier report have to
    // be lying in them.
    ASSERT_EQ(std::system(("mkdir -p '" + log + "' '" + scratch.File("config") + "'").c_str()), 0);
    WriteFile(log + "DEVICEMESSAGES.LOG", "12:00:00 sent 8\r\n");
    WriteFile(log + "ERRORDESC.TXT", "an earlier report's description");
    // The wrapper records the reporter's process id, so that the test can end it.
    const std::string wrapper = scratch.File("reporter.sh");
    // exec replaces the shell but keeps its process id, so the number written by echo is that of
    // the real reporter.
    WriteFile(wrapper, "#!/bin/sh\necho $$ > '" + scratch.File("reporter.pid") + "'\nexec '" QB_CRASH_REPORT_PROGRAM "' \"$@\"\n");
    chmod(wrapper.c_str(), 0700);
    // The reporter inherits the child's environment, so both work out their folders from the same
    // variables; the offscreen platform lets its Qt window open without a display.
    const ChildResult r = RunChild("nullwrite", log, wrapper, scratch.Path(), 100,
                                   {"XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME=" + scratch.File("config"),
                                    "QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.signal, SIGSEGV);
    ASSERT_TRUE(WaitForFile(scratch.File("reporter.pid"), 20s));
    const pid_t reporter = static_cast<pid_t>(std::stol(ReadFile(scratch.File("reporter.pid"))));
    bool removed = false;
    // The loop condition also stores the result: it ends as soon as the old description is gone,
    // or after 60 seconds with removed still false.
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         !(removed = !plat::FileExists(log + "ERRORDESC.TXT")) && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(20ms);
    // The reporter would otherwise stay open waiting for its user. It is ended before the result
    // is checked, so it does not outlive a failed test.
    kill(reporter, SIGTERM);
    EXPECT_TRUE(removed);
    EXPECT_EQ(ReadFile(log + "ERRORLOG.TXT").rfind("CrashChild caused an Access Violation (0xc0000005)", 0), 0u);
    EXPECT_FALSE(plat::FileExists(log + "CrashChild_Error.zip"));
}
#endif

} // namespace
