/*
 * Keeps bytes in a vector: writes append at the end, reads copy out from a position of their own.
 */
#include "platform/Archive.h"

#include <algorithm>
#include <cstring>

namespace plat {

MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

MemoryStream::MemoryStream(const void* data, std::size_t size)
    : bytes_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size) {}

std::size_t MemoryStream::Read(void* buffer, std::size_t size) {
    // pos_ never passes the end, so the subtraction cannot wrap; with 10 bytes and pos_ at 8, a
    // Read of 5 copies 2.
    std::size_t n = std::min(size, bytes_.size() - pos_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

bool MemoryStream::Write(const void* data, std::size_t size) {
    if (size == 0) return true;
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return true;
}

std::uint64_t MemoryStream::Remaining() const { return bytes_.size() - pos_; }

std::uint64_t MemoryStream::Position() const { return pos_; }

} // namespace plat
