#pragma once
// The target dialogs' rules without their widgets: the memory window's
// rounding by exerciser variant, the shadow and I/O windows, the VME
// address-space rule, the host exerciser's size index, the BAR table's
// normalising, and the "target" and "bar" lines the exerciser frame builds
// from what the dialogs return.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cmdlist {

// ---- CTargetDlg
// The memory window size: 8 KiB for variant 5, the chosen 1, 2, 4 or 8 MiB
// for variant 6, else 8 MiB.
std::uint64_t MemoryWindowSize(int variant, int sizeIndex);
struct WindowRange {
    std::uint64_t start = 0, end = 0;
};
// Start rounded down to a multiple of size; end start + size - 1.
WindowRange RoundWindow(std::uint64_t start, std::uint64_t size);
// The shadow I/O window: 256-byte aligned, moved behind the memory window
// (w = 8 KiB for variant 5, else 8 MiB) when it lies inside.
WindowRange ShadowWindow(std::uint64_t shadow, std::uint64_t memoryStart, int variant);
// The I/O window: 256-byte aligned, 256 bytes long.
WindowRange IoWindow(std::uint64_t start);

// VME address spaces in the order A64, A32, A24, A16.
enum : int { kA64 = 0, kA32 = 1, kA24 = 2, kA16 = 3 };
struct AddressSpaces {
    std::array<bool, 4> checked{};
    std::array<bool, 4> enabled{true, true, true, true};
};
// The address space rule for a memory start and the box the user clicked
// (or the first checked of A16, A24, A32, A64).
AddressSpaces ApplyAddressSpaceRule(std::uint64_t start, AddressSpaces spaces, int given);
// The box the rule starts from after a start change: the first checked of
// A16, A24, A32, A64 (A64 when none).
int FirstCheckedSpace(const AddressSpaces& spaces);

// ---- CTargetHostExerDlg
// The size index of a memory window size: up to 0x10000 0 ... above 0x400000 7.
int HostSizeIndex(std::uint64_t size);
// "target 1 %d" with 64, 128, 256, 512, 1, 2, 4, 8 by index, or "target 0".
std::string HostTargetLine(bool enabled, int sizeIndex);
// The size list's texts "64K" ... "8M".
const std::vector<std::string>& HostSizeChoices();

// ---- Lines of CTargetDlg
// PCI (bus type 0) and PCI-X: the memory line, then the I/O line.
std::vector<std::string> PciTargetLines(int busType, bool memory, const std::string& memoryStart,
                                        const std::string& shadowStart, bool io, const std::string& ioStart);
// VME: "target 1 %s %I64x%s%s%s%s" (start text, size in MiB, spaces) or "target 0".
std::string VmeTargetLine(bool enabled, const std::string& startText, const std::string& endText,
                          const std::array<bool, 4>& spaces);
// The VME size index of a window size: size >> 21 with 4 turned into 3.
int VmeSizeIndex(std::uint32_t size);

// ---- BARs (CTargetE2Dlg)
struct BarEntry {
    std::uint32_t kind = 0;        // 0 none, 1 m, 2 mn, 3 m64, 4 mn64, 5 i
    std::uint64_t base = 0;
    std::uint64_t sizeMinus1 = 0;  // a mask of low one bits
    bool operator==(const BarEntry&) const = default;
};
inline constexpr int kBarNumbers = 6;
inline bool Is64BitBar(std::uint32_t kind) { return kind == 3 || kind == 4; }
// The BAR numbers the used entries take (up to the first of kind 0).
int UsedBarNumbers(const std::vector<BarEntry>& bars);
// Size rounded up to a power of two (at least 16 bytes, bit 63 or 31 off),
// base aligned to it.
BarEntry NormalizeBar(BarEntry bar);
// Every entry normalised.
void NormalizeBars(std::vector<BarEntry>& bars);
// Whether an entry may go in at index i.
bool CanInsertBar(const std::vector<BarEntry>& bars, std::size_t i);
// The side heading texts: "%d" or "%d-%d" (the higher number first).
std::vector<std::string> BarNumberTexts(const std::vector<BarEntry>& bars);
// The kind choices: five for rows below 5, three (32-bit and I/O) for row 5
// and for every 32-bit row while all six numbers are used.
const std::vector<std::string>& BarKindChoices(bool three);
// The kind of a choice position in its list; 0 for -1.
std::uint32_t BarKindOfChoice(int position, bool three);
// The choice position of a kind in a list; -1 when it has none.
int BarChoiceOfKind(std::uint32_t kind, bool three);
// The "bar" line and the two enable lines, in the order the frame runs them.
// A kind above 5 ends the list like kind 0.
std::vector<std::string> BarLines(const std::array<BarEntry, 6>& bars, bool memory, bool io);
// Text in the dialog's hex form: "%I64X" for 64-bit kinds, "%X" for the others.
std::string BarHex(std::uint64_t v);

} // namespace cmdlist
