#pragma once
// The rules of "Field Properties" for one event-pattern field, without
// widgets: what the dialog starts with (description, Not, Range, 64 Bit,
// the DWORD count and sequence from the field's compare kind, and which
// choices are offered) and how its answer is written back into the field.
// The 64-bit choice lives in the field's width flag, the DWORD count and
// sequence in its compare kind (sequence + 3 for two DWORDs).

#include <string>

class CField;

namespace setup {

struct FieldPropertiesChoice {
    std::string description;
    int negate = 0;
    int range = 0;
    int wide = 0;             // 64 bit
    int dwordIndex = -1;      // -1 none, 0 one DWORD, 1 two
    int sequenceIndex = -1;   // -1 none, 0 First, 1 Last, 2 Any/Tight, 3 Loose
    bool hideRange = false;
    bool notNeedsRange = false;
    bool hide64Bit = true;
    bool hideGroups = true;   // the DWORD and Sequence groups
};

// The dialog's start for a field. hexOrTextCell: the cell is a hex or a
// plain text cell; offerGroups: the editor offers the DWORD and Sequence
// choices (the packet editor, for definitions with flag 0x200000).
FieldPropertiesChoice FieldPropertiesOf(const CField& field, bool hexOrTextCell, bool offerGroups);

// Writes the dialog's answer (after OK) back: with Not needing Range, Not
// is cleared without Range; when a choice changed, Range switched on sets
// the high value to all ones, the width flag takes 64 Bit and, with the
// groups offered, the compare kind takes sequence + 3 × DWORD choice.
// True when the field changed.
bool ApplyFieldProperties(CField& field, const FieldPropertiesChoice& before, FieldPropertiesChoice after);

} // namespace setup
