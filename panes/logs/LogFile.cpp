/*
 * Collects log lines in memory and appends them to a file descriptor, where -1 means closed.
 * Append only queues; Flush writes and opens the file when needed. A failed open or write discards
 * the queue but leaves logging on, so later entries get another try.
 */
#include "panes/logs/LogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace logs {

CLogFile::~CLogFile()
{
    if (logging_) Flush();
    Close();
}

void CLogFile::SetPath(const std::string& path)
{
    if (path == path_) return;
    // Waiting entries go to the old file while it is open; otherwise they stay queued for the new
    // path.
    if (fd_ >= 0) {
        Flush();
        Close();
    }
    path_ = path;
}

bool CLogFile::SetLogging(bool on)
{
    if (!on) {
        if (logging_) Flush();
        pending_.clear();
        logging_ = false;
        Close();
        return true;
    }
    Close();
    logging_ = true;
    return Open();
}

void CLogFile::Append(std::string_view line)
{
    if (!logging_) return;
    pending_.append("\r\n");
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned comparison lets bytes from 0x80 up, such as UTF-8 sequences, pass
        // unchanged.
        pending_.push_back((u < 0x20 && c != '\t') || u == 0x7F ? '?' : c);
    }
}

bool CLogFile::Flush()
{
    if (pending_.empty()) return true;
    if (fd_ < 0 && !Open()) {
        pending_.clear();
        return false;
    }
    const char* p = pending_.data();
    std::size_t left = pending_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk or a lost file: closed, tried again with the next entry.
            pending_.clear();
            Close();
            return false;
        }
        // A write may take only part of the data, so the loop goes on from the first unwritten
        // byte.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    pending_.clear();
    return true;
}

bool CLogFile::Open()
{
    if (path_.empty()) return false;
    ++openAttempts_;
    // O_NONBLOCK keeps the open from waiting on a FIFO before fstat can refuse it.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const int fd = open_ ? open_(path_.c_str(), flags, 0600) : ::open(path_.c_str(), flags, 0600);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Back to blocking writes once it is known to be a regular file.
    ::fcntl(fd, F_SETFL, O_APPEND);
    fd_ = fd;
    return true;
}

void CLogFile::Close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace logs
