#pragma once
// Field sets of the parallel buses written as data, and the one builder that
// turns such a set into field definitions: rows in build order, runs of
// single-bit fields built as event/trace pairs, and related-field lists
// handed to their receivers once every definition exists. The PCI, PCI-X
// and VME field sets are built with it.

#include "model/FieldTypes.h"
#include "model/MnemonicValues.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CParallelModelTables;

namespace fieldset {

// A named value of a mnemonic list, and a list of them.
struct MnemonicEntry {
    const char* name;
    std::uint64_t value;
    std::uint64_t mask;
};

struct MnemonicListRef {
    const MnemonicEntry* entries;
    std::size_t count;
};

// One definition of the set. `modes` and `defaults` hold, per table (event,
// trace list, waveform), a bit per sampling mode (bit m: mode m).
template <class Class, class List>
struct FieldRow {
    std::uint16_t row;             // build order, 1-based
    const char* name;
    Class cls;
    std::uint32_t flags;
    const char* bits;              // positions in value order: "a-b" runs and single numbers, comma separated
    std::uint8_t modes[3];
    std::uint8_t defaults[3];
    List mnemonics;
    const char* description;
};

// Single-bit binary fields built as pairs, event definition first, for
// n = firstN .. firstN + count - 1; the pair of n takes rows
// firstRow + 2 (n - firstN) and the one after. Trace positions are
// traceBase + n below n = 8 and traceBaseFrom8 + n from 8 on. None of them
// stands in a default table; their descriptions are empty.
struct FieldRun {
    std::uint16_t firstRow;
    std::uint8_t firstN;
    std::uint8_t count;
    const char* format;            // name format with n
    std::uint32_t eventFlags;
    std::uint16_t eventBase;
    std::uint8_t eventModes;
    std::uint32_t traceFlags;
    std::uint16_t traceBase;
    std::uint16_t traceBaseFrom8;
    std::uint8_t listModes;
    std::uint8_t waveModes;
};

// A related-field list: the rows that receive it (0 ends) and the row found
// at each sub-field index (0 an empty entry; the list ends after its last
// non-zero entry).
struct RelatedList {
    std::uint16_t receivers[10];
    std::uint16_t entries[16];
};

// Everything one definition's Init takes, plus where it is filed.
struct Item {
    std::uint16_t row = 0;
    std::string name;
    int cls = 0;
    std::uint32_t flags = 0;
    std::vector<std::uint16_t> bits;
    std::uint8_t modes[3] = {0, 0, 0};
    std::uint8_t defaults[3] = {0, 0, 0};
    int mnemonics = 0;
    std::string description;
};

std::vector<std::uint16_t> ParseBits(const char* text);

// Creates and initialises the definition of an item (never null).
using Factory = std::function<CFieldDefinition*(const Item&)>;

// The rows and runs merged into build order. Throws std::logic_error when
// the rows are not numbered 1..N without gaps, when an item stands in no
// table, or when a default entry is missing from its all-fields table.
std::vector<Item> MergeItems(const std::vector<Item>& rows, std::span<const FieldRun> runs, int binaryClass,
                             int modeCount);

// Any row type with the members of FieldRow.
template <class Row>
std::vector<Item> RowItems(std::span<const Row> rows)
{
    std::vector<Item> items;
    items.reserve(rows.size());
    for (const auto& r : rows) {
        Item it;
        it.row = r.row;
        it.name = r.name;
        it.cls = static_cast<int>(r.cls);
        it.flags = r.flags;
        it.bits = ParseBits(r.bits);
        for (int t = 0; t < 3; ++t) {
            it.modes[t] = r.modes[t];
            it.defaults[t] = r.defaults[t];
        }
        it.mnemonics = static_cast<int>(r.mnemonics);
        it.description = r.description;
        items.push_back(std::move(it));
    }
    return items;
}

// Builds the items in order, files each one into the tables of its modes
// right away (so a failure part way leaves nothing unowned), then appends
// each related list to the sub-field lists of its receivers. Returns the
// definitions by row (index row - 1). Throws std::logic_error for a related
// list that names a row outside the set.
std::vector<CFieldDefinition*> Build(CParallelModelTables& tables, const std::vector<Item>& items,
                                     std::span<const RelatedList> lists, const Factory& make);

// A whole field set: the rows and runs merged and built, the related lists
// handed over.
template <class Row>
void BuildFieldSet(CParallelModelTables& tables, std::span<const Row> rows, std::span<const FieldRun> runs,
                   int binaryClass, int modeCount, std::span<const RelatedList> lists, const Factory& make)
{
    Build(tables, MergeItems(RowItems(rows), runs, binaryClass, modeCount), lists, make);
}

// The named values of a mnemonic list.
CMnemonicFieldValueArray Mnemonics(const MnemonicListRef& list);

} // namespace fieldset
