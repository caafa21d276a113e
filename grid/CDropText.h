#pragma once
// Dropped and pasted text of the private formats, without any widget.
//
// A text format travels as one block: 8-bit text ended by a zero byte. The
// block comes from another program, so its text is read only within it: it
// ends at the first zero byte or at the block's end, whichever comes first.
//
// Event data ("QUORBIT_EVENT_CELL", "QUORBIT_EVENT_ROW") starts with a
// header line: the field names, each followed by a tab, then a newline. The
// values follow: a tab moves one field right, a newline (or a carriage
// return, or both together) starts the next row back at the first field.
// The packet editors take cell data only where the first header name equals
// the target field's label, and row data only where the whole header line
// names the target row's fields.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grid {

class CDropText {
public:
    // Kinds of dropped data handed to OnDropText.
    enum : int { kNone = 0, kCells = 1, kRows = 2 };

    // The text of a block: up to its first zero byte, or the whole block
    // without one. Never reads past size; null or empty gives "".
    static std::string BlockText(const char* data, std::size_t size);

    // Which data a drop onto a packet grid offers: cells win over rows.
    static int KindOf(bool hasCells, bool hasRows) { return hasCells ? kCells : (hasRows ? kRows : kNone); }

    // The header line without its newline (all of the text without one) and
    // everything after the first newline ("" without one).
    static std::string_view HeaderLine(std::string_view text);
    static std::string_view Values(std::string_view text);
    // The header line of these field names: each name and a tab, no newline.
    static std::string HeaderOf(const std::vector<std::string>& names);

    // Cell data fits a field whose label equals its first header name (up
    // to the first tab; a text without a tab has an empty first name).
    static bool CellsFit(std::string_view text, std::string_view label);
    // Row data fits a row whose field names give exactly its header line.
    static bool RowsFit(std::string_view text, const std::vector<std::string>& names);

    // One value of pasted text, placed relative to the start cell.
    struct Piece {
        int colOffset = 0;
        std::int32_t rowOffset = 0;
        std::string value;
        bool operator==(const Piece&) const = default;
    };
    // The values of text, in order, each also when empty between two
    // separators. A separator at the very end starts no further value.
    static std::vector<Piece> Pieces(std::string_view values);
};

} // namespace grid
