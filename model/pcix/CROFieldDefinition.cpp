/*
 * Handles a bit that lies in the attribute phase for ordinary commands but in the address phase
 * for split completions. Editing, encoding and formatting each allow for both places: the pcix
 * helpers cover the split case and the base class covers the ordinary one.
 */
#include "model/pcix/CROFieldDefinition.h"

#include "model/pcix/SplitCompletion.h"
#include "platform/Text.h"

namespace {

// AD[29] of a split completion's address phase.
constexpr int kAddressBit = 29;

} // namespace

int CROFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return pcix::UpdateMovedField(*this, field, fields, "x");
}

int CROFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return pcix::UpdateMovedField(*this, field, fields, "x");
}

void CROFieldDefinition::EncodeSearchPattern(std::span<std::uint32_t> planes, const CSearchField& field,
                                             const CSearchFieldArray& fields, int wordsPerPlane, int planeCount) const
{
    // EncodeAtAddress reports whether it has taken the pattern; only when it returns false is the
    // bit encoded at its ordinary position.
    if (!pcix::EncodeAtAddress(*this, planes, field, fields, wordsPerPlane, planeCount, kAddressBit))
        CBinFieldDefinition::EncodeSearchPattern(planes, field, fields, wordsPerPlane, planeCount);
}

void CROFieldDefinition::EncodePattern(std::span<std::uint32_t> planes, const CField& field,
                                       const CFieldArray& fields, int wordsPerPlane, int planeCount) const
{
    // Same fallback as for search patterns, so that both kinds of pattern compare the same place.
    if (!pcix::EncodeAtAddress(*this, planes, field, fields, wordsPerPlane, planeCount, kAddressBit))
        CBinFieldDefinition::EncodePattern(planes, field, fields, wordsPerPlane, planeCount);
}

int CROFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                    const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    if (!(mode & kModeDecode))
        return 1;
    const bool split = pcix::IsSplitSample(*this, sample);
    std::uint64_t address = 0, state = 0;
    // The ordinary bit is replaced by the one from the address: 0x20000000 >> 29 is 1, so "1" is
    // shown. If the address sub-field is missing, the base text stays.
    if (split && pcix::SubValue(*this, 2, sample, address))
        text = plat::Format("%01X", static_cast<unsigned>((address >> kAddressBit) & 1));
    // Comes last so that the dot overrides either digit on clock rows where the bit has not been
    // seen.
    if ((mode & pcix::kModeClockRows) && pcix::SubValue(*this, 0, sample, state) &&
        pcix::IsMovedFieldAbsent(state, split, false))
        text = ".";
    return 1;
}
