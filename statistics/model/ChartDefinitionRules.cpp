/*
 * Turns stored chart and counting-mask state into the values a page displays, and edits back into
 * stored state. The mask functions pack radio buttons, check boxes and text into CountingMask,
 * where the flag bits say whether the value or address range counts, and a matching reader unpacks
 * them. One bit can mean different things per bus (0x04 belongs to both the GNT and the level
 * masks), so a caller must use the functions that fit its bus. The chart functions decide which
 * rows and names are acceptable and build new charts and elements, which the caller then owns.
 */
#include "statistics/model/ChartDefinitionRules.h"

#include "platform/Text.h"
#include "setup/CLex.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/model/CStatisticsEventCounter.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace stats {

bool GntBVisible(std::int32_t boardType) { return boardType == 2; }

int GntRadioOf(std::uint32_t flags, std::int32_t boardType)
{
    // Both bits set (0x0C) mean radio 3, which has no button on boards of a type other than 2, so
    // it falls back to 2 there. This affects the returned value alone; the stored flags keep 0x0C
    // until WithGnt rewrites them.
    int radio = 0;
    switch (flags & kMaskGnt) {
    case 0x04: radio = 1; break;
    case 0x08: radio = 2; break;
    case 0x0C: radio = 3; break;
    default: break;
    }
    if (radio == 3 && !GntBVisible(boardType))
        radio = 2;
    return radio;
}

std::uint32_t WithGnt(std::uint32_t flags, int radio)
{
    flags &= ~kMaskGnt;
    // The radio number is the two-bit field itself, shifted into place: 3 << 2 gives 0x0C. Radio 0
    // and numbers out of range leave the field cleared.
    if (radio >= 1 && radio <= 3)
        flags |= static_cast<std::uint32_t>(radio) << 2;
    return flags;
}

int DirectionRadioOf(std::uint32_t flags)
{
    // Neither bit set reads as Both, the same as 0x30, so flags without a direction still select a
    // button.
    switch (flags & kMaskDirection) {
    case 0x10: return 0;
    case 0x20: return 1;
    default: return 2;
    }
}

std::uint32_t WithDirection(std::uint32_t flags, int radio)
{
    flags &= ~kMaskDirection;
    flags |= radio == 0 ? 0x10u : radio == 1 ? 0x20u : 0x30u;
    return flags;
}

void SetLevels(CountingMask& mask, const bool levels[4])
{
    // Check box i becomes bit i, so levels 0 and 2 give value 5. With no box checked the flag goes
    // too, which keeps "flag set" equal to "at least one level".
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        if (levels[i])
            value |= 1u << i;
    mask.value = value;
    if (value)
        mask.flags |= kMaskLevels;
    else
        mask.flags &= ~kMaskLevels;
}

bool LevelChecked(const CountingMask& mask, int level)
{
    // The flag is tested first because value also holds the requester ID; without the flag its
    // bits say nothing about levels.
    return (mask.flags & kMaskLevels) && level >= 0 && level < 4 && (mask.value >> level & 1u);
}

void SetRequesterId(CountingMask& mask, const std::string& text)
{
    // Text that does not start with a hexadecimal number still sets the flag, with ID 0; the
    // filter is dropped just for the "xxxx" text.
    if (plat::ToLower(text) != kAnyRequester) {
        unsigned int value = 0;
        if (std::sscanf(text.c_str(), "%x", &value) != 1)
            value = 0;
        mask.value = value;
        mask.flags |= kMaskRequesterId;
    } else {
        mask.value = 0;
        mask.flags &= ~kMaskRequesterId;
    }
}

std::string RequesterIdText(const CountingMask& mask)
{
    if (mask.flags & kMaskRequesterId)
        return plat::Format("%04X", mask.value);
    return kAnyRequester;
}

void ParseAddressRange(const std::string& text, std::uint64_t& low, std::uint64_t& high)
{
    // The defaults go in first and are overwritten by the parts that were read, so "1000-" gives
    // 0x1000 up to all ones, and empty text gives the full range.
    low = 0;
    high = kFullRangeHigh;
    std::uint64_t a = 0, b = 0;
    const int got = std::sscanf(text.c_str(), "%" SCNx64 "-%" SCNx64, &a, &b);
    if (got >= 1)
        low = a;
    if (got >= 2)
        high = b;
}

bool IsFullRange(std::uint64_t low, std::uint64_t high) { return low == 0 && high == kFullRangeHigh; }

void SetAddressText(CountingMask& mask, const std::string& text)
{
    ParseAddressRange(text, mask.low, mask.high);
    // A full range filters nothing, so it is stored as no filter at all.
    if (IsFullRange(mask.low, mask.high))
        mask.flags &= ~kMaskAddress;
    else
        mask.flags |= kMaskAddress;
}

std::string AddressText(std::uint64_t low, std::uint64_t high, bool wide)
{
    if (wide)
        return plat::Format("%016" PRIX64 "-%016" PRIX64, low, high);
    return plat::Format("%08X-%08X", static_cast<unsigned>(low & 0xFFFFFFFFu), static_cast<unsigned>(high & 0xFFFFFFFFu));
}

std::string AddressMask(bool wide)
{
    return wide ? "SSSSSSSSSSSSSSSS-SSSSSSSSSSSSSSSS" : "SSSSSSSS-SSSSSSSS";
}

