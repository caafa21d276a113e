#pragma once
// The per-row state of the packet display that the row logic sets: two
// glyph codes per row (level 0 outer groups, level 1 link groups inside
// split groups) and the line heights (0 hides a row). The packet display
// implements it over its grid; the tests over plain arrays.
//
// Glyph codes: 0 none; 1 packet outside any group, more rows follow; 5 the
// same at the end of its level; 2/3 collapsed/expanded group header; 6/7
// the same for the last group of its level; 4 group member; 8 last member
// of a group; 9 member of the last group of its level; 10 last row of it.

#include <cstdint>

class ISerialPacketRowSink {
public:
    virtual ~ISerialPacketRowSink() = default;
    virtual std::int32_t RowCount() const = 0;
    virtual void SetRowCount(std::int32_t count) = 0;
    virtual int Glyph(std::int32_t row, int level) const = 0;
    virtual void SetGlyph(std::int32_t row, int level, int code) = 0;
    virtual int Height(std::int32_t row) const = 0;
    virtual void SetHeight(std::int32_t row, int height) = 0;
    // Rows [first, first + count) get height; a negative height leaves
    // them. With onlyShown, rows of height 0 keep it.
    virtual void SetHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown) = 0;
    virtual int DefaultHeight() const = 0;
    // Around a batch of changes (a whole layer's set-up): the sink may
    // defer its own bookkeeping to the end.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
};
