// Files that are not what a reader expects (a FIFO, a folder, a link, one
// too large), and the program's private folders of each user.

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MappedFile.h"
#include "platform/NamedLock.h"
#include "platform/SettingsStore.h"

#include "TestFolder.h"
#include "support/FifoGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filekinds_test {

constexpr char kRoot[] = "Software\\TRELAX\\Quorbit5";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every platform reader refuses a FIFO at once, with the text that says so.
TEST(FileKinds, EveryReaderRefusesAFifoWithoutWaiting) {
    struct Reader {
        const char* name;
        std::function<std::string(const std::string&)> read;   // the error text; "" when it read
    };
    const Reader readers[] = {
        {"ReadFileBytes",
         [](const std::string& path) {
             std::string error;
             return plat::ReadFileBytes(path, 1 << 20, &error) ? std::string() : error;
         }},
        {"ReadFileText",
         [](const std::string& path) {
             std::string error;
             return plat::ReadFileText(path, UINT64_MAX, &error) ? std::string() : error;
         }},
        {"OpenRegularFileStream",
         [](const std::string& path) {
             std::string error;
             std::FILE* f = plat::OpenRegularFileStream(path, &error);
             if (f) std::fclose(f);
             return f ? std::string() : error;
         }},
        {"FileStream",
         [](const std::string& path) {
             try {
                 plat::FileStream stream(path, plat::FileStream::Mode::Read);
                 return std::string();
             } catch (const plat::ArchiveError& e) {
                 return std::string(e.what());
             }
         }},
        {"MappedFile",
         [](const std::string& path) {
             plat::MappedFile file;
             return file.Open(path, false) ? std::string() : plat::NotRegularFileText(path);
         }},
        {"SettingsStore",
         [](const std::string& path) {
             auto previous = plat::SetLogSink([](plat::LogLevel, const std::string&) {});
             plat::SettingsStore store(path);
             const bool read = store.GetString(kRoot, "Version").has_value();
             const plat::SettingsProblem problem = store.LoadProblem();
             plat::SetLogSink(previous);
             return read ? std::string() : problem.text;
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        qbtest::TestFolder dir;
        qbtest::FifoGuard fifo(dir.File("file.stp"));
        ASSERT_TRUE(fifo.Made());
        const std::string error = fifo.Run([&] { return r.read(fifo.Path()); });
        EXPECT_FALSE(fifo.Blocked()) << "the reader waited for a writer";
        EXPECT_TRUE(Contains(error, fifo.Path() + " is not a regular file")) << error;
        struct stat st{};
        ASSERT_EQ(::lstat(fifo.Path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));   // left as it was
    }
}

TEST(FileKinds, CheckedOpenTakesOnlyRegularFiles) {
    qbtest::TestFolder dir;
    const std::string file = dir.File("a.bin");
    ASSERT_TRUE(plat::WriteFileAtomic(file, "abc"));
    std::string error;
    int fd = plat::OpenRegularFile(file, O_RDONLY, &error);
    ASSERT_GE(fd, 0) << error;
    // The descriptor blocks again as usual and closes on exec.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);

    EXPECT_EQ(plat::OpenRegularFile(dir.Path(), O_RDONLY, &error), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(error, dir.Path() + " is not a regular file");
    EXPECT_EQ(plat::OpenRegularFile("/dev/null", O_RDONLY, &error), -1);
    EXPECT_EQ(error, "/dev/null is not a regular file");
    EXPECT_EQ(plat::OpenRegularFile(dir.File("none"), O_RDONLY, &error), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(error, dir.File("none") + ": No such file or directory");
    // A file read whole may not be larger than asked.
    EXPECT_FALSE(plat::ReadFileBytes(file, 2, &error));
    EXPECT_EQ(error, file + " is larger than 2 bytes");
    EXPECT_EQ(plat::ReadFileText(file, 3, &error), "abc");

    EXPECT_TRUE(plat::PathExists(dir.Path()));
    EXPECT_FALSE(plat::PathExists(dir.File("none")));
}

// The settings file's problems, each with its kind and a text that names the file.
TEST(FileKinds, SettingsProblemsHaveAKindAndAText) {
    using Kind = plat::SettingsProblem::Kind;
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        Kind kind;
        const char* cause;
    };
    const Case cases[] = {
        {"absent", [](const std::string&) {}, Kind::None, ""},
        {"good",
         [](const std::string& path) { ASSERT_TRUE(plat::SettingsStore(path).SetDword(kRoot, "a", 1)); },
         Kind::None, ""},
        {"damaged",
         [](const std::string& path) { ASSERT_TRUE(plat::WriteFileAtomic(path, "QUORBIT5 SETTINGS 1\n[A\n")); },
         Kind::Damaged, " is damaged and is ignored"},
        {"oversized",
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ftruncate(fd, (64 << 20) + 1), 0);   // sparse: no disk used
             ::close(fd);
         },
         Kind::TooLarge, " is larger than 64 MiB"},
        {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }, Kind::NotRegular,
         " is not a regular file"},
        {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, Kind::NotRegular,
         " is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qbtest::TestFolder dir;
        const std::string path = dir.File("settings.reg");
        c.make(path);
        auto previous = plat::SetLogSink([](plat::LogLevel, const std::string&) {});
        plat::SettingsStore store(path);
        const plat::SettingsProblem problem = store.LoadProblem();
        // A file that is not settings text and cannot be kept aside is never replaced.
        const bool changed = store.SetDword(kRoot, "b", 2);
        plat::SetLogSink(previous);
        EXPECT_EQ(problem.kind, c.kind);
        if (c.kind == Kind::None) {
            EXPECT_EQ(problem.text, "");
            EXPECT_TRUE(changed);
        } else {
            EXPECT_EQ(problem.text.rfind("The settings file " + path + c.cause, 0), 0u) << problem.text;
        }
        if (c.kind == Kind::TooLarge || c.kind == Kind::NotRegular) {
            EXPECT_FALSE(changed);
            EXPECT_EQ(plat::FileSize(path + ".bad"), std::nullopt);
        }
    }
    // A file that cannot be opened: the text names the file and the system's reason.
    qbtest::TestFolder dir;
    const std::string path = dir.File("settings.reg");
    ASSERT_TRUE(plat::SettingsStore(path).SetDword(kRoot, "a", 1));
    plat::SettingsStore store(path);
    store.SetFileFunctionsForTesting([](const char*, int) { errno = EACCES; return -1; }, {});
    const plat::SettingsProblem problem = store.LoadProblem();
    EXPECT_EQ(problem.kind, Kind::Unreadable);
    EXPECT_EQ(problem.text, "Cannot open the settings file " + path + ": Permission denied");
    // Once it reads again the problem is gone.
    store.SetFileFunctionsForTesting({}, {});
    EXPECT_EQ(store.LoadProblem().kind, Kind::None);
}

// A settings file that is a link (to a dotfiles folder, say) stays a link;
// the change goes to the file it leads to.
TEST(FileKinds, LinkedSettingsFileStaysALink) {
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative link" : "absolute link");
        qbtest::TestFolder dir;
        ASSERT_TRUE(plat::MakeFolders(dir.File("dotfiles")));
        ASSERT_TRUE(plat::MakeFolders(dir.File("config")));
        const std::string target = dir.File("dotfiles/settings.reg");
        const std::string link = dir.File("config/settings.reg");
        ASSERT_TRUE(plat::WriteFileAtomic(target, "QUORBIT5 SETTINGS 1\n"));
        ASSERT_EQ(::symlink(relative ? "../dotfiles/settings.reg" : target.c_str(), link.c_str()), 0);

        plat::SettingsStore store(link);
        ASSERT_TRUE(store.SetString(kRoot, "Version", "5.0"));
        ASSERT_TRUE(store.SetDword(kRoot, "DiscoveryScope", 1));

        struct stat st{};
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        const std::string written = plat::ReadFileText(target).value_or("");
        EXPECT_TRUE(Contains(written, "\"Version\"=\"5.0\"")) << written;
        EXPECT_TRUE(Contains(written, "\"DiscoveryScope\"=dword:00000001")) << written;
        EXPECT_EQ(plat::SettingsStore(link).GetDword(kRoot, "DiscoveryScope"), 1u);
        // Nothing left beside the link but its lock.
        EXPECT_EQ(plat::ListFolder(dir.File("config")),
                  (std::vector<std::string>{"settings.reg", "settings.reg.lock"}));
    }
}

