/*
 * Computes what the option pages show and store from plain values, with no state kept between
 * calls. The bus type arrives as an integer setup code and is compared with the constants below.
 * ComposeCycleFilter reports whether the filter changed, while ApplyLinkRules edits the caller's
 * choices in place and returns which controls are enabled.
 */
#include "setup/analyzer/SetupOptionRules.h"

#include "platform/Text.h"
#include "setup/analyzer/SetupBusType.h"

namespace setup {

namespace {
constexpr int kPci = static_cast<int>(SetupBusType::Pci);
constexpr int kPcix = static_cast<int>(SetupBusType::Pcix);
constexpr int kVme = static_cast<int>(SetupBusType::Vme);
constexpr int kPcie = static_cast<int>(SetupBusType::Pcie);
} // namespace

// A capacity of 65536 still takes the small branch. So 2048 gives 1 to 2047, 131072 gives 32 to
// 131072, and 0 or 1 gives 1 to 1, which keeps the maximum from falling below the minimum.
TraceSizeRange TraceSizeRangeFor(std::uint32_t capacity)
{
    TraceSizeRange r;
    if (capacity > 65536) {
        r.largeRange = r.pcie = true;
        r.minimum = 32;
        r.maximum = capacity;
    } else {
        r.minimum = 1;
        r.maximum = capacity > 1 ? capacity - 1 : 1;
    }
    return r;
}

bool ShowsTimingFrequency(int busType, int sub) { return busType == kVme && sub == 1; }

int TraceFullChoice(std::uint32_t cycleFilter) { return (cycleFilter & kTraceFullEitherBit) ? 0 : 1; }

bool ShowsCyclesPage(int busType) { return busType == kPci || busType == kPcix; }

bool ComposeCycleFilter(int busType, std::uint32_t oldFilter, std::uint32_t checkBits, int traceFullChoice,
                        std::uint32_t& newFilter)
{
    std::uint32_t composed = 0;
    // With all bits compared, a bus without a branch below turns any nonzero old filter into 0 and
    // reports a change.
    std::uint32_t compared = 0xFFFFFFFFu;
    if (busType == kPci || busType == kPcix) {
        composed = checkBits & kCycleCheckBits;
        compared = kCycleCheckBits;
    } else if (busType == kPcie) {
        composed = traceFullChoice == 0 ? kTraceFullEitherBit : 0;
        compared = kTraceFullEitherBit;
    }
    newFilter = oldFilter;
    // On PCI, old 0x41 with check bits 0x01 counts as unchanged and stays 0x41; with check bits
    // 0x03 it becomes 0x03, losing bit 6.
    if (composed == (oldFilter & compared))
        return false;
    newFilter = composed;
    return true;
}

int ExternalInputCount(int busType) { return busType == kPcie ? 6 : 16; }

std::uint32_t ExternalLatchMask(int busType, std::uint32_t setupMask)
{
    return busType == kPci || busType == kPcix || busType == kPcie ? setupMask : kNoLatching;
}

int ExternalLatchKind(int busType) { return busType == kPcie ? 1 : 0; }

const char* ExternalLatchHeading(int kind) { return kind == 1 ? "Latch on Change" : "GNT# Latching"; }

std::string ExternalInputLabel(int n) { return plat::Format("EXT%d", n); }

std::string ExternalInputShownName(const std::string& setupName, int n)
{
    return setupName.empty() ? ExternalInputLabel(n) : setupName;
}

std::string ExternalInputLatchName(int n, bool latched)
{
    return latched ? plat::Format("GNT%d#", n) : ExternalInputLabel(n);
}

std::string ExternalInputNameAfterOk(const std::string& pageName, const std::string& oldName)
{
    return pageName.empty() ? oldName : pageName;
}

int LinkLaneCount(std::int32_t width)
{
    switch (width) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    default: return 8;
    }
}

LinkEnables ApplyLinkRules(LinkOptions& o)
{
    LinkEnables e;
    e.widthRadios = o.autoWidth == 0;
    if (e.widthRadios && o.width == -1)
        o.width = 3;
    const bool lanesOn = o.autoPolarity == 0;
    // With both switches at 0 and width 1, used is 2: lanes 0 and 1 are enabled and the polarities
    // of lanes 2 to 7 are cleared. With automatic polarity on, no lane is enabled but the stored
    // polarities stay.
    const int used = (o.autoWidth == 0 && o.autoPolarity == 0) ? LinkLaneCount(o.width) : 8;
    for (int lane = 0; lane < 8; ++lane) {
        const auto l = static_cast<std::size_t>(lane);
        e.lanes[l] = lanesOn && lane < used;
        if (lanesOn && lane >= used)
            o.upstreamPolarity[l] = o.downstreamPolarity[l] = false;
    }
    e.scramblingRadios = o.autoScrambling == 0;
    if (e.scramblingRadios && o.scrambling == -1)
        o.scrambling = 1;
    // An order of -1 is replaced only while automatic reversal is off; otherwise it stays unset.
    e.reversalGroups = o.autoReversal == 0;
    if (e.reversalGroups) {
        if (o.upstreamOrder == -1)
            o.upstreamOrder = 0;
        if (o.downstreamOrder == -1)
            o.downstreamOrder = 0;
    }
    return e;
}

} // namespace setup
