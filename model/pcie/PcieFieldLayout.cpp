/*
 * Builds the list of field definitions and, for each pair of field set and table type, the numbers
 * of the fields available and shown by default. Build copies the static field rows first and then
 * appends the lane display columns, which take their numbers from the current list size.
 * GetFieldLayout does this once and shares the result; GetMnemonicList filters a separate static
 * table on each call.
 */
#include "model/pcie/PcieFieldLayout.h"
#include "model/pcie/PcieFieldTable.h"

#include "platform/Text.h"

namespace pcie {
namespace {

constexpr int kLaneMnemonics = 10;   // control symbol names
constexpr std::uint32_t kPacketNumberFlags = 0x80000;
constexpr std::uint32_t kLaneFlags = 0x11;

// Each mask holds one word per field set with one bit per table type. Numbers are appended in call
// order, so the order of the definitions is also the order within each list.
void Append(FieldLayout& layout, const DefinitionSpec& d, const TableMask& available, const TableMask& defaults) {
    for (int set = 0; set < kFieldSetCount; ++set)
        for (int type = 0; type < kTableTypeCount; ++type) {
            const std::uint64_t bit = std::uint64_t(1) << type;
            if (available[std::size_t(set)] & bit)
                layout.available[std::size_t(TableIndex(set, type))].push_back(d.number);
            if (defaults[std::size_t(set)] & bit)
                layout.defaults[std::size_t(TableIndex(set, type))].push_back(d.number);
        }
}

// One pass over the lane display: a "Packet#" column per width class, then
// one lane field per lane in every width class that has the lane.
void AddLanePass(FieldLayout& layout) {
    for (int w = 0; w < 7; ++w) {
        DefinitionSpec d;
        d.number = int(layout.definitions.size());
        d.cls = FieldClass::PCIePacketNameFieldDefinition;
        d.name = "Packet#";
        d.flags = kPacketNumberFlags;
        TableMask m{};
        // The lane display is field set 4, and its table types 0 to 6 are the width classes.
        m[4] = std::uint64_t(1) << w;
        Append(layout, d, m, m);
        layout.definitions.push_back(std::move(d));
    }
    for (int lane = 0; lane < kLaneCount; ++lane) {
        DefinitionSpec d;
        d.number = int(layout.definitions.size());
        d.cls = FieldClass::PCIeLaneFieldDefinition;
        d.name = plat::Format("Ln%d", lane);
        d.flags = kLaneFlags;
        // Each lane takes ten consecutive bits, so lane 3 reads bits 30 to 39.
        for (int b = 0; b < 10; ++b)
            d.bits.push_back(std::uint16_t(10 * lane + b));
        d.mnemonics = kLaneMnemonics;
        TableMask m{};
        // A width class has the lane when its width is greater than the lane number, as lanes
        // count from 0.
        for (int w = 0; w < 7; ++w)
            if (kLaneWidths[w] > lane)
                m[4] |= std::uint64_t(1) << w;
        Append(layout, d, m, m);
        layout.definitions.push_back(std::move(d));
    }
}

FieldLayout Build() {
    FieldLayout layout;
    layout.definitions.reserve(kDefinitionCount);
    for (const FieldRow& r : kFieldRows) {
        DefinitionSpec d;
        d.number = r.number;
        d.cls = r.cls;
        d.name = r.name;
        d.flags = r.flags;
        ForEachBitPosition(r.bits, [&](std::uint16_t p) { d.bits.push_back(p); });
        d.mnemonics = r.mnemonics;
        d.description = r.description;
        d.description1 = r.description1;
        Append(layout, d, ParseTableList(r.available), ParseTableList(r.defaults));
        layout.definitions.push_back(std::move(d));
    }
    AddLanePass(layout);
    // The second pass adds the same columns again under new numbers, after those of the first in
    // each list.
    AddLanePass(layout);
    return layout;
}

} // namespace

const FieldLayout& GetFieldLayout() {
    // Built on the first call and kept until the program ends, so callers may hold the reference;
    // C++ makes this initialization thread-safe.
    static const FieldLayout layout = Build();
    return layout;
}

std::vector<MnemonicRow> GetMnemonicList(int list) {
    // Rows keep their table order, and an unknown list number gives an empty result.
    std::vector<MnemonicRow> rows;
    for (const MnemonicRow& m : kMnemonicRows)
        if (m.list == list)
            rows.push_back(m);
    return rows;
}

} // namespace pcie
