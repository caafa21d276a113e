#pragma once
// The debug monitor's decoded forms of the instrument's memory: plain
// memory lines, the trigger sequencer's entries, trace memory halves and
// lines, and the time tags of trace lines. Pure functions over the bytes of
// one reply; every line ends "\r\n". Standard library only.

#include <cstdint>
#include <span>
#include <string>

namespace exer {

// The reply's payload layout of command 13 (six words, then the data).
inline constexpr std::uint32_t kDebugHeaderBytes = 24;
enum DebugOperation : std::uint32_t { kDebugRead = 1, kDebugWrite = 2, kDebugFill = 3, kDebugPrompt = 5 };

// Trace memory: 32-byte lines in pages of 32768 lines (1 MB) behind a page
// register, upstream and downstream.
inline constexpr std::uint32_t kTraceLineBytes = 32;
inline constexpr std::uint32_t kTracePageLines = 32768;
inline constexpr std::uint32_t kTracePageBytes = kTraceLineBytes * kTracePageLines;
inline constexpr std::uint32_t kTracePageRegisterUp = 0x13400008;
inline constexpr std::uint32_t kTracePageRegisterDown = 0x11400008;
inline constexpr std::uint32_t kTracePageBaseUp = 0x12300000;
inline constexpr std::uint32_t kTracePageBaseDown = 0x10300000;
inline constexpr std::uint32_t kTimeBlockLimit = 0x2000;

// The bus name of a hardware record's bus type: "PCI", "PCI-X", "VME",
// "PCIe", else "UNDEF".
const char* DebugBusName(int busType);

// "d": lines of 16 bytes from `address`, elements of 1, 2 or 4 bytes (any
// other size shows as 4), then the line's bytes as characters (letters and
// digits as themselves, "." for the rest). Only whole elements are shown;
// *shown gets the bytes shown.
std::string FormatMemoryLines(std::uint32_t address, std::uint32_t elementSize, std::span<const std::uint8_t> data,
                              std::uint32_t* shown = nullptr);
// One element in the element format (" %02X", " %04X", " %08X").
std::string FormatElement(std::uint32_t elementSize, std::span<const std::uint8_t> data);

// "seq": the address of a state's sequencer memory (hardware kind 4: the
// PCI Express instruments) and its entries, a header every 0x400 bytes.
std::uint32_t SequencerAddress(bool pcie, bool hasState, std::int32_t state);
std::string FormatSequencer(bool pcie, std::uint32_t address, std::span<const std::uint8_t> data);

// "td": the header, then one line per 16-byte half with its address.
std::string TraceMemoryHeader();
std::string FormatTraceHalf(std::span<const std::uint8_t, 16> half);   // the columns after the address
std::string FormatTraceMemory(std::uint32_t address, std::span<const std::uint8_t> data);

// "tdu", "tdd": the header, then the lines from line number `firstLine`.
std::string TraceLinesHeader();
std::string FormatTraceLines(std::uint32_t firstLine, std::span<const std::uint8_t> data);

// "ttu", "ttd": the header, and the lines whose relative time is not 0, each
// adding its relative time to *sum.
std::string TimeLinesHeader();
std::string FormatTimeLines(std::uint32_t firstLine, std::span<const std::uint8_t> data, std::int64_t* sum);

} // namespace exer
