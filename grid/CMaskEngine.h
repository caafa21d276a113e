#pragma once
// Masked text entry. A mask holds mask characters ("09#L?Aa&C"), each a
// position the user types, and literals, which the entry types itself; a
// backslash makes the character after it a literal. The engine keeps two
// aligned templates, one position a character of the text:
//   input template:   the mask character, or kLiteral at a literal position;
//   display template: kLiteral at a typed position, or the literal itself.

#include <string>

namespace grid {

class CMaskEngine {
public:
    static constexpr char kLiteral = 0x08;
    static constexpr const char* kMaskCharacters = "09#L?Aa&C";

    // An empty mask switches masking off.
    void SetMask(const std::string& mask);
    bool IsActive() const { return active_; }
    // The number of positions (the text length limit).
    int Length() const { return static_cast<int>(input_.size()); }
    const std::string& InputTemplate() const { return input_; }
    const std::string& DisplayTemplate() const { return display_; }

    // Whether the mask character admits c.
    static bool Fits(char maskChar, char c);
    // Types c at *caret (inserting, or overwriting when overwrite is set):
    // a literal at the caret is typed first. False (text unchanged) when c
    // is refused. Non-printable characters and inactive masks always pass
    // without changing the text: the caller handles them.
    bool TypeChar(std::string* text, int* caret, char c, bool overwrite = false) const;
    // Rebuilds text from what was typed: literal positions take their
    // literal, typed positions the next character that fits; characters that
    // fit nowhere are dropped. Stops when the typed characters run out.
    std::string Apply(const std::string& text) const;

private:
    bool active_ = false;
    std::string input_, display_;
};

} // namespace grid
