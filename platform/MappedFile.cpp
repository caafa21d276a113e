/*
 * Maps a whole regular file into memory and owns both the mapping and its descriptor. Open fills
 * fd_, data_ and size_ only once the steps that can fail are done, and Close, which the destructor
 * also runs, releases and resets them. Moves hand all three over and leave the source closed.
 */
#include "platform/MappedFile.h"
#include "platform/Files.h"

#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path, bool writable) {
    // The earlier file is released first, so a failed Open leaves the object closed.
    Close();
    int fd = OpenRegularFile(path, writable ? O_RDWR : O_RDONLY);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > SIZE_MAX) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // mmap refuses a length of 0, so an empty file is open with a null data_.
    if (size > 0) {
        void* p = ::mmap(nullptr, static_cast<std::size_t>(size),
                         writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        data_ = p;
    }
    // An empty file has no mapping; the open descriptor marks it open.
    fd_ = fd;
    size_ = size;
    return true;
}

void MappedFile::Close() {
    // munmap needs the old size_, so the fields are reset last.
    if (data_ != nullptr) ::munmap(data_, static_cast<std::size_t>(size_));
    if (fd_ >= 0) ::close(fd_);
    data_ = nullptr;
    fd_ = -1;
    size_ = 0;
}

} // namespace plat
