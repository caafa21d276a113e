/*
 * Decides what the search sheet shows, enables and starts from, using plain fact structures
 * instead of widgets. StartRow turns the start choice into a row within the trace; StartPosition
 * and StartsAtTheEnd both build on it and share the Steps test, so they agree on when a search
 * moves off its start. TypedCharAction and EditMask govern typing in a cell from the field's
 * display kind and definition flags. FieldPropertiesOf and ApplyFieldProperties form a pair around
 * a dialog: the first reads the field into a choice, the second compares the choices and writes
 * changes back.
 */
#include "search/SearchSheetRules.h"

#include "model/CSearchField.h"
#include "model/CFieldDefinition.h"
#include "search/SearchRequest.h"

#include <algorithm>

namespace searchsheet {

namespace {

constexpr int kCmdInsertFields = 34116;
constexpr int kCmdInsertEvent = 34117;
constexpr int kCmdDeleteFields = 34118;
constexpr int kCmdDeleteEvents = 34119;
constexpr int kCmdRenameEvent = 34120;
constexpr int kCmdFieldProperties = 34176;

constexpr std::uint32_t kFlagNegatable = 0x80;
constexpr std::uint32_t kFlagRangeNoSign = 0x40;
constexpr std::uint32_t kFlagRange = 0x200;
constexpr std::uint32_t kFlagFreeText = 0x2000;
constexpr std::uint32_t kFlagNoNot = 0x20000;

std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    // The lower bound is applied last, so it wins if hi is below lo.
    return std::max(lo, std::min(v, hi));
}

} // namespace

std::string PageTitle(const TitleFacts& f)
{
    if (!f.hasSetup)
        return f.viewBound ? "Search and Filter Patterns Disabled, Waiting for Trace Header to be Downloaded"
                           : "Search and Filter Patterns Disabled, No Trace Window Active";
    if (f.linkTrace)
        return "Search and Filter Patterns for " + f.busName + " " + f.modeName + " Mode";
    std::string mode, view;
    // Bus types from 100 up get the bus name alone. Below that, an unlisted view type leaves the
    // title ending in the mode name, without the word "Mode".
    if (f.busType < 100) {
        mode = " " + f.modeName;
        if (f.viewType == 0)
            view = " Mode, Alphanumeric View";
        else if (f.viewType == 1)
            view = " Mode, Waveform View";
    }
    return "Search and Filter Patterns for " + f.busName + mode + view;
}

bool PopupCommandEnabled(int command, int area)
{
    // An unknown area is treated as a cell, which also keeps the index inside the four-entry
    // tables below.
    if (area < kAreaCell || area > kAreaCorner)
        area = kAreaCell;
    //                                   cell  event  field  corner
    static constexpr bool deleteEvents[] = {true, true, false, true};
    static constexpr bool deleteFields[] = {true, false, true, true};
    static constexpr bool properties[] = {true, false, false, false};
    static constexpr bool insertFields[] = {true, false, true, false};
    static constexpr bool insertEvent[] = {true, true, false, false};
    switch (command) {
    case kCmdDeleteEvents: return deleteEvents[area];
    case kCmdDeleteFields: return deleteFields[area];
    case kCmdFieldProperties: return properties[area];
    case kCmdInsertFields: return insertFields[area];
    case kCmdInsertEvent:
    case kCmdRenameEvent: return insertEvent[area];
    default: return true;
    }
}

bool MatchButtonsEnabled(bool waveformView)
{
    return !waveformView;
}

DirectionLabels LabelsFor(bool downSelected)
{
    if (downSelected)
        return {"B&eginning of Trace", "Beginning of &View", "&Wrap at End of Trace"};
    return {"&End of Trace", "End of &View", "&Wrap at Beginning of Trace"};
}

int StartFromAfterFind(int startFrom, std::uint32_t mask)
{
    // Each later test overwrites the earlier one, which gives X priority over Y and Y over Z: mask
    // 6 yields kFromY.
    if (mask & 4u)
        startFrom = kFromZ;
    if (mask & 2u)
        startFrom = kFromY;
    if (mask & 1u)
        startFrom = kFromX;
    return startFrom;
}

