/*
 * Keeps a tree of named keys and typed values in memory and mirrors it to one text file. Getters
 * go through Impl::Read, which takes the mutex, reloads the file when its stamp has changed and
 * copies the answer out of root. Setters and deletions go through Impl::Modify, which also holds a
 * lock file across reading, changing and saving, so that cooperating processes do not lose each
 * other's changes. A damaged file counts as an empty store and is copied aside before it is
 * replaced, while one that cannot be opened or read leaves root as it was and blocks changes.
 */
#include "platform/SettingsStore.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The file is text, one line per key or value:
//
//   QUORBIT5 SETTINGS 1
//   [Software\\TRELAX\\Quorbit5\\Settings]
//   "Name"="a text with \"quotes\", \\ and \n escapes"
//   "Count"=dword:0000002a
//   "Blob"=hex:00ff10
//
// SettingsKey paths and names and texts are written with C-style escapes (\\, \",
// \n, \r, \t and \xHH for every other byte outside printable ASCII), so any
// byte survives. Every key has its own line, also an empty one; values
// follow their key in the order they were first written.

namespace plat {

// Named (not anonymous): the store's implementation holds these types.
namespace settings_detail {

constexpr char kSettingsHeader[] = "QUORBIT5 SETTINGS 1";
// 64 MiB, or 67,108,864 bytes. It bounds the buffer that Load allocates and is the limit passed on
// when Save copies an ignored file.
constexpr std::uint64_t kSettingsMaxFileSize = 64ull << 20;

// One named value. type decides how data is read, so the two must change together.
struct SettingsValue {
    std::string name;
    SettingType type = SettingType::String;
    std::string data;   // the text, the four bytes of a number (host order) or the binary bytes
};

// A node of the tree that owns its subkeys. Children are held by pointer, so a SettingsKey* stays
// valid while siblings are added; values are held directly, so a SettingsValue* from Find is good
// only until the next insertion or removal in that key.
struct SettingsKey {
    std::string name;
    std::vector<SettingsValue> values;
    std::vector<std::unique_ptr<SettingsKey>> children;

