#include "grid/CLexTokens.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace grid {

std::string CLexTokens::Text() const
{
    std::string text;
    for (const CLex& t : tokens_)
        text += t.GetText();
    return text;
}

int CLexTokens::EndOf(int index) const
{
    int pos = 0;
    for (int i = 0; i <= index && i < Count(); ++i)
        pos += static_cast<int>(tokens_[static_cast<std::size_t>(i)].GetText().size());
    return pos;
}

std::vector<int> CLexTokens::Boundaries() const
{
    std::vector<int> out{0};
    int pos = 0;
    for (const CLex& t : tokens_) {
        pos += static_cast<int>(t.GetText().size());
        out.push_back(pos);
    }
    return out;
}

int CLexTokens::SnapToToken(int pos, int direction) const
{
    const std::vector<int> b = Boundaries();
    const int end = b.back();
    if (direction == 0) {
        int best = 0;
        for (int x : b)
            if (x < pos) best = x;
        return best;
    }
    if (direction == 1) {
        if (pos == -1) return end;
        for (int x : b)
            if (x > pos) return x;
        return end;
    }
    // Ascending order: on a tie the later boundary wins.
    int best = 0;
    int bestDistance = -1;
    for (int x : b) {
        const int d = std::abs(x - pos);
        if (bestDistance < 0 || d <= bestDistance) {
            best = x;
            bestDistance = d;
        }
    }
    return best;
}

int CLexTokens::TokenIndexAt(int pos) const
{
    int index = 0;
    int end = 0;
    for (const CLex& t : tokens_) {
        end += static_cast<int>(t.GetText().size());
        if (end > pos) break;
        ++index;
    }
    return index;
}

int CLexTokens::Insert(int index, std::uint32_t type, const std::string& text, std::uint32_t position)
{
    CLex token;
    token.SetToken(type, text, position);
    return InsertTokens(index, {token});
}

int CLexTokens::InsertTokens(int index, const std::vector<CLex>& tokens)
{
    index = std::clamp(index, 0, Count());
    tokens_.insert(tokens_.begin() + index, tokens.begin(), tokens.end());
    return index + static_cast<int>(tokens.size());
}

void CLexTokens::Erase(int first, int last)
{
    first = std::clamp(first, 0, Count());
    last = std::clamp(last, first, Count());
    tokens_.erase(tokens_.begin() + first, tokens_.begin() + last);
}

std::vector<CLex> CLexTokens::Range(int first, int last) const
{
    first = std::clamp(first, 0, Count());
    last = std::clamp(last, first, Count());
    return {tokens_.begin() + first, tokens_.begin() + last};
}

void CLexTokens::SetLexText(const std::string& text)
{
    tokens_.clear();
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        Insert(Count(), CLex::kName, pending, 0);
        pending.clear();
    };
    for (char c : text) {
        std::uint32_t type = 0;
        switch (c) {
        case '!': type = CLex::kNot; break;
        case '(': type = CLex::kOpen; break;
        case ')': type = CLex::kClose; break;
        case '*': type = CLex::kTimes; break;
        case '+': type = CLex::kPlus; break;
        default: pending.push_back(c); continue;
        }
        flush();
        Insert(Count(), type, std::string(1, c), 0);
    }
    flush();
}

bool CLexTokens::TypedToken(char c, std::uint32_t mode, std::uint32_t* type)
{
    std::uint32_t t = 0;
    switch (c) {
    case '(': t = CLex::kOpen; break;
    case ')': t = CLex::kClose; break;
    case '*': t = CLex::kTimes; break;
    case '+': t = CLex::kPlus; break;
    case '-': if (mode != 0) return false; t = CLex::kMinus; break;
    case '/': if (mode != 0) return false; t = CLex::kDivide; break;
    case '^': if (mode != 0) return false; t = CLex::kUnary; break;
    case '!': if (mode == 0) return false; t = CLex::kNot; break;
    default: return false;
    }
    *type = t;
    return true;
}

namespace {

constexpr std::size_t kLexRecordHeader = 24;

void PutLexU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t GetLexU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

std::vector<std::uint8_t> WriteLexBlock(const std::vector<CLex>& tokens)
{
    std::vector<std::uint8_t> out;
    PutLexU32(out, static_cast<std::uint32_t>(tokens.size()));
    for (const CLex& t : tokens) {
        PutLexU32(out, t.GetMark());
        const double value = t.GetValue();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        PutLexU32(out, static_cast<std::uint32_t>(bits));
        PutLexU32(out, static_cast<std::uint32_t>(bits >> 32));
        PutLexU32(out, t.GetType());
        PutLexU32(out, t.GetValueClass());
        PutLexU32(out, t.GetPosition());
        const std::string& text = t.GetText();
        // A zero byte ends the text in the block; anything after it in the
        // token's own text cannot be carried.
        const std::size_t length = std::min(text.size(), std::strlen(text.c_str()));
        out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
        out.push_back(0);
    }
    return out;
}

bool ReadLexBlock(const std::uint8_t* data, std::size_t size, std::vector<CLex>* tokens, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!data || size < 4) return fail("The token block is too short for its count.");
    const std::uint32_t count = GetLexU32(data);
    // Each record takes at least its header and the zero byte.
    if (count > (size - 4) / (kLexRecordHeader + 1)) return fail("The token block holds fewer records than it claims.");
    // First pass: every record lies wholly inside the block.
    std::size_t offset = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (size - offset < kLexRecordHeader + 1) return fail("A token record runs past the end of the block.");
        const std::uint8_t* text = data + offset + kLexRecordHeader;
        const void* zero = std::memchr(text, 0, size - offset - kLexRecordHeader);
        if (!zero) return fail("A token text has no zero byte inside the block.");
        offset = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) + 1;
    }
    // Second pass: make the tokens.
    std::vector<CLex> out;
    out.reserve(count);
    offset = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + offset;
        const std::uint32_t kind = GetLexU32(p);
        const std::uint32_t type = GetLexU32(p + 12);
        const std::uint32_t position = GetLexU32(p + 20);
        const char* text = reinterpret_cast<const char*>(p + kLexRecordHeader);
        const std::size_t length = std::strlen(text);
        CLex token;
        token.SetToken(type, std::string(text, length), position);
        token.SetMark(kind);
        out.push_back(token);
        offset += kLexRecordHeader + length + 1;
    }
    *tokens = std::move(out);
    return true;
}

} // namespace grid
