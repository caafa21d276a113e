#pragma once
// Bit access to a raw PCI Express packet record.
//
// Record layout: bits 0-47 time stamp, 49-51 start phase, 56/57 disparity
// and invalid-symbol flags, 60-65 external inputs, 66 protocol checker
// error, 67-76 scrambler position at the packet start, and from bit 80 the
// packet's 10-bit symbols (data byte in bits 7..0, K flag in bit 8, running
// disparity in bit 9). Bit n is bit n mod 8 of byte n / 8, which is the same
// as bit n mod 16 of little-endian 16-bit word n / 16.
//
// Every read is checked against the record's size: bits past the end read
// as 0, and Holds() tells a caller whether the bits it needs are there.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace pcie {

// First record bit of the packet's symbols and the width of one symbol.
inline constexpr std::uint32_t kFirstSymbolBit = 80;
inline constexpr std::uint32_t kSymbolBits = 10;

// Nine-bit values (K flag and data byte) of the control symbols.
enum Symbol : std::uint32_t {
    kSymLinkUp = 0x101,
    kSymLinkDown = 0x102,
    kSymSKP = 0x11C,
    kSymFTS = 0x13C,
    kSymSDP = 0x15C,
    kSymIDL = 0x17C,
    kSymCOM = 0x1BC,
    kSymPAD = 0x1F7,
    kSymSTP = 0x1FB,
    kSymEND = 0x1FD,
    kSymEDB = 0x1FE,
    kSymD21_5 = 0x0B5,
};

class RecordBits {
public:
    RecordBits(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}
    // A record handed over as 32-bit words.
    explicit RecordBits(std::span<const std::uint32_t> words)
        : RecordBits(words.data(), words.size_bytes()) {}

    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    std::uint64_t BitCount() const { return std::uint64_t(size_) * 8; }

    // True when the n bits from bit lie inside the record.
    bool Holds(std::uint64_t bit, std::uint64_t n) const { return bit + n <= BitCount(); }

    // n bits (0..32) from bit, least significant first.
    std::uint32_t Read(std::uint64_t bit, unsigned n) const {
        if (n == 0)
            return 0;
        const std::uint64_t byte = bit >> 3;
        const unsigned shift = unsigned(bit & 7);
        std::uint64_t v = 0;
        if (byte + 8 <= size_) {
            std::memcpy(&v, data_ + byte, 8);   // little-endian host
        } else {
            for (std::uint64_t i = 0; i < 8 && byte + i < size_; ++i)
                v |= std::uint64_t(data_[byte + i]) << (8 * i);
        }
        v >>= shift;
        return std::uint32_t(n >= 32 ? v : v & ((std::uint64_t(1) << n) - 1));
    }

    // Nine-bit value of packet symbol k (k = 0 is the framing symbol).
    std::uint32_t PacketSymbol(std::uint64_t k) const {
        return Read(kFirstSymbolBit + kSymbolBits * k, 9);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

} // namespace pcie
