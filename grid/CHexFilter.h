#pragma once
// The hexadecimal filter of the hex edits: lower-case letters are
// upper-cased and everything but 0-9 and A-F is removed, with the selection
// kept on the same characters.

#include <string>

namespace grid {

struct HexFilterResult {
    std::string text;
    int selStart = 0;
    int selEnd = 0;
    bool changed = false;  // anything upper-cased or removed
    bool removed = false;  // at least one character removed (the caller beeps)
};

// One byte per character of the edit; characters outside ASCII are passed
// as any byte that is not a hex digit.
HexFilterResult FilterHexText(const std::string& text, int selStart, int selEnd);

} // namespace grid