// Sets an environment variable (or unsets it: null) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        value ? (void)::setenv(name, value, 1) : (void)::unsetenv(name);
    }
    ~ScopedEnv() { had_ ? (void)::setenv(name_, old_.c_str(), 1) : (void)::unsetenv(name_); }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A shared folder like /tmp (everyone may make entries, sticky) standing in
// for /tmp and $TMPDIR.
struct SharedTemp {
    qbtest::TestFolder dir;
    std::string base = dir.File("tmp");
    SharedTemp() {
        ::mkdir(base.c_str(), 0700);
        ::chmod(base.c_str(), 01777);
        plat::SetRuntimeBaseForTesting(base);
    }
    ~SharedTemp() { plat::SetRuntimeBaseForTesting({}); }
};

TEST(PrivateFolders, MadeForThisUserOnly) {
    SharedTemp tmp;
    const std::string uid = std::to_string(::getuid());
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        std::string error;
        EXPECT_EQ(plat::RuntimeFolder(&error), tmp.base + "/quorbit5-" + uid + "/") << error;
    }
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", tmp.dir.Path().c_str());
        EXPECT_EQ(plat::RuntimeFolder(), tmp.dir.Path() + "quorbit5/");
    }
    {
        ScopedEnv temp("TMPDIR", tmp.base.c_str());
        EXPECT_EQ(plat::PrivateTempFolder(), tmp.base + "/QuorbitTemp-" + uid + "/");
    }
    for (const std::string& folder :
         {tmp.base + "/quorbit5-" + uid, tmp.dir.Path() + "quorbit5", tmp.base + "/QuorbitTemp-" + uid}) {
        struct stat st{};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
        EXPECT_EQ(st.st_uid, ::getuid()) << folder;
    }
}

