/*
 * Checks a settings store that keeps a tree of keys with typed values in one text file. Most tests
 * write through one SettingsStore and read through another on the same path, so the file, and not
 * the memory of one object, carries the result. The rest cover several writers, syncing on another
 * thread, damaged files and files that cannot be read or replaced. Log sinks and sync functions
 * installed by a test are process-wide, while the file functions are set on one store.
 */
#include "platform/SettingsStore.h"

#include "platform/DeferredSync.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using plat::SettingsStore;
using plat::SettingType;

namespace {

constexpr char kRoot[] = "Software\\TRELAX\\Quorbit5";

TEST(SettingsStore, TypedValuesAndTypeMismatch) {
    qbtest::TestFolder dir;
    SettingsStore store(dir.File("quorbit5/settings.reg"));   // the folder is created
    const std::string key = std::string(kRoot) + "\\Settings";
    // A zero byte, a line break and a quote are included because they would damage a text file if
    // they were stored unescaped.
    const std::uint8_t blob[] = {0x00, 0xFF, 0x10, '\n', '"'};
    // The last byte, 0xE9, is not valid UTF-8 on its own, so strings have to survive as plain
    // bytes.
    ASSERT_TRUE(store.SetString(key, "Name", "a \"quoted\" \\ text\nwith\r\tbytes \x01\xE9"));
    ASSERT_TRUE(store.SetDword(key, "Count", 0xDEADBEEF));
    ASSERT_TRUE(store.SetBinary(key, "Blob", blob, sizeof blob));
    // A null pointer is accepted with size 0. The value must then read back as present but empty,
    // not as absent.
    ASSERT_TRUE(store.SetBinary(key, "Empty", nullptr, 0));

    SettingsStore reopened(store.FilePath());
    EXPECT_EQ(reopened.GetString(key, "Name"), "a \"quoted\" \\ text\nwith\r\tbytes \x01\xE9");
    EXPECT_EQ(reopened.GetDword(key, "Count"), 0xDEADBEEFu);
    EXPECT_EQ(reopened.GetBinary(key, "Blob"), std::vector<std::uint8_t>(blob, blob + sizeof blob));
    EXPECT_EQ(reopened.GetBinary(key, "Empty"), std::vector<std::uint8_t>{});

    // Asking for the wrong type gives the same empty result as a missing value; nothing is
    // converted.
    EXPECT_EQ(reopened.GetDword(key, "Name"), std::nullopt);
    EXPECT_EQ(reopened.GetString(key, "Count"), std::nullopt);
    EXPECT_EQ(reopened.GetString(key, "Absent"), std::nullopt);
    EXPECT_EQ(reopened.GetString("Software\\Nothing", "Name"), std::nullopt);
    // The default also covers a type mismatch: "Count" exists here, but as a dword.
    EXPECT_EQ(reopened.GetString(key, "Count", "fallback"), "fallback");
    EXPECT_EQ(reopened.GetDword(key, "Absent", 7u), 7u);
}

TEST(SettingsStore, KeysAndNamesIgnoreCaseAndKeepFirstCase) {
    qbtest::TestFolder dir;
    SettingsStore store(dir.File("settings.reg"));
    ASSERT_TRUE(store.SetDword("Software\\TRELAX\\Quorbit5\\DevicePingSetting", "Interval", 1));
    // This updates the value written above instead of adding a second one. The listings below show
    // a single entry that still has its first spelling.
    ASSERT_TRUE(store.SetDword("SOFTWARE\\trelax\\QUORBIT5\\devicepingsetting", "INTERVAL", 2));
    EXPECT_EQ(store.GetDword("software\\Trelax\\quorbit5\\DEVICEPINGSETTING", "interval"), 2u);
    // Only a deeper key was written, so its parents must have come into being with it.
    EXPECT_TRUE(store.KeyExists("software\\trelax"));
    EXPECT_TRUE(store.ValueExists("Software\\TRELAX\\Quorbit5\\DevicePingSetting", "interval"));
    EXPECT_EQ(store.EnumKeys("software\\trelax\\quorbit5"), std::vector<std::string>{"DevicePingSetting"});
    auto values = store.EnumValues("Software\\TRELAX\\Quorbit5\\DevicePingSetting");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "Interval");
}

