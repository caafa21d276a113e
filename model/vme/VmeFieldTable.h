#pragma once
// The VME field set as data: one row per field definition in build order,
// the generated runs of single-bit fields, the mnemonic lists and the
// related-field lists. The VME model builds its field tables from these
// (BuildVmeFieldSet).

#include "model/parallel/ParallelFieldSet.h"

#include <cstddef>
#include <cstdint>

namespace vme {

enum class FieldClass : std::uint8_t {
    BinFieldDefinition,
    HexFieldDefinition,
    MnemonicFieldDefinition,
    TimeFieldDefinition,
    Vme2eHexFieldDefinition,
    VME2eSSTBinFieldDefinition,
    VME2eSSTXferFieldDefinition,
    VMEA310FieldDefinition,
    VMEAdrFieldDefinition,
    VMEAmXamFieldDefinition,
    VMECycleFieldDefinition,
    VMEDataFieldDefinition,
    VMEDsToDataFieldDefinition,
    VMESizeFieldDefinition,
};

// Index into kMnemonicLists.
enum class MnemonicList : std::uint8_t {
    None, BgL, AddrPh, Transfer, AmXam, Size, Cycle, SstXfer, Status, Iack, Fail, Trigger,
};

// Sampling-mode bits of a row's table membership.
enum : std::uint8_t { kState = 1, kTiming = 2 };

using FieldRow = fieldset::FieldRow<FieldClass, MnemonicList>;

extern const FieldRow kFieldRows[];
extern const std::size_t kFieldRowCount;
extern const fieldset::FieldRun kFieldRuns[];
extern const std::size_t kFieldRunCount;
extern const fieldset::MnemonicListRef kMnemonicLists[];
extern const std::size_t kMnemonicListCount;
extern const fieldset::RelatedList kRelatedLists[];
extern const std::size_t kRelatedListCount;

// Sampling clock rates of the TIMING mode in MHz, as the trigger sequencer
// offers them.
extern const char* const kTimingRates[];
extern const std::size_t kTimingRateCount;

inline constexpr std::size_t kFieldCount = 274;
inline constexpr int kModeCount = 2;

} // namespace vme
