#include "app/ProgramTables.h"

#include <algorithm>

namespace app::tables {

std::size_t OptionCount(std::string_view list) { return static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')); }

namespace {

constexpr std::string_view N = "";

constexpr LocalCommand kLocal[] = {
    {"Display", kDataSizes8, N},
    {"Modify", kDataSizes8, N},
    {"Fill", kDataSizes8, kDataPatternsNoLocal},
    {"Copy", N, N},
    {"Load Memory", N, N},
    {"Save Memory", N, N},
};

constexpr MasterCommand kMaster[] = {
    {"Display", kAddressSpaces, kPciReadCycles, N, N, N, N, N, kDataSizes8, N},
    {"Modify", kAddressSpaces, kPciReadCycles, kPciWriteCycles, N, N, N, N, kDataSizes8, N},
    {"Write", kAddressSpaces, N, kPciWriteCycles, N, N, N, N, kDataSizes8, N},
    {"Fill", kAddressSpaces, N, kPciWriteCycles, N, N, N, N, kDataSizes8, kDataPatterns},
    {"DMA", kPciDmaDirection, kPciReadCycles, kPciWriteCycles, kOneOrTwo, kEnable, kStart, kEnable, kDmaSizes, N},
    {"Test", kAddressSpaces, kPciReadCycles, kPciWriteCycles, N, N, N, N, kDataSizes8, kDataPatterns},
    {"Compare", kAddressSpaces, kPciReadCycles, kPciWriteCycles, N, N, N, N, kDataSizes8, kDataPatterns},
    {"Cycle Sequence", kAddressSpaces, kPciReadWriteCycles, N, N, N, N, N, kDataSizes8, kDataPatterns},
    {"Exercise", N, kPciReadCycles, kPciWriteCycles, N, N, N, N, N, kDataPatterns},
    {"Special", N, N, N, N, N, N, N, kDataSizes8, N},
    {"Intack", N, N, N, N, N, N, N, N, N},
};

constexpr MasterVmeCommand kMasterVme[] = {
    {"Display", kVmeAddressModifiersNoBroadcast, N, N, kDataSizes8, N},
    {"Modify", kVmeAddressModifiersSingle, N, N, kDataSizes8, N},
    {"Write", kVmeAddressModifiers, N, N, kDataSizes8, N},
    {"Fill", kVmeAddressModifiers, N, N, kDataSizes8, kDataPatterns},
    {"DMA", kVmeAddressModifiers, kVmeDmaDirection, kStart, kDmaSizes, N},
    {"Test", kVmeAddressModifiersNoBroadcast, N, N, kDataSizes8, kDataPatterns},
    {"Compare", kVmeAddressModifiersNoBroadcast, N, N, kDataSizes8, kDataPatterns},
    {"Cycle Sequence", kVmeAddressModifiers, kVmeReadWrite, N, kDataSizes8, kDataPatterns},
    {"Exercise", kVmeAddressModifiersNoBroadcast, N, N, kDataSizes8, kDataPatterns},
    {"Load Memory", kVmeAddressModifiers, N, N, kDataSizes8, N},
    {"Save Memory", kVmeAddressModifiersNoBroadcast, N, N, kDataSizes8, N},
};

} // namespace

std::span<const LocalCommand> LocalCommands() { return kLocal; }
std::span<const MasterCommand> MasterCommands() { return kMaster; }
std::span<const MasterVmeCommand> MasterVmeCommands() { return kMasterVme; }

} // namespace app::tables
