/*
 * Evaluates an event expression while parsing it, combining truth tables byte by byte instead of
 * building a tree. Each level calls the next tighter one, from OR through AND and NOT to a name or
 * bracket, and all share the cursor pos_. Parsing stops at the first character that does not
 * continue the expression, so the caller must compare the returned position with the text length.
 */
#include "statistics/EventTableParser.h"

bool EventTableParser::ParseExpression(std::size_t& position, Table& out)
{
    pos_ = position;
    if (!ParseOr(out, 0))
        return false;
    position = pos_;
    return true;
}

// The right-recursive rules are read as loops: OR and AND are associative,
// and a failing right side sends the position back to the start of the whole
// chain, exactly as the nested form does.
bool EventTableParser::ParseOr(Table& out, int depth)
{
    const std::size_t start = pos_;
    if (!ParseAnd(out, depth))
        return false;
    while (Next('+')) {
        ++pos_;
        Table right;
        if (!ParseAnd(right, depth)) {
            pos_ = start;
            return false;
        }
        // AND chains are already complete here. With one-byte tables A = 0xF0, B = 0xCC and C =
        // 0xAA, A+B*C gives 0xF0 | 0x88 = 0xF8.
        for (std::size_t i = 0; i < out.size() && i < right.size(); ++i)
            out[i] = static_cast<std::uint8_t>(out[i] | right[i]);
    }
    return true;
}

bool EventTableParser::ParseAnd(Table& out, int depth)
{
    const std::size_t start = pos_;
    if (!ParseNot(out, depth))
        return false;
    while (Next('*')) {
        ++pos_;
        Table right;
        if (!ParseNot(right, depth)) {
            pos_ = start;
            return false;
        }
        for (std::size_t i = 0; i < out.size() && i < right.size(); ++i)
            out[i] = static_cast<std::uint8_t>(out[i] & right[i]);
    }
    return true;
}

bool EventTableParser::ParseNot(Table& out, int depth)
{
    if (!Next('!'))
        return ParsePrimary(out, depth);
    const std::size_t start = pos_;
    ++pos_;
    // Going to ParsePrimary and not back to ParseNot is what refuses "!!A".
    if (!ParsePrimary(out, depth)) {
        pos_ = start;
        return false;
    }
    for (std::uint8_t& b : out)
        b = static_cast<std::uint8_t>(~b);
    return true;
}

bool EventTableParser::ParsePrimary(Table& out, int depth)
{
    const std::size_t start = pos_;
    std::size_t end = pos_;
    while (end < text_.size() && IsNameChar(text_[end]))
        ++end;
    if (end > start) {
        if (!resolve_(std::string(text_.substr(start, end - start)), out))
            return false;
        pos_ = end;
        return true;
    }
    // Only brackets raise the depth, since they are the only recursion.
    if (Next('(') && depth < kMaxDepth) {
        ++pos_;
        if (ParseOr(out, depth + 1) && Next(')')) {
            ++pos_;
            return true;
        }
    }
    pos_ = start;
    return false;
}