TEST(SettingsStore, EnumerationKeepsOrderWritten) {
    qbtest::TestFolder dir;
    SettingsStore store(dir.File("settings.reg"));
    for (const char* sub : {"Zeta", "Alpha", "Mid"}) ASSERT_TRUE(store.CreateKey(std::string(kRoot) + "\\" + sub));
    ASSERT_TRUE(store.SetString(kRoot, "b", "1"));
    ASSERT_TRUE(store.SetDword(kRoot, "a", 2));
    ASSERT_TRUE(store.SetBinary(kRoot, "c", "x", 1));
    // Overwriting must not move the value to the end: the order stays b, a, c and does not become
    // a, c, b.
    ASSERT_TRUE(store.SetString(kRoot, "b", "changed"));   // keeps its place

    SettingsStore reopened(store.FilePath());
    EXPECT_EQ(reopened.EnumKeys(kRoot), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    auto values = reopened.EnumValues(kRoot);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "b");
    EXPECT_EQ(values[0].type, SettingType::String);
    EXPECT_EQ(values[1].name, "a");
    EXPECT_EQ(values[1].type, SettingType::Dword);
    EXPECT_EQ(values[2].name, "c");
    EXPECT_EQ(values[2].type, SettingType::Binary);
    EXPECT_TRUE(reopened.EnumKeys("Software\\Absent").empty());
}

TEST(SettingsStore, RecursiveDeleteSurvivesRestart) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("settings.reg");
    {
        SettingsStore store(path);
        // This one call creates A and Deep as well, so the delete below has several levels to
        // remove.
        ASSERT_TRUE(store.SetDword("Software\\TRELAX\\Quorbit5\\A\\Deep\\Deeper", "x", 1));
        ASSERT_TRUE(store.SetDword("Software\\TRELAX\\Quorbit5", "Version", 540));
        ASSERT_TRUE(store.SetDword("Software\\TRELAX\\Other", "keep", 3));
        EXPECT_TRUE(store.DeleteKey("software\\trelax\\quorbit5"));
        EXPECT_FALSE(store.DeleteKey("Software\\TRELAX\\Quorbit5"));   // already gone
        EXPECT_FALSE(store.DeleteKey(""));                              // never the root
    }
    // A second store on the same path shows that the deletion reached the file and did not only
    // change memory.
    SettingsStore store(path);
    EXPECT_FALSE(store.KeyExists("Software\\TRELAX\\Quorbit5"));
    EXPECT_FALSE(store.KeyExists("Software\\TRELAX\\Quorbit5\\A\\Deep"));
    EXPECT_EQ(store.GetDword("Software\\TRELAX\\Other", "keep"), 3u);
    EXPECT_EQ(store.EnumKeys("Software\\TRELAX"), std::vector<std::string>{"Other"});

    EXPECT_TRUE(store.DeleteValue("Software\\TRELAX\\Other", "KEEP"));
    EXPECT_FALSE(store.DeleteValue("Software\\TRELAX\\Other", "keep"));
    EXPECT_TRUE(store.KeyExists("Software\\TRELAX\\Other"));   // an empty key stays
}

TEST(SettingsStore, SeesChangesOfAnotherStoreObject) {
    qbtest::TestFolder dir;
    SettingsStore a(dir.File("settings.reg"));
    SettingsStore b(dir.File("settings.reg"));
    ASSERT_TRUE(a.SetString(kRoot, "v", "1"));
    // The second store was made before this value was written, so it has to notice that the file
    // changed since then.
    EXPECT_EQ(b.GetString(kRoot, "v"), "1");
    ASSERT_TRUE(b.SetString(kRoot, "v", "22"));
    EXPECT_EQ(a.GetString(kRoot, "v"), "22");
    // This change must be made on top of the other store's "22". Writing out an older view of the
    // file would bring back "1".
    ASSERT_TRUE(a.SetString(kRoot, "w", "3"));
    EXPECT_EQ(b.GetString(kRoot, "v"), "22");
    EXPECT_EQ(b.GetString(kRoot, "w"), "3");
}

