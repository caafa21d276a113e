#pragma once
// The typing rules of the IPMI trigger dialog's small edits: the 0/1 field,
// the R/W field and the three-letter GA pattern field (G, P, U, X).
// Positions are character positions; one byte per character.

#include <string>

namespace logs {

struct EditFilterResult {
    std::string text;
    int selStart = 0;
    int selEnd = 0;
    bool changed = false;   // the text must be set again
    bool beep = false;      // a character was refused
};

// Keeps "0" and "1"; each removed character moves a selection end beyond
// the characters kept so far back by one.
EditFilterResult FilterBinText(const std::string& text, int selStart, int selEnd);
// Keeps "R" and "W"; "r" and "w" become upper case without a beep.
EditFilterResult FilterRwText(const std::string& text, int selStart, int selEnd);

// The GA field: the pattern is its only content.
class CGaPattern {
public:
    enum class Key { kLetter, kBackspace, kClear, kDelete, kHome, kEnd, kLeft, kRight, kUp, kDown, kOther };
    struct Outcome {
        bool handled = false;     // the control's default handling is skipped
        bool beep = false;
        bool setText = false;     // the text becomes the pattern, the stored selection shown
        bool select = false;      // the selection becomes selStart..selEnd
        int selStart = 0, selEnd = 0;
    };

    const std::string& Pattern() const { return pattern_; }
    void SetPattern(const std::string& pattern);
    int StoredStart() const { return start_; }
    int StoredEnd() const { return end_; }
    void Store(int start, int end);

    // A key with the control's present selection [start, end).
    Outcome OnKey(Key key, char letter, bool shift, int start, int end);
    // After the mouse button went up: the selection to show and store.
    Outcome OnMouseRelease(bool shift, int start, int end, int caret);

private:
    std::string pattern_ = "XXX";
    int start_ = 0, end_ = 3;
};

} // namespace logs
