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
// Buffered: lines gather in a 64 KiB buffer that goes to the file in one
// write when it is full, when a line arrives a second or more after the
// oldest one waiting, on Flush (the control calls it from a timer at most
// a second after the first waiting line), on Close and destruction, before
// the file is moved aside, and from the crash handler (FlushAllForCrash).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace grid {

class CHistoryLog {
public:
    static constexpr std::int64_t kDefaultMaxBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxLineBytes = 4096;
    static constexpr std::size_t kBufferBytes = 64 * 1024;
    // A waiting line is written by the next line this long after it.
    static constexpr std::int64_t kFlushAfterMs = 1000;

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

    // Writes the waiting lines; false when the write failed (they are
    // dropped then).
    bool Flush();
    // Whether lines wait in the buffer.
    bool HasPending() const;
    // write(2) calls made on the file so far.
    std::uint64_t WriteCalls() const;

    // Writes the waiting lines of every open log without taking a lock or
    // allocating: async-signal-safe, for the crash handler. Best effort: a
    // line being added at that moment may be missing.
    static void FlushAllForCrash() noexcept;

    // The text as it goes into the file (escaped and cut), without the stamp.
    static std::string Escape(const std::string& text);

private:
    bool FlushLocked();
    bool WriteAllLocked(const char* data, std::size_t size);
    void Register();
    void Unregister();
    bool OpenLocked();
    bool RotateLocked();
    bool WriteLocked(const std::string& bytes);

    mutable std::mutex mutex_;
    std::string path_;
    std::int64_t maxBytes_ = kDefaultMaxBytes;
    std::int64_t size_ = 0;
    // Read without the lock by FlushAllForCrash.
    std::atomic<int> fd_{-1};
    std::unique_ptr<char[]> buffer_;
    std::atomic<std::size_t> pending_{0};
    std::int64_t firstPendingMs_ = 0;
    std::uint64_t writeCalls_ = 0;
    int slot_ = -1;
    Form form_ = Form::Stamped;
};

} // namespace grid
