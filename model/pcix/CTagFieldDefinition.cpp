/*
 * Handles a transaction tag whose place depends on the command: the address phase for split
 * completions, the attribute phase otherwise. Pattern encoding and sample formatting both use the
 * same address bit, so a pattern taken from a displayed split tag compares the bits it was read
 * from.
 */
#include "model/pcix/CTagFieldDefinition.h"

#include "model/pcix/SplitCompletion.h"
#include "platform/Text.h"

namespace {

// AD[28:24] of a split completion's address phase.
constexpr int kAddressBit = 24;

} // namespace

int CTagFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return pcix::UpdateMovedField(*this, field, fields, "xx");
}

int CTagFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return pcix::UpdateMovedField(*this, field, fields, "xx");
}

void CTagFieldDefinition::EncodeSearchPattern(std::span<std::uint32_t> planes, const CSearchField& field,
                                              const CSearchFieldArray& fields, int wordsPerPlane,
                                              int planeCount) const
{
    // The plain hex encoding is only the fallback; the helper returns true once it has placed the
    // tag on the address bits.
    if (!pcix::EncodeAtAddress(*this, planes, field, fields, wordsPerPlane, planeCount, kAddressBit))
        CHexFieldDefinition::EncodeSearchPattern(planes, field, fields, wordsPerPlane, planeCount);
}

void CTagFieldDefinition::EncodePattern(std::span<std::uint32_t> planes, const CField& field,
                                        const CFieldArray& fields, int wordsPerPlane, int planeCount) const
{
    // Keeps event patterns on the same rule as search patterns.
    if (!pcix::EncodeAtAddress(*this, planes, field, fields, wordsPerPlane, planeCount, kAddressBit))
        CHexFieldDefinition::EncodePattern(planes, field, fields, wordsPerPlane, planeCount);
}

int CTagFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                     const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    if (!(mode & kModeDecode))
        return 1;
    const bool split = pcix::IsSplitSample(*this, sample);
    std::uint64_t address = 0, state = 0;
    // The mask keeps the five tag bits and drops bit 29 and above: 0x25000000 >> 24 is 0x25, and
    // 0x25 & 0x1F gives "05". Without an address sub-field the base text stays.
    if (split && pcix::SubValue(*this, 2, sample, address))
        text = plat::Format("%02X", static_cast<unsigned>((address >> kAddressBit) & 0x1F));
    // Applies to clock rows only, and runs last so that the dots replace a tag taken from either
    // phase.
    if ((mode & pcix::kModeClockRows) && pcix::SubValue(*this, 0, sample, state) &&
        pcix::IsMovedFieldAbsent(state, split, true))
        text = "....";
    return 1;
}