// What is at the folder's name when it is not this user's private folder.
TEST(PrivateFolders, AnythingElseAtTheNameIsRefusedWithItsCause) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder, const std::string& base)> plant;
        const char* cause;
    };
    const Case cases[] = {
        {"link to a folder of ours",
         [](const std::string& folder, const std::string& base) {
             ASSERT_EQ(::mkdir((base + "/elsewhere").c_str(), 0700), 0);
             ASSERT_EQ(::symlink((base + "/elsewhere").c_str(), folder.c_str()), 0);
         },
         " is a symbolic link, not a folder of its own"},
        {"open to others",
         [](const std::string& folder, const std::string&) {
             ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
         },
         " is open to other users (mode 0755, not 0700)"},
        {"a file",
         [](const std::string& folder, const std::string&) { ASSERT_TRUE(plat::WriteFileAtomic(folder, "")); },
         " is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedTemp tmp;
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        const std::string folder = tmp.base + "/quorbit5-" + std::to_string(::getuid());
        c.plant(folder, tmp.base);
        std::string error;
        EXPECT_EQ(plat::RuntimeFolder(&error), "");
        EXPECT_EQ(error, "The folder " + folder + c.cause);
        // A lock that cannot be tried says why, not that another copy holds it.
        plat::NamedLock lock("QuorbitTestLock");
        EXPECT_FALSE(lock.TryAcquire());
        EXPECT_EQ(lock.Problem(), "The folder " + folder + c.cause);
    }
}

// A second user on the machine: neither one's locks stop the other, and a
// folder the other made at this user's name is refused, not used.
TEST(PrivateFolders, SecondUserHasLocksOfItsOwn) {
    SharedTemp tmp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const std::string name = "halvarex_sim_mutex_test-" + std::to_string(::getpid());
    plat::NamedLock mine(name);
    ASSERT_TRUE(mine.TryAcquire()) << mine.Problem();
    // The old fixed lock names in the shared folder, planted by this user.
    ASSERT_TRUE(plat::WriteFileAtomic(tmp.base + "/quorbit5-" + name + ".lock", ""));
    EXPECT_TRUE(qbtest::RunUnprivileged([&] {
        plat::NamedLock theirs(name);
        const bool ok = theirs.TryAcquire();
        if (!ok) std::fprintf(stderr, "second user refused: %s\n", theirs.Problem().c_str());
        return ok;
    }));
    if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to plant";
    // Root plants the folder the user nobody would use.
    const std::string planted = tmp.base + "/quorbit5-65534";
    std::error_code ec;
    std::filesystem::remove_all(planted, ec);
    ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0);
    EXPECT_TRUE(qbtest::RunUnprivileged([&] {
        plat::NamedLock theirs(name);
        return !theirs.TryAcquire() &&
               theirs.Problem() == "The folder " + planted + " belongs to another user (uid 0)";
    }));
}

} // namespace filekinds_test
