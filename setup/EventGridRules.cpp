/*
 * Answers the event grid's questions as plain functions of their arguments, with no state kept
 * between calls. A copy goes from the marked counts to a selection kind, from there to a clipboard
 * kind and then to the text; a paste compares the clipboard kind with the current selection. For
 * editing in a cell, the mask is built from the text's length and its special characters, and
 * EditMaskShape reduces a mask to the parts that matter when typing changes it.
 */
#include "setup/EventGridRules.h"

#include "platform/Text.h"
#include "setup/EventNameRules.h"

#include <algorithm>

namespace setup {

int EventSelectionKind(int rows, int cols, int markedRows, int markedCols, bool any)
{
    if (cols <= 0 || !any)
        return kSelNothing;
    const bool allCols = markedCols >= cols;
    const bool allRows = markedRows >= rows;
    // The widest kind is tested first, which decides small grids: the one cell of a 1 by 1 grid is
    // everything, and a single cell in a grid of 3 rows and 1 column is one row.
    if (allCols && allRows)
        return kSelEverything;
    if (allCols)
        return markedRows == 1 ? kSelOneRow : kSelRows;
    if (allRows)
        return markedCols == 1 ? kSelOneColumn : kSelColumns;
    return kSelCells;
}

int EventClipKindOfSelection(int selectionKind)
{
    switch (selectionKind) {
    case kSelCells: return kClipCell;
    case kSelOneColumn:
    case kSelColumns: return kClipColumn;
    case kSelOneRow:
    case kSelRows:
    // Everything is copied as row data, so the event names go along with the cells.
    case kSelEverything: return kClipRow;
    default: return kClipNone;
    }
}

namespace {
void AppendNameLine(const std::vector<std::string>& names, std::string& text)
{
    for (const std::string& n : names) {
        text += n;
        text += '\t';
    }
    text += '\n';
}
} // namespace

std::string EventClipText(int clipKind, const std::vector<std::string>& fieldNames,
                          const std::vector<std::string>& eventNames, const std::string& cellsText)
{
    std::string text;
    AppendNameLine(fieldNames, text);
    if (clipKind == kClipRow)
        AppendNameLine(eventNames, text);
    return text + cellsText;
}

std::vector<std::string> EventClipNames(const std::string& line)
{
    std::vector<std::string> names = plat::Split(line, '\t');
    // The tab that ends the last name leaves an empty piece behind it. Only that one is dropped,
    // and a last name without a tab is kept.
    if (!names.empty() && names.back().empty())
        names.pop_back();
    return names;
}

bool EventPasteEnabled(int selectionKind, int clipKind, int cols, const std::string& firstField,
                       const std::string& currentHeading)
{
    switch (selectionKind) {
    case kSelCells: return clipKind != kClipNone && firstField == currentHeading;
    // In a grid of one column a single cell already counts as a whole row, so column data is
    // accepted there too.
    case kSelOneRow: return cols > 1 ? clipKind == kClipRow : (clipKind == kClipRow || clipKind == kClipColumn);
    case kSelRows: return clipKind == kClipRow;
    case kSelOneColumn:
    case kSelColumns: return clipKind == kClipColumn;
    // Reached with nothing or everything selected; cell data is refused in both cases.
    default: return clipKind == kClipRow || clipKind == kClipColumn;
    }
}

std::string PastedEventName(const std::string& name, int attempt)
{
    if (attempt <= 0)
        return name;
    if (attempt == 1)
        return "Copy_of_" + name;
    return plat::Format("Copy%d_of_%s", attempt, name.c_str());
}

PastedNameCheck CheckPastedEventName(const std::string& name, bool sequencerWords)
{
    PastedNameCheck r;
    // The cast matters where char is signed: a character above 127 would otherwise be passed on as
    // a negative number.
    for (const char c : name)
        if (IsEventNameCharacter(static_cast<unsigned char>(c)))
            r.name += c;
    if (r.name.empty())
        r.message = "An event name must at least contain one character";
    else
        r.message = CheckEventName(r.name, EventNameCheck{true, sequencerWords});
    return r;
}

int EventEditVariant(EventCellEditor editor)
{
    switch (editor) {
    case EventCellEditor::HexA:
    case EventCellEditor::HexB: return 1;
    case EventCellEditor::Plain: return 0;
    case EventCellEditor::SpinA:
    case EventCellEditor::SpinB: return -1;
    case EventCellEditor::BinDropList:
    case EventCellEditor::KitDropList: return 2;
    case EventCellEditor::HexDropList: return 3;
    }
    // Each enumerator returns above, so only a value outside the enumeration gets here.
    return 0;
}

namespace {
std::string Run(char letter, std::size_t n) { return std::string(n, letter); }

// "!" + letters, or the groups' form, or letters only.
std::string NotGroupsOrPlain(char letter, const std::string& text)
{
    if (text.find('!') != std::string::npos)
        return "!" + Run(letter, text.empty() ? 0 : text.size() - 1);
    if (text.find('(') != std::string::npos) {
        std::string mask;
        std::size_t since = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '(')
                continue;
            mask += Run(letter, i - since) + "(BBBB)";
            // A group takes six characters, the two parentheses and four between them; i is left
            // on the last one and the loop steps past it. With the letter x, "12(0101)3" becomes
            // "xx(BBBB)x". The minimum keeps i inside a text that ends within a group.
            i = std::min(text.size(), i + 6) - 1;
            since = i + 1;
        }
        return mask + Run(letter, text.size() > since ? text.size() - since : 0);
    }
    return Run(letter, text.size());
}

