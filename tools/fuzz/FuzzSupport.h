#pragma once
// Helpers shared by the fuzz targets: a reader that takes typed values off
// the fuzzer's bytes, and a private temporary folder for readers of files.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qbfuzz {

// Takes values off the front of the input; once it is used up every value
// reads as zero and every byte run as empty, so a target never runs short.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Remaining() const { return size_ - pos_; }
    bool Empty() const { return pos_ >= size_; }

    template <typename T>
    T Take()
    {
        T value{};
        const std::size_t n = Remaining() < sizeof value ? Remaining() : sizeof value;
        // An empty input may come as a null pointer: nothing to copy then.
        if (n)
            std::memcpy(&value, data_ + pos_, n);
        pos_ += n;
        return value;
    }
    std::uint8_t U8() { return Take<std::uint8_t>(); }
    std::uint16_t U16() { return Take<std::uint16_t>(); }
    std::uint32_t U32() { return Take<std::uint32_t>(); }
    std::uint64_t U64() { return Take<std::uint64_t>(); }
    bool Bool() { return (U8() & 1) != 0; }
    // A value in [0, count); 0 when count is 0.
    std::size_t Index(std::size_t count) { return count ? U32() % count : 0; }

    // Up to n bytes (fewer when the input ends).
    std::vector<std::uint8_t> Bytes(std::size_t n)
    {
        if (n > Remaining()) n = Remaining();
        std::vector<std::uint8_t> out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }
    // A run whose length is the next byte (so runs stay short and vary).
    std::vector<std::uint8_t> ShortBytes() { return Bytes(U8()); }
    std::vector<std::uint8_t> Rest() { return Bytes(Remaining()); }
    std::string RestText()
    {
        const auto b = Rest();
        return std::string(b.begin(), b.end());
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// This process's own temporary folder (created on first use under $TMPDIR
// or /tmp, removed with its files at exit), with a trailing '/'.
const std::string& TempFolder();
// Writes the bytes to <TempFolder()>/<name> (a plain name, no '/') and
// returns the path.
std::string WriteTempFile(const std::string& name, const void* data, std::size_t size);
// Drops the program's log lines (bad input is logged; at fuzzing speed
// that is only noise). Idempotent.
void QuietLog();

} // namespace qbfuzz
