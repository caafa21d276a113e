/*
 * Extends the plain hex field with the bus, device and function split. The class adds no data
 * members, so its overrides pass nothing from one call to the next.
 */
#pragma once
// Requester and completer IDs (bus 15..8, device 7..3, function 2..0),
// shown as "BB:DD:F" in decoded form and by device ID mnemonic.

#include "model/CHexFieldDefinition.h"

class CPCIeDeviceIDFieldDefinition : public CHexFieldDefinition {
public:
    // Grows with the field name once that is longer than a formatted ID.
    int GetDisplayWidth() const override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    // Lists the three parts in decimal, unlike the hex digits of the formatted ID.
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
    void GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int negate, int range,
                           int edge, int fullWidth, const CFieldArray* fields,
                           const CAddrMnemonicArray* mnemonics) override;
};
