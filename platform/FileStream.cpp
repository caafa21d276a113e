/*
 * Moves the bytes of one file through a 64 KiB buffer. In Read mode they come from the buffer or,
 * for large requests, straight from the descriptor, while the size taken at opening bounds
 * Remaining. In Write mode they gather in the buffer and go to a temporary file beside the target,
 * which Commit flushes, syncs, closes and renames in that order. The first failed write sticks, so
 * later writes and Commit refuse, and the destructor removes a temporary file that was not
 * committed.
 */
#include "platform/Archive.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {
constexpr std::size_t kFileStreamBuffer = 64 * 1024;
}

struct FileStream::Impl {
    Mode mode;
    std::string path;
    std::string tempPath;
    int fd = -1;
    bool failed = false;       // a write went wrong: Commit refuses
    int failureCode = 0;       // errno of the first failure
    bool committed = false;
    std::uint64_t size = 0;    // Read: file size
    std::uint64_t position = 0;
    std::vector<std::uint8_t> buffer;
    std::size_t bufferPos = 0; // Read: next byte in buffer

    // Call it straight after the failing call, while errno is still that call's. Later failures
    // leave the first code in place.
    void Fail() {
        if (!failed) failureCode = errno;
        failed = true;
    }
    bool Flush() {
        if (failed) return false;
        if (!buffer.empty() && !WriteAll(fd, buffer.data(), buffer.size())) Fail();
        buffer.clear();
        return !failed;
    }
};

FileStream::FileStream(const std::string& path, Mode mode) : impl_(std::make_unique<Impl>()) {
    impl_->mode = mode;
    impl_->path = path;
    if (mode == Mode::Read) {
        std::string error;
        impl_->fd = OpenRegularFile(path, O_RDONLY, &error);
        if (impl_->fd < 0)
            throw ArchiveError(error == NotRegularFileText(path) ? error : "cannot open " + error);
        struct stat st{};
        if (::fstat(impl_->fd, &st) != 0) {
            const int code = errno;
            ::close(impl_->fd);
            throw ArchiveError("cannot open " + path + ": " + std::strerror(code));
        }
        impl_->size = static_cast<std::uint64_t>(st.st_size);
    } else {
        impl_->fd = CreateTempBeside(path, &impl_->tempPath);
        if (impl_->fd < 0)
            throw ArchiveError("cannot write " + path + ": " + std::strerror(errno));
        impl_->buffer.reserve(kFileStreamBuffer);
    }
}

FileStream::~FileStream() {
    if (impl_->fd >= 0) ::close(impl_->fd);
    if (impl_->mode == Mode::Write && !impl_->committed) ::unlink(impl_->tempPath.c_str());
}

std::size_t FileStream::Read(void* out, std::size_t size) {
    Impl& d = *impl_;
    if (d.mode != Mode::Read || d.fd < 0) return 0;
    auto* dst = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < size) {
        if (d.bufferPos < d.buffer.size()) {
            std::size_t n = std::min(size - done, d.buffer.size() - d.bufferPos);
            std::memcpy(dst + done, d.buffer.data() + d.bufferPos, n);
            d.bufferPos += n;
            done += n;
            continue;
        }
        // Large reads go straight to the caller's buffer.
        std::uint8_t* target = size - done >= kFileStreamBuffer ? dst + done : nullptr;
        if (target == nullptr) {
            d.buffer.resize(kFileStreamBuffer);
            d.bufferPos = 0;
        }
        // A request for 100,000 bytes with an empty buffer reads directly into the caller's
        // memory; if 65,536 arrive, the other 34,464 are below the limit and go through the
        // buffer.
        ssize_t n = ::read(d.fd, target ? target : d.buffer.data(), target ? size - done : kFileStreamBuffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // At the end or on an error the buffer still has its full size but no valid bytes;
            // left so, the next Read would hand them out as data.
            if (!target) d.buffer.clear();
            break;
        }
        if (target) {
            done += static_cast<std::size_t>(n);
        } else {
            d.buffer.resize(static_cast<std::size_t>(n));
        }
    }
    d.position += done;
    return done;
}

bool FileStream::Write(const void* data, std::size_t size) {
    Impl& d = *impl_;
    if (d.mode != Mode::Write || d.fd < 0 || d.failed || d.committed) return false;
    // The buffer never grows past 64 KiB: with 60,000 bytes held, 10,000 more flush it first and
    // then start it anew. Blocks of 64 KiB or more that do not fit go directly to the file, after
    // the flush so that the order holds.
    if (d.buffer.size() + size > kFileStreamBuffer) {
        if (!d.Flush()) return false;
        if (size >= kFileStreamBuffer) {
            if (!WriteAll(d.fd, data, size)) {
                d.Fail();
                return false;
            }
            d.position += size;
            return true;
        }
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    d.buffer.insert(d.buffer.end(), p, p + size);
    d.position += size;
    return true;
}

std::uint64_t FileStream::Remaining() const {
    // A file that grew after opening can push position past size; the comparison then gives 0
    // where the unsigned subtraction would wrap.
    return impl_->mode == Mode::Read && impl_->size > impl_->position ? impl_->size - impl_->position : 0;
}

std::uint64_t FileStream::Position() const { return impl_->position; }

int FileStream::FailureCode() const { return impl_->failureCode; }

bool FileStream::Commit() {
    Impl& d = *impl_;
    if (d.mode != Mode::Write || d.fd < 0 || d.committed) return false;
    bool ok = d.Flush();
    // The sync comes before the rename, so the target name cannot reach the disk ahead of the
    // contents it stands for.
    if (ok && ::fsync(d.fd) != 0) d.Fail(), ok = false;
    // Closed even after a failure. Setting fd to -1 afterwards keeps the destructor from closing a
    // number that may by then belong to another file.
    if (::close(d.fd) != 0 && ok) d.Fail(), ok = false;
    d.fd = -1;
    if (ok && AtomicReplace(d.tempPath, d.path)) {
        d.committed = true;
        return true;
    }
    // AtomicReplace fails only by its rename, whose errno must be saved before unlink can change
    // it.
    if (ok) d.Fail();
    ::unlink(d.tempPath.c_str());
    return false;
}

} // namespace plat
