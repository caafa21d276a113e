/*
 * Formats the data word, hides what the handshake or the byte enables mark as not valid, and
 * remembers those enables for a tooltip. A decoded FormatValue call replaces the remembered mask,
 * so it belongs to the sample decoded last, whichever that was; undecoded calls leave it alone.
 * Pattern edits go to a shared routine.
 */
#include "model/parallel/CPCIDataFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"
#include "model/parallel/PciDecode.h"
#include "model/services/ConfigRegisterDecoder.h"

int CPCIDataFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return patternaccess::UpdateDataRelated(*this, field, fields, false);
}

int CPCIDataFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return patternaccess::UpdateDataRelated(*this, field, fields, false);
}

int CPCIDataFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                         const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                         SampleWords related)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, {});
    if (!(mode & kModeDecode)) {
        if ((mode & kModeToolTip) && pci::SubFieldValue(*this, 4, sample) == 0)
            pci::CutTo(text, 8);
        return 1;
    }
    const std::uint64_t irdy = pci::SubFieldValue(*this, 0, sample);
    const std::uint64_t trdy = pci::SubFieldValue(*this, 1, sample);
    const std::uint64_t command = pci::SubFieldValue(*this, 2, sample) & 0xFF;
    // IRDY# and TRDY# are active low, so 0 on both means a transfer; a special cycle is not
    // answered by a target and needs IRDY# only.
    if (irdy != 0 || (trdy != 0 && command != pci::kSpecial)) {
        // The reset keeps a tooltip from using the enables of an earlier sample.
        m_lastByteEnables.store(0xFF, std::memory_order_relaxed);
        text = pci::kDots8;
        return 1;
    }
    auto enables = static_cast<std::uint8_t>(pci::SubFieldValue(*this, 3, sample) & 0xFF);
    const CFieldDefinition* be = GetSubField(3);
    const int lanes = be ? be->GetBitCount() : 0;
    pci::BlankByteLanes(text, enables, lanes);
    if (pci::SubFieldValue(*this, 4, sample) == 0) {
        // The upper four lanes are marked as not enabled: BE# 0x0C becomes 0xFC, with lanes 0 and
        // 1 left active.
        enables |= 0xF0;
        pci::CutTo(text, static_cast<std::size_t>(lanes));
    }
    m_lastByteEnables.store(enables, std::memory_order_relaxed);
    return 1;
}

int CPCIDataFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                             const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                             SampleWords)
{
    // The mask is passed as a call, not a value, so that it can be read after the sample has been
    // formatted.
    return services::DataValueToolTip(services::ConfigBus::Pci, *this, [this] { return GetLastByteEnables(); }, text,
                                      sample, mode, factor, mnemonics, context);
}
