#pragma once
// Builds raw PCI Express packet records for the model's tests and benchmark.

#include "model/pcie/PcieCrc.h"

#include <cstdint>
#include <vector>

namespace pcie::test {

class RecordBuilder {
public:
    explicit RecordBuilder(std::size_t bytes = 0) : bytes_(bytes, 0) {}

    void SetBits(std::uint64_t bit, unsigned n, std::uint32_t value) {
        const std::size_t need = std::size_t((bit + n + 7) / 8) + 1;   // one spare byte
        if (bytes_.size() < need)
            bytes_.resize(need, 0);
        for (unsigned i = 0; i < n; ++i) {
            const std::uint64_t b = bit + i;
            const std::uint8_t m = std::uint8_t(1u << (b % 8));
            if ((value >> i) & 1)
                bytes_[b / 8] |= m;
            else
                bytes_[b / 8] &= std::uint8_t(~m);
        }
    }
    // Symbol k of the packet (k = 0 the framing symbol), nine bits.
    void Symbol(std::uint64_t k, std::uint32_t value9) { SetBits(80 + 10 * k, 9, value9); }
    std::uint32_t SymbolCount() const { return symbols_; }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

    // A TLP: header bytes (12 or 16), payload DWORDs (first byte on the wire
    // in bits 7..0), an ECRC when the header's TD bit is set, LCRC and END.
    static RecordBuilder Tlp(const std::vector<std::uint8_t>& header,
                             const std::vector<std::uint32_t>& payload, std::uint16_t seq = 0x123) {
        RecordBuilder r;
        std::uint32_t k = 0;
        r.Symbol(k++, 0x1FB);
        r.Symbol(k++, (seq >> 8) & 0xF);
        r.Symbol(k++, seq & 0xFF);
        for (std::uint8_t b : header)
            r.Symbol(k++, b);
        for (std::uint32_t dw : payload)
            for (int j = 0; j < 4; ++j)
                r.Symbol(k++, (dw >> (8 * j)) & 0xFF);
        const bool digest = header.size() > 2 && (header[2] & 0x80);
        if (digest) {
            const std::uint32_t ecrc = CalcTlpCrc32(r.bytes_.data(), r.bytes_.size(), 110, k - 3, true);
            for (int j = 3; j >= 0; --j)
                r.Symbol(k++, (ecrc >> (8 * j)) & 0xFF);
        }
        const std::uint32_t lcrc = CalcTlpCrc32(r.bytes_.data(), r.bytes_.size(), 90, k - 1, false);
        for (int j = 3; j >= 0; --j)
            r.Symbol(k++, (lcrc >> (8 * j)) & 0xFF);
        r.Symbol(k++, 0x1FD);
        r.symbols_ = k;
        return r;
    }

    // A DLLP of four bytes with its CRC and END.
    static RecordBuilder Dllp(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
        RecordBuilder r;
        r.Symbol(0, 0x15C);
        r.Symbol(1, b0);
        r.Symbol(2, b1);
        r.Symbol(3, b2);
        r.Symbol(4, b3);
        const std::uint16_t crc = CalcDllpCrc16(r.bytes_.data(), r.bytes_.size(), 90, 4);
        r.Symbol(5, crc >> 8);
        r.Symbol(6, crc & 0xFF);
        r.Symbol(7, 0x1FD);
        r.symbols_ = 8;
        return r;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t symbols_ = 0;
};

// Header of a request: Fmt/Type, TC, TD, EP, Attr, Length field, requester
// ID, tag, byte enables and the address (32 or 64 bits by the format).
struct RequestHeader {
    std::uint8_t fmtType = 0x40;
    std::uint8_t tc = 0;
    bool td = false;
    bool ep = false;
    std::uint8_t attr = 0;
    std::uint16_t length = 1;
    std::uint16_t requester = 0x0100;
    std::uint8_t tag = 0;
    std::uint8_t firstBe = 0xF;
    std::uint8_t lastBe = 0;
    std::uint64_t address = 0x1000;

    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> h = {
            fmtType,
            std::uint8_t(tc << 4),
            std::uint8_t((td ? 0x80 : 0) | (ep ? 0x40 : 0) | (attr << 4) | ((length >> 8) & 3)),
            std::uint8_t(length & 0xFF),
            std::uint8_t(requester >> 8),
            std::uint8_t(requester & 0xFF),
            tag,
            std::uint8_t(lastBe << 4 | firstBe)};
        const bool fourDw = fmtType & 0x20;
        if (fourDw)
            for (int j = 7; j >= 4; --j)
                h.push_back(std::uint8_t(address >> (8 * j)));
        for (int j = 3; j >= 0; --j)
            h.push_back(std::uint8_t(address >> (8 * j)));
        return h;
    }
};

} // namespace pcie::test
