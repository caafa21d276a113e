#pragma once
// The static, read-only tables of the PCI, PCI-X and host master pages: one
// descriptor (tab title, host-skip flag, a state per control 1601-1644,
// label overrides, nine list texts) and one defaults record per page kind,
// and the list texts the sheet swaps for the connected exerciser. A sheet
// adapts copies of the descriptors; the tables never change.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace exer::pages {

enum MasterKind : std::uint32_t {
    kMasterDisplay = 0, kMasterModify, kMasterWrite, kMasterFill, kMasterDma, kMasterTest, kMasterCompare,
    kMasterCycleSequence, kMasterExercise, kMasterSpecial, kMasterIntack, kMasterLoadMemory, kMasterSaveMemory,
    kMasterKindCount
};

inline constexpr int kMasterFirstControl = 1601, kMasterLastControl = 1644;
inline constexpr std::size_t kMasterControlCount = 44;
// Control states: hidden and disabled, shown but disabled; other values shown and enabled.
inline constexpr std::uint32_t kStateHidden = 1, kStateDisabled = 2, kStateShown = 0;

// List slots of the descriptor.
enum MasterList : std::size_t {
    kListSpace = 0, kListRead, kListWrite, kListChannel, kListSrcInc, kListStartDma, kListDstInc, kListSize, kListOutput,
    kMasterListCount
};

struct MasterPageDescriptor {
    std::uint32_t kind;
    const char* title;
    std::uint32_t hostSkip;
    std::array<std::uint32_t, kMasterControlCount> states;
    // Texts of 1601, 1603, 1607, 1611, 1605, 1609 in this order; null keeps the dialog's.
    std::array<const char*, 6> labels;
    // 1602, 1606, 1610, 1614, 1616, 1618, 1620, 1625, 1627; null none.
    std::array<const char*, kMasterListCount> lists;

    std::uint32_t State(int id) const { return states[static_cast<std::size_t>(id - kMasterFirstControl)]; }
};

struct MasterPageDefaults {
    std::uint32_t space = 0;
    std::uint32_t direction = 0;
    std::uint64_t start = 0;
    std::uint32_t read = 0;
    std::uint64_t end = 0;
    std::uint32_t write = 3;      // counted in the combined command list
    std::uint64_t local = 0;      // DMA: transfer size
    std::uint32_t channel = 0;
    std::uint32_t srcInc = 0;
    std::uint32_t startDma = 0;
    std::uint32_t dstInc = 0;
    std::uint32_t burst = 4;
    std::uint32_t dataSize = 4;   // bytes
    std::uint32_t output = 0;
    std::uint64_t value = 0;
    std::uint32_t repeat = 1;
    const char* file = "";
    std::uint32_t bus = 0, device = 0, function = 0, reg = 0, endReg = 0;
};

// The 13 descriptors and defaults in sheet order.
const std::array<MasterPageDescriptor, kMasterKindCount>& MasterDescriptors();
const std::array<MasterPageDefaults, kMasterKindCount>& MasterDefaults();

// List texts.
namespace lists {
inline constexpr const char kPciRead[] = "MemRd\nMRdMul\nMRdLn\n";
inline constexpr const char kPciWrite[] = "MemWr\nMWrInv\n";
inline constexpr const char kPciAll[] = "MemRd\nMRdMul\nMRdLn\nMemWr\nMWrInv\n";
inline constexpr const char kPcixRead[] = "MemRdDW\nAMRdBlk\nMRdBlk\n";
inline constexpr const char kPcixWrite[] = "MemWr\nAMWrBlk\nMWrBlk\n";
inline constexpr const char kPcixAll[] = "MemRdDW\nAMRdBlk\nMRdBlk\nMemWr\nAMWrBlk\nMWrBlk\n";
inline constexpr const char kHostRead[] = "MemRd\n";
inline constexpr const char kHostWrite[] = "MemWr\n";
inline constexpr const char kHostAll[] = "Read\nWrite\n";
inline constexpr const char kThreeSpaces[] = "Memory\nI/O\nConfig\n";
inline constexpr const char kFourSpaces[] = "Memory\nI/O\nConfig Addr\nConfig ID\n";
inline constexpr const char kTwoSpaces[] = "Memory\nI/O\n";
inline constexpr const char kSizes64[] = "1 Byte\n2 Bytes\n4 Bytes\n8 Bytes\n";
inline constexpr const char kSizes32[] = "1 Byte\n2 Bytes\n4 Bytes\n";
inline constexpr const char kDmaSizes64[] = "4 Bytes\n8 Bytes\n";
inline constexpr const char kDmaSizes32[] = "4 Bytes\n";
inline constexpr const char kOutputTypes[] = "Value\nWalking Zero\nWalking One\nAddress As Data\nRandom\nLocal Memory\n";
inline constexpr const char kDmaDirections[] = "PCI to PCI\nLocal to PCI\nPCI to Local\n";
inline constexpr const char kReadWrite[] = "Read\nWrite\n";
} // namespace lists

// What the sheet needs to know of the connected exerciser.
struct MasterSheetMode {
    int busType = 0;          // 0 PCI, 1 PCI-X, 2 VME, 4 PCI Express
    bool host = false;        // host exerciser mode
    bool allow8 = true;       // 8-byte data
    bool smallMemory = false; // exerciser variant 5: 8 KiB local memory
};

// One page of a sheet: its adapted descriptor copy, its defaults and flags.
struct MasterPagePlan {
    MasterPageDescriptor descriptor;
    const MasterPageDefaults* defaults;
    bool allow8;
    bool addr64;
    bool smallMemory;
};

// The pages of a master sheet for the mode, in order (host mode leaves out
// DMA, Special and Intack), with their lists adapted.
std::vector<MasterPagePlan> PlanMasterSheet(const MasterSheetMode& mode);

// 8-byte data: the status's bus width option 2 allows it, 1 forbids it, 0
// leaves it to the hardware's 64-bit bus flag.
inline bool AllowEightByteData(std::uint32_t busWidthOption, bool bus64) {
    return busWidthOption == 2 || (busWidthOption == 0 && bus64);
}

} // namespace exer::pages
