#pragma once
// What the event grid of a parallel-bus setup decides without any widget:
// the kind of a selection, the clipboard texts and formats, whether Paste is
// enabled, the names pasted events get, the in-cell edit masks, the spin
// cells' value cycles and the events pane's context-menu enabling.

#include <functional>
#include <string>
#include <vector>

namespace setup {

// Selection kinds.
enum : int {
    kSelNothing = 0,
    kSelCells = 1,
    kSelOneRow = 2,
    kSelRows = 3,
    kSelOneColumn = 4,
    kSelColumns = 5,
    kSelEverything = 6,
};
// The kind for a grid of rows x cols in which markedRows rows and
// markedCols columns hold a selected cell (any: at least one is selected).
int EventSelectionKind(int rows, int cols, int markedRows, int markedCols, bool any);

// Event clipboard data kinds: cell (1), row (2), column (3); 0 none.
enum : int { kClipNone = 0, kClipCell = 1, kClipRow = 2, kClipColumn = 3 };
// The data kind a copy of a selection of this kind makes.
int EventClipKindOfSelection(int selectionKind);
// The private text of a copy: the field-name line (each name and a tab,
// then a newline), for row data the event-name line likewise, then the
// cells text as it is (no final newline added).
std::string EventClipText(int clipKind, const std::vector<std::string>& fieldNames,
                          const std::vector<std::string>& eventNames, const std::string& cellsText);
// The names of an event-name line: each ended by a tab; a last piece
// without one counts too.
std::vector<std::string> EventClipNames(const std::string& line);

// Paste enabling by selection kind and clipboard data kind; for cell data
// the first field name must equal the current column's heading.
bool EventPasteEnabled(int selectionKind, int clipKind, int cols, const std::string& firstField,
                       const std::string& currentHeading);

// Names of one clipboard's event or field line taken at most; a longer
// line is refused whole, before anything changes.
inline constexpr int kMaxPastedNames = 4096;
// Pasted event names: attempt 0 is the name itself, 1 "Copy_of_" + name,
// n >= 2 "Copy<n>_of_" + name.
std::string PastedEventName(const std::string& name, int attempt);
// The highest copy number tried before the name counts as taken.
inline constexpr int kMaxPastedCopies = 9999;
// A name from outside text gets the insert dialog's filter and checks:
// characters that are not name characters are removed; an empty result or a
// reserved word is refused with the dialog's message (message non-empty);
// without sequencerWords the words are those reserved by the counter
// expressions (the statistics setup's).
struct PastedNameCheck {
    std::string name;
    std::string message;
};
PastedNameCheck CheckPastedEventName(const std::string& name, bool sequencerWords = true);

// The in-cell editors of the grid's cell types.
enum class EventCellEditor { HexA, HexB, Plain, SpinA, SpinB, BinDropList, HexDropList, KitDropList };
// Field definition flags the masks depend on.
inline constexpr unsigned kFieldFlag64Bit = 0x40;
inline constexpr unsigned kFieldFlagRange = 0x200;
inline constexpr unsigned kFieldFlagFreeTyping = 0x2000;
// The formatting variant the editor's text is made with; -1 keeps the cell's text.
int EventEditVariant(EventCellEditor editor);
// The editor mask for that text (letters of the masked edit: r, q, x, #, b,
// B, E).
std::string EventEditMask(EventCellEditor editor, unsigned flags, const std::string& text);

// Spin cells: spin A cycles 0 1 x, spin B (edge signals) 0 1 x f r a; up
// steps forward, down back. A value outside the cycle starts at its first.
char EventSpinStep(bool edge, char value, bool up);

// Commands of the events pane's context menu.
inline constexpr unsigned kCmdDeleteEvents = 34119;
inline constexpr unsigned kCmdDeleteFields = 34118;
inline constexpr unsigned kCmdInsertEvent = 34117;
inline constexpr unsigned kCmdRenameEvent = 34120;
inline constexpr unsigned kCmdInsertFields = 34116;
inline constexpr unsigned kCmdFieldProperties = 34176;
// Whether a context-menu command is enabled after a menu of this kind (0
// cell, 1 row heading, 2 column heading, 3 corner); editorRule is the
// editor's own rule for Field Properties. Other commands: true.
bool EventMenuEnabled(unsigned command, int menuKind, bool editorRule);

// The packet editor's zoom: steps of 20 percent between 40 and 180.
inline constexpr int kZoomMin = 40;
inline constexpr int kZoomMax = 180;
int EventZoomStep(int factor, bool in);

// The shape of an edit mask: its "!", "-" and "(" characters and the letter
// of its first r or q run (the 32-bit or the 64-bit form). Typing that
// changes it asks for a new mask.
std::string EditMaskShape(const std::string& mask);

} // namespace setup
