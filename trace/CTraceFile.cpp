#include "trace/CTraceFile.h"

#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A byte only a whole-file lock covers: a deny-write lock shows there, the
// short range locks of single transfers never do.
constexpr off_t kTraceFileSentinel = LLONG_MAX - 1;
// How long a transfer waits for another process's range lock.
constexpr auto kTraceFileLockPatience = std::chrono::milliseconds(2000);
constexpr const char* kTraceFileLockedText = "The file is locked by another program";
constexpr const char* kTraceFileSharingText = "The file is in use by another program that denies writing to it";

std::string TraceFileSystemText(int error)
{
    char buffer[256];
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("error ") + std::to_string(error);
}

bool TraceFileWholeLockShows(int fd, short type)
{
    struct flock probe {};
    probe.l_type = type;
    probe.l_whence = SEEK_SET;
    probe.l_start = kTraceFileSentinel;
    probe.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

// Zeros written per call where a reservation cannot use fallocate.
constexpr std::size_t kTraceFileZeroChunk = 1u << 16;

std::mutex& TraceFileFaultLock()
{
    static std::mutex lock;
    return lock;
}

CTraceFile::FaultPlan& TraceFileFaults()
{
    static CTraceFile::FaultPlan plan;
    return plan;
}

// Set while a plan holds any fault, so that transfers without one take no lock.
std::atomic<bool> g_traceFileFaults{false};

// How many of length bytes a write may put out under the fault plan (all
// when there is no limit); spends the limit.
std::size_t TraceFileWritable(std::size_t length)
{
    if (!g_traceFileFaults.load(std::memory_order_acquire))
        return length;
    std::lock_guard<std::mutex> guard(TraceFileFaultLock());
    std::optional<std::uint64_t>& limit = TraceFileFaults().writeLimit;
    if (!limit)
        return length;
    if (*limit >= length) {
        *limit -= length;
        return length;
    }
    const std::size_t allowed = static_cast<std::size_t>(*limit);
    limit.reset();
    return allowed;
}

bool TraceFileAllocateRefused()
{
    if (!g_traceFileFaults.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> guard(TraceFileFaultLock());
    return TraceFileFaults().refuseAllocate;
}

void TraceFileBeforeTransfer(bool write, const std::string& path, std::uint64_t position, std::size_t length)
{
    if (!g_traceFileFaults.load(std::memory_order_acquire))
        return;
    std::function<void(const std::string&, std::uint64_t, std::size_t)> probe;
    {
        std::lock_guard<std::mutex> guard(TraceFileFaultLock());
        probe = write ? TraceFileFaults().beforeWrite : TraceFileFaults().beforeRead;
    }
    if (probe)
        probe(path, position, length);
}

} // namespace

void CTraceFile::SetFaultPlan(FaultPlan plan)
{
    std::lock_guard<std::mutex> guard(TraceFileFaultLock());
    const bool any = plan.writeLimit || plan.refuseAllocate || plan.beforeRead || plan.beforeWrite;
    TraceFileFaults() = std::move(plan);
    g_traceFileFaults.store(any, std::memory_order_release);
}

CTraceFile::CTraceFile(const std::string& path, unsigned flags)
{
    if (!Open(path, flags))
        throw CTraceFileError(GetErrorText());
}

CTraceFile::~CTraceFile() { Close(); }

bool CTraceFile::Open(const std::string& path, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Close();
    error_.clear();
    int mode = (flags & kReadWrite) ? O_RDWR : O_RDONLY;
    if (flags & kReadWrite) {
        if (flags & kCreate)
            mode |= O_CREAT;
        if (flags & kTruncate)
            mode |= O_TRUNC;
        if ((flags & kCreate) && (flags & kExclusive))
            mode |= O_EXCL;
    }
    // Open without truncating first: a file another program denies writing
    // to must be left as it is.
    // Never waits on a FIFO or device, and takes only a regular file.
    std::string refused;
    const int fd = plat::OpenRegularFile(path, mode & ~O_TRUNC, &refused);
    if (fd < 0) {
        if (refused == plat::NotRegularFileText(path))
            SetError(refused);
        else
            SetSystemError(errno);
        return false;
    }
    if (!Attach(fd, path, flags & ~kTruncate))
        return false;
    if ((mode & O_TRUNC) && ::ftruncate(fd_, 0) != 0) {
        SetSystemError(errno);
        Close();
        return false;
    }
    return true;
}

bool CTraceFile::Attach(int fd, const std::string& path, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (fd_ >= 0 && fd_ != fd)
        Close();
    error_.clear();
    fd_ = fd;
    path_ = path;
    readOnly_ = (flags & kReadWrite) == 0;
    denyWrite_ = false;
    if (!readOnly_ && TraceFileWholeLockShows(fd_, F_WRLCK)) {
        SetError(kTraceFileSharingText);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    if ((flags & kDenyWrite) && !TakeDenyWrite()) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

void CTraceFile::Close()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (fd_ >= 0)
        ::close(fd_);   // ends every OFD lock of this open
    fd_ = -1;
    denyWrite_ = false;
}

bool CTraceFile::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return fd_ >= 0;
}

bool CTraceFile::TakeDenyWrite()
{
    if (!RangeLock(F_RDLCK, 0, 0, true))
        return false;
    denyWrite_ = true;
    return true;
}

bool CTraceFile::RangeLock(short type, std::uint64_t position, std::uint64_t length, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    // Ranges beyond what off_t holds cannot be transferred anyway.
    if (position > static_cast<std::uint64_t>(LLONG_MAX) || length > static_cast<std::uint64_t>(LLONG_MAX) - position) {
        SetSystemError(EOVERFLOW);
        return false;
    }
    lock.l_start = static_cast<off_t>(position);
    lock.l_len = static_cast<off_t>(length);
    const auto until = std::chrono::steady_clock::now() + kTraceFileLockPatience;
    for (;;) {
        if (fcntl(fd_, F_OFD_SETLK, &lock) == 0)
            return true;
        const int error = errno;
        if (error == EINTR)
            continue;
        if ((error != EAGAIN && error != EACCES) || !wait) {
            SetSystemError(error);
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            SetError(kTraceFileLockedText);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CTraceFile::Probe(bool write, std::uint64_t position, std::size_t length)
{
    if (!g_traceFileFaults.load(std::memory_order_acquire))
        return;
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        path = path_;
    }
    TraceFileBeforeTransfer(write, path, position, length);
}

bool CTraceFile::ReadAt(std::uint64_t position, void* buffer, std::size_t length)
{
    Probe(false, position, length);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    error_.clear();
    if (fd_ < 0) {
        SetSystemError(EBADF);
        return false;
    }
    if (length == 0)
        return true;
    // A deny-write open holds a read lock on everything already.
    const bool ranged = !denyWrite_;
    if (ranged && !RangeLock(F_RDLCK, position, length, true))
        return false;
    const bool ok = Transfer(false, position, static_cast<std::uint8_t*>(buffer), length);
    if (ranged) {
        const std::string kept = error_;
        RangeLock(F_UNLCK, position, length, false);
        error_ = kept;
    }
    return ok;
}

bool CTraceFile::Transfer(bool write, std::uint64_t position, std::uint8_t* bytes, std::size_t length)
{
    // A planned fault lets a write put out only part of its bytes.
    const std::size_t allowed = write ? TraceFileWritable(length) : length;
    std::size_t done = 0;
    while (done < length) {
        if (done == allowed) {
            SetSystemError(ENOSPC);
            return false;
        }
        const off_t at = static_cast<off_t>(position + done);
        const ssize_t n = write ? ::pwrite(fd_, bytes + done, allowed - done, at)
                                : ::pread(fd_, bytes + done, length - done, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetSystemError(errno);
            return false;
        }
        if (n == 0) {
            // End of file: a short read has no error text.
            if (write)
                SetSystemError(ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool CTraceFile::WriteAt(std::uint64_t position, const void* data, std::size_t length)
{
    Probe(true, position, length);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    error_.clear();
    if (fd_ < 0 || readOnly_) {
        SetSystemError(EBADF);
        return false;
    }
    if (length == 0)
        return true;
    if (!RangeLock(F_WRLCK, position, length, true))
        return false;
    const bool ok = Transfer(true, position, static_cast<std::uint8_t*>(const_cast<void*>(data)), length);
    // The range returns to the deny-write read lock, or is released.
    const std::string kept = error_;
    RangeLock(denyWrite_ ? F_RDLCK : F_UNLCK, position, length, false);
    error_ = kept;
    return ok;
}

bool CTraceFile::GetLength(std::uint64_t& length)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    error_.clear();
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        SetSystemError(fd_ < 0 ? EBADF : errno);
        return false;
    }
    length = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool CTraceFile::SetLength(std::uint64_t length)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    error_.clear();
    if (fd_ < 0 || readOnly_ || length > static_cast<std::uint64_t>(LLONG_MAX)) {
        SetSystemError(fd_ < 0 || readOnly_ ? EBADF : EFBIG);
        return false;
    }
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        SetSystemError(errno);
        return false;
    }
    return true;
}

bool CTraceFile::Reserve(std::uint64_t length)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::uint64_t old = 0;
    if (!GetLength(old))
        return false;
    if (length <= old)
        return true;
    if (readOnly_ || length > static_cast<std::uint64_t>(LLONG_MAX)) {
        SetSystemError(readOnly_ ? EBADF : EFBIG);
        return false;
    }
    int error = 0;
    if (TraceFileAllocateRefused())
        error = EOPNOTSUPP;
    else if (::fallocate(fd_, 0, static_cast<off_t>(old), static_cast<off_t>(length - old)) != 0)
        error = errno;
    bool ok = error == 0;
    if (error == EOPNOTSUPP || error == ENOSYS) {
        // No allocation without writing here: the bytes go out for real.
        ok = WriteZeros(old, length);
    } else if (!ok) {
        SetSystemError(error);
    }
    if (!ok) {
        // Whatever was allocated before the failure is given back.
        const std::string kept = error_;
        if (::ftruncate(fd_, static_cast<off_t>(old)) != 0 && kept.empty())
            SetSystemError(errno);
        else
            error_ = kept;
    }
    return ok;
}

bool CTraceFile::WriteZeros(std::uint64_t from, std::uint64_t to)
{
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kTraceFileZeroChunk)));
    for (std::uint64_t at = from; at < to;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), to - at));
        if (!WriteAt(at, zeros.data(), n))
            return false;
        at += n;
    }
    return true;
}

