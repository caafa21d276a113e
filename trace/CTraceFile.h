#pragma once
// The file of a trace (a trace file the user opened or a trace's cache
// file): positioned reads and writes with 64-bit offsets, each under the
// file's own recursive lock and a byte-range lock of the file, and an error
// text in place of exceptions.
//
// Range locks are open-file-description (OFD) locks, so they guard against
// other processes and other opens of the same file, never against this
// object's own transfers. A file opened with kDenyWrite also holds a read
// lock on the whole file for as long as it is open: nobody else can take a
// write lock (every WriteAt of another CTraceFile waits), and another open
// for writing is refused while it stands.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

class CTraceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CTraceFile {
public:
    // Open flags.
    enum : unsigned {
        kRead = 0x1,         // read only
        kReadWrite = 0x2,    // read and write
        kCreate = 0x4,       // create when missing (with kReadWrite)
        kTruncate = 0x8,     // empty an existing file (with kReadWrite)
        kExclusive = 0x10,   // with kCreate: fail when the file exists
        kDenyWrite = 0x20,   // others may read but not write while it is open
    };
    // Longest error text kept (longer system texts are cut).
    static constexpr std::size_t kMaxErrorText = 255;

    CTraceFile() = default;
    // Opens like Open; throws CTraceFileError with the error text on failure.
    CTraceFile(const std::string& path, unsigned flags);
    CTraceFile(const CTraceFile&) = delete;
    CTraceFile& operator=(const CTraceFile&) = delete;
    virtual ~CTraceFile();

    // False with the error text when the file cannot be opened (or, with
    // kDenyWrite, when another holds it open for writing, and, for writing,
    // when another open denies writes). A file already open is closed first.
    bool Open(const std::string& path, unsigned flags);
    // Adopts an open descriptor (for instance from mkstemp) as if opened
    // with flags; the object owns and closes it. False (descriptor closed)
    // when the deny-write lock cannot be taken.
    bool Attach(int fd, const std::string& path, unsigned flags);
    void Close();
    bool IsOpen() const;
    const std::string& GetPath() const { return path_; }
    // True when opened without kReadWrite.
    bool IsReadOnly() const { return readOnly_; }

    // True only when exactly length bytes were read at position. A read past
    // the end of the file is false with an empty error text; a system error
    // is false with its text.
    bool ReadAt(std::uint64_t position, void* buffer, std::size_t length);
    bool WriteAt(std::uint64_t position, const void* data, std::size_t length);
    // The file's current length; false with the error text when unknown.
    bool GetLength(std::uint64_t& length);
    // Cuts or extends the file; an extension is a hole that takes no space
    // yet (writes into it can still find the disk full).
    bool SetLength(std::uint64_t length);
    // Grows the file to length with the space of the new bytes allocated
    // for real (fallocate; where the file system cannot, zeros written),
    // so that no write below length runs out of space later. A file that
    // is already as long is left alone. On failure the file keeps its
    // old length and the error text says why.
    bool Reserve(std::uint64_t length);
    bool Flush();

    // The file's recursive lock: every transfer takes it; callers that need
    // several transfers to be consistent hold it around them.
    bool Lock();
    bool Unlock();
    std::recursive_mutex& Mutex() { return mutex_; }

    // Asks the file system to compress the file (FS_COMPR_FL); false when it
    // does not support that or refuses. No message.
    bool Compress();

    // Text of the last failed operation (empty after a short read).
    std::string GetErrorText() const;

    // True when some open of the file (in any process) holds a lock that
    // keeps writes out: a cache file of a running trace. False when the file
    // cannot be opened.
    static bool IsLockedByOther(const std::string& path);

    // Faults and probes that tests put into every CTraceFile of the process.
    struct FaultPlan {
        // Bytes that writes (and the zeros of a Reserve) may still put out:
        // the write that crosses the limit stops there and fails as a full
        // disk would, then the plan's limit is spent and later writes go
        // through. None: no limit.
        std::optional<std::uint64_t> writeLimit;
        // Reserve finds fallocate unsupported, as on file systems without it.
        bool refuseAllocate = false;
        // Called before every read with the path, position and length,
        // outside the file's locks (a test may hold a reader there).
        std::function<void(const std::string& path, std::uint64_t position, std::size_t length)> beforeRead;
        // Called before every write the same way.
        std::function<void(const std::string& path, std::uint64_t position, std::size_t length)> beforeWrite;
    };
    // Replaces the plan; a default plan removes every fault.
    static void SetFaultPlan(FaultPlan plan);

private:
    bool RangeLock(short type, std::uint64_t position, std::uint64_t length, bool wait);
    // Calls the fault plan's probe of reads or writes, outside the locks.
    void Probe(bool write, std::uint64_t position, std::size_t length);
    bool TakeDenyWrite();
    // Moves all bytes with pwrite (write) or pread; false with the error
    // text, none for the end of the file when reading. bytes is only read
    // when writing.
    bool Transfer(bool write, std::uint64_t position, std::uint8_t* bytes, std::size_t length);
    // Writes zeros over [from, to); false with the error text.
    bool WriteZeros(std::uint64_t from, std::uint64_t to);
    void SetError(std::string text);
    void SetSystemError(int error);

    mutable std::recursive_mutex mutex_;
    int fd_ = -1;
    bool readOnly_ = true;
    bool denyWrite_ = false;
    std::string path_;
    std::string error_;
};
