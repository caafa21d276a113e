#pragma once
// The PCI field set as data: one row per field definition in build order,
// the generated runs of single-bit fields, and the mnemonic lists. The PCI
// model builds its field tables from these rows (CPCIModelDefinition).

#include "model/parallel/ParallelFieldSet.h"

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

using fieldset::MnemonicEntry;
using fieldset::MnemonicListRef;
// Rows in build order; runs of single-bit fields built as event/trace pairs
// (all PCI runs count from n = 0); related-field lists.
using FieldRow = fieldset::FieldRow<FieldClass, MnemonicList>;
using FieldRun = fieldset::FieldRun;
using RelatedList = fieldset::RelatedList;

extern const FieldRow kFieldRows[];
extern const std::size_t kFieldRowCount;
extern const FieldRun kFieldRuns[];
extern const std::size_t kFieldRunCount;
extern const MnemonicListRef kMnemonicLists[];
extern const RelatedList kRelatedLists[];
extern const std::size_t kRelatedListCount;

inline constexpr std::size_t kFieldCount = 274;

} // namespace pci
