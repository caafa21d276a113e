#pragma once
// The PCI field set as data: one row per field definition in build order,
// the generated runs of single-bit fields, and the mnemonic lists. The PCI
// model builds its field tables from these rows (CPCIModelDefinition).

#include <cstddef>
#include <cstdint>

namespace pci {

enum class FieldClass : std::uint8_t {
    PCIStateFieldDefinition,
    BinFieldDefinition,
    TimeFieldDefinition,
    PCIAdrFieldDefinition,
    PCIDataFieldDefinition,
    PCIADFieldDefinition,
    PCICommandFieldDefinition,
    BEFieldDefinition,
    CBEFieldDefinition,
    MnemonicFieldDefinition,
    DecodeFieldDefinition,
    WaitFieldDefinition,
};

// Index into kMnemonicLists.
enum class MnemonicList : std::uint8_t { None, State, Command, CommandDac, Transfer, Status, Interrupts, Decode, Trigger };

// Sampling-mode bits of a row's table membership.
enum : std::uint8_t { kTransfer = 1, kStandard = 2, kClock = 4 };

struct MnemonicEntry {
    const char* name;
    std::uint64_t value;
    std::uint64_t mask;
};

struct MnemonicListRef {
    const MnemonicEntry* entries;
    std::size_t count;
};

struct FieldRow {
    std::uint16_t row;             // build order, 1-based
    const char* name;
    FieldClass cls;
    std::uint32_t flags;
    const char* bits;              // positions in value order: "a-b" runs and single numbers, comma separated
    std::uint8_t modes[3];         // per table (event, trace list, waveform): modes the row stands in
    std::uint8_t defaults[3];      // per table: modes whose default table holds the row too
    MnemonicList mnemonics;
    const char* description;
};

// A run of single-bit binary fields built as pairs, event definition first,
// for n = 0 .. count - 1. The pair of step n takes rows firstRow + 2n and
// firstRow + 2n + 1. None of them stands in a default table.
struct FieldRun {
    std::uint16_t firstRow;
    std::uint8_t count;
    const char* format;            // name format with n
    std::uint32_t eventFlags;
    std::uint16_t eventBase;       // event position eventBase + n
    std::uint8_t eventModes;
    std::uint32_t traceFlags;
    std::uint16_t traceBase;       // trace position traceBase + n for n below 8,
    std::uint16_t traceBaseFrom8;  // traceBaseFrom8 + n from n = 8 on
    std::uint8_t listModes;
    std::uint8_t waveModes;
};

extern const FieldRow kFieldRows[];
extern const std::size_t kFieldRowCount;
extern const FieldRun kFieldRuns[];
extern const std::size_t kFieldRunCount;
extern const MnemonicListRef kMnemonicLists[];

// Related-field lists: which rows a receiving row finds at each sub-field
// index (0 for an empty entry).
struct RelatedList {
    std::uint16_t receivers[4];    // rows that receive the list (0 ends)
    std::uint16_t entries[6];      // rows by index; the list ends after the last non-zero entry
};
extern const RelatedList kRelatedLists[];
extern const std::size_t kRelatedListCount;

inline constexpr std::size_t kFieldCount = 274;

} // namespace pci
