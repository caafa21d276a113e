#pragma once
// Message index of a split completion message, shown as the message it
// names for its class (sub-fields 0 State, 1 Command, 2 SCM, 3 SCMsgClass).

#include "model/CHexFieldDefinition.h"

class CSCMsgFieldDefinition : public CHexFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