std::int64_t StartRow(const StartFacts& f)
{
    // An empty view counts as one row, so last is 0 and the clamps never get a negative upper
    // bound.
    const std::int64_t n = std::max<std::int64_t>(f.rows, 1);
    const std::int64_t last = n - 1;
    std::int64_t row = 0;
    switch (f.startFrom) {
    case kFromX:
    case kFromY:
    // The three marker choices are 0, 1 and 2 and so index markerRow directly.
    case kFromZ: row = f.markerRow[f.startFrom]; break;
    case kFromBeginning: row = f.up ? last : 0; break;
    case kFromView: row = f.up ? f.lastVisible : f.firstVisible; break;
    // Without a trigger the start is the last row, in either direction.
    case kFromTrigger: row = f.triggerRow ? Clamp(*f.triggerRow, 0, last) : last; break;
    default: row = 0; break;
    }
    return Clamp(row, 0, last);
}

namespace {

// Beginning and view starts are searched themselves; marker and trigger starts are stepped past so
// that a repeated find doesn't stop on the same line.
bool Steps(const StartFacts& f) { return f.startFrom != kFromBeginning && f.startFrom != kFromView; }

} // namespace

std::uint64_t StartPosition(const StartFacts& f)
{
    const std::int64_t last = std::max<std::int64_t>(f.rows, 1) - 1;
    std::int64_t row = StartRow(f);
    if (Steps(f))
        row = searchrequest::StepStartRow(static_cast<int>(row), static_cast<int>(last), f.up, f.wrap);
    return static_cast<std::uint64_t>(row) + f.first;
}

bool StartsAtTheEnd(const StartFacts& f)
{
    const std::int64_t last = std::max<std::int64_t>(f.rows, 1) - 1;
    const std::int64_t row = StartRow(f);
    // Without wrap StepStartRow would return the same row here. In a 100-row view this holds for a
    // marker on row 99 searching down, or on row 0 searching up.
    return Steps(f) && !f.wrap && (f.up ? row <= 0 : row >= last);
}

// The two codes run the same cycle in opposite directions: 16 goes 0, 1, x, 0 and 17 goes 1, 0, x,
// 1. Any other text becomes "x" first.
std::string SpinText(int code, const std::string& text)
{
    if (code == 16)
        return text == "0" ? "1" : text == "x" ? "0" : "x";
    if (code == 17)
        return text == "1" ? "0" : text == "x" ? "1" : "x";
    return text;
}

std::string PasteEventName(const std::string& name, const std::function<bool(const std::string&)>& taken)
{
    if (!taken(name))
        return name;
    std::string candidate = "Copy_of_" + name;
    // If "Read" and "Copy_of_Read" are both taken, the next try is "Copy2_of_Read". The loop ends
    // only once the callback reports a free name.
    for (int k = 2; taken(candidate); ++k)
        candidate = "Copy" + std::to_string(k) + "_of_" + name;
    return candidate;
}

std::string TooManyPatternsText(int checkedRows, int maxPatterns)
{
    if (checkedRows <= maxPatterns)
        return {};
    return "Too many search patterns selected.\nMaximum number of patterns to search\nsimultaneously for are " +
           std::to_string(maxPatterns) + "!";
}

bool AskSaveAll(int setupCount)
{
    return setupCount > 1;
}

CharAction TypedCharAction(const CharFacts& f, char c)
{
    const bool edgeOrMnemonic = f.displayKind == 6 || (f.displayKind >= 3 && f.displayKind <= 5);
    if (f.readOnly)
        return CharAction::Beep;
    if (edgeOrMnemonic) {
        // In mnemonic and edge cells "!" acts at once as a toggle instead of being typed; other
        // characters open the editor only if the field accepts free text.
        if (c == '!' && (f.definitionFlags & kFlagNegatable))
            return CharAction::ToggleNot;
        return (f.definitionFlags & kFlagFreeText) ? CharAction::StartEdit : CharAction::Beep;
    }
    if (c == '!' && (f.definitionFlags & kFlagNoNot))
        return CharAction::Beep;
    return CharAction::StartEdit;
}

