#pragma once
// The Fmt/Type column of the all-packets list: a completion shown together
// with its request ("MRd/CplD").

#include "model/CMnemonicHexFieldDefinition.h"

class CPCIeFmtTypeDataFieldDefinition : public CMnemonicHexFieldDefinition {
public:
    // related: the request's record for a completion, else empty.
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
};