    // Compares through EqualsNoCase, so another spelling finds the existing key and
    // SettingsMakeKey does not add a second one.
    SettingsKey* Child(std::string_view n) const {
        for (const auto& c : children)
            if (EqualsNoCase(c->name, n)) return c.get();
        return nullptr;
    }
    SettingsValue* Find(std::string_view n) {
        for (auto& v : values)
            if (EqualsNoCase(v.name, n)) return &v;
        return nullptr;
    }
};

// "A\B\\C\" -> {"A", "B", "C"}: empty parts are dropped.
std::vector<std::string_view> SettingsSplitKey(std::string_view key) {
    // The views point into key, whose text must outlive the result.
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    // pos may equal key.size(), where find gives npos and end equals pos; a trailing backslash
    // thus ends the loop without adding a part.
    while (pos <= key.size()) {
        std::size_t end = key.find('\\', pos);
        if (end == std::string_view::npos) end = key.size();
        if (end > pos) parts.push_back(key.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// Walks down from root and gives null at the first part that is not there. A path with no parts
// yields root itself, so callers that must not act on the root test SettingsSplitKey first.
SettingsKey* SettingsFindKey(SettingsKey& root, std::string_view path) {
    SettingsKey* k = &root;
    for (auto part : SettingsSplitKey(path)) {
        k = k->Child(part);
        if (!k) return nullptr;
    }
    return k;
}

// Like SettingsFindKey, but adds what is not there: with only A present, A\B\C reuses A and
// creates B and C. A new key takes its spelling from path, an existing one keeps its own.
SettingsKey* SettingsMakeKey(SettingsKey& root, std::string_view path) {
    SettingsKey* k = &root;
    for (auto part : SettingsSplitKey(path)) {
        SettingsKey* c = k->Child(part);
        if (!c) {
            k->children.push_back(std::make_unique<SettingsKey>());
            c = k->children.back().get();
            c->name = std::string(part);
        }
        k = c;
    }
    return k;
}

// ---- text form ----

void SettingsAppendHex(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789abcdef";
    out += hex[c >> 4];
    out += hex[c & 15];
}

// Keeps the result on one line and inside its quotes, which SettingsParse relies on when it cuts
// the file at newlines. Byte 0xE9 becomes \xe9 and 0x1B becomes \x1b.
void SettingsEscape(std::string& out, std::string_view s) {
    for (unsigned char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                SettingsAppendHex(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

// -1 marks a character that is no hex digit; test for it before combining digits.
int SettingsHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads escaped text from s at pos up to the terminator; false when malformed.
bool SettingsUnescape(std::string_view s, std::size_t& pos, char terminator, std::string& out) {
    // pos is input and output: on success it stands just past the terminator. The text a\x41"
    // gives aA and moves pos from 0 to 6. out is appended to, and after a failure it may hold part
    // of the text.
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == terminator) return true;
        if (c != '\\') {
            if (c == '"') return false;
            out += c;
            continue;
        }
        if (pos >= s.size()) return false;
        char e = s[pos++];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Both digits must be there before s is indexed.
            if (pos + 2 > s.size()) return false;
            int hi = SettingsHexDigit(s[pos]), lo = SettingsHexDigit(s[pos + 1]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    // The text ran out before the terminator, as when a closing quote is absent.
    return false;
}

// Host byte order is enough because these bytes stay in memory; the file holds the number as hex
// digits, which do not depend on it.
std::string SettingsDwordBytes(std::uint32_t v) {
    std::string d(4, '\0');
    std::memcpy(d.data(), &v, 4);
    return d;
}

// d must hold at least four bytes. SettingsParse and SetDword both build theirs with
// SettingsDwordBytes, which gives exactly four.
std::uint32_t SettingsDwordOf(const std::string& d) {
    std::uint32_t v = 0;
    std::memcpy(&v, d.data(), 4);
    return v;
}

// Writes the key line, the values and then the children, depth first. Values must come before
// children, since the parser gives a value to the last key line it read. Each key line carries the
// full path, so child B of A appears as [A\\B], its backslash doubled by SettingsEscape.
void SettingsWriteKey(std::string& out, const SettingsKey& key, const std::string& path) {
    out += '[';
    SettingsEscape(out, path);
    out += "]\n";
    for (const SettingsValue& v : key.values) {
        out += '"';
        SettingsEscape(out, v.name);
        out += "\"=";
        switch (v.type) {
        case SettingType::String:
            out += '"';
            SettingsEscape(out, v.data);
            out += '"';
            break;
        case SettingType::Dword: {
            // The prefix takes 6 characters, the digits 8 and the final zero 1, so 15 of the 16
            // bytes are used.
            char text[16];
            std::snprintf(text, sizeof text, "dword:%08x", SettingsDwordOf(v.data));
            out += text;
            break;
        }
        case SettingType::Binary: {
            out += "hex:";
            for (unsigned char c : v.data) SettingsAppendHex(out, c);
            break;
        }
        }
        out += '\n';
    }
    for (const auto& c : key.children) SettingsWriteKey(out, *c, path.empty() ? c->name : path + "\\" + c->name);
}

// Starts below the root, which has no name and so no key line of its own.
std::string SettingsSerialize(const SettingsKey& root) {
    std::string out = std::string(kSettingsHeader) + "\n";
    for (const auto& c : root.children) SettingsWriteKey(out, *c, c->name);
    return out;
}

// Parses the file; false when it is not a settings file or is damaged.
bool SettingsParse(std::string_view text, SettingsKey& root) {
    // An empty file is a store without keys, not a damaged one.
    if (text.empty()) return true;
    std::size_t pos = 0;
    bool first = true;
    // The key that value lines belong to; null until the first key line, so a value ahead of it
    // makes the parse fail.
    SettingsKey* current = nullptr;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);   // edited elsewhere
        if (first) {
            if (line != kSettingsHeader) return false;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == '[') {
            // Only the last character has to be the closing bracket, so a key name may itself
            // contain one.
            if (line.size() < 2 || line.back() != ']') return false;
            std::string path;
            std::string_view inner = line.substr(1, line.size() - 2);
            std::size_t p = 0;
            // The path runs to the end of the bracket; no terminator inside.
            if (!SettingsUnescape(std::string(inner) + '"', p, '"', path) || p != inner.size() + 1) return false;
            // A path made of backslashes alone would name the root.
            if (SettingsSplitKey(path).empty()) return false;
            // A key line that comes up twice continues the key made the first time.
            current = SettingsMakeKey(root, path);
            continue;
        }
        if (line.front() != '"' || current == nullptr) return false;
        std::size_t p = 1;
        SettingsValue v;
        if (!SettingsUnescape(line, p, '"', v.name)) return false;
        // p stands just past the closing quote of the name here.
        if (p >= line.size() || line[p] != '=') return false;
        std::string_view rest = line.substr(p + 1);
        if (!rest.empty() && rest.front() == '"') {
            std::size_t q = 1;
            v.type = SettingType::String;
            // q must have reached the end of the line: anything after the closing quote is
            // refused.
            if (!SettingsUnescape(rest, q, '"', v.data) || q != rest.size()) return false;
        } else if (rest.substr(0, 6) == "dword:") {
            std::string_view digits = rest.substr(6);
            // With at most eight digits n cannot overflow 32 bits; 2a gives 2 * 16 + 10 = 42.
            if (digits.empty() || digits.size() > 8) return false;
            std::uint32_t n = 0;
            for (char c : digits) {
                int d = SettingsHexDigit(c);
                if (d < 0) return false;
                n = n * 16 + static_cast<std::uint32_t>(d);
            }
            v.type = SettingType::Dword;
            v.data = SettingsDwordBytes(n);
        } else if (rest.substr(0, 4) == "hex:") {
            std::string_view digits = rest.substr(4);
            // Two digits make one byte, so an odd number is refused; no digits at all give an
            // empty value.
            if (digits.size() % 2 != 0) return false;
            v.type = SettingType::Binary;
            for (std::size_t i = 0; i < digits.size(); i += 2) {
                int hi = SettingsHexDigit(digits[i]), lo = SettingsHexDigit(digits[i + 1]);
                if (hi < 0 || lo < 0) return false;
                v.data += static_cast<char>(hi * 16 + lo);
            }
        } else {
            return false;
        }
        // A name that appears twice keeps its first position and takes the spelling, type and data
        // of the last line.
        if (SettingsValue* existing = current->Find(v.name)) {
            *existing = std::move(v);
        } else {
            current->values.push_back(std::move(v));
        }
    }
    return !first;
}

// What identifies one version of the file on disk.
struct SettingsStamp {
    // False in a default stamp, which therefore never equals the stamp of a real file.
    bool valid = false;
    dev_t dev = 0;
    // A file put in place of the old one normally has another inode, even at the same size.
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    // Programs can set mtime back, but doing so moves ctime, so both are compared.
    timespec ctime{};

    static SettingsStamp Of(const struct stat& st) {
        SettingsStamp s;
        s.valid = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
        s.ctime = st.st_ctim;
        return s;
    }
    bool operator==(const SettingsStamp& o) const {
        return valid == o.valid && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

std::mutex g_settingsUserMutex;
std::string g_settingsUserPath;   // set for tests

} // namespace settings_detail

using namespace settings_detail;

// The state behind a store. Its members are mutable because a const getter may have to reload the
// file. Read and Modify hold mutex for their whole run, and as it is not recursive, a callback
// given to them must not call the store's own locking methods.
struct SettingsStore::Impl {
    mutable std::mutex mutex;
    std::string path;
    mutable SettingsKey root;
    mutable SettingsStamp stamp;          // version that root reflects; invalid: no file or not read
    mutable bool corrupt = false; // the file on disk could not be read as settings
    // While this is false Load reads the file whatever its stamp says.
    mutable bool loaded = false;

    SettingsStore::OpenFunction openFile;   // tests only
    SettingsStore::ReadFunction readFile;

    mutable SettingsProblem problem;      // of the last read of the file

    // Opens without waiting on a FIFO or device; the caller refuses what is
    // not a regular file.
    int OpenForReading() const {
        const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
        return openFile ? openFile(path.c_str(), flags) : ::open(path.c_str(), flags);
    }
    // A replacement must follow read(2): negative with errno set on error, 0 at the end of the
    // file, since Load tests for both.
    long ReadSome(int fd, void* buffer, std::size_t size) const {
        return readFile ? readFile(fd, buffer, size) : long(::read(fd, buffer, size));
    }

    // A file that is there but is not used as settings: root becomes empty,
    // and the next change keeps a copy before it replaces the file (a file
    // that cannot be copied, as one that is not a regular file, is never
    // replaced).
    void Ignore(const SettingsStamp& now, SettingsProblem::Kind kind, std::string text) const {
        // Modify loads the file afresh for each change, so without this test the same problem
        // would be logged again each time.
        if (!(corrupt && now == stamp && problem.kind == kind)) Log(LogLevel::Warning, text);
        problem = SettingsProblem{kind, std::move(text)};
        root = SettingsKey{};
        corrupt = true;
        // Keeping the stamp lets later getters skip the ignored file until it changes.
        stamp = now;
        loaded = true;
    }

    // Reads the file into root. fresh: even when it looks unchanged. Only a
    // file that does not exist is an empty store; when the file is there but
    // cannot be opened or read, root keeps what it had and the result is
    // false with the reason in error.
    bool Load(bool fresh, std::string* error = nullptr) const {
        // Leaves root, stamp and loaded alone, so getters go on with the contents they had. The
        // error code is passed in because close may change errno before the text is made.
        const auto fail = [&](const char* what, int code) {
            std::string text = std::string(what) + " the settings file " + path + ": " + std::strerror(code);
            problem = SettingsProblem{SettingsProblem::Kind::Unreadable, text};
            if (error) *error = std::move(text);
            return false;
        };
        int fd = OpenForReading();
        if (fd < 0) {
            const int code = errno;
            if (code != ENOENT) return fail("Cannot open", code);
            root = SettingsKey{};
            // The stamp stays invalid although loaded is set, so a file created later differs from
            // it and is read.
            stamp = SettingsStamp{};
            corrupt = false;
            loaded = true;
            problem = SettingsProblem{};
            return true;
        }
        struct stat st{};
        // Taken from the descriptor and not from the path, so the type, size and stamp describe
        // the very file that is read, even when the path is replaced meanwhile.
        if (::fstat(fd, &st) != 0) {
            const int code = errno;
            ::close(fd);
            return fail("Cannot read", code);
        }
        SettingsStamp now = SettingsStamp::Of(st);
        // An unchanged file still costs an open and an fstat; what is saved is the reading and
        // parsing.
        if (!fresh && loaded && now == stamp) {
            ::close(fd);
            return true;
        }
        // Must come before any read, which could block on a FIFO or device.
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            Ignore(now, SettingsProblem::Kind::NotRegular,
                   "The settings file " + path + " is not a regular file; the settings are neither read nor saved");
            return true;
        }
        if (static_cast<std::uint64_t>(st.st_size) > kSettingsMaxFileSize) {
            ::close(fd);
            Ignore(now, SettingsProblem::Kind::TooLarge,
                   "The settings file " + path + " is larger than " + std::to_string(kSettingsMaxFileSize >> 20) +
                       " MiB and is ignored; the settings are not saved");
            return true;
        }
        const int status = ::fcntl(fd, F_GETFL);
        // Non-blocking mode was needed for the open only; from here on the file is known to be a
        // regular one.
        if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t done = 0;
        // A read may deliver less than asked for: of 1000 bytes, 600 and then 400 end the loop.
        while (done < text.size()) {
            long n = ReadSome(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int code = errno;
                ::close(fd);
                return fail("Cannot read", code);
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (done != text.size()) {
            // The file is not as long as it said: it is being replaced
            // by a writer that does not take the lock. Try again later.
            ::close(fd);
            return fail("Cannot read", EIO);
        }
        ::close(fd);
        // A tree of its own, because SettingsParse may fail half-way with some keys already added;
        // root takes it only once the whole text was accepted.
        SettingsKey parsed;
        if (!SettingsParse(text, parsed)) {
            Ignore(now, SettingsProblem::Kind::Damaged,
                   "The settings file " + path + " is damaged and is ignored; the next change keeps it as " + path +
                       ".bad");
            return true;
        }
        root = std::move(parsed);
        corrupt = false;
        problem = SettingsProblem{};
        // now was taken before the reading, so a later write that alters the stamp is noticed at
        // the next Load.
        stamp = now;
        loaded = true;
        return true;
    }

    // A failed Load is not reported here: the getter answers from what root held before, and
    // LoadProblem gives the reason.
    void Refresh() const { Load(false); }

    // Runs change on the current contents under the lock file and writes
    // the result. change returns false when it changed nothing; the
    // result of the call is that, or false when the file cannot be written.
    template <typename F>
    bool Modify(F change) {
        // The mutex comes first, then the lock file: threads sharing this store wait on the mutex,
        // other stores and processes on the file.
        std::lock_guard<std::mutex> guard(mutex);
        const std::string folder = FolderOf(path);
        if (!folder.empty() && !MakeFolders(folder)) return false;
        // The lock is a file of its own because saving replaces the settings file: a lock on the
        // replaced file would not hold back a process that opens the new one. It is left in place
        // afterwards.
        int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0) {
            Log(LogLevel::Error, "Cannot lock the settings file " + path + ": " + std::strerror(errno));
            return false;
        }
        int rc;
        // Waits without a time limit; an interrupting signal only restarts the wait.
        do {
            rc = ::flock(lockFd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        bool result = false;
        if (rc == 0) {
            // Under the lock the file is always read again: another process
            // may have written it within the time stamp's resolution. A file
            // that is there but cannot be read is never overwritten.
            std::string error;
            if (!Load(true, &error)) {
                Log(LogLevel::Error, error + "; the change is not made");
                ::flock(lockFd, LOCK_UN);
                ::close(lockFd);
                return false;
            }
            // change works on what was just read, so values that other processes have written
            // meanwhile are kept.
            bool changed = change(root);
            bool saved = true;
            if (changed) {
                saved = Save();
                if (!saved) {
                    stamp = SettingsStamp{};
                    loaded = false;   // the change is not on disk: forget it
                }
            }
            result = changed && saved;
            ::flock(lockFd, LOCK_UN);
        }
        ::close(lockFd);
        return result;
    }

    // Call it only with the mutex and the lock file held, as Modify does. It writes the whole
    // tree, not just the key that changed.
    bool Save() const {
        if (corrupt) {
            // Keep the damaged file for a look before it is replaced.
            auto bytes = ReadFileBytes(path, kSettingsMaxFileSize);
            if (!bytes || !WriteFileAtomicMode(path + ".bad", bytes->data(), bytes->size(), 0600)) {
                Log(LogLevel::Error, "Cannot keep a copy of the damaged settings file " + path);
                return false;
            }
        }
        std::string text = SettingsSerialize(root);
        // A linked settings file stays a link: its target is replaced.
        // Written often, from the user's thread: the disk is not waited for.
        if (!WriteFileAtomicSyncLater(ReplaceTargetOf(path), text.data(), text.size(), 0600)) {
            Log(LogLevel::Error, "Cannot write the settings file " + path + ": " + std::strerror(errno));
            return false;
        }
        struct stat st{};
        // Taking the stamp of the file just written spares the next getter a reload of this
        // store's own change. The lock file keeps cooperating writers out between the write and
        // the stat.
        if (::stat(path.c_str(), &st) == 0) {
            stamp = SettingsStamp::Of(st);
        } else {
            stamp = SettingsStamp{};
            loaded = false;
        }
        corrupt = false;
        problem = SettingsProblem{};
        return true;
    }

    // f runs under the mutex and must return copies: a pointer into root could dangle as soon as
    // another thread changes or reloads the tree.
    template <typename F>
    auto Read(F f) const {
        std::lock_guard<std::mutex> guard(mutex);
        Refresh();
        return f(root);
    }
};

SettingsStore::SettingsStore(std::string filePath) : impl_(std::make_unique<Impl>()) {
    // The file is not touched yet; the first getter or change loads it.
    impl_->path = std::move(filePath);
}

SettingsStore::~SettingsStore() = default;

std::string SettingsStore::DefaultPath() { return ConfigFolder() + "quorbit5/settings.reg"; }

SettingsStore& SettingsStore::User() {
    // The path is chosen once, on the first call; afterwards SetUserPathForTesting can still move
    // the store to another one.
    static SettingsStore store([] {
        std::lock_guard<std::mutex> guard(g_settingsUserMutex);
        return g_settingsUserPath.empty() ? DefaultPath() : g_settingsUserPath;
    }());
    return store;
}

void SettingsStore::SetUserPathForTesting(const std::string& filePath) {
    {
        // This lock must be released before User() is called: its first call takes the same mutex,
        // which is not recursive, and would deadlock.
        std::lock_guard<std::mutex> guard(g_settingsUserMutex);
        g_settingsUserPath = filePath;
    }
    SettingsStore& store = User();
    std::lock_guard<std::mutex> guard(store.impl_->mutex);
    // The store may already have served another path, so everything cached from that file is
    // dropped with it. An empty filePath goes back to DefaultPath().
    store.impl_->path = filePath.empty() ? DefaultPath() : filePath;
    store.impl_->root = SettingsKey{};
    store.impl_->stamp = SettingsStamp{};
    store.impl_->loaded = false;
    store.impl_->corrupt = false;
    store.impl_->problem = SettingsProblem{};
}

// Going through Read checks the file again first and copies the problem under the mutex.
SettingsProblem SettingsStore::LoadProblem() const {
    return impl_->Read([&](SettingsKey&) { return impl_->problem; });
}

const std::string& SettingsStore::FilePath() const { return impl_->path; }

// Empty functions bring back the plain open and read calls.
void SettingsStore::SetFileFunctionsForTesting(OpenFunction open, ReadFunction read) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->openFile = std::move(open);
    impl_->readFile = std::move(read);
}

namespace {

// A value of another type counts as absent, so the getters do not convert: asking for a number
// that was stored as text gives nothing. The pointer is for use inside the Read callback only.
const SettingsValue* SettingsFindValue(SettingsKey& root, std::string_view key, std::string_view name, SettingType type) {
    SettingsKey* k = SettingsFindKey(root, key);
    if (!k) return nullptr;
    SettingsValue* v = k->Find(name);
    return v && v->type == type ? v : nullptr;
}

// Sets a value in place (keeping its position) or appends it.
bool SettingsPut(SettingsKey& root, std::string_view key, std::string_view name, SettingType type, std::string data) {
    // An existing value keeps its spelling but may change its type. The result is true even when
    // the data is the same as before, so setting an equal value still writes the file.
    SettingsKey* k = SettingsMakeKey(root, key);
    if (SettingsValue* v = k->Find(name)) {
        v->type = type;
        v->data = std::move(data);
    } else {
        k->values.push_back(SettingsValue{std::string(name), type, std::move(data)});
    }
    return true;
}

} // namespace

std::optional<std::string> SettingsStore::GetString(std::string_view key, std::string_view name) const {
    return impl_->Read([&](SettingsKey& root) -> std::optional<std::string> {
        const SettingsValue* v = SettingsFindValue(root, key, name, SettingType::String);
        if (!v) return std::nullopt;
        return v->data;
    });
}

std::optional<std::uint32_t> SettingsStore::GetDword(std::string_view key, std::string_view name) const {
    return impl_->Read([&](SettingsKey& root) -> std::optional<std::uint32_t> {
        const SettingsValue* v = SettingsFindValue(root, key, name, SettingType::Dword);
        if (!v) return std::nullopt;
        return SettingsDwordOf(v->data);
    });
}

std::optional<std::vector<std::uint8_t>> SettingsStore::GetBinary(std::string_view key, std::string_view name) const {
    return impl_->Read([&](SettingsKey& root) -> std::optional<std::vector<std::uint8_t>> {
        const SettingsValue* v = SettingsFindValue(root, key, name, SettingType::Binary);
        if (!v) return std::nullopt;
        return std::vector<std::uint8_t>(v->data.begin(), v->data.end());
    });
}

// The fallback stands in alike for an absent key, an absent value and a value of another type.
std::string SettingsStore::GetString(std::string_view key, std::string_view name, std::string_view fallback) const {
    auto v = GetString(key, name);
    return v ? *v : std::string(fallback);
}

std::uint32_t SettingsStore::GetDword(std::string_view key, std::string_view name, std::uint32_t fallback) const {
    return GetDword(key, name).value_or(fallback);
}

bool SettingsStore::SetString(std::string_view key, std::string_view name, std::string_view value) {
    // A key without parts would mean the root, whose values SettingsSerialize does not write, so
    // the value would be lost on the next load.
    if (SettingsSplitKey(key).empty()) return false;
    return impl_->Modify([&](SettingsKey& root) { return SettingsPut(root, key, name, SettingType::String, std::string(value)); });
}

bool SettingsStore::SetDword(std::string_view key, std::string_view name, std::uint32_t value) {
    if (SettingsSplitKey(key).empty()) return false;
    return impl_->Modify([&](SettingsKey& root) { return SettingsPut(root, key, name, SettingType::Dword, SettingsDwordBytes(value)); });
}

bool SettingsStore::SetBinary(std::string_view key, std::string_view name, const void* data, std::size_t size) {
    // Null data is accepted only with size 0, which stores an empty binary value.
    if (SettingsSplitKey(key).empty() || (data == nullptr && size > 0)) return false;
    std::string bytes(static_cast<const char*>(data), size);
    return impl_->Modify([&](SettingsKey& root) { return SettingsPut(root, key, name, SettingType::Binary, bytes); });
}

bool SettingsStore::CreateKey(std::string_view key) {
    if (SettingsSplitKey(key).empty()) return false;
    // Spares the lock file and a write when the key is already there.
    if (KeyExists(key)) return true;
    bool existed = false;
    bool written = impl_->Modify([&](SettingsKey& root) {
        // Looked up again under the lock, since another process may have made the key after the
        // check above. existed is also needed for the result: Modify returns false both for no
        // change and for a failed write.
        existed = SettingsFindKey(root, key) != nullptr;
        if (!existed) SettingsMakeKey(root, key);
        return !existed;
    });
    return written || existed;
}

bool SettingsStore::KeyExists(std::string_view key) const {
    // Without this test a key with no parts would find the root and count as existing.
    if (SettingsSplitKey(key).empty()) return false;
    return impl_->Read([&](SettingsKey& root) { return SettingsFindKey(root, key) != nullptr; });
}

// Unlike the typed getters, this accepts a value of whatever type.
bool SettingsStore::ValueExists(std::string_view key, std::string_view name) const {
    return impl_->Read([&](SettingsKey& root) {
        SettingsKey* k = SettingsFindKey(root, key);
        return k && k->Find(name) != nullptr;
    });
}

// False when the key or value is not there, in which case nothing is written, and also when the
// change could not be saved.
bool SettingsStore::DeleteValue(std::string_view key, std::string_view name) {
    return impl_->Modify([&](SettingsKey& root) {
        SettingsKey* k = SettingsFindKey(root, key);
        if (!k) return false;
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            if (EqualsNoCase(it->name, name)) {
                k->values.erase(it);
                return true;
            }
        }
        return false;
    });
}

bool SettingsStore::DeleteKey(std::string_view key) {
    auto parts = SettingsSplitKey(key);
    if (parts.empty()) return false;   // the root is not deleted
    // The parts captured here are views into key, which stays alive until this call returns.
    return impl_->Modify([&](SettingsKey& root) {
        SettingsKey* parent = &root;
        // Stops one part short, at the parent: for A\B\C it walks A and B, and C is then removed
        // from B's children.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            parent = parent->Child(parts[i]);
            if (!parent) return false;
        }
        auto& children = parent->children;
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (EqualsNoCase((*it)->name, parts.back())) {
                // Erasing the owning pointer frees the key together with its values and its whole
                // subtree.
                children.erase(it);
                return true;
            }
        }
        return false;
    });
}

// Lists direct children only, with their stored spelling and in stored order. An absent key and a
// key without children both give an empty list.
std::vector<std::string> SettingsStore::EnumKeys(std::string_view key) const {
    return impl_->Read([&](SettingsKey& root) {
        std::vector<std::string> names;
        if (SettingsKey* k = SettingsFindKey(root, key))
            for (const auto& c : k->children) names.push_back(c->name);
        return names;
    });
}

// Gives names and types without the data, in stored order; an absent key gives an empty list.
std::vector<SettingValueInfo> SettingsStore::EnumValues(std::string_view key) const {
    return impl_->Read([&](SettingsKey& root) {
        std::vector<SettingValueInfo> list;
        if (SettingsKey* k = SettingsFindKey(root, key))
            for (const auto& v : k->values) list.push_back(SettingValueInfo{v.name, v.type});
        return list;
    });
}

std::string SettingsStore::ExportText(std::string_view key) const {
    return impl_->Read([&](SettingsKey& root) {
        std::string out;
        SettingsKey* k = SettingsFindKey(root, key);
        if (!k) return out;
        // The path as stored (its case), rebuilt from the parts.
        std::string path;
        SettingsKey* walk = &root;
        for (auto part : SettingsSplitKey(key)) {
            // walk cannot become null: SettingsFindKey has just found the same parts under the
            // same mutex.
            walk = walk->Child(part);
            if (!path.empty()) path += '\\';
            path += walk->name;
        }
        // The root has no key line, so its children are written one after the other. The header
        // line is left out in both branches, so SettingsParse would not accept this text as it
        // stands.
        if (k == &root) {
            for (const auto& c : root.children) SettingsWriteKey(out, *c, c->name);
        } else {
            SettingsWriteKey(out, *k, path);
        }
        return out;
    });
}

} // namespace plat
