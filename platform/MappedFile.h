/*
 * Declares a move-only owner of a file's descriptor, mapped address and length.
 */
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// A read-only (or read-write) memory-mapped file.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    bool Open(const std::string& path, bool writable = false);
    void Close();
    // An open file of size zero counts as open although data_ is null, so look at Size() before
    // reading through Data().
    bool IsOpen() const { return data_ != nullptr || (fd_ >= 0 && size_ == 0); }
    const std::uint8_t* Data() const { return static_cast<const std::uint8_t*>(data_); }
    std::uint8_t* MutableData() { return static_cast<std::uint8_t*>(data_); }
    std::uint64_t Size() const { return size_; }

private:
    int fd_ = -1;
    void* data_ = nullptr;
    std::uint64_t size_ = 0;
};

} // namespace plat
