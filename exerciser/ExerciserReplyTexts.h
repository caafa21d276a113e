#pragma once
// The texts that the exerciser document makes of the exerciser's answers:
// status error texts, memory and configuration dump lines, split completion
// messages, DMA state lines and the status report. Pure functions of the
// reply bytes and the state block, so the document and its tests share them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CExerciserStateBlock;

namespace exer {

// The error text of a reply's status byte (payload[0]); empty for success,
// the intermediate status and the codes without a text. Status 10 takes the
// text at offset 4, bounded by the payload; 16 names the u32 at 4 plus 1.
std::string StatusErrorText(std::span<const std::uint8_t> payload);

// " %02X", " %04X", " %016X" or " %08X" by width (1, 2, 8, anything else).
std::string ValueText(std::uint32_t width, std::uint64_t value);

// Dump lines of a bus memory dump (address space 10 and 11 never aligned),
// of a local memory dump (labels masked to 23 bits) and of a configuration
// dump (four registers a line). data holds the dumped bytes.
std::vector<std::string> BusDumpLines(std::uint64_t address, std::uint32_t width, std::uint32_t space,
                                      std::span<const std::uint8_t> data);
std::vector<std::string> LocalDumpLines(std::uint32_t address, std::uint32_t width,
                                        std::span<const std::uint8_t> data);
std::string ConfigLocationText(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                               std::uint32_t reg);
std::vector<std::string> ConfigDumpLines(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                                         std::uint32_t reg, std::span<const std::uint8_t> data);

// The four lines of a split completion message attribute.
std::vector<std::string> SplitCompletionLines(std::uint32_t attribute);

// "DMA %d running" and the other state lines; empty for an unknown state.
std::string DmaStateLine(int channel, std::uint32_t state);

// The status report of a refresh answer.
std::vector<std::string> StatusReportLines(const CExerciserStateBlock& block, int busType, int variant,
                                           bool hostMode);

} // namespace exer
