#pragma once
// The log file of an output history control: the lines added with the log
// flag, appended one per line with a time stamp. Safe against concurrent
// writers of one control (a lock) and against other users: the file is
// created private to its owner (0600), a symbolic link or a non-regular
// file at the path is refused, and it is not passed on to child processes.
// Bounded: a line is cut at kMaxLineBytes, and a file that would grow past
// its limit is moved to "<path>.1" (replacing an older one) and begun anew,
// so at most about twice the limit is kept. Control characters and
// backslashes are escaped (\xNN, \\) so that no text can forge further
// entries or terminal sequences. Only the lines given are written: nothing
// else of the control's state goes into the file.

#include <cstdint>
#include <mutex>
#include <string>

namespace grid {

class CHistoryLog {
public:
    static constexpr std::int64_t kDefaultMaxBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxLineBytes = 4096;

    // Stamped: "<stamp> <text>\n" a line. Plain: no stamps; a CR LF goes
    // before every line but the first of an empty file, and appended text
    // goes straight after the line it belongs to.
    enum class Form { Stamped, Plain };

    CHistoryLog() = default;
    ~CHistoryLog();
    CHistoryLog(const CHistoryLog&) = delete;
    CHistoryLog& operator=(const CHistoryLog&) = delete;

    // Opens the file for appending (creating it); false, and closed, when it
    // cannot be opened safely. maxBytes below 1024 counts as 1024.
    bool Open(const std::string& path, std::int64_t maxBytes = kDefaultMaxBytes);
    void Close();
    bool IsOpen() const;
    std::string Path() const;

    // Appends "<yyyy-mm-dd hh:mm:ss> <text>\n"; false when not open or the
    // write failed.
    bool Write(const std::string& text);

    // Plain form: text added to the last line; false when not open.
    bool Append(const std::string& text);
    void SetForm(Form form);
    Form GetForm() const;

    // The text as it goes into the file (escaped and cut), without the stamp.
    static std::string Escape(const std::string& text);

private:
    bool OpenLocked();
    bool RotateLocked();
    bool WriteLocked(const std::string& bytes);

    mutable std::mutex mutex_;
    std::string path_;
    std::int64_t maxBytes_ = kDefaultMaxBytes;
    std::int64_t size_ = 0;
    int fd_ = -1;
    Form form_ = Form::Stamped;
};

} // namespace grid
