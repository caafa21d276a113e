#pragma once
// The PCI-X field set as data: one row per field definition in build order,
// the generated runs of single-bit fields, the mnemonic lists and the
// related-field lists. The PCI-X model builds its field tables from these
// (BuildPcixFieldSet).

#include "model/parallel/ParallelFieldSet.h"

#include <cstddef>
#include <cstdint>

namespace pcix {

enum class FieldClass : std::uint8_t {
    PCIXStateFieldDefinition,
    MnemonicFieldDefinition,
    BinFieldDefinition,
    TimeFieldDefinition,
    PCIXAdrFieldDefinition,
    PCIXDataFieldDefinition,
    PCIXADFieldDefinition,
    CommandFieldDefinition,
    CmdDwordFieldDefinition,
    CBEFieldDefinition,
    ReqIDFieldDefinition,
    CompIDFieldDefinition,
    TagFieldDefinition,
    ByteCntFieldDefinition,
    AttrBEFieldDefinition,
    BEFieldDefinition,
    DecodeFieldDefinition,
    WaitFieldDefinition,
    ROFieldDefinition,
    SCMFieldDefinition,
    NSFieldDefinition,
    SCEFieldDefinition,
    BCMFieldDefinition,
    SCMsgClassFieldDefinition,
    SCMsgFieldDefinition,
    SCRemByteCntFieldDefinition,
};

// Index into kMnemonicLists.
enum class MnemonicList : std::uint8_t {
    None, State, Transfer, Command, CommandDac, Status, Interrupts, Decode, Trigger, SCMsgClass,
};

// Sampling-mode bits of a row's table membership.
enum : std::uint8_t { kTransfer = 1, kStandard = 2, kClock = 4 };

using FieldRow = fieldset::FieldRow<FieldClass, MnemonicList>;

extern const FieldRow kFieldRows[];
extern const std::size_t kFieldRowCount;
extern const fieldset::FieldRun kFieldRuns[];
extern const std::size_t kFieldRunCount;
extern const fieldset::MnemonicListRef kMnemonicLists[];
extern const std::size_t kMnemonicListCount;
extern const fieldset::RelatedList kRelatedLists[];
extern const std::size_t kRelatedListCount;

inline constexpr std::size_t kFieldCount = 299;
inline constexpr int kModeCount = 3;

} // namespace pcix
