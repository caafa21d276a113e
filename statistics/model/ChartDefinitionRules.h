#pragma once
// The rules of the chart definitions page and of its two dialogs, without
// any window: the statistics counting mask (which traffic the counters
// count), the chart list (which rows take inserts, renames and deletes and
// what an inserted chart is), the customize dialog's unit rule and new
// element, and the display element dialog's counter list.

#include <cstdint>
#include <string>
#include <vector>

class CStatisticsChartDefinition;
class CStatisticsChartElementDefinition;
class CStatisticsCounterDefinition;
class CStatisticsEventCounter;

namespace stats {

// Bus model ids of the pages.
inline constexpr int kBusPci = 0, kBusPciX = 1, kBusVme = 3, kBusPcie = 100;

// Control flag bits of the counting mask.
inline constexpr std::uint32_t kMaskRequesterId = 0x01;   // PCI-X, PCI Express
inline constexpr std::uint32_t kMaskAddress = 0x02;       // VME
inline constexpr std::uint32_t kMaskGnt = 0x0C;           // PCI
inline constexpr std::uint32_t kMaskLevels = 0x04;        // VME
inline constexpr std::uint32_t kMaskDirection = 0x30;     // PCI Express
inline constexpr std::uint64_t kFullRangeHigh = ~std::uint64_t{0};

inline constexpr const char* kAnyRequester = "xxxx";
inline constexpr const char* kDefaultAddressText = "0000000000000000-FFFFFFFFFFFFFFFF";

struct CountingMask {
    std::uint32_t flags = 0;
    std::uint32_t value = 0;
    std::uint64_t low = 0;
    std::uint64_t high = kFullRangeHigh;
};

// GNT radio (0 All, 1 Ext0, 2 GNTa#, 3 GNTB#) from the flags; boards of a
// type other than 2 have no GNTB#, and a stored GNTB# shows as GNTa#.
int GntRadioOf(std::uint32_t flags, std::int32_t boardType);
bool GntBVisible(std::int32_t boardType);
std::uint32_t WithGnt(std::uint32_t flags, int radio);

// Direction radio (0 Down, 1 Up, 2 Both) from the flags, and back.
int DirectionRadioOf(std::uint32_t flags);
std::uint32_t WithDirection(std::uint32_t flags, int radio);

// The level check boxes: bit 0x04 while one is checked, value bits 0-3.
void SetLevels(CountingMask& mask, const bool levels[4]);
bool LevelChecked(const CountingMask& mask, int level);

// The requester ID edit: "xxxx" (any case) is any requester; other text
// is read as hexadecimal.
void SetRequesterId(CountingMask& mask, const std::string& text);
std::string RequesterIdText(const CountingMask& mask);
inline constexpr const char* kRequesterIdMask = "YYYY";

// "low-high" in hexadecimal; missing parts take 0 and all ones.
void ParseAddressRange(const std::string& text, std::uint64_t& low, std::uint64_t& high);
bool IsFullRange(std::uint64_t low, std::uint64_t high);
// The address edit's text: sets low, high and the filter bit.
void SetAddressText(CountingMask& mask, const std::string& text);
// The edit's text and mask in 64-bit or 32-bit form.
std::string AddressText(std::uint64_t low, std::uint64_t high, bool wide);
std::string AddressMask(bool wide);
// "64 Bit" switched: the text rewritten for the new width (a high below the
// low takes the low; the 32-bit form keeps the low 32 bits of each).
std::string SwitchAddressWidth(const std::string& text, bool wide);
// "64 Bit" is checked when the high address's high dword is not zero.
bool AddressIsWide(std::uint64_t high);

// The flags as the page stores them after its first update.
std::uint32_t NormalisedFlags(int bus, std::uint32_t flags, int directionRadio, std::uint64_t low, std::uint64_t high);

// Chart list.
inline constexpr const char* kNoUserCharts = "New charts not allowed for the current version of the HW";
inline constexpr const char* kInsertBetween = "Can not insert a new chart between the predefined charts";
inline constexpr const char* kEmptyChartName = "A chart name must at least contain one character";
inline constexpr const char* kInsertDuplicate =
    "Cannot insert a new chart named\n\n%s,\n\nbecause a chart with the same name exists";
inline constexpr const char* kRenameDuplicate = "Cannot rename chart to\n\n%s,\n\nsince a  chart with the same name exists";
inline constexpr const char* kRenamePredefined = "Can no rename a predefined chart";
inline constexpr const char* kDeletePredefined = "Can not delete a predefined chart";
inline constexpr std::uint32_t kUserChartBit = 0x2;

enum class InsertRow { Refused, AfterLastPredefined, Free };
InsertRow InsertRowRule(int row, int builtIn);
bool IsPredefinedRow(int row, int builtIn);
bool IsUserChart(const CStatisticsChartDefinition& chart);
// Another chart (not the one at except) has exactly that name.
bool ChartNameTaken(const std::vector<CStatisticsChartDefinition*>& charts, const std::string& name, int except = -1);
// The chart Insert Chart adds: a default chart or a copy of source, named,
// unit "%", not shown, a user chart. The caller owns it.
CStatisticsChartDefinition* MakeInsertedChart(const std::string& name, const CStatisticsChartDefinition* source);

// Customize dialog.
bool UnitIsPercent(const std::string& unit);
inline constexpr int kNewElementCounter = 16;
// "NewChart<count + 1>" over counter definition 16 (the last one on a model
// with fewer; no token without any). The caller owns it.
CStatisticsChartElementDefinition* MakeNewElement(std::size_t elementCount,
                                                  const std::vector<CStatisticsCounterDefinition*>& definitions);

// Display element dialog: one entry per counter definition; an
// event-expression definition (kind bit 0x04) shows the page counter at
// (entry - 4) when there is one.
inline constexpr std::uint32_t kEventExpressionKind = 0x04;
std::vector<std::string> CounterListEntries(const std::vector<CStatisticsCounterDefinition*>& definitions,
                                            const CStatisticsEventCounter* page);
// The names of a page's counters, for equation texts.
std::vector<std::string> PageCounterNames(const CStatisticsEventCounter* page);
// Whether the number field's text is a number (blanks around allowed).
bool IsNumberText(const std::string& text);
// The token an operator button inserts: type and text.
struct OperatorToken {
    const char* caption;
    const char* text;
    std::uint32_t type;
};
inline constexpr OperatorToken kOperatorButtons[7] = {
    {"(", "(", 6}, {")", ")", 7}, {"+", "+", 2}, {"x", "*", 4}, {"-", "-", 3}, {"/", "/", 5}, {"^", "^", 8},
};

} // namespace stats
