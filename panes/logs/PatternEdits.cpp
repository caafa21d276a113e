/*
 * Filters typed text for small edit fields and runs a three-letter pattern field whose length
 * never changes. The filters return corrected text with an adjusted selection. CGaPattern turns
 * keys and mouse releases into an Outcome telling the caller what to set, select or beep; its
 * stored selection lasts between calls and is what gets restored after an edit.
 */
#include "panes/logs/PatternEdits.h"

#include <algorithm>
#include <cctype>

namespace logs {

namespace {

// The map returns the character to keep, or '\0' to drop it. A replaced character sets changed
// without a beep.
template <typename Map>
EditFilterResult Filter(const std::string& text, int selStart, int selEnd, Map map)
{
    EditFilterResult r;
    r.selStart = selStart;
    r.selEnd = selEnd;
    for (char c : text) {
        const char kept = map(c);
        if (kept == '\0') {
            const int count = static_cast<int>(r.text.size());
            // A selection end moves back only if it lies past the dropped character. With "1a0"
            // and the caret at 2, dropping 'a' at count 1 moves the caret to 1; a caret at 1
            // stays.
            if (r.selStart > count) --r.selStart;
            if (r.selEnd > count) --r.selEnd;
            r.beep = true;
            r.changed = true;
            continue;
        }
        if (kept != c) r.changed = true;
        r.text.push_back(kept);
    }
    return r;
}

} // namespace

EditFilterResult FilterBinText(const std::string& text, int selStart, int selEnd)
{
    return Filter(text, selStart, selEnd, [](char c) { return c == '0' || c == '1' ? c : '\0'; });
}

EditFilterResult FilterRwText(const std::string& text, int selStart, int selEnd)
{
    return Filter(text, selStart, selEnd, [](char c) -> char {
        if (c == 'R' || c == 'W') return c;
        if (c == 'r' || c == 'w') return static_cast<char>(c - 'a' + 'A');
        return '\0';
    });
}

// Short input is padded with X and anything past three characters is ignored. Letters are
// upper-cased but not checked.
void CGaPattern::SetPattern(const std::string& pattern)
{
    pattern_ = "XXX";
    for (std::size_t i = 0; i < 3 && i < pattern.size(); ++i)
        pattern_[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[i])));
}

// Accepts the ends in either order and keeps 0 <= start_ <= end_ <= 3, the range the pattern loops
// rely on.
void CGaPattern::Store(int start, int end)
{
    start_ = std::clamp(std::min(start, end), 0, 3);
    end_ = std::clamp(std::max(start, end), 0, 3);
}

CGaPattern::Outcome CGaPattern::OnKey(Key key, char letter, bool shift, int start, int end)
{
    Outcome o;
    o.handled = true;
    start = std::clamp(start, 0, 3);
    end = std::clamp(end, start, 3);
    const bool selected = end > start;
    auto selectAndStore = [&](int s, int e) {
        Store(s, e);
        o.select = true;
        o.selStart = start_;
        o.selEnd = end_;
    };
    switch (key) {
    case Key::kLetter: {
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        // Letters overwrite the selected places and never insert, so without a selection even a
        // valid letter only beeps.
        if ((up == 'G' || up == 'P' || up == 'U' || up == 'X') && selected) {
            for (int i = start; i < end; ++i) pattern_[static_cast<std::size_t>(i)] = up;
        } else {
            o.beep = true;
        }
        o.setText = true;
        break;
    }
    case Key::kBackspace:
    case Key::kClear:
    case Key::kDelete:
        if (selected)
            for (int i = start; i < end; ++i) pattern_[static_cast<std::size_t>(i)] = 'X';
        else
            o.beep = true;
        o.setText = true;
        break;
    case Key::kHome:
        if (shift) Store(0, end);   // shown after the next editing key or focus change
        else selectAndStore(0, 1);
        break;
    case Key::kEnd:
        selectAndStore(shift ? start : 2, 3);
        break;
    case Key::kLeft:
        // With everything selected, Left goes to the last letter and Right to the first.
        if (start == 0 && end == 3 && !shift) {
            selectAndStore(2, 3);
        } else {
            // From 2-3, Left selects 1-2, while with shift the end stays and the selection grows
            // to 1-3. At the left edge it remains on the first letter.
            const int s = std::clamp(start - 1, 0, 2);
            selectAndStore(s, shift ? std::max(end, s + 1) : s + 1);
        }
        break;
    case Key::kRight:
        if (shift) selectAndStore(start, std::min(end + 1, 3));
        else if (start == 0 && end == 3) selectAndStore(0, 1);
        else {
            const int s = std::min(start + 1, 2);
            selectAndStore(s, s + 1);
        }
        break;
    case Key::kUp:
    case Key::kDown:
        break;
    case Key::kOther:
        o.handled = false;
        break;
    }
    // Uses the stored selection rather than the one passed in, so a range stored by shift+Home
    // shows up here.
    if (o.setText) {
        o.select = true;
        o.selStart = start_;
        o.selEnd = end_;
    }
    return o;
}

CGaPattern::Outcome CGaPattern::OnMouseRelease(bool shift, int start, int end, int caret)
{
    Outcome o;
    Store(start, end);
    if (!shift && start == end) {
        // A plain click selects the letter after the caret; a caret at 3 has none after it and
        // takes the last letter, 2-3.
        const int at = std::clamp(caret, 0, 2);
        Store(at, at + 1);
        o.select = true;
    }
    o.selStart = start_;
    o.selEnd = end_;
    return o;
}

} // namespace logs
