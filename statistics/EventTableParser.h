#pragma once
// The recursive-descent reader of event expressions shared by the
// statistics counters and the trigger sequencer. It reads, from a position
// of a text, an OR-expression:
//   or      := and ["+" or]        (bitwise OR of the truth tables)
//   and     := not ["*" and]       (bitwise AND)
//   not     := ["!"] primary       (complement; "!!A" is not in the language)
//   primary := name | "(" or ")"
// with names made of A-Z, a-z, 0-9, "_" and "-", and no blanks anywhere.
// The caller turns a name into the truth table of its event. A right side
// that fails returns the position to where its expression began; a failed
// primary returns it to where the primary began. Bracket nesting deeper than
// kMaxDepth fails, so no input can exhaust the stack.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class EventTableParser {
public:
    using Table = std::vector<std::uint8_t>;
    // Fills the table of the named event; false when the name is refused.
    using NameResolver = std::function<bool(const std::string& name, Table& table)>;

    static constexpr int kMaxDepth = 64;

    EventTableParser(std::string_view text, NameResolver resolver) : text_(text), resolve_(std::move(resolver)) {}

    // Reads an OR-expression at position, advancing it on success.
    bool ParseExpression(std::size_t& position, Table& out);

    static bool IsNameChar(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    }

private:
    bool ParseOr(Table& out, int depth);
    bool ParseAnd(Table& out, int depth);
    bool ParseNot(Table& out, int depth);
    bool ParsePrimary(Table& out, int depth);
    bool Next(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

    std::string_view text_;
    NameResolver resolve_;
    std::size_t pos_ = 0;
};
