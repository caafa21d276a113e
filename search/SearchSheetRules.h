#pragma once
// The plain rules of the search sheet, its field-pattern page and the
// pattern grid, kept apart from the widgets: titles, command enabling,
// direction labels, the start line of a search, the start-from choice after
// a find, spin-button cycles, paste names, the check limit, the edit masks
// and the typed-character rule.

#include "setup/FieldPropertiesRules.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CSearchField;

namespace searchsheet {

// Search kinds passed to the views and the traces.
inline constexpr int kKindReset = 0;
inline constexpr int kKindFind = 1;
inline constexpr int kKindHide = 2;
inline constexpr int kKindShow = 3;
inline constexpr int kKindMarkAll = 4;

// Start-from values (radio order).
inline constexpr int kFromX = 0;
inline constexpr int kFromY = 1;
inline constexpr int kFromZ = 2;
inline constexpr int kFromBeginning = 3;
inline constexpr int kFromView = 4;
inline constexpr int kFromTrigger = 5;

// Popup areas of the editors.
inline constexpr int kAreaCell = 0;
inline constexpr int kAreaEventHeading = 1;
inline constexpr int kAreaFieldHeading = 2;
inline constexpr int kAreaCorner = 3;

inline constexpr const char* kNoPatternsText = "No trace search patterns defined!";
inline constexpr const char* kNoSearchPatternText = "No Search Pattern Defined!";
inline constexpr const char* kLastEventText = "The trace search setup must at least contain one event!";
inline constexpr const char* kSaveAllCaption = "Save Searc Pattern";
inline constexpr const char* kSaveAllText =
    "Do you want to save the search pattern for all busses, sampling modes and view types?\n"
    "If no, only the current search pattern will be saved.";

// What the page title is made of.
struct TitleFacts {
    bool viewBound = false;       // a trace view or serial trace view is bound
    bool hasSetup = false;        // the frame gave a setup for the bound view
    bool linkTrace = false;       // the bound view is a PCI Express link trace view
    int busType = 0;
    std::string busName;          // the model's bus name
    std::string modeName;         // the setup's sampling-mode name
    int viewType = 0;             // 0 alphanumeric, 1 waveform, others nothing
};
std::string PageTitle(const TitleFacts& facts);

// The page's popup commands enabled by the area the menu was opened on;
// commands outside the area table (clear, copy, cut, delete, insert) are on.
bool PopupCommandEnabled(int command, int area);

// Show Matches and Hide Matches: only while the trace view is not in its
// waveform view.
bool MatchButtonsEnabled(bool waveformView);

struct DirectionLabels {
    std::string beginning;   // radio 1223
    std::string view;        // radio 1224
    std::string wrap;        // check box 1233
};
DirectionLabels LabelsFor(bool downSelected);

// After a find: the markers that moved to the found line decide the start
// (Z bit 4, Y bit 2, X bit 1, X winning); no moved marker keeps the value.
int StartFromAfterFind(int startFrom, std::uint32_t markerMoveMask);

// The start position of a search from the page.
struct StartFacts {
    int startFrom = kFromX;
    bool up = false;
    bool wrap = false;
    std::int64_t rows = 0;                  // n, the lines (or packets) of the view
    std::int64_t markerRow[3] = {0, 0, 0};  // X, Y, Z
    std::int64_t firstVisible = 0;
    std::int64_t lastVisible = 0;
    std::optional<std::int64_t> triggerRow; // none: the trace has no trigger
    std::uint64_t first = 0;                // F, the trace's first line number
};
// The start row before the step (clamped to the rows).
std::int64_t StartRow(const StartFacts& facts);
// The absolute position (row plus F), stepped one line away from the start
// unless it is the beginning or the view (no step), wrapping when asked.
std::uint64_t StartPosition(const StartFacts& facts);
// A find whose start must step but lies at the end of the trace in its
// direction with wrap-around off: it would only find its own start again.
bool StartsAtTheEnd(const StartFacts& facts);


// Spin notification 16: "0"→"1", "x"→"0", else "x"; 17: "1"→"0", "x"→"1",
// else "x". Other codes leave the text.
std::string SpinText(int code, const std::string& text);

// The name a pasted event takes: its own when free, else "Copy_of_<name>",
// else "Copy<k>_of_<name>" for k = 2, 3, … until free.
std::string PasteEventName(const std::string& name, const std::function<bool(const std::string&)>& taken);

// Checking a row heading: the message when the checked rows exceed the
// model's maximum (the box is unchecked again), empty when allowed.
std::string TooManyPatternsText(int checkedRows, int maxPatterns);

// Saving: ask only when the frame holds more than one setup.
bool AskSaveAll(int setupCount);

// What a typed character does in a cell.
enum class CharAction { StartEdit, Beep, ToggleNot };
struct CharFacts {
    int displayKind = 0;            // 0..8 (1 single bit, 2 hex, 3..5 mnemonic, 6 edge)
    std::uint32_t definitionFlags = 0;
    bool readOnly = false;
};
CharAction TypedCharAction(const CharFacts& facts, char c);

// The in-cell editor's mask for a cell text.
struct MaskFacts {
    int displayKind = 0;
    std::uint32_t definitionFlags = 0;
};
std::string EditMask(const MaskFacts& facts, const std::string& text);

// Field Properties of a cell's field: the dialog's start (description, or
// the name without one; Not, Range, 64 Bit; 64 Bit hidden without
// definition flag 0x40, Range without 0x200; Not needs Range when the text
// holds no hexadecimal digit or the cell is no hexadecimal cell).
setup::FieldPropertiesChoice FieldPropertiesOf(const CSearchField& field, bool hexCell);
// The answer written back: with Not needing Range, Not stays only with
// Range; when 64 Bit, Not or Range changed, a new range's high value is all
// ones, the width flag takes 64 Bit and the pattern is stored with the
// unchanged flags and sequence word. True when the field changed.
bool ApplyFieldProperties(CSearchField& field, const setup::FieldPropertiesChoice& before,
                          setup::FieldPropertiesChoice after);

} // namespace searchsheet
