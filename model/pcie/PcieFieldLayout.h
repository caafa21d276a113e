#pragma once
// What the PCI Express field builder makes, as plain data: the 219
// definitions in creation order (the 141 field rows, then two passes over
// the lane display) and, for each of the 205 tables of both families, the
// definition numbers it lists in order.

#include "model/pcie/PcieFieldTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pcie {

inline constexpr int kDefinitionCount = 219;
inline constexpr int kTableCount = kFieldSetCount * kTableTypeCount;   // 205

// Index of table (field set, packet type or lane width class).
inline constexpr int TableIndex(int set, int type) { return set * kTableTypeCount + type; }

struct DefinitionSpec {
    int number = 0;
    FieldClass cls = FieldClass::HexFieldDefinition;
    std::string name;
    std::uint32_t flags = 0;
    std::vector<std::uint16_t> bits;
    int mnemonics = 0;
    std::string description;
    const char* description1 = nullptr;
};

struct FieldLayout {
    std::vector<DefinitionSpec> definitions;                 // kDefinitionCount, by number
    std::array<std::vector<int>, kTableCount> available;     // definition numbers
    std::array<std::vector<int>, kTableCount> defaults;
};

// Built once on first use; constant afterwards.
const FieldLayout& GetFieldLayout();

// The entries of one mnemonic list, in the order they are added.
std::vector<MnemonicRow> GetMnemonicList(int list);

} // namespace pcie
