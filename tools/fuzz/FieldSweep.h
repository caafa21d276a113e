#pragma once
// Runs every field definition of a bus model's tables over one record, the
// way the trace views, their tooltips and the packet tooltip show it.

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/CAddrMnemonic.h"

#include <initializer_list>
#include <set>
#include <string>

namespace qbfuzz {

// Address mnemonics of the kinds the views pass.
inline const CAddrMnemonicArray& SampleMnemonics()
{
    static const CAddrMnemonicArray mnemonics = {
        CAddrMnemonic("Bar0", 0, 0x1000, 0x1FFF), CAddrMnemonic("IoPort", 1, 0xCF8, 0xCFF),
        CAddrMnemonic::WithKind("Dev", 3, 0x0100, 0x0100), CAddrMnemonic("All", 0, 0, ~std::uint64_t(0))};
    return mnemonics;
}

// Formats each distinct definition of the given tables x sampling modes
// [0, modes) x packetType with every display mode and as a tooltip.
inline void FormatEveryField(const CModelDefinition& model, std::initializer_list<int> tables, int modes,
                             int packetType, SampleWords sample, SampleWords related,
                             const DecodeContext* context, std::uint32_t factor)
{
    std::set<CFieldDefinition*> done;
    for (int table : tables)
        for (int mode = 0; mode < modes; ++mode) {
            const CFieldDefinitionArray* defs = model.GetFieldDefinitions(table, mode, packetType);
            if (!defs) continue;
            for (CFieldDefinition* d : *defs) {
                if (!d || !done.insert(d).second) continue;
                for (int display : {0, 1, 2, 3, 8, 9, 0x10, 0x11}) {
                    std::string text;
                    d->FormatValue(text, sample, display, factor, &SampleMnemonics(), context, related);
                    std::string none;
                    d->FormatValue(none, sample, display, factor, nullptr, context, {});
                }
                std::string tip;
                d->GetValueToolTip(tip, sample, 0, factor, &SampleMnemonics(), context, related);
                for (int lane : {0, 1, 7})
                    (void)d->ExtractValue(sample, context, lane);
            }
        }
}

} // namespace qbfuzz
