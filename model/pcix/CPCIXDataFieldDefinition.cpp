/*
 * Shows the data of a data phase with the unused byte lanes blanked, and keeps the resulting lane
 * mask for the tooltip. FormatValue judges from status, command and state whether the sample holds
 * data, gets the mask and stores it before blanking the text. Pattern edits go to the shared data
 * helper from both update paths.
 */
#include "model/pcix/CPCIXDataFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"
#include "model/pcix/PcixDecode.h"
#include "model/services/ConfigRegisterDecoder.h"

int CPCIXDataFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return patternaccess::UpdateDataRelated(*this, field, fields, true);
}

int CPCIXDataFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return patternaccess::UpdateDataRelated(*this, field, fields, true);
}

int CPCIXDataFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                          const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    using namespace pcix;
    // Reset before anything can return early, so an undecoded or incomplete sample leaves 0 here
    // and not the mask of the sample formatted before it.
    m_lastByteEnables.store(0, std::memory_order_relaxed);
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    std::uint64_t status = 0, byteCount = 0, command = 0, d64 = 0, address = 0, dword = 0, be = 0, state = 0;
    const bool complete = SubValue(*this, 0, sample, status) && SubValue(*this, 1, sample, byteCount) &&
                          SubValue(*this, 2, sample, command) && SubValue(*this, 3, sample, d64) &&
                          SubValue(*this, 4, sample, address) && SubValue(*this, 5, sample, dword) &&
                          SubValue(*this, 6, sample, be) && SubValue(*this, 7, sample, state);
    if (!complete)
        return 1;
    if (!(mode & kModeDecode)) {
        // An undecoded tooltip keeps its full width only for a 64-bit transfer of a command that
        // is not a DWORD command; the others are cut to eight digits.
        if ((mode & kModeToolTip) && !(d64 == 1 && dword == 0))
            pci::CutTo(text, 8);
        return 1;
    }
    command &= 0xFF;
    // Status bit 0 set means no data. A split response is judged apart, and counts as data only
    // for I/O and configuration writes.
    bool valid = (status & 1) == 0 && status != kSplitResponse;
    if (status == kSplitResponse)
        valid = command == kIoWrite || command == kConfigWrite;
    // A special cycle may still hold data on a clock that the status rules out, so the state
    // decides.
    if (!valid)
        valid = command == kSpecial && IsSpecialDataClock(state);
    std::uint64_t mask = 0xFF;
    if (valid)
        mask = DataPhaseMask(command, dword != 0, byteCount, be, address, d64);
    // Stored for invalid samples too, where all eight bits are set.
    m_lastByteEnables.store(static_cast<std::uint8_t>(mask), std::memory_order_relaxed);
    const CFieldDefinition* beField = GetSubField(6);
    const int lanes = beField ? beField->GetBitCount() : 8;
    if (d64 == 0)
        BlankLowerLanes(text, mask, lanes);
    else
        pci::BlankByteLanes(text, mask, lanes);
    return 1;
}

int CPCIXDataFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                              const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                              SampleWords)
{
    // The mask goes in as a callback because each FormatValue call changes it; a value read here
    // would belong to an earlier format.
    return services::DataValueToolTip(services::ConfigBus::Pcix, *this, [this] { return GetLastByteEnables(); }, text,
                                      sample, mode, factor, mnemonics, context);
}
