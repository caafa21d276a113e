#include "grid/CHistoryLines.h"

#include <algorithm>
#include <ctime>

namespace grid {

CHistoryLines::CHistoryLines(int maxLines) : maxLines_(std::max(1, maxLines)) {}

namespace {
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset of character index chars (the text's end beyond it).
std::size_t ByteOffset(const std::string& text, int chars)
{
    if (chars <= 0) return 0;
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (StartsCharacter(text[i]) && seen++ == chars) return i;
    }
    return text.size();
}
} // namespace

int CHistoryLines::CharCount(const std::string& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

std::string CHistoryLines::CharSlice(const std::string& text, int from, int to)
{
    const std::size_t begin = ByteOffset(text, from);
    const std::size_t end = ByteOffset(text, std::max(from, to));
    return text.substr(begin, end - begin);
}

void CHistoryLines::SetChangeHook(ChangeHook hook)
{
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void CHistoryLines::SetColors(std::uint32_t text, std::uint32_t back)
{
    std::lock_guard lock(mutex_);
    textColor_ = text;
    backColor_ = back;
}

void CHistoryLines::SetIndent(int pixels)
{
    std::lock_guard lock(mutex_);
    indent_ = std::max(0, pixels);
}

void CHistoryLines::SetTimeStampFormat(const std::string& format)
{
    std::lock_guard lock(mutex_);
    stampFormat_ = format;
}

void CHistoryLines::NotifyLocked(unsigned change)
{
    if (hook_) hook_(change);
}

void CHistoryLines::DropOldestLocked()
{
    const HistoryEntry& e = lines_.front();
    auto it = lengths_.find(static_cast<std::size_t>(CharCount(e.text)));
    if (it != lengths_.end() && --it->second == 0) lengths_.erase(it);
    auto in = indents_.find(e.indent);
    if (in != indents_.end() && --in->second == 0) indents_.erase(in);
    lines_.pop_front();
}

bool CHistoryLines::AddLocked(std::string text, std::uint32_t textColor, std::uint32_t backColor)
{
    lines_.push_back({std::move(text), textColor, backColor, indent_});
    ++lengths_[static_cast<std::size_t>(CharCount(lines_.back().text))];
    ++indents_[indent_];
    while (static_cast<int>(lines_.size()) > maxLines_) DropOldestLocked();
    return true;
}

std::string CHistoryLines::StampLocked() const
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[128];
    const std::size_t n = std::strftime(buffer, sizeof buffer, stampFormat_.c_str(), &tm);
    return std::string(buffer, n);
}

bool CHistoryLines::AddAtEnd(const std::string& text, bool stamped, const std::optional<LineColors>& colors)
{
    std::lock_guard lock(mutex_);
    if (static_cast<int>(lines_.size()) >= maxLines_) MoveUpLocked(1);
    const LineColors use = colors.value_or(LineColors{textColor_, backColor_});
    const bool ok = AddLocked(stamped ? StampLocked() + " " + text : text, use.text, use.back);
    NotifyLocked(kChangeScrollEnd);
    return ok;
}

bool CHistoryLines::AddLine(const std::string& text) { return AddAtEnd(text, false, std::nullopt); }

bool CHistoryLines::AddLine(const std::string& text, std::uint32_t textColor, std::uint32_t backColor)
{
    return AddAtEnd(text, false, LineColors{textColor, backColor});
}

bool CHistoryLines::AddTimeStampedLine(const std::string& text) { return AddAtEnd(text, true, std::nullopt); }

bool CHistoryLines::AddTimeStampedLine(const std::string& text, std::uint32_t textColor, std::uint32_t backColor)
{
    return AddAtEnd(text, true, LineColors{textColor, backColor});
}

bool CHistoryLines::AppendToLast(const std::string& text)
{
    std::lock_guard lock(mutex_);
    if (lines_.empty()) {
        AddLocked(text, textColor_, backColor_);
    } else {
        HistoryEntry& last = lines_.back();
        auto it = lengths_.find(static_cast<std::size_t>(CharCount(last.text)));
        if (it != lengths_.end() && --it->second == 0) lengths_.erase(it);
        last.text += text;
        ++lengths_[static_cast<std::size_t>(CharCount(last.text))];
    }
    NotifyLocked(kChangeScrollEnd);
    return true;
}

bool CHistoryLines::AddLineLocked(const std::vector<std::string>& lines)
{
    std::lock_guard lock(mutex_);
    for (const std::string& line : lines) AddLocked(line, textColor_, backColor_);
    NotifyLocked(kChangeScrollTop);
    return true;
}

void CHistoryLines::ClearHistory()
{
    std::lock_guard lock(mutex_);
    anchorLine_ = anchorChar_ = endLine_ = endChar_ = -1;
    lines_.clear();
    lengths_.clear();
    indents_.clear();
    NotifyLocked(kChangeScrollTop);
}

void CHistoryLines::SetMaxLines(int n)
{
    std::lock_guard lock(mutex_);
    n = std::max(1, n);
    const int count = static_cast<int>(lines_.size());
    if (n < maxLines_ && count > n) MoveUpLocked(count - n);
    maxLines_ = n;
    while (static_cast<int>(lines_.size()) > maxLines_) DropOldestLocked();
    NotifyLocked(0);
}

int CHistoryLines::GetMaxLines() const
{
    std::lock_guard lock(mutex_);
    return maxLines_;
}

int CHistoryLines::GetCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(lines_.size());
}

int CHistoryLines::GetWidestChars() const
{
    std::lock_guard lock(mutex_);
    return lengths_.empty() ? 0 : static_cast<int>(lengths_.rbegin()->first);
}

int CHistoryLines::GetMaxIndent() const
{
    std::lock_guard lock(mutex_);
    return indents_.empty() ? 0 : indents_.rbegin()->first;
}

std::vector<HistoryEntry> CHistoryLines::Lines(int first, int count) const
{
    std::lock_guard lock(mutex_);
    std::vector<HistoryEntry> out;
    const int total = static_cast<int>(lines_.size());
    first = std::max(0, first);
    for (int i = first; i < total && i < first + count; ++i) out.push_back(lines_[static_cast<std::size_t>(i)]);
    return out;
}

std::string CHistoryLines::LineText(int line) const
{
    std::lock_guard lock(mutex_);
    if (line < 0 || line >= static_cast<int>(lines_.size())) return {};
    return lines_[static_cast<std::size_t>(line)].text;
}

HistorySelection CHistoryLines::Normalise(int anchorLine, int anchorChar, int endLine, int endChar)
{
    HistorySelection s;
    if (anchorLine < 0 || endLine < 0) return s;
    if (anchorLine == endLine) {
        s.startLine = s.endLine = anchorLine;
        if (anchorChar >= endChar) {
            s.startChar = endChar;
            s.endChar = anchorChar + 1;
        } else {
            s.startChar = anchorChar;
            s.endChar = endChar;
        }
    } else if (anchorLine > endLine) {
        s = {endLine, anchorLine, endChar, anchorChar + 1};
    } else {
        s = {anchorLine, endLine, anchorChar, endChar};
    }
    return s;
}

HistorySelection CHistoryLines::MovedUp(const HistorySelection& sel, int k)
{
    if (!sel.Exists() || k <= 0) return sel;
    HistorySelection s = sel;
    if (s.startLine >= k) {
        s.startLine -= k;
    } else if (s.endLine < k) {
        return {};
    } else {
        s.startLine = 0;
        s.startChar = 0;
    }
    s.endLine -= k;
    return s;
}

void CHistoryLines::MoveUpLocked(int k)
{
    const HistorySelection s = MovedUp(Normalise(anchorLine_, anchorChar_, endLine_, endChar_), k);
    anchorLine_ = s.startLine;
    anchorChar_ = s.startChar;
    endLine_ = s.endLine;
    endChar_ = s.endChar;
}

bool CHistoryLines::HasSelection() const
{
    std::lock_guard lock(mutex_);
    return anchorLine_ >= 0 && endLine_ >= 0;
}

HistorySelection CHistoryLines::GetSelection() const
{
    std::lock_guard lock(mutex_);
    return Normalise(anchorLine_, anchorChar_, endLine_, endChar_);
}

std::string CHistoryLines::GetSelectedText() const
{
    std::lock_guard lock(mutex_);
    const HistorySelection s = Normalise(anchorLine_, anchorChar_, endLine_, endChar_);
    if (!s.Exists()) return {};
    const int total = static_cast<int>(lines_.size());
    auto lineAt = [&](int i) -> const std::string& {
        static const std::string kEmptyHistoryLine;
        return i >= 0 && i < total ? lines_[static_cast<std::size_t>(i)].text : kEmptyHistoryLine;
    };
    std::string out;
    if (s.startLine == s.endLine) {
        const std::string& line = lineAt(s.startLine);
        const int length = CharCount(line);
        const int from = std::max(0, s.startChar);
        if (from >= length) return {};
        if (s.endChar >= length) return CharSlice(line, from, length) + "\r\n";
        return CharSlice(line, from, s.endChar);
    }
    for (int i = s.startLine; i <= s.endLine; ++i) {
        const std::string& line = lineAt(i);
        const int length = CharCount(line);
        if (i == s.startLine) {
            const int from = std::max(0, s.startChar);
            if (from < length) out += CharSlice(line, from, length);
        } else if (i == s.endLine) {
            out += s.endChar >= length ? line : CharSlice(line, 0, std::max(0, s.endChar));
        } else {
            out += line;
        }
        out += "\r\n";
    }
    return out;
}

void CHistoryLines::SetSelectionEnds(int anchorLine, int anchorChar, int endLine, int endChar)
{
    std::lock_guard lock(mutex_);
    anchorLine_ = anchorLine;
    anchorChar_ = anchorChar;
    endLine_ = endLine;
    endChar_ = endChar;
}

void CHistoryLines::GetSelectionEnds(int* anchorLine, int* anchorChar, int* endLine, int* endChar) const
{
    std::lock_guard lock(mutex_);
    *anchorLine = anchorLine_;
    *anchorChar = anchorChar_;
    *endLine = endLine_;
    *endChar = endChar_;
}

void CHistoryLines::ClearSelection() { SetSelectionEnds(-1, -1, -1, -1); }

void CHistoryLines::Click(int line, int character)
{
    std::lock_guard lock(mutex_);
    const int last = static_cast<int>(lines_.size()) - 1;
    anchorLine_ = std::min(std::max(0, line), last);
    anchorChar_ = std::max(0, character);
    endLine_ = anchorLine_;
    endChar_ = anchorChar_ + 1;
    if (anchorLine_ < 0) anchorChar_ = endChar_ = -1;
}

bool CHistoryLines::DragTo(int line, int character, bool above)
{
    std::lock_guard lock(mutex_);
    if (anchorLine_ < 0) return false;
    const int last = static_cast<int>(lines_.size()) - 1;
    const int widest = lengths_.empty() ? 0 : static_cast<int>(lengths_.rbegin()->first);
    int l, c;
    if (above) {
        l = 0;
        c = 0;
    } else if (line > last) {
        l = last;
        c = widest;
    } else {
        l = std::max(0, line);
        c = std::max(0, character);
    }
    if (l == endLine_ && c == endChar_) return false;
    endLine_ = l;
    endChar_ = c;
    return true;
}

bool CHistoryLines::MoveEnd(int dLine, int dChar)
{
    std::lock_guard lock(mutex_);
    if (anchorLine_ < 0 || endLine_ < 0) return false;
    const int count = static_cast<int>(lines_.size());
    const int widest = lengths_.empty() ? 0 : static_cast<int>(lengths_.rbegin()->first);
    int l = endLine_ + dLine;
    int c = std::max(0, endChar_ + dChar);
    if (l < 0) {
        l = 0;
        c = 0;
    } else if (l >= count) {
        l = count - 1;
        c = widest;
    }
    if (l == endLine_ && c == endChar_) return false;
    endLine_ = l;
    endChar_ = c;
    return true;
}

} // namespace grid
