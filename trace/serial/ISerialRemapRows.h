#pragma once
// Read access to one remap table of a serial trace layer (split or link):
// one entry per display row, a kind code and a packet index. The packet
// display's row logic reads the layer through it, so the logic runs on the
// cache's paged layer lines and on the tables of the tests alike.

#include "trace/serial/SerialTraceFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ISerialRemapRows {
public:
    virtual ~ISerialRemapRows() = default;
    virtual std::size_t size() const = 0;
    // The entry of row i (i < size()).
    virtual _SerialRemap_T operator[](std::size_t i) const = 0;
};

// Adapts any indexable container of _SerialRemap_T (a std::vector, the
// layer's paged lines) without copying it.
template <class Lines>
class CSerialRemapRowsOf final : public ISerialRemapRows {
public:
    explicit CSerialRemapRowsOf(const Lines& lines) : lines_(lines) {}
    std::size_t size() const override { return lines_.size(); }
    _SerialRemap_T operator[](std::size_t i) const override { return lines_[i]; }

private:
    const Lines& lines_;
};
