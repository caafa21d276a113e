#pragma once
// The rules of the packet-type search page and of the packet-pattern
// editor, without any widget: the packet-type table and its counts, the
// grid's texts and states, the selection words and the selection-search
// block, and the editor's masks, spins, insert, check, delete, negation and
// packet-type change on the search setup.

#include <cstdint>
#include <string>
#include <vector>

class CModelDefinition;
class CSearchField;
class CSearchSetup;

namespace searchpacket {

class CPacketTypeStates;

// The bus model's packet-type table: names[c * (rows + 1) + r]; r = 0 the
// class name, r + 1 the name of type r of class c (empty when the class has
// fewer types).
struct PacketTypeTable {
    int classes = 0;
    int rows = 0;
    std::vector<std::string> names;
    const std::string& ClassName(int c) const { return Name(c, 0); }
    const std::string& TypeName(int c, int r) const { return Name(c, r + 1); }

private:
    const std::string& Name(int c, int r) const;
};

// Counts from the trace information: for each of the first four classes a
// total, then one count per named type of the class. hasCounts is false for
// a class beyond the fourth or past the end of the words.
struct PacketTypeCounts {
    std::vector<bool> hasCounts;
    std::vector<std::uint32_t> totals;
    std::vector<std::vector<std::uint32_t>> types;   // [c][r], 0 for unnamed rows
};
// Reads the counts; words past the end count as absent (never read).
PacketTypeCounts ReadTypeCounts(const PacketTypeTable& table, const std::vector<std::uint32_t>& words);

// What the page shows: headings and cell texts, and the states to give them.
struct PacketTypeLayout {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> cells;   // [c][r]; empty: no picture
};
// Binding: texts "%s (%d)" with a non-zero count, else the name; states 7
// without packets, else 2 for a selected type, 1 otherwise. Unnamed rows
// clear their selection bit in the setup.
PacketTypeLayout BindPacketTypes(const PacketTypeTable& table, const PacketTypeCounts& counts, CSearchSetup& setup,
                                 CPacketTypeStates& states);

// Search step 1: bit r of word c set exactly for a named type with packets
// whose cell is checked (2); other bits of the table's range cleared.
void StoreSelection(const PacketTypeTable& table, const PacketTypeCounts& counts, const CPacketTypeStates& states,
                    CSearchSetup& setup);

// The selection-search block: the setup's bare head, words of classes not
// below columnCount 0, start position, wrap and direction from the setup.
std::vector<std::uint8_t> BuildPacketSearchBlock(const CSearchSetup& setup, int columnCount, std::uint32_t start);

// The page's title: bound with a setup "Search and Filter Patterns for
// <bus>"; otherwise the waiting, no-window or not-supported text.
std::string PacketPageTitle(bool viewBound, bool haveSetup, bool packetSupported, const std::string& busName);

// --- packet-pattern editor ---

// The in-cell edit mask for a field's text (masked-edit letters).
std::string EditMaskOf(const CSearchField& field, const std::string& text);
// Spin cells: single bit up 0 -> 1 -> x -> 0; edge up 0 -> 1 -> x -> f ->
// r -> a -> 0; down the reverse.
std::string SpinField(const CSearchField& field, const std::string& text, bool up);
// Insert Event's "Packet Type": 0 TLP 1, 1 DLLP 16, 2 PLP 21; the disabled
// choices and anything else 1.
int InsertEventPacketType(int dialogClass);

inline constexpr const char* kTooManyPatternsText =
    "Too many search patterns selected.\nMaximum number of patterns to search simultaneously for are %d!";
inline constexpr const char* kLastEventText = "The trace search setup must at least contain one event!";

// Check box of row: the pattern's enabled flag becomes checked unless that
// makes more than maxPatterns enabled; then it stays off and *message
// holds the refusal. True when the flag took checked.
bool SetPatternChecked(CSearchSetup& setup, int row, bool checked, int maxPatterns, std::string* message);
// Delete Event(s): rows in descending order; a setup with fewer than 2
// patterns keeps the row and adds the message. Returns the messages.
std::vector<std::string> DeleteEvents(CSearchSetup& setup, std::vector<int> rows);
// "!" in a drop-list cell: toggles the negation of a field with definition
// flag 0x80 and propagates it. False (nothing changed) otherwise or when the
// new text does not parse.
bool ToggleFieldNegation(CSearchSetup& setup, int row, int field);
// The packet type a type-selecting field (definition flag 4) now denotes,
// for the pattern's present type.
int PacketTypeOfField(const CModelDefinition& model, int packetType, const CSearchField& field);
// The packet type change of row to newType: a new pattern of the same name,
// place and enabled flag whose fields of the old pattern's names take the
// old patterns; the old fields after editedCol that type newType offers are
// added first. False when the setup refused.
bool ChangePacketType(CSearchSetup& setup, int row, int newType, int editedCol);

} // namespace searchpacket
