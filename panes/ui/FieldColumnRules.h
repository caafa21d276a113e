#pragma once
// The rules of the insert-field and field-properties dialogs, without
// widgets: the board a field list is offered for (from the connected board
// or a trace's hardware text), which fields are offered, and the Range and
// DWORD rules of the field properties.

#include <cstdint>
#include <string>
#include <vector>

namespace panes {

// Who turns a field's name into the list's text; it also decides which
// fields are left out (0x400 for the two setup interfaces, 0x20 for a setup).
enum class FieldNameSource { None, SetupInterface, StatisticsSetupInterface, Setup };

struct BoardIdentity {
    int productType = -1;   // -1 not identified
    int ecoLetter = 0;      // 0 "A", 1 "B", ...
    unsigned ecoNumber = 0;
};

// The product type of a name ("Halvarex PCI" 0 ... "Halvarex SAE" 7); -1 for another.
int ProductTypeFromName(const std::string& name);
// Reads the product line (and, for types 0, 1, 3 and 5, the carrier ECO
// line) of a hardware information text into id; false, with id unchanged,
// when the text has no product line.
bool ReadBoardIdentity(const std::string& hardwareText, BoardIdentity& id);

// Whether a field is offered (shown names: the fields already shown as columns).
bool OfferField(std::uint32_t flags, const std::string& name, FieldNameSource source, const BoardIdentity& board,
                bool hideInserted, const std::vector<std::string>& shownNames);

// ---- Field properties
struct FieldPropertiesOptions {
    bool hideRange = false;
    bool notNeedsRange = false;
    bool hide64Bit = true;
    bool hideGroups = true;   // the DWORD and Sequence groups
    bool sequenceFixedFirst = false;
};
struct FieldPropertiesValues {
    int range = 0;
    int negate = 0;
    int wide = 0;             // 64 bit
    int dwordIndex = -1;      // -1 none, 0 one DWORD, 1 two
    int sequenceIndex = -1;   // -1 none, 0 First, 1 Last, 2 Any/Tight, 3 Loose
};
struct FieldPropertiesShown {
    bool notVisible = true;
    bool notEnabled = true;
    bool looseVisible = true;
    const char* thirdSequenceText = "&Tight";
    bool sequenceEnabled = true;
};
// The state at start (the sequence may be fixed to First), then the DWORD rule.
FieldPropertiesShown StartFieldProperties(const FieldPropertiesOptions& options, FieldPropertiesValues& values);
// One DWORD: Loose becomes Any and is hidden; two: Tight and Loose.
void ApplyDwordRule(const FieldPropertiesOptions& options, FieldPropertiesValues& values, FieldPropertiesShown& shown);
// Not needs Range: without Range, Not is cleared and disabled.
void ApplyRangeRule(const FieldPropertiesOptions& options, FieldPropertiesValues& values, FieldPropertiesShown& shown);

} // namespace panes