std::string SwitchAddressWidth(const std::string& text, bool wide)
{
    std::uint64_t low = 0, high = 0;
    ParseAddressRange(text, low, high);
    // The order is corrected on the full 64-bit values, before the 32-bit form cuts them:
    // "2000-1000" becomes 2000 to 2000.
    if (high < low)
        high = low;
    return AddressText(low, high, wide);
}

bool AddressIsWide(std::uint64_t high) { return (high >> 32) != 0; }

std::uint32_t NormalisedFlags(int bus, std::uint32_t flags, int directionRadio, std::uint64_t low, std::uint64_t high)
{
    // Both fields are cleared for every bus and set again just where they apply, so address or
    // direction bits left from another bus do not survive. The remaining bits pass through
    // unchanged.
    flags &= ~(kMaskAddress | kMaskDirection);
    if (bus == kBusVme && !IsFullRange(low, high))
        flags |= kMaskAddress;
    if (bus == kBusPcie)
        flags = WithDirection(flags, directionRadio);
    return flags;
}

InsertRow InsertRowRule(int row, int builtIn)
{
    // With three predefined charts, rows 0 and 1 are refused, row 2 is the last predefined one and
    // takes an insert after it, and rows from 3 on are free.
    if (row < builtIn - 1)
        return InsertRow::Refused;
    if (row == builtIn - 1)
        return InsertRow::AfterLastPredefined;
    return InsertRow::Free;
}

bool IsPredefinedRow(int row, int builtIn) { return row < builtIn; }

bool IsUserChart(const CStatisticsChartDefinition& chart) { return (chart.GetOptionWord() & kUserChartBit) != 0; }

bool ChartNameTaken(const std::vector<CStatisticsChartDefinition*>& charts, const std::string& name, int except)
{
    // The comparison is exact, including case. A rename passes its own row as except so that
    // keeping the name is no clash; the default -1 matches no row.
    for (std::size_t i = 0; i < charts.size(); ++i)
        if (static_cast<int>(i) != except && charts[i] && charts[i]->GetName() == name)
            return true;
    return false;
}

CStatisticsChartDefinition* MakeInsertedChart(const std::string& name, const CStatisticsChartDefinition* source)
{
    // A copy keeps the source's maximum and sample count, so the defaults are set just for a chart
    // made from nothing.
    auto* chart = source ? new CStatisticsChartDefinition(*source) : new CStatisticsChartDefinition;
    if (!source) {
        chart->SetMaxValue(100.0);
        chart->SetVisibleSamples(5);
    }
    chart->SetName(name);
    chart->SetUnit("%");
    chart->SetShowFlag(0);
    // The whole option word is replaced, so a copy of a predefined chart becomes a user chart and
    // inherits none of the source's option bits.
    chart->SetOptionWord(kUserChartBit);
    return chart;
}

bool UnitIsPercent(const std::string& unit) { return plat::Trim(unit) == "%"; }

CStatisticsChartElementDefinition* MakeNewElement(std::size_t elementCount,
                                                  const std::vector<CStatisticsCounterDefinition*>& definitions)
{
    auto* element = new CStatisticsChartElementDefinition;
    element->SetName(plat::Format("NewChart%zu", elementCount + 1));
    if (!definitions.empty()) {
        // The index is clamped to the last definition: with 10 definitions it is 9 instead of 16.
        // The empty check above keeps size() - 1 from wrapping around.
        const std::size_t index = std::min<std::size_t>(kNewElementCounter, definitions.size() - 1);
        const CStatisticsCounterDefinition* def = definitions[index];
        if (def) {
            CLex token;
            token.SetToken(CLex::kName, def->GetName(), static_cast<std::uint32_t>(index));
            element->SetEquation({token});
        }
    }
    return element;
}

std::vector<std::string> CounterListEntries(const std::vector<CStatisticsCounterDefinition*>& definitions,
                                            const CStatisticsEventCounter* page)
{
    std::vector<std::string> entries;
    entries.reserve(definitions.size());
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const CStatisticsCounterDefinition* def = definitions[i];
        std::string name = def ? def->GetName() : std::string();
        // Page counters start at entry 4, so entry 6 shows page counter 2. Without a page or a
        // counter there, the definition's own name stays.
        if (def && (def->GetKind() & kEventExpressionKind) && page && i >= 4) {
            if (const CStatisticsEventExpression* counter = page->GetCounter(static_cast<int>(i - 4)))
                name = counter->GetName();
        }
        entries.push_back(name);
    }
    return entries;
}

std::vector<std::string> PageCounterNames(const CStatisticsEventCounter* page)
{
    std::vector<std::string> names;
    if (!page)
        return names;
    for (int i = 0; i < page->GetCounterCount(); ++i) {
        const CStatisticsEventExpression* counter = page->GetCounter(i);
        // A missing counter still adds an empty name, so that a position in the list remains the
        // counter's index.
        names.push_back(counter ? counter->GetName() : std::string());
    }
    return names;
}

bool IsNumberText(const std::string& text)
{
    const std::string trimmed(plat::Trim(text));
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    std::strtod(trimmed.c_str(), &end);
    // The number must reach the end of the trimmed text: "12.5" passes, "12x" stops at the x and
    // fails.
    return end && *end == 0;
}

} // namespace stats
