#pragma once
// The packet display's own copy of a split or link layer's remap table,
// kept compact: one byte of kind and four of packet index per row (the
// cache's lines take eight). The layer builds fill it off the GUI thread;
// the display then reads rows to packets from it without the cache's lock.

#include "trace/serial/ISerialRemapRows.h"

#include <cstdint>
#include <vector>

class CSerialPacketRemap final : public ISerialRemapRows {
public:
    std::size_t size() const override { return kinds_.size(); }
    _SerialRemap_T operator[](std::size_t i) const override { return {kinds_[i], packets_[i]}; }
    void Reserve(std::size_t rows);
    // Kinds outside 0..255 are kept as 4 (ignored).
    void Append(const std::vector<_SerialRemap_T>& lines);
    void Clear();
    // The kinds and packet indexes of rows [0, size()).
    const std::uint8_t* Kinds() const { return kinds_.data(); }
    const std::int32_t* Packets() const { return packets_.data(); }
    std::size_t MemoryBytes() const { return kinds_.capacity() + packets_.capacity() * sizeof(std::int32_t); }

private:
    std::vector<std::uint8_t> kinds_;
    std::vector<std::int32_t> packets_;
};