// A write returns with the new contents in place for every reader, and the
// wait for the disk (which can take seconds when it is busy) happens on
// another thread, for the settings file and its folder entry.
TEST(SettingsStore, AWriteLeavesTheWaitForTheDiskToAnotherThread) {
    qbtest::TestFolder dir;
    const std::string file = dir.File("settings.reg");
    // The hook fills this list from another thread, so access goes through the mutex.
    struct Synced {
        std::mutex mutex;
        std::vector<std::pair<std::string, std::thread::id>> calls;
    } synced;
    // The hook stands in for the real sync and reports success with 0. It receives only a
    // descriptor, so the path comes from the link in /proc/self/fd.
    plat::SetSyncFunctionForTesting([&synced](int fd) {
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target.data(), target.size());
        // readlink adds no terminating zero and returns -1 on failure, so the string is cut to the
        // returned length, or to nothing.
        target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        std::lock_guard<std::mutex> lock(synced.mutex);
        synced.calls.emplace_back(target, std::this_thread::get_id());
        return 0;
    });
    SettingsStore a(file);
    SettingsStore b(file);
    for (std::uint32_t i = 0; i < 20; ++i) {
        ASSERT_TRUE(a.SetDword(kRoot, "n", i));
        // The other store must see each value at once, before anything has waited for pending
        // syncs.
        EXPECT_EQ(b.GetDword(kRoot, "n"), i);
    }
    // Pending syncs have to go through the hook while it is still installed, or the checks below
    // could miss a path. The hook is cleared afterwards because it refers to the local list.
    plat::SyncPending();
    plat::SetSyncFunctionForTesting({});

    std::lock_guard<std::mutex> lock(synced.mutex);
    bool fileSynced = false;
    bool folderSynced = false;
    for (const auto& [path, thread] : synced.calls) {
        EXPECT_NE(thread, std::this_thread::get_id()) << path;
        fileSynced = fileSynced || path == file;
        // The link target of a folder has no trailing slash, while FolderOf returns one, so both
        // forms are accepted.
        folderSynced = folderSynced || path + "/" == plat::FolderOf(file) || path == plat::FolderOf(file);
    }
    EXPECT_TRUE(fileSynced);
    EXPECT_TRUE(folderSynced);
    // Twenty writes in a row need not be twenty waits, but never more.
    EXPECT_LE(synced.calls.size(), 40u);
}

TEST(SettingsStore, TwoProcessesWritingConcurrentlyLoseNothing) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("settings.reg");
    constexpr int kPerProcess = 40;
    // The store is made inside the lambda, so after the fork each process has its own and they
    // meet only in the file.
    auto writeMany = [&](const char* prefix) {
        SettingsStore store(path);
        bool ok = true;
        // SetDword stands to the left of && so that it still runs after an earlier failure; only
        // the final result remembers that failure.
        for (int i = 0; i < kPerProcess; ++i)
            ok = store.SetDword(kRoot, std::string(prefix) + std::to_string(i), static_cast<std::uint32_t>(i)) && ok;
        return ok;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves with _exit so that it neither runs the rest of the test nor the exit
    // handlers inherited from the parent.
    if (child == 0) _exit(writeMany("child") ? 0 : 1);
    EXPECT_TRUE(writeMany("parent"));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    SettingsStore store(path);
    // Both processes write 40 different names, so the total must be 80. If one saved an outdated
    // view of the file, values of the other would be gone.
    EXPECT_EQ(store.EnumValues(kRoot).size(), 2u * kPerProcess);
    for (int i = 0; i < kPerProcess; ++i) {
        EXPECT_EQ(store.GetDword(kRoot, "child" + std::to_string(i)), static_cast<std::uint32_t>(i));
        EXPECT_EQ(store.GetDword(kRoot, "parent" + std::to_string(i)), static_cast<std::uint32_t>(i));
    }
}

TEST(SettingsStore, CorruptFileIsReportedTreatedAsEmptyAndKept) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("settings.reg");
    // The header and the key line are well formed and only the value lacks its closing quote. The
    // key must still not appear, since a file that is partly readable counts as empty.
    const std::string garbage = "QUORBIT5 SETTINGS 1\n[Software\\\\X]\n\"unterminated=\x01\xFF\n";
    ASSERT_TRUE(plat::WriteFileAtomic(path, garbage));
    std::vector<std::string> warnings;
    auto previous = plat::SetLogSink([&](plat::LogLevel, const std::string& text) { warnings.push_back(text); });

    SettingsStore store(path);
    EXPECT_FALSE(store.KeyExists("Software\\X"));
    EXPECT_TRUE(store.EnumKeys("").empty());
    EXPECT_EQ(plat::ReadFileText(path).value_or(""), garbage);   // reading destroys nothing
    // The first change starts from an empty store, and the damaged text is kept next to the new
    // file with ".bad" added to its name.
    ASSERT_TRUE(store.SetDword(kRoot, "Version", 1));
    // The sink refers to the local list of warnings, so the previous one is put back before the
    // list goes away.
    plat::SetLogSink(previous);

    EXPECT_FALSE(warnings.empty());
    EXPECT_EQ(plat::ReadFileText(path + ".bad").value_or(""), garbage);
    EXPECT_EQ(SettingsStore(path).GetDword(kRoot, "Version"), 1u);
}

