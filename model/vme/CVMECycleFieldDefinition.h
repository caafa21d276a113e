#pragma once
// Read, write or read-modify-write: ".." while AS* (sub-field 0) is not asserted.

#include "model/CMnemonicFieldDefinition.h"

class CVMECycleFieldDefinition : public CMnemonicFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
