/*
 * Path handling, the user's standard folders, and reading and replacing whole files over POSIX
 * calls. Whole files are read through OpenRegularFile, which turns away folders, pipes and
 * devices. A file is replaced by filling a temporary one from CreateTempBeside and renaming it, so
 * a reader of the path finds the old contents or the new, not a mixture; the sync is then done at
 * once or left to SyncLater. Failures come back as false, -1, nullopt or an empty string, often
 * with errno or an error text for the cause.
 */
#include "platform/Files.h"

#include "platform/DeferredSync.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

namespace plat {

namespace {

std::string FilesWithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// An environment variable that names an absolute path, or "".
std::string FilesAbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || v[0] != '/') return {};
    return v;
}

// Syncs the folder entry of path so a rename survives a power cut.
void FilesSyncFolderOf(const std::string& path) {
    std::string folder = FolderOf(path);
    // A path without a slash lies in the current folder, and open does not accept an empty name.
    if (folder.empty()) folder = "./";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SyncDescriptor(fd);
    ::close(fd);
}

} // namespace

std::string ProgramPath() {
    std::string buffer(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long target without saying so and adds no terminator. A result that fills
    // all 4096 bytes may be cut, so it counts as a failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

namespace {
std::string& ProgramFolderOverride() {
    static std::string folder;
    return folder;
}
} // namespace

void SetProgramFolderForTesting(const std::string& folder) { ProgramFolderOverride() = folder; }

std::string ProgramFolder() {
    if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
    std::string path = ProgramPath();
    return path.empty() ? std::string() : FolderOf(path);
}

std::string TempFolder() {
    std::string dir = FilesAbsoluteEnv("TMPDIR");
    if (!dir.empty() && FolderExists(dir)) return FilesWithSlash(dir);
    return "/tmp/";
}

std::string HomeFolder() {
    std::string home = FilesAbsoluteEnv("HOME");
    if (home.empty()) {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
        std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
        passwd pw{};
        passwd* result = nullptr;
        // getpwuid_r also returns 0 when the user has no entry, and result is null in that case.
        // The strings it finds live in buffer, so home copies the folder before buffer goes away.
        if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
            result->pw_dir && result->pw_dir[0] == '/')
            home = result->pw_dir;
        else
            home = "/tmp";
    }
    return FilesWithSlash(home);
}

std::string ConfigFolder() {
    std::string dir = FilesAbsoluteEnv("XDG_CONFIG_HOME");
    if (!dir.empty()) return FilesWithSlash(dir);
    return HomeFolder() + ".config/";
}

// "$HOME/Documents" style value of user-dirs.dirs, expanded; "" when unusable.
std::string ParseUserDir(const std::string& text, std::string_view key, const std::string& home) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        // The length test comes first so that line[key.size()] exists. Requiring '=' right after
        // the key keeps a longer key with the same beginning from matching, and comment lines
        // starting with # fail the comparison too.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=')
            continue;
        std::string_view value = line.substr(key.size() + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        // The first line with the key decides: an unusable value ends the search with "" and later
        // lines are not tried.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
        value = value.substr(1, value.size() - 2);
        std::string result;
        if (value.substr(0, 5) == "$HOME") {
            std::string_view rest = value.substr(5);
            // Only the whole name $HOME is expanded: "$HOME/Docs" passes, "$HOMEX/Docs" does not.
            if (!rest.empty() && rest.front() != '/') return {};
            result = home;
            // Avoids a double slash: home "/home/u/" and rest "/Docs" give "/home/u/Docs".
            if (!result.empty() && result.back() == '/') result.pop_back();
            result += rest;
        } else if (!value.empty() && value.front() == '/') {
            result = value;
        } else {
            return {};
        }
        // Escaped characters are rare here; a value with any is not used.
        if (result.find('\\') != std::string::npos) return {};
        return result;
    }
    return {};
}

std::string DocumentsFolder() {
    const std::string home = HomeFolder();
    std::string dir;
    // A missing or unreadable file, or one above 1 MiB, leaves dir empty, which leads to the
    // default below.
    if (auto text = ReadFileText(ConfigFolder() + "user-dirs.dirs", 1 << 20))
        dir = ParseUserDir(*text, "XDG_DOCUMENTS_DIR", home);
    // A documents folder equal to the home folder means "not configured".
    if (dir.empty() || FilesWithSlash(dir) == home) dir = home + "Documents";
    MakeFolders(dir);
    return FilesWithSlash(dir);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    // With no folder the name is returned untouched, leading slashes included. Otherwise those are
    // dropped, so "/a" and "/b" give "/a/b".
    if (folder.empty()) return std::string(name);
    std::string result(folder);
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    if (result.back() != '/') result += '/';
    result += name;
    return result;
}

// Keeps the final slash, so a name can be appended directly: "/a/b.txt" gives "/a/", "/b" gives
// "/" and "b.txt" gives "". Callers that open the folder must replace the empty result by "./".
std::string FolderOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}

