#pragma once
// The download image: the block the analyzer receives to run a setup (and
// the .ast export writes as hex text). Ten header words (sampling mode,
// cycle filter, trace length, samples after the trigger, trigger output,
// timing frequency, latch mask, event count, counter count, state count),
// then each used event (on PCI Express two code words before its pattern
// block), the counter values and the compiled program.

#include <cstdint>
#include <string>
#include <vector>

class CSetup;

namespace setup {

// Builds the image of sequencer seq of sub-setup sub. clockPeriod is the
// board's bus clock period in picoseconds. False, with the reason in error
// and image empty, when the sub-setup or sequencer is missing, the program
// does not compile, or its counters do not fit the clock.
bool BuildDownloadImage(CSetup& setup, int sub, int seq, std::uint32_t clockPeriod, std::vector<std::uint8_t>& image,
                        std::string& error);

// Comparator code of a PCI Express event from its pattern flags word.
std::uint32_t PcieComparatorCode(std::uint32_t flags);
// Packet class of a PCI Express packet type.
std::uint32_t PciePacketClass(int packetType);

// The .ast line: "Analyzer Setup API file#bus#1#0#length#hex".
std::string AnalyzerApiLine(int setupBusType, const std::vector<std::uint8_t>& image);

} // namespace setup
