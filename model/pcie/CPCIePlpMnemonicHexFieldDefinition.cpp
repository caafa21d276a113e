/*
 * Builds the tooltip from the lane table with the field's own mnemonics. When that table is empty,
 * as on a x1 link, the base class writes its ordinary tooltip into the same text instead.
 */
#include "model/pcie/CPCIePlpMnemonicHexFieldDefinition.h"

#include "model/pcie/PcieLaneTable.h"

int CPCIePlpMnemonicHexFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode,
                                                        std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                        const DecodeContext* context, SampleWords related) {
    text = pcie::LaneValueTable(*this, sample, context, &Mnemonics());
    if (text.empty())
        return CMnemonicHexFieldDefinition::GetValueToolTip(text, sample, mode, factor, mnemonics, context,
                                                            related);
    return 1;
}
