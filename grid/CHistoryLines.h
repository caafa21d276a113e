#pragma once
// The lines of the output history control and its text selection.
// Workers may add lines from any thread: every operation takes the lock,
// and a line dropped at the limit moves the selection with it under that
// same lock, so the selection always names the lines it was made on.
// Selection positions are (line, character); the text is fixed-pitch, so
// the view turns pixels into characters by dividing by the character width.
// Lines are stored as UTF-8; a character is one code point (not one byte),
// for positions, lengths and the widest line alike.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace grid {

struct HistoryEntry {
    std::string text;
    std::uint32_t textColor = 0;        // 0x00BBGGRR
    std::uint32_t backColor = 0xFFFFFF;
    int indent = 0;                     // pixels
};

struct HistorySelection {
    int startLine = -1, endLine = -1, startChar = -1, endChar = -1;  // end character exclusive
    bool Exists() const { return startLine >= 0 && endLine >= 0; }
};

class CHistoryLines {
public:
    // What the view has to do after lines changed.
    enum Change : unsigned { kChangeScrollEnd = 1, kChangeScrollTop = 2 };
    using ChangeHook = std::function<void(unsigned change)>;

    explicit CHistoryLines(int maxLines = 1000);

    // Called under the lock, from the thread that changed the lines; it must
    // only hand the work on (post to the GUI thread). Null: none.
    void SetChangeHook(ChangeHook hook);

    void SetColors(std::uint32_t text, std::uint32_t back);
    void SetIndent(int pixels);
    // strftime format of the time stamps.
    void SetTimeStampFormat(const std::string& format);

    // Adds one line in the current colours; when the limit is reached the
    // oldest line goes and the selection moves up one line.
    bool AddLine(const std::string& text);
    // The same with explicit colours (so that workers need not share the
    // current colours).
    bool AddLine(const std::string& text, std::uint32_t textColor, std::uint32_t backColor);
    // A line "<date and time> <text>".
    bool AddTimeStampedLine(const std::string& text);
    bool AddTimeStampedLine(const std::string& text, std::uint32_t textColor, std::uint32_t backColor);
    // Adds text to the end of the last line (a new line in the current
    // colours when there is none).
    bool AppendToLast(const std::string& text);
    // Adds all lines in one go; the selection is not moved; the view goes
    // back to the top-left.
    bool AddLineLocked(const std::vector<std::string>& lines);
    void ClearHistory();
    // Below 1 counts as 1; lines over the new limit go, the selection moving
    // with them.
    void SetMaxLines(int n);

    int GetMaxLines() const;
    int GetCount() const;
    int GetWidestChars() const;
    int GetMaxIndent() const;
    std::vector<HistoryEntry> Lines(int first, int count) const;
    std::string LineText(int line) const;

    bool HasSelection() const;
    HistorySelection GetSelection() const;
    std::string GetSelectedText() const;
    // Raw ends (anchor and end).
    void SetSelectionEnds(int anchorLine, int anchorChar, int endLine, int endChar);
    void GetSelectionEnds(int* anchorLine, int* anchorChar, int* endLine, int* endChar) const;
    void ClearSelection();

    // A click on (line, character) in content units: the line is limited to
    // the last line, and the character under the pointer is selected.
    void Click(int line, int character);
    // The pointer moved with the button down; above: above the content.
    // True when the end changed.
    bool DragTo(int line, int character, bool above);
    // Shift+arrow: dLine/dChar of -1 or +1. True when the end changed.
    bool MoveEnd(int dLine, int dChar);

    // Moves the selection up by k lines (the oldest k lines are about to go).
    static HistorySelection MovedUp(const HistorySelection& sel, int k);
    static HistorySelection Normalise(int anchorLine, int anchorChar, int endLine, int endChar);

    // UTF-8 text measured in characters: the count, and the characters
    // [from, to) (both limited to the text).
    static int CharCount(const std::string& text);
    static std::string CharSlice(const std::string& text, int from, int to);

private:
    struct LineColors {
        std::uint32_t text, back;
    };
    // What every single-line add does, under the lock: the selection moves
    // up when the oldest line is to go, the line goes in (after a time
    // stamp when stamped; in the current colours when none are given), the
    // view is told to scroll to the end.
    bool AddAtEnd(const std::string& text, bool stamped, const std::optional<LineColors>& colors);
    bool AddLocked(std::string text, std::uint32_t textColor, std::uint32_t backColor);
    void DropOldestLocked();
    void MoveUpLocked(int k);
    void NotifyLocked(unsigned change);
    std::string StampLocked() const;

    mutable std::mutex mutex_;
    std::deque<HistoryEntry> lines_;
    std::map<std::size_t, int> lengths_;  // text length -> number of lines, for the widest line
    std::map<int, int> indents_;
    int maxLines_;
    std::uint32_t textColor_ = 0, backColor_ = 0xFFFFFF;
    int indent_ = 0;
    std::string stampFormat_ = "%d.%m.%Y %H:%M:%S";
    int anchorLine_ = -1, anchorChar_ = -1, endLine_ = -1, endChar_ = -1;
    ChangeHook hook_;
};

} // namespace grid
