#include "grid/CHistoryLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace grid {

CHistoryLog::~CHistoryLog() { Close(); }

bool CHistoryLog::Open(const std::string& path, std::int64_t maxBytes)
{
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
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
    fd_ = fd;
    size_ = st.st_size;
    return true;
}

void CHistoryLog::Close()
{
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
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
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t w = ::write(fd_, line.data() + done, line.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    size_ += static_cast<std::int64_t>(line.size());
    return true;
}

} // namespace grid