bool CTraceFile::Flush()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    error_.clear();
    if (fd_ < 0 || ::fsync(fd_) != 0) {
        SetSystemError(fd_ < 0 ? EBADF : errno);
        return false;
    }
    return true;
}

bool CTraceFile::Lock()
{
    mutex_.lock();
    return true;
}

bool CTraceFile::Unlock()
{
    mutex_.unlock();
    return true;
}

bool CTraceFile::Compress()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (fd_ < 0 || readOnly_)
        return false;
    int attributes = 0;
    if (::ioctl(fd_, FS_IOC_GETFLAGS, &attributes) != 0)
        return false;
    if (attributes & FS_COMPR_FL)
        return true;
    attributes |= FS_COMPR_FL;
    if (::ioctl(fd_, FS_IOC_SETFLAGS, &attributes) != 0)
        return false;
    attributes = 0;
    return ::ioctl(fd_, FS_IOC_GETFLAGS, &attributes) == 0 && (attributes & FS_COMPR_FL) != 0;
}

std::string CTraceFile::GetErrorText() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return error_;
}

bool CTraceFile::IsLockedByOther(const std::string& path)
{
    const int fd = plat::OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    const bool locked = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

void CTraceFile::SetError(std::string text)
{
    if (text.size() > kMaxErrorText)
        text.resize(kMaxErrorText);
    error_ = std::move(text);
}

void CTraceFile::SetSystemError(int error) { SetError(TraceFileSystemText(error)); }
