#include "grid/CMaskEngine.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace grid {

namespace {
bool IsMaskChar(char c) { return c != 0 && std::strchr(CMaskEngine::kMaskCharacters, c) != nullptr; }
bool Printable(char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; }
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool Letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || static_cast<unsigned char>(c) >= 0x80; }
} // namespace

void CMaskEngine::SetMask(const std::string& mask)
{
    input_.clear();
    display_.clear();
    active_ = !mask.empty();
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        if (c == '\\' && i + 1 < mask.size()) {
            // An escaped character is a literal at its own position.
            c = mask[++i];
            input_ += kLiteral;
            display_ += c;
        } else if (IsMaskChar(c)) {
            input_ += c;
            display_ += kLiteral;
        } else {
            input_ += kLiteral;
            display_ += c;
        }
    }
}

bool CMaskEngine::Fits(char m, char c)
{
    switch (m) {
    case '0': return Digit(c);
    case '9': return Digit(c) || c == ' ';
    case '#': return Digit(c) || c == ' ' || c == '+' || c == '-';
    case 'L': return Letter(c);
    case '?': return Letter(c) || c == ' ';
    case 'A': return Letter(c) || Digit(c);
    case 'a': return Letter(c) || Digit(c) || c == ' ';
    case '&':
    case 'C': return Printable(c);
    default: return true;
    }
}

bool CMaskEngine::TypeChar(std::string* text, int* caret, char c, bool overwrite) const
{
    if (!active_ || !Printable(c))
        return true;
    const int length = Length();
    int pos = std::clamp(*caret, 0, static_cast<int>(text->size()));
    auto put = [&](char ch) {
        const std::size_t at = static_cast<std::size_t>(pos);
        if (overwrite && at < text->size())
            (*text)[at] = ch;
        else
            text->insert(at, 1, ch);
        ++pos;
    };
    auto full = [&] { return !overwrite && static_cast<int>(text->size()) >= length; };
    if (pos >= length || (full() && pos >= static_cast<int>(text->size())))
        return false;
    // The literals at the caret are typed first; typing a literal itself
    // just steps over it.
    while (pos < length && input_[pos] == kLiteral) {
        if (full() && !overwrite)
            break;
        const char literal = display_[pos];
        put(literal);
        *caret = pos;
        if (literal == c)
            return true;
    }
    if (pos >= length || full() || !Fits(input_[pos], c))
        return false;
    put(c);
    *caret = pos;
    return true;
}

std::string CMaskEngine::Apply(const std::string& text) const
{
    if (!active_)
        return text;
    std::string out;
    std::size_t next = 0;
    for (int pos = 0; pos < Length() && next < text.size(); ++pos) {
        if (input_[pos] == kLiteral) {
            out += display_[pos];
            if (text[next] == display_[pos])
                ++next;
            continue;
        }
        while (next < text.size() && !Fits(input_[pos], text[next]))
            ++next;
        if (next >= text.size())
            break;
        out += text[next++];
    }
    return out;
}

} // namespace grid