std::string HexMask(char letter, bool ranges, const std::string& text)
{
    const std::size_t l = text.size();
    if (ranges && text.find('-') != std::string::npos) {
        if (text.find('!') != std::string::npos) {
            // Both ends of a range are taken to be equally long. With the letter q, "!10-1F" has
            // length 6, so each half is 6 / 2 - 1 = 2 and the mask is "!qq-qq"; without the "!", 5
            // / 2 = 2 gives "qq-qq".
            const std::size_t half = l / 2 > 0 ? l / 2 - 1 : 0;
            return "!" + Run(letter, half) + "-" + Run(letter, half);
        }
        return Run(letter, l / 2) + "-" + Run(letter, l / 2);
    }
    return NotGroupsOrPlain(letter, text);
}
} // namespace

std::string EventEditMask(EventCellEditor editor, unsigned flags, const std::string& text)
{
    const std::size_t l = text.size();
    switch (editor) {
    case EventCellEditor::HexA:
        if (flags & kFieldFlagRange)
            return HexMask((flags & kFieldFlag64Bit) ? 'r' : 'q', true, text);
        return HexMask('x', false, text);
    case EventCellEditor::HexDropList: return HexMask('x', false, text);
    case EventCellEditor::HexB: return Run('#', l);
    case EventCellEditor::Plain:
    case EventCellEditor::BinDropList:
    case EventCellEditor::KitDropList:
        if (text.find('!') != std::string::npos)
            return "!" + Run('b', l ? l - 1 : 0);
        return Run('b', l);
    // The two spin masks are a single letter whatever the text holds.
    case EventCellEditor::SpinA: return "B";
    case EventCellEditor::SpinB: return "E";
    }
    return {};
}

char EventSpinStep(bool edge, char value, bool up)
{
    const std::string cycle = edge ? "01xfra" : "01x";
    const auto at = cycle.find(value);
    if (at == std::string::npos)
        return cycle[0];
    const std::size_t n = cycle.size();
    // Adding n before taking 1 away keeps the unsigned index from wrapping. Down from 0 in "01x"
    // is (0 + 3 - 1) % 3 = 2, which is x.
    return cycle[up ? (at + 1) % n : (at + n - 1) % n];
}

bool EventMenuEnabled(unsigned command, int menuKind, bool editorRule)
{
    // On a row heading the field commands are off, on a column heading the event commands. The
    // corner allows only the two delete commands of those listed here.
    switch (command) {
    case kCmdDeleteEvents: return menuKind != 2;
    case kCmdDeleteFields: return menuKind != 1;
    case kCmdInsertEvent:
    case kCmdRenameEvent: return menuKind == 0 || menuKind == 1;
    case kCmdInsertFields: return menuKind == 0 || menuKind == 2;
    case kCmdFieldProperties: return menuKind == 0 && editorRule;
    default: return true;
    }
}

int EventZoomStep(int factor, bool in)
{
    // A step that would pass a limit ends on it: 170 goes up to 180 and 50 goes down to 40.
    return in ? std::min(factor + 20, kZoomMax) : std::max(factor - 20, kZoomMin);
}

std::string EditMaskShape(const std::string& mask)
{
    // "!qq-qq" has the shape "!q-" and "xx(BBBB)x" the shape "(". Run lengths do not count, so
    // typing another digit into a run keeps the shape.
    std::string shape;
    for (const char c : mask)
        if (c == '!' || c == '-' || c == '(' || ((c == 'r' || c == 'q') && shape.find_first_of("rq") == std::string::npos))
            shape += c;
    return shape;
}

} // namespace setup
