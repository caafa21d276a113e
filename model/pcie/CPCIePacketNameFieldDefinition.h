#pragma once
// The packet name columns ("Packet", "Packet#", "  Dir  ", "Handshake"):
// the trace grids fill their text from the packet list; with bit positions
// the value shows as binary digits.

#include "model/CFieldDefinition.h"

class CPCIePacketNameFieldDefinition : public CFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    // Sets the texts, flags and bits and the decimal kind code.
    virtual void Init(std::uint32_t flags, const std::string& name, const std::string& description,
                      const std::vector<std::uint16_t>& positions);
};
