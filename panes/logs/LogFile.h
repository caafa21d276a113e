#pragma once
// The text file of a log bar: each entry is CR LF followed by the line as
// the bar shows it; the file is appended to, created when missing, never
// truncated. Entries are buffered and written by Flush (the bar calls it
// once per event-loop turn), so a burst of lines costs one write. While
// logging is on and the file is not open, the next flush tries to open it
// once; when that fails the waiting entries are dropped (the bar shows the
// lines and reports nothing). A symbolic link or a non-regular file at the
// path is refused; the file is created private to its owner.
// Control characters of a line (other than tab) go to the file as '?', so
// that no text can forge further entries.

#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace logs {

class CLogFile {
public:
    using OpenFunction = std::function<int(const char* path, int flags, mode_t mode)>;

    CLogFile() = default;
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Tests count or refuse the opens; empty restores open(2).
    void SetOpenFunctionForTesting(OpenFunction open) { open_ = std::move(open); }

    // The name; a new name closes the file open before (logging stays as it is).
    void SetPath(const std::string& path);
    const std::string& Path() const { return path_; }

    // Switching on opens the file at once (closing a file open before);
    // switching off writes what waits and closes it. True when the file is
    // open afterwards (or logging is off).
    bool SetLogging(bool on);
    bool IsLogging() const { return logging_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Queues one entry while logging (nothing otherwise).
    void Append(std::string_view line);
    bool HasPending() const { return !pending_.empty(); }
    // Writes the queued entries; false when they could not be written.
    bool Flush();

    int OpenAttempts() const { return openAttempts_; }

private:
    bool Open();
    void Close();

    std::string path_;
    std::string pending_;
    OpenFunction open_;
    int fd_ = -1;
    bool logging_ = false;
    int openAttempts_ = 0;
};

} // namespace logs
