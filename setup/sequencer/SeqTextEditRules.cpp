/*
 * Supplies the decisions of a line-oriented program editor as functions on strings and numbers. A
 * statement kind indexes the keyword table, the keyword is located in the line, and spans and
 * cursor columns are worked out from there, so these functions depend on the exact wording of the
 * program lines. Other functions step between parameters, classify an insertion or deletion for
 * the diagram update, fill and place choice lists, and bring typed numbers into range. Nothing is
 * stored here; the editing state is passed in by the caller.
 */
#include "setup/sequencer/SeqTextEditRules.h"

#include <algorithm>
#include <cstdlib>

namespace seqtext {

namespace {

// Indexed by statement kind, in step with kNames. The trailing blank or parenthesis belongs to the
// keyword, since FirstWordSpan starts the parameter right behind it. Matching is case-sensitive,
// so "If (" is not found inside "Elsif (" or in "then if (".
const char* const kKeywords[] = {"Sampling", "Store (", "If (", "Delay ", "Count ", "Elsif (", "Else",
                                 "Trigger at ", "Goto ", "Halt", "Endif", "Start Exerciser"};
const char* const kNames[] = {"Sampling", "Store", "If", "Delay", "Count", "Elsif", "Else", "Trigger",
                              "Goto", "Halt", "Endif", "Start Exerciser"};
const char* const kUnits[] = {"ms", "us", "ns"};
const char* const kOperators[] = {"!", "+", "*", "(", ")"};
// Bounds the lookups in both kind tables, so it must equal the length of each.
constexpr int kKindTotal = 12;

bool IsWordEnd(char c) { return c == ' ' || c == '\r' || c == '\n' || c == ')'; }

// The column of the kind's keyword in the line (after the marker columns), -1 none.
int KeywordColumn(const std::string& line, int kind)
{
    const char* keyword = KindKeyword(kind);
    if (!*keyword)
        return -1;
    // The search starts behind two marker columns, yet the column returned counts from the start
    // of the line, markers included.
    const std::size_t at = line.find(keyword, std::min<std::size_t>(2, line.size()));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

Span ExpressionSpan(const std::string& line)
{
    // From the first opening to the last closing parenthesis, so inner groups stay whole: "If
    // (A*(B+C)) then" gives start 4 and length 7.
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close <= open)
        return {};
    return {static_cast<int>(open + 1), static_cast<int>(close - open - 1)};
}

Span FirstWordSpan(const std::string& line, int kind)
{
    const int at = KeywordColumn(line, kind);
    if (at < 0)
        return {};
    // In "  Goto 3" the keyword stands at 2 and is 5 long, so the word starts at 7 with length 1.
    const std::size_t start = static_cast<std::size_t>(at) + std::string(KindKeyword(kind)).size();
    std::size_t end = start;
    while (end < line.size() && !IsWordEnd(line[end]))
        ++end;
    return {static_cast<int>(start), static_cast<int>(end - start)};
}

Span UnitSpan(const std::string& line)
{
    // The unit is found backwards from this phrase: in "  Delay 5 us then if (A)" it starts at 12
    // and the blank before the unit is at 9, giving start 10 and length 2. A match at 0 is
    // rejected because the next search begins one column earlier.
    const std::size_t then = line.find(" then if (");
    if (then == std::string::npos || then == 0)
        return {};
    const std::size_t blank = line.rfind(' ', then - 1);
    if (blank == std::string::npos)
        return {};
    return {static_cast<int>(blank + 1), static_cast<int>(then - blank - 1)};
}

void AddKeywordsAndNames(ChoiceList& list, bool withKeywords, bool storeMode,
                         const std::vector<std::string>& eventNames)
{
    // The keywords cannot be combined with events, so callers ask for them only when the chosen
    // entry would be the whole expression.
    if (withKeywords) {
        if (storeMode) {
            list.items.emplace_back("NOTHING");
            list.items.emplace_back("ALL");
        } else {
            list.items.emplace_back("ANYTHING");
        }
    }
    for (const std::string& name : ListEventNames(eventNames))
        list.items.push_back(name);
}

} // namespace

const char* KindKeyword(int kind) { return kind >= 0 && kind < kKindTotal ? kKeywords[kind] : ""; }
const char* KindName(int kind) { return kind >= 0 && kind < kKindTotal ? kNames[kind] : ""; }

bool IsEditing(const EditState& s)
{
    return s.listForParam || s.numberEntry || s.statementList || s.insertingEvent || s.exprEdit || s.listShown;
}

int ParameterCount(int kind)
{
    switch (kind) {
    case kStore: case kIf: case kElsif: case kTrigger: case kGoto: return 1;
    case kCount: return 2;
    case kDelay: return 3;
    default: return 0;
    }
}

Span ParameterSpan(const std::string& line, int kind, int param)
{
    // Parameter 1 is accepted even for kinds without parameters, so that the cursor can stand on
    // such a line; Else or Halt then yields the zero span further down.
    if (param < 1 || param > std::max(1, ParameterCount(kind)))
        return {};
    switch (kind) {
    case kStore: case kIf: case kElsif:
        return ExpressionSpan(line);
    case kDelay:
        return param == 1 ? FirstWordSpan(line, kind) : param == 2 ? UnitSpan(line) : ExpressionSpan(line);
    case kCount:
        return param == 1 ? FirstWordSpan(line, kind) : ExpressionSpan(line);
    case kTrigger: case kGoto:
        return FirstWordSpan(line, kind);
    case kSampling: case kElse: case kHalt: case kEndif:
        return {0, 0};
    default:
        return {};
    }
}

int ParameterAtColumn(const std::string& line, int kind, int column)
{
    if (kind == kDelay || kind == kCount) {
        const int at = KeywordColumn(line, kind);
        const Span value = FirstWordSpan(line, kind);
        if (at < 0 || !value.valid())
            return 1;
        // Columns are measured from the keyword, so the marker columns and indentation do not
        // matter.
        const int col = column - at;
        const int keyLength = static_cast<int>(std::string(KindKeyword(kind)).size());
        // The expression begins only beyond five columns after the value: with the keyword at 2
        // and the value "12", column 15 still selects the count and 16 the expression.
        if (kind == kCount)
            return col > keyLength + value.length + 5 ? 2 : 1;
        if (col <= keyLength + value.length)
            return 1;
        const Span unit = UnitSpan(line);
        // For "  Delay 5 us then if (A)" columns up to 9 select the value, 10 to 13 the unit and
        // later ones the expression; the blank behind a field belongs to that field.
        if (col <= keyLength + value.length + 1 + unit.length + 1)
            return 2;
        return 3;
    }
    return 1;
}

// Gives 1 where ParameterCount gives 0, so stepping always has a position to land on.
int LastParameter(int kind)
{
    if (kind == kDelay)
        return 3;
    if (kind == kCount)
        return 2;
    return 1;
}

ParamPos NextParameter(int line, int kind, int param, int lineCount)
{
    if (param == 0)
        return {line, 1};
    if (param < LastParameter(kind) && ParameterCount(kind) > 1)
        return {line, param + 1};
    if (line + 1 < lineCount - 1)
        return {line + 1, 1};
    return {line, param};
}

ParamPos PreviousParameter(int line, int kind, int param, int previousKind)
{
    if (param == 0)
        return {line, 1};
    if (param > 1 && ParameterCount(kind) > 1)
        return {line, param - 1};
    // Stepping back lands on the last parameter of the line above, for example the expression of a
    // Delay; the caller passes that line's kind because the lines are not visible here.
    if (line > 0)
        return {line - 1, LastParameter(previousKind)};
    return {line, param};
}

bool CanInsertAt(int line, int lineCount, int kind)
{
    return line > 0 && (line < lineCount - 2 || (line == lineCount - 2 && kind == kStore));
}

bool CanDeleteAt(int line, int lineCount, int kind)
{
    // The first two lines and the last are kept, and an Endif cannot be deleted by itself.
    return line >= 2 && line <= lineCount - 2 && kind != kEndif;
}

Change InsertChange(int statesBefore, int statesAfter, int newLine)
{
    // The codes are the values of CSequencer::Change: 2 when the number of states grew, otherwise
    // 5. They must stay in step with that enumeration, as plain numbers are returned.
    return {statesAfter > statesBefore ? 2 : 5, newLine};
}

Change DeleteChange(int statesBefore, int statesAfter, int deletedKind, int previousKind, int nextKind,
                    int deletedLine)
{
    const bool condition = deletedKind == kIf || deletedKind == kDelay || deletedKind == kCount;
    // A fall in states is tested first. Deleting an If behind a Store while the states go from 3
    // to 2 gives code 4; behind any other kind it gives 3.
    if (statesAfter < statesBefore)
        return {condition && previousKind == kStore ? 4 : 3, deletedLine};
    const bool nextCondition = nextKind == kIf || nextKind == kDelay || nextKind == kCount;
    // With the state count not reduced, a Store deleted ahead of a condition has its own code and
    // carries no line; other deletions report the line after the deleted one.
    if (deletedKind == kStore && nextCondition)
        return {1, -1};
    return {6, deletedLine + 1};
}

std::string FindKeywordToken(const std::string& expression)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : expression) {
        if (c == '!' || c == '+' || c == '*' || c == '(' || c == ')' || c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no separator behind it; without this step the "ALL" in "A+ALL" would be
    // missed.
    if (!word.empty())
        words.push_back(word);
    // The order of this list decides, not the position in the text: "ANYTHING+ALL" returns "ALL".
    for (const char* keyword : {"NOTHING", "ALL", "ANYTHING"})
        if (std::find(words.begin(), words.end(), keyword) != words.end())
            return keyword;
    return {};
}

bool HasKeywordToken(const std::string& expression) { return !FindKeywordToken(expression).empty(); }

std::vector<std::string> ListEventNames(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    // Compared exactly and with case, so only the event spelled "Anything" is left out; the
    // upper-case keyword is added separately by AddKeywordsAndNames.
    for (const std::string& n : names)
        if (n != "Anything")
            out.push_back(n);
    return out;
}

ChoiceList ReplaceList(const std::string& token, int tokenCount, bool storeMode,
                       const std::vector<std::string>& eventNames)
{
    ChoiceList list;
    // An operator can be replaced only by another operator, and an event only by a name or, when
    // it is the sole token, by a keyword.
    if (token.size() == 1 && std::string("!+*()").find(token[0]) != std::string::npos) {
        for (const char* op : kOperators)
            list.items.emplace_back(op);
    } else {
        AddKeywordsAndNames(list, tokenCount == 1, storeMode, eventNames);
    }
    // A token that is not offered, such as an event name missing from the list, leaves nothing
    // selected.
    const auto it = std::find(list.items.begin(), list.items.end(), token);
    list.selected = it == list.items.end() ? -1 : static_cast<int>(it - list.items.begin());
    return list;
}

ChoiceList EventInsertList(const std::string& expression, bool storeMode,
                           const std::vector<std::string>& eventNames)
{
    ChoiceList list;
    // A keyword stands alone: nothing is inserted beside it. Whole tokens
    // are compared (a substring test would refuse a lone "A" or "THING").
    if (!expression.empty() && HasKeywordToken(expression)) {
        list.refused = true;
        return list;
    }
    AddKeywordsAndNames(list, expression.empty(), storeMode, eventNames);
    list.selected = list.items.empty() ? -1 : 0;
    // Happens only when the expression already has text and there are no event names; an empty
    // expression is always offered the keywords.
    list.refused = list.items.empty();
    return list;
}

ChoiceList UnitList(int unit)
{
    ChoiceList list;
    for (const char* u : kUnits)
        list.items.emplace_back(u);
    list.selected = unit >= 0 && unit < 3 ? unit : -1;
    return list;
}

ChoiceList TargetList(int stateCount, unsigned target)
{
    ChoiceList list;
    // With one state or none there is no other target to choose, so no list is offered.
    if (stateCount <= 1) {
        list.refused = true;
        return list;
    }
    for (int i = 1; i <= stateCount; ++i)
        list.items.push_back(std::to_string(i));
    // Targets count from 1 and rows from 0: target 3 of 4 selects row 2, while target 0 or 5
    // selects nothing.
    list.selected = target >= 1 && target <= static_cast<unsigned>(stateCount) ? static_cast<int>(target) - 1 : -1;
    return list;
}

ChoiceList TriggerPositionList(const std::vector<std::string>& positions, int position)
{
    ChoiceList list;
    list.items = positions;
    list.selected = position >= 0 && position < static_cast<int>(positions.size()) ? position : -1;
    list.refused = positions.empty();
    return list;
}

ChoiceList StatementList(const std::vector<int>& kinds)
{
    ChoiceList list;
    // Rows stay parallel to the kinds, so a chosen row indexes the same vector; an unknown kind
    // still takes a row, with empty text.
    for (int k : kinds)
        list.items.emplace_back(KindName(k));
    list.selected = list.items.empty() ? -1 : 0;
    list.refused = list.items.empty();
    return list;
}

// Ten digits are enough for the largest 32-bit count and five for the delay limit of 30000; the
// commit functions bring larger entries into range.
int DigitLimit(bool count) { return count ? 10 : 5; }

std::uint32_t CommitDelayValue(const std::string& digits)
{
    // At most 5 digits come in; a longer text is still read safely.
    const unsigned long long v = digits.empty() ? 0ULL : std::strtoull(digits.c_str(), nullptr, 10);
    // An empty entry, zero, or text without leading digits becomes 1; at the other end 45000
    // becomes 30000.
    if (v == 0)
        return 1;
    return v > 30000 ? 30000u : static_cast<std::uint32_t>(v);
}

std::uint32_t CommitCountValue(const std::string& digits)
{
    const unsigned long long v = digits.empty() ? 0ULL : std::strtoull(digits.c_str(), nullptr, 10);
    if (v < 2)
        return 2;
    // Ten digits can exceed 32 bits, so the value is limited before the cast, which would
    // otherwise wrap; an overflow inside strtoull returns its maximum and is limited here too.
    return v > 4294967295ULL ? 4294967295u : static_cast<std::uint32_t>(v);
}

int MoveToken(int current, TokenKey key, int tokenTotal)
{
    // With no tokens the last index is held at 0, so End and Right do not return -1.
    const int last = std::max(0, tokenTotal - 1);
    switch (key) {
    case TokenKey::Left: return std::max(0, current - 1);
    case TokenKey::Right: return std::min(last, current + 1);
    case TokenKey::Home: return 0;
    case TokenKey::End: return last;
    }
    return current;
}

std::string ExpressionErrorStatus(const std::string& checkMessage)
{
    return "Event expression edit mode: " + checkMessage;
}

std::string Prompt(const EditState& s, const std::string& checkMessage)
{
    // A checker message outranks the mode prompts. Inside expression editing, an open list is
    // tested before event insertion, so its prompt wins when both flags are set.
    if (!checkMessage.empty())
        return ExpressionErrorStatus(checkMessage);
    if (s.exprEdit) {
        if (s.listForParam)
            return "Event expression edit mode: Select Ret to leave with update or Esc to leave without update";
        if (s.insertingEvent)
            return "Event expression edit mode: Select Ret to insert new event or Esc to leave";
        return "Event expression edit mode: Select Shift+End to leave with save or Esc to leave without save";
    }
    if (s.listForParam || s.statementList)
        return "Select Ret to leave with update or Esc to leave without update";
    return "Select Ins to insert new statement, Del to delete current statement, or Enter to edit parameter";
}

std::string ReplaceFirstLine(const std::string& text, int subSetupCount, const std::string& modeText)
{
    std::string out = text;
    const std::string from = subSetupCount < 2 ? "Start Sampling\r\n" : "Start Sampling in ";
    const std::string to = subSetupCount < 2 ? "Sampling in " + modeText + " mode\r\n" : "Sampling in ";
    // Replaces every occurrence in the text. The search resumes behind the inserted text, so a
    // mode text containing the searched phrase cannot make the loop run forever.
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
        out.replace(at, from.size(), to);
    return out;
}

ListGeometry PlaceList(int px, int py, int charHeight, int charWidth, int rowHeight, int itemCount,
                       int widestChars, int scrollBarWidth, int viewHeight)
{
    ListGeometry g;
    // Keeps the height calculation meaningful when the caller passes a row height of zero or less.
    rowHeight = std::max(1, rowHeight);
    g.x = std::max(0, px);
    g.y = py + charHeight;
    int rows = std::min(10, std::max(1, itemCount));
    const int below = viewHeight - g.y;
    // Drops rows until the list fits below the line: 20 items of height 16 with 100 pixels left
    // start at 10 rows and end at 5, as 6 * 16 + 5 = 101 is too high and 85 fits.
    while (rows > 1 && rows * rowHeight + 5 > below)
        --rows;
    if (rows * rowHeight + 5 > below)
        g.y = py;   // a single row that does not fit below stands on the line itself
    g.visibleRows = rows;
    // Decided after the rows are reduced, and before the width, which adds room for the bar.
    g.scrollBar = rows < itemCount;
    g.width = (widestChars + 1) * charWidth + (g.scrollBar ? scrollBarWidth : 0);
    g.height = rows * rowHeight + 5;
    return g;
}

} // namespace seqtext
