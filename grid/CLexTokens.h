#pragma once
// The token model of the expression edit: a sequence of expression tokens
// whose texts, joined without separators, are the edit's text. Token
// boundaries are the character positions where a token's text ends (0 and
// the end of the text included); the caret and the selection stay on them.
// Also the "QUORBIT_LEX" clipboard block the edit exchanges tokens in.

#include "setup/CLex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace grid {

class CLexTokens {
public:
    const std::vector<CLex>& Tokens() const { return tokens_; }
    std::vector<CLex>& Tokens() { return tokens_; }
    void SetTokens(const std::vector<CLex>& tokens) { tokens_ = tokens; }
    int Count() const { return static_cast<int>(tokens_.size()); }
    void Clear() { tokens_.clear(); }

    // The joined texts.
    std::string Text() const;
    // Character position where token index ends (0 for a negative index).
    int EndOf(int index) const;
    // The boundaries in ascending order, 0 first.
    std::vector<int> Boundaries() const;

    // Direction 0: the last boundary before pos (0 when there is none);
    // 1: the first boundary after pos (the end for pos -1 or when none lies
    // after it); 2: the nearest boundary, a tie going to the later one.
    int SnapToToken(int pos, int direction) const;
    // The token index of a character position: the index after the last
    // token whose text ends at or before it.
    int TokenIndexAt(int pos) const;

    // Inserts a token made by CLex::SetToken at index; returns the index
    // after it.
    int Insert(int index, std::uint32_t type, const std::string& text, std::uint32_t position);
    int InsertTokens(int index, const std::vector<CLex>& tokens);
    // Removes tokens [first, last).
    void Erase(int first, int last);
    std::vector<CLex> Range(int first, int last) const;

    // Splits an owner's text: "!", "(", ")", "*", "+" end the pending operand
    // (a type-0 token) and add their own token; everything else, blanks
    // included, belongs to an operand.
    void SetLexText(const std::string& text);

    // The token a typed character makes in the given mode, or false when the
    // character makes none: "(", ")", "*", "+" always; "-", "/", "^" in mode
    // 0; "!" in any other mode.
    static bool TypedToken(char c, std::uint32_t mode, std::uint32_t* type);

private:
    std::vector<CLex> tokens_;
};

// "QUORBIT_LEX" block: a 32-bit token count, then per token: kind word (32),
// value (64-bit float), token type (32), value type (32), position word
// (32), text with a zero byte. Integers are little-endian.
std::vector<std::uint8_t> WriteLexBlock(const std::vector<CLex>& tokens);
// The whole block is checked (the count, each record's length and its zero
// byte) before anything is returned; a block that fails any check gives
// false, an error text and leaves *tokens untouched. Bytes after the last
// record are ignored (clipboard blocks may be padded).
bool ReadLexBlock(const std::uint8_t* data, std::size_t size, std::vector<CLex>* tokens, std::string* error);

} // namespace grid
