#pragma once
// The rules of the "Setup Options" sheet and of the "Link" page, without
// widgets: which pages and groups a setup shows, the trace size range, the
// cycle filter that the page choices give, the external inputs' names and
// latch mask, and the link choices that the automatic switches allow.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// ---- Trace/Trigger Control
struct TraceSizeRange {
    std::uint32_t minimum = 1;
    std::uint32_t maximum = 2047;
    bool largeRange = false;   // the slider covers the range in 1024 positions
    bool pcie = false;         // "K Bytes" and the trace-full control
};
// From the bus model's largest trace size (in K).
TraceSizeRange TraceSizeRangeFor(std::uint32_t capacity);
// The timing frequency shows only on VME's timing sub-setup (1).
bool ShowsTimingFrequency(int busType, int sub);
// Trace-full choice: 0 either direction (bit 6 of the filter set), 1 both.
int TraceFullChoice(std::uint32_t cycleFilter);
inline constexpr std::uint32_t kTraceFullEitherBit = 0x40;
inline constexpr std::array<const char*, 14> kTimingFrequencies = {
    "133", "116.66", "100", "87.5", "83.33", "75", "66.66", "62.5", "50", "37.5", "33.33", "25", "8.33", "6.25"};

// ---- Cycles
// The Cycles page is shown for PCI and PCI-X only.
bool ShowsCyclesPage(int busType);
inline constexpr std::uint32_t kCycleCheckBits = 0x3F;
// The cycle filter after OK: PCI and PCI-X take bits 0 to 5 from the check
// boxes, PCI Express bit 6 from the trace-full choice, any other bus 0.
// true, with the new filter, when it differs from the old one in the bits
// the bus composes (the bits outside them are then dropped).
bool ComposeCycleFilter(int busType, std::uint32_t oldFilter, std::uint32_t checkBits, int traceFullChoice,
                        std::uint32_t& newFilter);

// ---- External Inputs
inline constexpr std::uint32_t kNoLatching = 0xFFFFFFFFu;
int ExternalInputCount(int busType);                       // 16, 6 for PCI Express
std::uint32_t ExternalLatchMask(int busType, std::uint32_t setupMask);   // kNoLatching for VME
int ExternalLatchKind(int busType);                        // 1 "Latch on Change" for PCI Express, 0 "GNT# Latching"
const char* ExternalLatchHeading(int kind);
std::string ExternalInputLabel(int n);                     // "EXT" n
// The name a row shows: the setup's name, or "EXT" n when it is empty.
std::string ExternalInputShownName(const std::string& setupName, int n);
// GNT# latching renames a row when its latch box changes: "GNT" n "#" or "EXT" n.
std::string ExternalInputLatchName(int n, bool latched);
// The name stored after OK: an emptied name keeps the setup's old one.
std::string ExternalInputNameAfterOk(const std::string& pageName, const std::string& oldName);

// ---- Link (all values 32-bit; -1 no choice)
struct LinkOptions {
    std::int32_t referenceClock = -1;   // 0 internal, 1 system clock
    std::int32_t width = -1;            // 0 x1, 1 x2, 2 x4, 3 x8
    std::int32_t upstreamOrder = -1;    // 0 normal, 1 reversed
    std::int32_t downstreamOrder = -1;
    std::int32_t scrambling = -1;       // 0 Spec Rev 1.0, 1 Spec Rev 1.0a, 2 none
    std::array<bool, 8> upstreamPolarity{};
    std::array<bool, 8> downstreamPolarity{};
    std::int32_t autoWidth = 0;
    std::int32_t autoPolarity = 0;
    std::int32_t autoScrambling = 0;
    std::int32_t autoReversal = 0;
};
struct LinkEnables {
    bool widthRadios = false;
    std::array<bool, 8> lanes{};        // both directions alike
    bool scramblingRadios = false;
    bool reversalGroups = false;
};
// The lanes a width uses (x1 1, x2 2, x4 4, x8 or none 8).
int LinkLaneCount(std::int32_t width);
// Applies the rules to the choices (unset ones get their defaults, unused
// lanes are cleared) and gives the controls' enabled states.
LinkEnables ApplyLinkRules(LinkOptions& options);

} // namespace setup
