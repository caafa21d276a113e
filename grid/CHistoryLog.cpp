#include "grid/CHistoryLog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace grid {

namespace {

// The open logs the crash handler writes out; a slot is taken and given
// back with atomics only.
constexpr int kSlots = 64;
std::atomic<CHistoryLog*> g_logs[kSlots];

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CHistoryLog::~CHistoryLog() { Close(); }

void CHistoryLog::Register()
{
    if (slot_ >= 0) return;
    for (int i = 0; i < kSlots; ++i) {
        CHistoryLog* empty = nullptr;
        if (g_logs[i].compare_exchange_strong(empty, this)) {
            slot_ = i;
            return;
        }
    }
}

void CHistoryLog::Unregister()
{
    if (slot_ < 0) return;
    g_logs[slot_].store(nullptr);
    slot_ = -1;
}

bool CHistoryLog::Open(const std::string& path, std::int64_t maxBytes)
{
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        FlushLocked();
        ::close(fd_);
    }
    fd_ = -1;
    path_ = path;
    maxBytes_ = std::max<std::int64_t>(1024, maxBytes);
    if (path_.empty()) return false;
    return OpenLocked();
}

bool CHistoryLog::OpenLocked()
{
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    // A file made earlier with wider rights becomes private.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
    if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferBytes);
    size_ = st.st_size;
    fd_ = fd;
    Register();
    return true;
}

void CHistoryLog::Close()
{
    std::lock_guard lock(mutex_);
    Unregister();
    if (fd_ >= 0) {
        FlushLocked();
        ::close(fd_);
    }
    fd_ = -1;
}

bool CHistoryLog::Flush()
{
    std::lock_guard lock(mutex_);
    return FlushLocked();
}

bool CHistoryLog::HasPending() const { return pending_.load() != 0; }

std::uint64_t CHistoryLog::WriteCalls() const
{
    std::lock_guard lock(mutex_);
    return writeCalls_;
}

bool CHistoryLog::FlushLocked()
{
    const std::size_t n = pending_.load();
    if (n == 0) return true;
    const bool ok = fd_ >= 0 && WriteAllLocked(buffer_.get(), n);
    pending_.store(0);
    return ok;
}

bool CHistoryLog::WriteAllLocked(const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ++writeCalls_;
        const ssize_t w = ::write(fd_, data + done, size - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

void CHistoryLog::FlushAllForCrash() noexcept
{
    for (auto& slot : g_logs) {
        CHistoryLog* log = slot.load();
        if (!log) continue;
        const int fd = log->fd_.load();
        const char* data = log->buffer_.get();
        const std::size_t n = log->pending_.exchange(0);
        if (fd < 0 || !data || n == 0 || n > kBufferBytes) continue;
        std::size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(fd, data + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
    }
}

bool CHistoryLog::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

std::string CHistoryLog::Path() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

std::string CHistoryLog::Escape(const std::string& text)
{
    std::string out;
    out.reserve(std::min(text.size(), kMaxLineBytes));
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        std::string part;
        if (byte == '\\') {
            part = "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            part = hex;
        } else {
            // A whole UTF-8 sequence, so that a cut never splits a character.
            length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            length = std::min(length, text.size() - i);
            part = text.substr(i, length);
        }
        if (out.size() + part.size() > kMaxLineBytes) break;
        out += part;
        i += length;
    }
    return out;
}

bool CHistoryLog::RotateLocked()
{
    // What waits belongs to the file being moved aside.
    FlushLocked();
    ::close(fd_);
    fd_ = -1;
    const std::string older = path_ + ".1";
    if (::rename(path_.c_str(), older.c_str()) != 0 && errno != ENOENT) return false;
    return OpenLocked();
}

bool CHistoryLog::Write(const std::string& text)
{
    std::lock_guard lock(mutex_);
    if (form_ == Form::Plain) {
        // A file that could not be opened is tried again by the next line.
        if (fd_ < 0 && (path_.empty() || !OpenLocked())) return false;
        // The break goes before the line, so a session continues the file
        // on a line of its own, and an empty file starts without one.
        return WriteLocked((size_ > 0 ? "\r\n" : "") + Escape(text));
    }
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &tm);
    return WriteLocked(std::string(stamp, n) + Escape(text) + "\n");
}

bool CHistoryLog::Append(const std::string& text)
{
    std::lock_guard lock(mutex_);
    if (fd_ < 0 && (path_.empty() || !OpenLocked())) return false;
    return WriteLocked(Escape(text));
}

void CHistoryLog::SetForm(Form form)
{
    std::lock_guard lock(mutex_);
    form_ = form;
}

CHistoryLog::Form CHistoryLog::GetForm() const
{
    std::lock_guard lock(mutex_);
    return form_;
}

bool CHistoryLog::WriteLocked(const std::string& line)
{
    if (fd_ < 0) return false;
    if (size_ > 0 && size_ + static_cast<std::int64_t>(line.size()) > maxBytes_ && !RotateLocked()) return false;
    std::size_t n = pending_.load();
    if (n + line.size() > kBufferBytes) {
        if (!FlushLocked()) return false;
        n = 0;
    }
    const std::int64_t now = NowMs();
    if (line.size() > kBufferBytes) {
        if (!WriteAllLocked(line.data(), line.size())) return false;
    } else {
        std::memcpy(buffer_.get() + n, line.data(), line.size());
        // Stored after the bytes, so the crash handler never writes a line
        // not yet copied in.
        pending_.store(n + line.size());
        if (n == 0) firstPendingMs_ = now;
        else if (now - firstPendingMs_ >= kFlushAfterMs && !FlushLocked()) return false;
    }
    size_ += static_cast<std::int64_t>(line.size());
    return true;
}

} // namespace grid