std::string FileNameOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Looks for the dot in the last component alone, so "/a.d/b" has no extension. The dot is part of
// the result: "x.tar.gz" gives ".gz", and ".profile" gives ".profile".
std::string ExtensionOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return std::string(name.substr(dot));
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    // An inode number is unique only within its device, so both must match. stat follows links,
    // which makes a link and its target the same file; if either path cannot be read, the answer
    // is false.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool FileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool FolderExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path) {
    if (path.empty()) return false;
    if (FolderExists(path)) return true;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash. For "/a/b" the parts are "/a" and then,
        // with pos at npos, the whole "/a/b", after which the loop ends.
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty() || FolderExists(part)) continue;
        // EEXIST is accepted because another process may make the folder after the test above. If
        // a plain file holds the name instead, the final FolderExists reports it.
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return FolderExists(path);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::uint64_t> FreeDiskSpace(const std::string& path) {
    struct statvfs vfs{};
    if (::statvfs(path.c_str(), &vfs) != 0) return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, without those reserved for root, in units
    // of f_frsize: 1000 blocks of 4096 bytes are 4,096,000 bytes.
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting by bytes makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string NotRegularFileText(const std::string& path) { return path + " is not a regular file"; }

int OpenRegularFile(const std::string& path, int flags, std::string* error, unsigned mode) {
    int fd;
    do {
        // Without O_NONBLOCK, opening a pipe for reading would wait for a writer before the type
        // check below could refuse it.
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        if (error) *error = path + ": " + std::strerror(code);
        // Building the error text may change errno, so the code of the failed open is put back for
        // the caller.
        errno = code;
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // st was zeroed, so a failed fstat does not look like a folder and gives EINVAL.
        const int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        if (error) *error = NotRegularFileText(path);
        errno = code;
        return -1;
    }
    // Reads of a regular file never wait anyway; clear the flag so that
    // writes and locks behave as usual.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path, std::string* error) {
    const int fd = OpenRegularFile(path, O_RDONLY, error);
    if (fd < 0) return nullptr;
    // On success the stream owns the descriptor and fclose closes it; on failure it still belongs
    // to this function, which closes it.
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        const int code = errno;
        ::close(fd);
        if (error) *error = path + ": " + std::strerror(code);
        errno = code;
    }
    return f;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::uint64_t maxSize,
                                                      std::string* error) {
    int fd = OpenRegularFile(path, O_RDONLY, error);
    if (fd < 0) return std::nullopt;
    const auto tooLarge = [&] {
        ::close(fd);
        if (error) *error = path + " is larger than " + std::to_string(maxSize) + " bytes";
        errno = EFBIG;
        return std::nullopt;
    };
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        if (error) *error = path + ": " + std::strerror(code);
        return std::nullopt;
    }
    // Refuses a large file before memory is reserved for it. The loop checks again, because a file
    // can grow while it is read, and files such as those in /proc report size 0 yet have contents.
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxSize) return tooLarge();
    std::vector<std::uint8_t> bytes;
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            if (error) *error = path + ": " + std::strerror(code);
            errno = code;
            return std::nullopt;
        }
        // Tested before the append, so bytes never exceeds maxSize. A file of exactly maxSize
        // passes: with a limit of 100, 100 bytes are not above it and the next read returns 0.
        if (bytes.size() + static_cast<std::uint64_t>(n) > maxSize) return tooLarge();
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> ReadFileText(const std::string& path, std::uint64_t maxSize, std::string* error) {
    auto bytes = ReadFileBytes(path, maxSize, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Creates a new file in the folder of path, since rename cannot cross file systems. The caller
// owns the returned descriptor and must rename or unlink the file named in tempPath. On failure
// the result is -1 with errno set.
int CreateTempBeside(const std::string& path, std::string* tempPath, unsigned newFileMode) {
    static std::atomic<unsigned> counter{0};
    mode_t mode = static_cast<mode_t>(newFileMode & 07777);
    struct stat st{};
    bool keepMode = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        char suffix[64];
        // The process id separates processes and the counter separates calls within one; the
        // nanoseconds make a clash with a leftover of an earlier process of the same id unlikely.
        std::snprintf(suffix, sizeof suffix, ".tmp%d.%u.%lx", static_cast<int>(::getpid()),
                      counter.fetch_add(1), static_cast<unsigned long>(now.tv_nsec));
        std::string candidate = path + suffix;
        // O_EXCL makes open fail on an existing name instead of reusing that file; the loop then
        // tries another suffix, up to 100 times.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // open reduces the mode by the umask, fchmod does not. A target with mode 0664 thus
            // keeps it under umask 022, whereas a new file asked for with 0666 gets 0644.
            if (keepMode) ::fchmod(fd, st.st_mode & 07777);
            if (tempPath) *tempPath = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool CloneFileInto(const std::string& source, int fd) {
    const int from = OpenRegularFile(source, O_RDONLY);
    if (from < 0) return false;
    // FICLONE makes fd share the source's data blocks until one side is changed, so no contents
    // are copied. File systems without this support, or two different ones, make it fail; the
    // caller then finds the ioctl's errno.
    const bool ok = ::ioctl(fd, FICLONE, from) == 0;
    const int saved = errno;
    ::close(from);
    errno = saved;
    return ok;
}

// A write may take fewer bytes than asked, so the loop goes on from where it stopped. Size 0
// succeeds without a call. After false, part of the data may already be in the file.
bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

namespace {
bool WriteReplacing(const std::string& path, const void* data, std::size_t size, unsigned newFileMode,
                    bool syncNow) {
    std::string temp;
    int fd = CreateTempBeside(path, &temp, newFileMode);
    if (fd < 0) return false;
    // The contents are synced before the rename, so after a power cut the name does not lead to a
    // file whose data never arrived. Without syncNow both file and folder are left to SyncLater.
    bool ok = WriteAll(fd, data, size) && (!syncNow || SyncDescriptor(fd) == 0);
    // close stands first in the expression so that it runs even when writing failed; its own
    // failure counts as well, since some file systems report write errors there.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        if (syncNow) FilesSyncFolderOf(path);
        else SyncLater(path);
        return true;
    }
    ::unlink(temp.c_str());
    return false;
}
} // namespace

bool WriteFileAtomicMode(const std::string& path, const void* data, std::size_t size,
                         unsigned newFileMode) {
    return WriteReplacing(path, data, size, newFileMode, true);
}

bool WriteFileAtomicSyncLater(const std::string& path, const void* data, std::size_t size,
                              unsigned newFileMode) {
    return WriteReplacing(path, data, size, newFileMode, false);
}

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size) {
    return WriteFileAtomicMode(path, data, size, 0666);
}

bool WriteFileAtomic(const std::string& path, std::string_view text) {
    return WriteFileAtomicMode(path, text.data(), text.size(), 0666);
}

// rename replaces a link itself, not the file it leads to. This finds the final name, so that a
// caller can replace the real file and keep the link.
std::string ReplaceTargetOf(const std::string& path) {
    std::string target = path;
    // A chain of links ends within a few steps; a loop is left to rename's own error.
    for (int step = 0; step < 40; ++step) {
        struct stat st{};
        // A name that does not exist ends the walk too, so a link to a missing file yields the
        // name that file would have.
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) break;
        link.resize(static_cast<std::size_t>(n));
        // A relative link counts from the folder that holds it: "/a/l" leading to "../b" becomes
        // "/a/../b".
        target = IsAbsolutePath(link) ? link : FolderOf(target) + link;
    }
    return target;
}

