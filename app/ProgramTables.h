#pragma once
// Program-wide constant tables: the option lists of choice controls (entries
// ended by line feeds) and the field lists of the exerciser command sheets
// (the target window sizes are in appbase/TargetWindowSize.h). Read-only; any
// thread may read them.

#include <cstdint>
#include <span>
#include <string_view>

namespace app::tables {

// Option lists.
inline constexpr std::string_view kAddressSpacesWithDeviceId = "Memory\nI/O\nConfig\nDeviceID\n";
inline constexpr std::string_view kAddressSpaces = "Memory\nI/O\nConfig\n";
inline constexpr std::string_view kAddressSpacesVme = "A16\nA24\nA32\nA40\nA64\nCR/CSR\n";
inline constexpr std::string_view kDataSizes4 = "1 Byte\n2 Bytes\n4 Bytes\n";
inline constexpr std::string_view kDataSizes8 = "1 Byte\n2 Bytes\n4 Bytes\n8 Bytes\n";
inline constexpr std::string_view kHostExerciserCycles = "MemRd\nMemWr\nIORd\nIOWr\n";
inline constexpr std::string_view kPciCycles = "MemRd\nMRdMul\nMRdLn\nMemWr\nMWrInv\nIORd\nIOWr\nCfgRd\nCfgWr\nSpecial\nIntAck\n";
inline constexpr std::string_view kPcixCycles =
    "MemRdDW\nAMRdBlk\nMRdBlk\nMemWr\nAMWrBlk\nMWrBlk\nIORd\nIOWr\nCfgRd\nCfgWr\nSpecial\nIntAck\n";
inline constexpr std::string_view kVmeCycles =
    "A32LCK\nA32nMBLT\nA32nD\nA32nP\nA32nBLT\nA32sMBLT\nA32sD\nA32sP\nA32sBLT\nA64MBLT\nA64D\nA64BLT\nA64LCK\n"
    "A32D64_2eSST\nA64D64_2eSST\nA32D64_2eSSTBC\nA64D64_2eSSTBC\nCRCSR\nA24LCK\nA24nMBLT\nA24nD\nA24nP\nA24nBLT\n"
    "A24sMBLT\nA24sD\nA24sP\nA24sBLT\nA16nD\nA16LCK\nA16sD\nA40D\nA40LCK\nA40BLT\n";
inline constexpr std::string_view kWriteData = "Walking One\nWalking Zero\nAddress As Data\nRandom\nValue\nLocal Memory\n";
inline constexpr std::string_view kReadData = "Discard Data\nLocal Memory\n";
inline constexpr std::string_view kVmeDataReadWrite =
    "Write Walking One\nWrite Walking Zero\nWrite Address As Data\nWrite Random\nWrite Value\nWrite Local Memory\n"
    "Read Discard Data\nRead Local Memory\n";
inline constexpr std::string_view kVmeDataWriteOnly =
    "Write Walking One\nWrite Walking Zero\nWrite Address As Data\nWrite Random\nWrite Value\nWrite Local Memory\n";
inline constexpr std::string_view kBarTypes64 =
    "Memory, Prefetchable, 32Bit\nMemory, Non-prefetchable, 32Bit\nMemory, Prefetchable, 64Bit\n"
    "Memory, Non-prefetchable, 64Bit\nI/O\n";
inline constexpr std::string_view kBarTypes32 = "Memory, Prefetchable, 32Bit\nMemory, Non-prefetchable, 32Bit\nI/O\n";
inline constexpr std::string_view kPciDmaDirection = "PCI to PCI\nLocal to PCI\nPCI to Local\n";
inline constexpr std::string_view kPciReadCycles = "MemRd\nMRdMul\nMRdLn\n";
inline constexpr std::string_view kPciWriteCycles = "MemWr\nMWrInv\n";
inline constexpr std::string_view kPciReadWriteCycles = "MemRd\nMRdMul\nMRdLn\nMemWr\nMWrInv\n";
inline constexpr std::string_view kOneOrTwo = "1\n2\n";
inline constexpr std::string_view kStart = "Immediately\nOn Trigger\n";
inline constexpr std::string_view kEnable = "Enabled\nDisabled\n";
inline constexpr std::string_view kDmaSizes = "4 Bytes\n8 Bytes\n";
inline constexpr std::string_view kDataPatterns = "Value\nWalking Zero\nWalking One\nAddress As Data\nRandom\nLocal Memory\n";
inline constexpr std::string_view kDataPatternsNoLocal = "Value\nWalking Zero\nWalking One\nAddress As Data\nRandom\n";
inline constexpr std::string_view kVmeDmaDirection = "VME to VME\nLocal to VME\nVME to Local\n";
inline constexpr std::string_view kVmeReadWrite = "Read\nWrite\n";
inline constexpr std::string_view kVmeAddressModifiers =
    "A32LCK - 05xx\nA32nMBLT - 08xx\nA32nD - 09xx\nA32nP - 0Axx\nA32nBLT - 0Bxx\nA32sMBLT - 0Cxx\nA32sD - 0Dxx\n"
    "A32sP - 0Exx\nA32sBLT - 0Fxx\nA64MBLT - 00xx\nA64D - 01xx\nA64BLT - 03xx\nA64LCK - 04xx\nA32D64_2eSST - 2011\n"
    "A64D64_2eSST - 2012\nA32D64_2eSSTBC - 2021\nA64D64_2eSSTBC - 2022\nCRCSR - 2Fxx\nA24LCK - 32xx\nA24nMBLT - 38xx\n"
    "A24nD - 39xx\nA24nP - 3Axx\nA24nBLT - 3Bxx\nA24sMBLT - 3Cxx\nA24sD - 3Dxx\nA24sP - 3Exx\nA24sBLT - 3Fxx\n"
    "A16nD - 29xx\nA16LCK - 2Cxx\nA16sD - 2Dxx\n";
inline constexpr std::string_view kVmeAddressModifiersNoBroadcast =
    "A32LCK - 05xx\nA32nMBLT - 08xx\nA32nD - 09xx\nA32nP - 0Axx\nA32nBLT - 0Bxx\nA32sMBLT - 0Cxx\nA32sD - 0Dxx\n"
    "A32sP - 0Exx\nA32sBLT - 0Fxx\nA64MBLT - 00xx\nA64D - 01xx\nA64BLT - 03xx\nA64LCK - 04xx\nA32D64_2eSST - 2011\n"
    "A64D64_2eSST - 2012\nCRCSR - 2Fxx\nA24LCK - 32xx\nA24nMBLT - 38xx\n"
    "A24nD - 39xx\nA24nP - 3Axx\nA24nBLT - 3Bxx\nA24sMBLT - 3Cxx\nA24sD - 3Dxx\nA24sP - 3Exx\nA24sBLT - 3Fxx\n"
    "A16nD - 29xx\nA16LCK - 2Cxx\nA16sD - 2Dxx\n";
inline constexpr std::string_view kVmeAddressModifiersSingle =
    "A32LCK - 05xx\nA32nD - 09xx\nA32nP - 0Axx\nA32sD - 0Dxx\nA32sP - 0Exx\nA64D - 01xx\nA64LCK - 04xx\n"
    "CRCSR - 2Fxx\nA24LCK - 32xx\nA24nD - 39xx\nA24nP - 3Axx\nA24sD - 3Dxx\nA24sP - 3Exx\nA16nD - 29xx\n"
    "A16LCK - 2Cxx\nA16sD - 2Dxx\n";

// Number of entries of an option list.
std::size_t OptionCount(std::string_view list);

// Exerciser command sheets: per command its name and the option list of
// each choice field ("" where the field stays empty).
struct LocalCommand {
    std::string_view name, size, pattern;
};
struct MasterCommand {
    std::string_view name, spaceOrDirection, readCycles, writeCycles, oneOrTwo, enableFirst, start, enableSecond,
        size, pattern;
};
struct MasterVmeCommand {
    std::string_view name, addressModifiers, directionOrReadWrite, start, size, pattern;
};
std::span<const LocalCommand> LocalCommands();
std::span<const MasterCommand> MasterCommands();
std::span<const MasterVmeCommand> MasterVmeCommands();

} // namespace app::tables
