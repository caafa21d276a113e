/*
 * Turns small register fields into display text. The arrays are indexed by the raw field value and
 * sized to a power of two, so a field masked to its own width (3 bits for eight entries) needs no
 * range test before the lookup. PhasePairs handles the packed case, where one word holds several
 * equal fields, and builds a single line from them. Nothing here keeps state; the data is
 * constant.
 */
#pragma once
// Value texts that the reports and the register tooltips share.

#include "platform/Text.h"

#include <cstdint>
#include <string>

namespace busdev::texts {

// A 3-bit value outside 1 to 3 still gets a text that names the raw number, so the reader sees
// what was in the register.
inline constexpr const char* kPmVersions[8] = {"Value 0, not defined", "1.0", "1.1", "1.2", "Value 4, not defined",
                                               "Value 5, not defined", "Value 6, not defined", "Value 7, not defined"};
// The steps are uneven, so the current has to be looked up and cannot be computed from the value.
inline constexpr const char* kAuxCurrent[8] = {"0mA", "55mA", "100mA", "160mA", "220mA", "270mA", "320mA", "375mA"};
// Counts upward by one only to value 3; value 5 means 12, not 6.
inline constexpr const char* kSplitTransactions[8] = {"1", "2", "3", "4", "8", "12", "16", "32"};
inline constexpr const char* kEccPhase[8] = {"No error", "First 32 bits of address", "Second 32 bits of address",
                                             "Attribute phase", "32- or 16-bit data phase", "64-bit data phase",
                                             "reserved", "reserved"};
inline constexpr const char* kEccControl[4] = {
    "Generation: enabled, Checking: enabled, Single-bit-error correction: enabled",
    "Generation: enabled, Checking: enabled, Single-bit-error correction: disabled",
    "Generation: enabled, Checking: disabled, Single-bit-error correction: n/a",
    "Generation: disabled, Checking: n/a, Single-bit-error correction: n/a"};
// In the upper half, bits 3:2 choose 266 or 533 and bits 1:0 the frequency: 14 is 1110b, hence 533
// at 100MHz.
inline constexpr const char* kBusMode[16] = {
    "Conventional PCI",
    "PCI-X Mode 1, Frequency: 66MHz, Period: 15ns",
    "PCI-X Mode 1, Frequency: 100MHz, Period: 10ns",
    "PCI-X Mode 1, Frequency: 133MHz, Period: 7.5ns",
    "PCI-X Mode 1, Frequency: reserved, Period: reserved",
    "PCI-X Mode 1, Frequency: reserved, Period: reserved",
    "PCI-X Mode 1, Frequency: reserved, Period: reserved",
    "PCI-X Mode 1, Frequency: reserved, Period: reserved",
    "PCI-X 266 (Mode 2), Frequency: reserved, Period: reserved",
    "PCI-X 266 (Mode 2), Frequency: 66MHz, Period: 15ns",
    "PCI-X 266 (Mode 2), Frequency: 100MHz, Period: 10ns",
    "PCI-X 266 (Mode 2), Frequency: 133MHz, Period: 7.5ns",
    "PCI-X 533 (Mode 2), Frequency: reserved, Period: reserved",
    "PCI-X 533 (Mode 2), Frequency: 66MHz, Period: 15ns",
    "PCI-X 533 (Mode 2), Frequency: 100MHz, Period: 10ns",
    "PCI-X 533 (Mode 2), Frequency: 133MHz, Period: 7.5ns"};
inline constexpr const char* kPortTypes[16] = {"PCI Express Endpoint", "Legacy PCI Express Endpoint", "", "",
                                               "Root Port", "Switch Upstream Port", "Switch Downstream Port",
                                               "Express to PCI/PCI-X Bridge", "PCI/PCI-X to Express Bridge",
                                               "", "", "", "", "", "", ""};
// Values 0 to 5 are 128 << n, so 2 gives 512.
inline constexpr const char* kPayload[8] = {"128", "256", "512", "1024", "2048", "4096", "Reserved", "Reserved"};
inline constexpr const char* kPhantom[4] = {"No", "MSB of the function number in REQID used for phantom functions",
                                            "2 MSBs of the function number in REQID used for phantom functions",
                                            "All bits in the function number in REQID used for phantom functions"};
// For values 1 to 6 the range runs from 32 << n to 64 << n nanoseconds: 3 gives 256ns to 512ns.
inline constexpr const char* kLatency[8] = {"Less than 64ns",           "64ns to less than 128ns",
                                            "128ns to less than 256ns", "256ns to less than 512ns",
                                            "512ns to less than 1us",   "1us to less than 2us",
                                            "2us to less than 4us",     "More than 4us"};
inline constexpr const char* kAspmSupport[4] = {"Reserved", "L0s Entry Supported", "Reserved", "L0s and L1 Supported"};
inline constexpr const char* kIndicator[4] = {"Reserved", "On", "Blink", "Off"};
inline constexpr unsigned kEntryBits[4] = {1, 2, 4, 8};

// count "Ph%03d %d" pairs of bits-wide fields of a word, highest phase
// first, joined by three blanks; the first field is phase first.
inline std::string PhasePairs(std::uint32_t word, unsigned first, unsigned count, unsigned bits) {
    std::string text;
    // Shifting a 32-bit value by 32 is undefined, so full-width fields get their mask directly.
    const std::uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // The test comes before the decrement, so the unsigned k runs from count - 1 down to 0 and a
    // count of 0 gives an empty string.
    for (unsigned k = count; k-- > 0;) {
        if (!text.empty()) text += "   ";
        // k * bits must stay below 32. With word 0x21, first 0, count 2 and bits 4 the result is
        // "Ph001 2   Ph000 1".
        text += plat::Format("Ph%03d %d", first + k, (word >> (k * bits)) & mask);
    }
    return text;
}

} // namespace busdev::texts