bool AtomicReplace(const std::string& tempPath, const std::string& path) {
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return false;
    FilesSyncFolderOf(path);
    return true;
}

bool AppendToFile(const std::string& path, std::string_view text) {
    // With O_APPEND each write goes to the current end of the file, even when other processes
    // append as well.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text.data(), text.size());
    ok = (::close(fd) == 0) && ok;
    return ok;
}

namespace {

std::string& RuntimeBaseOverride() {
    static std::string base;
    return base;
}

} // namespace

void SetRuntimeBaseForTesting(const std::string& folder) { RuntimeBaseOverride() = folder; }

// Makes or accepts a folder under parent that belongs to this user with mode exactly 0700. An
// existing one is checked, never repaired. The result ends in a slash; a refusal gives "" and the
// cause in error.
std::string PrivateFolderIn(const std::string& parent, const std::string& name, std::string* error) {
    const std::string folder = FilesWithSlash(parent) + name;
    const auto refuse = [&](const std::string& cause) {
        if (error) *error = "The folder " + folder + " " + cause;
        return std::string();
    };
    // An existing entry is no failure here, because the checks below decide whether it will do.
    // They run on a new folder too.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return refuse(std::string("cannot be made: ") + std::strerror(errno));
    // lstat: a symbolic link is refused, not followed.
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0) return refuse(std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISLNK(st.st_mode)) return refuse("is a symbolic link, not a folder of its own");
    if (!S_ISDIR(st.st_mode)) return refuse("is not a folder");
    if (st.st_uid != ::getuid())
        return refuse("belongs to another user (uid " + std::to_string(st.st_uid) + ")");
    // All twelve mode bits are compared, so 0750 is refused, and so is 0600, which lacks the
    // owner's search bit.
    if ((st.st_mode & 07777) != 0700) {
        char octal[16];
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return refuse(std::string("is open to other users (mode ") + octal + ", not 0700)");
    }
    return FilesWithSlash(folder);
}

std::string RuntimeFolder(std::string* error) {
    const std::string runtime = FilesAbsoluteEnv("XDG_RUNTIME_DIR");
    struct stat st{};
    // The variable counts only when it names an existing folder owned by this user; otherwise the
    // base folder is used. That one may be shared, so the user id becomes part of the name there.
    if (!runtime.empty() && ::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
        return PrivateFolderIn(runtime, "quorbit5", error);
    const std::string base = RuntimeBaseOverride().empty() ? std::string("/tmp") : RuntimeBaseOverride();
    return PrivateFolderIn(base, "quorbit5-" + std::to_string(::getuid()), error);
}

std::string PrivateTempFolder(std::string* error) {
    return PrivateFolderIn(TempFolder(), "QuorbitTemp-" + std::to_string(::getuid()), error);
}

} // namespace plat