TEST(SettingsStore, BadFilesOfEveryShapeDoNotCrash) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("settings.reg");
    auto previous = plat::SetLogSink([](plat::LogLevel, const std::string&) {});
    // After the plain text come a value before any key, an empty key name, nine hex digits for a
    // 32-bit number, an odd count of hex digits, an unknown escape, a hex escape with one digit,
    // and zero bytes. The last string needs its explicit length, because a literal would otherwise
    // end at the first zero.
    for (const std::string& text :
         {std::string("not a settings file"), std::string("QUORBIT5 SETTINGS 1\n\"v\"=\"no key\"\n"),
          std::string("QUORBIT5 SETTINGS 1\n[]\n"), std::string("QUORBIT5 SETTINGS 1\n[A]\n\"v\"=dword:123456789\n"),
          std::string("QUORBIT5 SETTINGS 1\n[A]\n\"v\"=hex:abc\n"), std::string("QUORBIT5 SETTINGS 1\n[A]\n\"v\"=\"\\q\"\n"),
          std::string("QUORBIT5 SETTINGS 1\n[A\\x4]\n"), std::string("\0\0\0", 3)}) {
        ASSERT_TRUE(plat::WriteFileAtomic(path, text));
        SettingsStore store(path);
        // Several of these texts hold a good [A] line before the bad one, so this also shows that
        // nothing read before the error is kept.
        EXPECT_TRUE(store.EnumKeys("").empty()) << text;
        EXPECT_EQ(store.GetDword("A", "v"), std::nullopt) << text;
    }
    plat::SetLogSink(previous);
}

