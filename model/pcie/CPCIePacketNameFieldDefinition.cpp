/*
 * Shows a field's value as binary digits, with the width taken from ValueBits, and gives an empty
 * text for a field without bits.
 */
#include "model/pcie/CPCIePacketNameFieldDefinition.h"

#include "model/FieldText.h"

int CPCIePacketNameFieldDefinition::FormatValue(std::string& text, SampleWords sample, int, std::uint32_t,
                                                const CAddrMnemonicArray*, const DecodeContext* context,
                                                SampleWords) {
    // With no bit positions there is nothing to extract, so the sample is not read.
    if (GetBitCount() == 0) {
        text.clear();
        return 1;
    }
    text = fieldtext::BinaryValue(ExtractValue(sample, context, 0), ValueBits());
    return 1;
}

void CPCIePacketNameFieldDefinition::Init(std::uint32_t flags, const std::string& name,
                                          const std::string& description,
                                          const std::vector<std::uint16_t>& positions) {
    InitFields(flags, name, description, positions);
    SetKind(kKindDecimal);
}
