/*
 * Fills the tooltip with the table from LaneValueTable, passing no mnemonics, so that the lanes
 * are listed without value names.
 */
#include "model/pcie/CPCIePlpHexFieldDefinition.h"

#include "model/pcie/PcieLaneTable.h"

int CPCIePlpHexFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int, std::uint32_t,
                                                const CAddrMnemonicArray*, const DecodeContext* context,
                                                SampleWords) {
    text = pcie::LaneValueTable(*this, sample, context, nullptr);
    return 1;
}
