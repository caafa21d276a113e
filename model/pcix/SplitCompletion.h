#pragma once
// What the split-completion fields share: the split-completion form of a
// pattern and of a sample, the couplings of the moved fields (ReqID, Tag,
// RO) and of the split-completion attribute bits (SCM, SCE, BCM), the
// encoding of a moved field at its address-phase bits, and the ID tables.

#include "model/CHexFieldDefinition.h"
#include "model/parallel/PatternFieldAccess.h"
#include "model/pcix/PcixDecode.h"

#include <span>
#include <string>

namespace pcix {

inline constexpr const char* kOpenState = "xxxxxxxxx";

// The pattern's Command field (sub-field 1) reads "SpComp".
template <class Fields>
bool IsSplitPattern(const CFieldDefinition& d, const Fields& fields)
{
    return patternaccess::Text(patternaccess::Related(d, fields, 1)) == "SpComp";
}

// The sample's command (sub-field 1) is a split completion; false too when
// the entry is empty.
bool IsSplitSample(const CFieldDefinition& d, SampleWords sample);

// A State text that the attribute fields move to "Attrib".
inline bool IsOpenOrAddressState(const std::string& s)
{
    return s == kOpenState || s.find("Addr") != std::string::npos;
}

// ReqID, Tag and RO after the user set them: an open command becomes
// "!SpComp", an open or address-phase state "Attrib" (not for a split
// completion), and the state's or else the command's cascade runs.
template <class Field, class Fields>
int UpdateMovedField(const CFieldDefinition& d, Field& field, Fields& fields, const char* dontCare)
{
    using namespace patternaccess;
    if (field.GetText(0) == dontCare)
        return 1;
    auto* command = Related(d, fields, 1);
    std::string commandText = Text(command);
    if (command && commandText == "xxxx") {
        command->ParseText("!SpComp");
        commandText = "!SpComp";
    }
    if (auto* state = Related(d, fields, 0)) {
        if (IsOpenOrAddressState(Text(state)) && commandText != "SpComp")
            state->ParseText("Attrib");
        Update(*state, fields);
    } else {
        Update(command, fields);
    }
    return 1;
}

// SCM, SCE and BCM after the user set them: the command becomes "SpComp",
// sub-field 2 (CmdDWORD on the event side) open, an open or address-phase
// state "Attrib", then the state's or else the command's cascade runs.
template <class Field, class Fields>
int UpdateSplitAttribute(const CFieldDefinition& d, Field& field, Fields& fields)
{
    using namespace patternaccess;
    if (field.GetText(0) == "x")
        return 1;
    auto* command = Related(d, fields, 1);
    Parse(command, "SpComp");
    Parse(Related(d, fields, 2), "x");
    if (auto* state = Related(d, fields, 0)) {
        if (IsOpenOrAddressState(Text(state)))
            state->ParseText("Attrib");
        Update(*state, fields);
    } else {
        Update(command, fields);
    }
    return 1;
}

// Trace text of SCM, SCE and BCM: "." outside a split completion, and with
// the clock-rows flag where the state gives the bit no meaning.
void FormatSplitAttribute(const CFieldDefinition& d, std::string& text, SampleWords sample, int mode);

// The sample is a split completion that carries a message (SCM, sub-field
// 2, set).
bool CarriesMessage(const CFieldDefinition& d, SampleWords sample);
// The message fields when decoding: the dots unless the sample carries a
// message, and on clock rows while IRDY# or TRDY# is not asserted.
void DotMessageField(const CFieldDefinition& d, std::string& text, SampleWords sample, int mode, const char* dots);

// The state says a moved or attribute field has no meaning in this clock:
// idle, a dual-address-cycle phase, or an address phase (for ReqID and Tag
// of a split completion the address phase carries them).
bool IsMovedFieldAbsent(std::uint64_t state, bool split, bool addressPhaseCarries);

// In a split-completion pattern writes the field's pattern at the address
// bits from bit `addressBit` of the Address (sub-field 2) on instead of its
// own positions; false (nothing written) otherwise.
bool EncodeAtAddress(const CFieldDefinition& d, std::span<std::uint32_t> planes, const CField& field,
                     const CFieldArray& fields, int wordsPerPlane, int planeCount, int addressBit);
bool EncodeAtAddress(const CFieldDefinition& d, std::span<std::uint32_t> planes, const CSearchField& field,
                     const CSearchFieldArray& fields, int wordsPerPlane, int planeCount, int addressBit);

// The bus, device and function table of a 16-bit ID ("Requestor" or
// "Completor") under the shown text.
std::string IdValueTable(const char* who, const std::string& shown, std::uint64_t id);
// The table of an ID pattern: rows whose bits the mask does not all cover
// read "Masked"; the heading names the field and its mnemonic.
std::string IdPatternTable(const CFieldDefinition& d, std::uint64_t value, std::uint64_t mask,
                           const CAddrMnemonicArray* mnemonics);

} // namespace pcix