// Apart from the single "B" for kinds 1 and 6, the mask has one letter per character of the text,
// so positions in both line up.
std::string EditMask(const MaskFacts& f, const std::string& text)
{
    if (f.displayKind == 1 || f.displayKind == 6)
        return "B";
    std::string mask;
    mask.reserve(text.size());
    const bool hex = f.displayKind == 2;
    if (hex && (f.definitionFlags & kFlagRange)) {
        const char digit = (f.definitionFlags & kFlagRangeNoSign) ? 'r' : 'q';
        const std::size_t start = (!text.empty() && text[0] == '!') ? 1 : 0;
        const std::size_t dash = text.find('-', start);
        // A dash separates a range only if both sides are equally long. "!10-1F" has start 1 and
        // dash 3, two digits on each side, and gives "!qq-qq", or "!rr-rr" with flag 0x40.
        // Otherwise the dash gets a digit letter too.
        const bool range = dash != std::string::npos && dash - start == text.size() - dash - 1;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i == 0 && start == 1)
                mask += '!';
            else if (range && i == dash)
                mask += '-';
            else
                mask += digit;
        }
        return mask;
    }
    if (hex || f.displayKind == 5) {
        // Tracks whether the position is inside parentheses, where characters take "B" instead of
        // "X": "!1(01x)F" gives "!X(BBB)X". A closing parenthesis without an opening one is masked
        // as "X".
        bool group = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (i == 0 && c == '!')
                mask += '!';
            else if (c == '(') {
                group = true;
                mask += '(';
            } else if (c == ')' && group) {
                group = false;
                mask += ')';
            } else
                mask += group ? 'B' : 'X';
        }
        return mask;
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        mask += (i == 0 && text[i] == '!') ? '!' : 'B';
    return mask;
}

setup::FieldPropertiesChoice FieldPropertiesOf(const CSearchField& field, bool hexCell)
{
    setup::FieldPropertiesChoice c;
    const CFieldDefinition* definition = field.GetFieldDefinition(0);
    // A field without a definition has no flags, so both the 64 Bit and Range options end up
    // hidden.
    const std::uint32_t flags = definition ? definition->GetFlags() : 0;
    c.description = field.GetDescription(0);
    if (c.description.empty())
        c.description = field.GetName();
    std::uint64_t value = 0, mask = 0, high = 0;
    int option = 0;
    // Only negate and range are wanted here; the other outputs are dropped, and
    // ApplyFieldProperties reads the pattern again.
    field.GetPattern(value, mask, high, c.negate, c.range, option);
    c.wide = field.GetWidthFlag();
    c.hide64Bit = !(flags & 0x40);
    c.hideRange = !(flags & 0x200);
    const std::string text = field.GetText(0);
    // Only upper-case letters count as hexadecimal digits, so a text of just "x" characters makes
    // Not depend on Range.
    c.notNeedsRange = text.find_first_of("0123456789ABCDEF") == std::string::npos || !hexCell;
    c.hideGroups = true;
    return c;
}

bool ApplyFieldProperties(CSearchField& field, const setup::FieldPropertiesChoice& before,
                          setup::FieldPropertiesChoice after)
{
    // Done before the comparison, so ticking Not alone on such a field counts as no change and
    // nothing is written.
    if (after.notNeedsRange && !after.range)
        after.negate = 0;
    if (after.wide == before.wide && after.negate == before.negate && after.range == before.range)
        return false;
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, option = 0, compare = 0;
    // Fetches the parts the dialog doesn't edit, so that SetPattern can store them again
    // unchanged.
    field.GetPattern(value, mask, high, negate, range, option, &compare);
    // Tests the range flag the field has now; a field that already is a range keeps its high
    // value.
    if (after.range && !range)
        high = ~std::uint64_t(0);
    field.SetWidthFlag(after.wide);
    field.SetPattern(value, mask, high, after.negate, after.range, option, compare);
    return true;
}

} // namespace searchsheet
