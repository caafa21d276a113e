#pragma once
// The rules of the packet event editor (the PCI Express form of the event
// editor), without any widget: the spin cycles of bit and direction cells,
// the edit masks, the packet type of a new event and of a typed packet-type
// value, where an inserted field goes, and the drop-list choices.

#include "model/FieldTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CFieldDefinition;
class CModelDefinition;

namespace setup {

inline constexpr int kDisplayKindCount = 9; // the kinds of FieldKind below kKindBase

// Arrow flags of the direction cell.
inline constexpr std::uint32_t kDirDown = 0x4000;   // "01"
inline constexpr std::uint32_t kDirUp = 0x8000;     // "10"
inline constexpr std::uint32_t kDirBoth = 0x10000;  // "11" or "xx"
inline constexpr std::uint32_t kDirFlags = 0x1C000;
inline constexpr std::uint32_t kSpinMark = 0x200;
inline constexpr std::uint32_t kReadOnlyMark = 0x80000000u;

// The single-bit spin: up "0"->"1", "x"->"0", else "x"; down "1"->"0", "x"->"1", else "x".
std::string SpinBit(const std::string& text, bool up);
// The edge spin: up through 0 -> a -> r -> f -> x -> 1 -> 0, down backwards;
// only the lower-case letters count, anything else becomes "x".
std::string SpinEdge(const std::string& text, bool up);

struct DirectionStep {
    std::uint32_t flags = kDirBoth; // the new arrow flag
    std::string text;               // "01", "10" or "xx"
};
// Up: both -> 0x4000 -> 0x8000 -> both; down the other way. flags is the
// cell's extension word (only its arrow flags count).
DirectionStep StepDirection(std::uint32_t flags, bool up);
// "10" 0x8000, "01" 0x4000, "11" or "xx" 0x10000, anything else 0.
std::uint32_t DirectionFlagsOf(const std::string& text);

// The Insert Event dialog's packet kind as a packet type: TLP 0 -> 1, DLLP
// 1 -> 16, PLP 2 -> 21, Symbol 3 -> 25, Link 4 -> 26, anything else 1.
int PacketTypeOfKind(int kind);
// The start symbol of an event of packet type t: 0x1FB up to 15, 0x15C for
// 16 to 20, 0x1BC for 21 to 23, 0 otherwise.
int StartSymbolOfType(int packetType);
// The packet type the bus model's classifier gives a packet-type field of
// bitCount bits holding value under mask, for the start symbol of the
// event's present type. A mask that leaves bits of the field open gives the
// class of the start symbol only.
int ClassifyPacketTypeField(const CModelDefinition& model, int packetType, std::uint64_t value, std::uint64_t mask,
                            int bitCount);
// True for PLP types (21 to 23): the cursor goes to the last cell.
inline bool IsOrderedSetType(int packetType) { return packetType >= 21 && packetType <= 23; }

// Row bitmap of a packet type name: 0 TLP, 1 DLLP, 2 PLP, 3 any other.
int RowBitmapOf(const std::string& typeName);

// How a cell is edited: the text form of CField::GetText and the mask
// letter; editable false when the cell refuses editing.
struct EditForm {
    bool editable = false;
    int textForm = 0;
    char letter = 0;
    bool fromCellText = false; // the spin cells edit the cell's text
};
// kind is the definition's FieldKind, flags its flags.
EditForm EditFormOf(int kind, std::uint32_t flags);
// The edit mask for text: a range "-" (when ranges is set) halves the
// letters around it, a leading "!" stays, "(" groups (when groups is set)
// become "(BBBB)", otherwise one letter per character.
std::string BuildEditMask(const std::string& text, char letter, bool ranges, bool groups);

// The pattern mask as the packet grid's in-cell edit reads masks: every
// pattern letter a position that takes any character (the field's parse
// judges it), "-", "!", "(" and ")" the literals they are.
std::string GridEditMaskOf(const std::string& patternMask);

// A drop-list choice as a value: cut at its last blank; a "<clear>" item
// keeps the part from that blank, others the part before; trimmed.
std::string DropListValue(const std::string& item);
// The negation toggle of a drop-list cell: "!" removed or put in front.
std::string ToggleNegation(const std::string& text);

// Where a field goes among the present fields: the first position i from 2
// on whose present definition comes after the chosen one in the model's
// list (scanned from index 2); the end when none does. Never below 2.
int FieldInsertPosition(const std::vector<const CFieldDefinition*>& model,
                        const std::vector<const CFieldDefinition*>& present, const CFieldDefinition* chosen);

// The packet colours of the customize Packet page: name lists (element 0 of
// each its group's name) and, per entry counted across the lists, a text
// and a background colour (0x00BBGGRR; the top bit set: the system default).
// The entry of the first name equal to key, or -1.
int PacketColourEntry(const std::vector<std::vector<std::string>>& lists, const std::string& key);
// The key of an event cell: "TLP", "DLLP", "PLP" or "Other" by its packet type name.
std::string PacketCategoryOf(const std::string& typeName);
// A page colour as 0x00RRGGBB; false for the system default.
bool PacketColourRgb(std::uint32_t colour, std::uint32_t* rgb);

// The page's lists as the settings keep them: the model's tree with its
// default colours (the model's coloured list is the background, the text
// stays the system default), each entry read through read(key, default) as
// "<group>_<name>_T" and "_B" of section "CustomizePacketPage" (a group's own
// entry named after the group). Without a model the lists are empty.
struct PacketColourLists {
    std::vector<std::vector<std::string>> lists;
    std::vector<std::uint32_t> textColours;
    std::vector<std::uint32_t> backColours;
};
using PacketColourSetting = std::function<std::uint32_t(const std::string& key, std::uint32_t fallback)>;
PacketColourLists ReadPacketColourLists(CModelDefinition* model, const PacketColourSetting& read);

} // namespace setup
