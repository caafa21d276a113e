/*
 * Handles an ID that split completions carry in the address phase and other commands in the
 * attribute phase. Pattern encoding tries the address position first and falls back to the
 * ordinary hex encoding. FormatValue and the value tooltip both pick the ID by the same split
 * test, so the cell and its tooltip describe the same number.
 */
#include "model/pcix/CReqIDFieldDefinition.h"

#include "model/pcix/SplitCompletion.h"
#include "platform/Text.h"

namespace {

// AD[23:8] of a split completion's address phase.
constexpr int kAddressBit = 8;

} // namespace

int CReqIDFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    // The text of four x's has one character for each hex digit of the 16-bit ID.
    return pcix::UpdateMovedField(*this, field, fields, "xxxx");
}

int CReqIDFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return pcix::UpdateMovedField(*this, field, fields, "xxxx");
}

void CReqIDFieldDefinition::EncodeSearchPattern(std::span<std::uint32_t> planes, const CSearchField& field,
                                                const CSearchFieldArray& fields, int wordsPerPlane,
                                                int planeCount) const
{
    // A true result means the pattern already sits on the address bits, so encoding it at its own
    // position as well would add a second condition.
    if (!pcix::EncodeAtAddress(*this, planes, field, fields, wordsPerPlane, planeCount, kAddressBit))
        CHexFieldDefinition::EncodeSearchPattern(planes, field, fields, wordsPerPlane, planeCount);
}

void CReqIDFieldDefinition::EncodePattern(std::span<std::uint32_t> planes, const CField& field,
                                          const CFieldArray& fields, int wordsPerPlane, int planeCount) const
{
    if (!pcix::EncodeAtAddress(*this, planes, field, fields, wordsPerPlane, planeCount, kAddressBit))
        CHexFieldDefinition::EncodePattern(planes, field, fields, wordsPerPlane, planeCount);
}

int CReqIDFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                       const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    if (!(mode & kModeDecode))
        return 1;
    const bool split = pcix::IsSplitSample(*this, sample);
    // Starts with the attribute-phase ID, which also stays in use when a split sample has no
    // address sub-field.
    std::uint64_t id = ExtractValue(sample, nullptr, 0);
    std::uint64_t address = 0, state = 0;
    if (split && pcix::SubValue(*this, 2, sample, address)) {
        // Drops the eight address bits below the ID and masks off those above: 0x25123407 >> 8 is
        // 0x251234, which leaves 0x1234.
        id = (address >> kAddressBit) & 0xFFFF;
        text = plat::Format("%04X", static_cast<unsigned>(id));
    }
    // Looks up the ID chosen above, so a split completion is named by its address-phase ID.
    if (mode & pcix::kModeMnemonics)
        pcix::ApplySpaceMnemonic(text, id, 3, mnemonics, true);
    // Must follow the mnemonic step, or a device name could replace the dots of a clock row
    // without an ID.
    if ((mode & pcix::kModeClockRows) && pcix::SubValue(*this, 0, sample, state) &&
        pcix::IsMovedFieldAbsent(state, split, true))
        text = "....";
    return 1;
}

int CReqIDFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                           const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                           SampleWords related)
{
    std::string shown;
    const int result = FormatValue(shown, sample, mode ^ (kModeDecode | pcix::kModeMnemonics), factor, mnemonics,
                                   context, related);
    // Dots stand for an absent ID, so no table is built from the sampled bits.
    if (shown == "....") {
        text = shown;
        return result;
    }
    std::uint64_t id = ExtractValue(sample, nullptr, 0), address = 0;
    // The ID is derived again from the sample because FormatValue hands back only text.
    if (pcix::IsSplitSample(*this, sample) && pcix::SubValue(*this, 2, sample, address))
        id = (address >> kAddressBit) & 0xFFFF;
    text = pcix::IdValueTable("Requestor", shown, id);
    return result;
}

void CReqIDFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int,
                                              int, int, int, const CFieldArray*, const CAddrMnemonicArray* mnemonics)
{
    text = pcix::IdPatternTable(*this, value, maskOrHigh, mnemonics);
}