TEST(SettingsStore, UnwritableFileFailsAndChangesNothing) {
    qbtest::TestFolder dir;
    const std::string folder = dir.File("ro");
    ASSERT_TRUE(plat::MakeFolders(folder));
    const std::string path = folder + "/settings.reg";
    ASSERT_TRUE(SettingsStore(path).SetDword(kRoot, "a", 1));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // The lock file is made beforehand and opened up to all users, because an unprivileged process
    // could not create it in the read-only folder. The write then fails at replacing the settings
    // file and not already at the lock.
    ASSERT_TRUE(plat::WriteFileAtomic(path + ".lock", ""));
    ASSERT_EQ(::chmod((path + ".lock").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::string before = plat::ReadFileText(path).value_or("");
    EXPECT_TRUE(qbtest::RunUnprivileged([&] {
        auto previous = plat::SetLogSink([](plat::LogLevel, const std::string&) {});
        SettingsStore store(path);
        // A refused write must leave no trace in memory either: "b" stays absent and "a" keeps its
        // value in the same store object.
        bool ok = store.GetDword(kRoot, "a") == 1u && !store.SetDword(kRoot, "b", 2) &&
                  !store.ValueExists(kRoot, "b") && store.GetDword(kRoot, "a") == 1u;
        plat::SetLogSink(previous);
        return ok;
    }));
    EXPECT_EQ(plat::ReadFileText(path).value_or(""), before);
    // The exact listing shows that no temporary file was left behind.
    EXPECT_EQ(plat::ListFolder(folder), (std::vector<std::string>{"settings.reg", "settings.reg.lock"}));
}

TEST(SettingsStore, UnreadableFileRefusesChangesAndStaysUntouched) {
    // Only a file that does not exist is an empty store. A file that is
    // there but cannot be opened or read is never replaced by one value.
    struct Case {
        const char* what;
        int openErrno;   // 0: the file opens
        int readErrno;   // 0: the file reads
    };
    // Each row makes one step fail. A zero passes that step to the real call, so the last row
    // opens the file properly and fails on the first read.
    const Case cases[] = {
        {"permission denied", EACCES, 0},
        {"too many open files", EMFILE, 0},
        {"input/output error on open", EIO, 0},
        {"input/output error on read", 0, EIO},
    };
    for (const Case& c : cases) {
        qbtest::TestFolder dir;
        const std::string path = dir.File("settings.reg");
        ASSERT_TRUE(SettingsStore(path).SetDword(kRoot, "a", 1));
        ASSERT_TRUE(SettingsStore(path).SetString(kRoot, "b", "kept"));
        const std::string before = plat::ReadFileText(path).value_or("");
        std::vector<std::string> errors;
        auto previous = plat::SetLogSink([&](plat::LogLevel level, const std::string& text) {
            if (level == plat::LogLevel::Error) errors.push_back(text);
        });
        SettingsStore store(path);
        // The replacements fail the way the system calls do, with -1 and errno set, so the store
        // can build its message from errno.
        store.SetFileFunctionsForTesting(
            [&](const char* file, int flags) {
                if (c.openErrno == 0) return ::open(file, flags);
                errno = c.openErrno;
                return -1;
            },
            [&](int fd, void* buffer, std::size_t size) -> long {
                if (c.readErrno == 0) return ::read(fd, buffer, size);
                errno = c.readErrno;
                return -1;
            });
        EXPECT_FALSE(store.SetDword(kRoot, "c", 3)) << c.what;
        // The sink is put back before the next refused changes, so the count below covers the one
        // failed SetDword only.
        plat::SetLogSink(previous);
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        // The message must carry the system's text for the errno that was injected, whichever of
        // the two steps failed.
        EXPECT_NE(errors[0].find(std::strerror(c.openErrno ? c.openErrno : c.readErrno)), std::string::npos)
            << errors[0];
        EXPECT_FALSE(store.DeleteValue(kRoot, "a")) << c.what;
        EXPECT_FALSE(store.CreateKey(std::string(kRoot) + "\\New")) << c.what;
        EXPECT_EQ(plat::ReadFileText(path).value_or(""), before) << c.what;
        // The lock file comes from the ordinary writes above. A ".bad" copy here would mean that
        // an unreadable file had been taken for a damaged one.
        EXPECT_EQ(plat::ListFolder(dir.Path()), (std::vector<std::string>{"settings.reg", "settings.reg.lock"}))
            << c.what;
        // Once the file reads again, the change is made on its contents.
        store.SetFileFunctionsForTesting({}, {});
        EXPECT_TRUE(store.SetDword(kRoot, "c", 3)) << c.what;
        SettingsStore again(path);
        EXPECT_EQ(again.GetDword(kRoot, "a"), 1u) << c.what;
        EXPECT_EQ(again.GetString(kRoot, "b"), "kept") << c.what;
        EXPECT_EQ(again.GetDword(kRoot, "c"), 3u) << c.what;
    }
}

TEST(SettingsStore, MissingFileIsAnEmptyStore) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("settings.reg");
    SettingsStore store(path);
    int opens = 0;
    store.SetFileFunctionsForTesting(
        [&](const char* file, int flags) {
            ++opens;
            return ::open(file, flags);
        },
        {});
    EXPECT_FALSE(store.KeyExists(kRoot));
    EXPECT_TRUE(store.SetDword(kRoot, "a", 1));
    // This proves that the store went through the replaced open, so the results above come from a
    // real attempt to open a file that was not there.
    EXPECT_GT(opens, 0);
    EXPECT_EQ(SettingsStore(path).GetDword(kRoot, "a"), 1u);
}

TEST(SettingsStore, ExportTextNamesKeyAndSubKeys) {
    qbtest::TestFolder dir;
    SettingsStore store(dir.File("settings.reg"));
    // 0x2A is written as eight lowercase hex digits, "0000002a", whatever the size of the number.
    ASSERT_TRUE(store.SetDword("Software\\TRELAX\\Quorbit5\\Page", "Width", 0x2A));
    ASSERT_TRUE(store.SetString("Software\\TRELAX\\Other", "x", "y"));
    const std::string text = store.ExportText("software\\trelax\\quorbit5");
    // The key is found without regard to case, but the text shows the stored spelling. The four
    // backslashes in this literal stand for two in the text, because the format doubles each
    // separator.
    EXPECT_NE(text.find("Software\\\\TRELAX\\\\Quorbit5\\\\Page"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Width\"=dword:0000002a"), std::string::npos) << text;
    EXPECT_EQ(text.find("Other"), std::string::npos) << text;
    EXPECT_EQ(store.ExportText("Software\\Absent"), "");
}

TEST(SettingsStore, UserStoreFollowsTestingPath) {
    qbtest::TestFolder dir;
    // The path is shared by the whole process, so User() works on whichever path was set last.
    SettingsStore::SetUserPathForTesting(dir.File("user.reg"));
    EXPECT_EQ(SettingsStore::User().FilePath(), dir.File("user.reg"));
    ASSERT_TRUE(SettingsStore::User().SetDword(kRoot, "Version", 5));
    EXPECT_EQ(SettingsStore(dir.File("user.reg")).GetDword(kRoot, "Version"), 5u);
    SettingsStore::SetUserPathForTesting(dir.File("other.reg"));
    // After the switch nothing of the first file may show through, although "Version" was written
    // through User() just before.
    EXPECT_EQ(SettingsStore::User().GetDword(kRoot, "Version"), std::nullopt);
    EXPECT_NE(SettingsStore::DefaultPath().find("quorbit5/settings.reg"), std::string::npos);
}

} // namespace
