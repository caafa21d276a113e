#pragma once
// How the classic grid flows the checks into columns, and how the options
// sheet's controls map to the checker's operating mode.

#include <cstdint>
#include <functional>

namespace pchk {

// The classic grid's column count: the largest count whose best-fit column
// widths (widthsOf(n), the checks flowed column by column into n columns)
// add up to no more than the client width. The search starts from the
// present count, or from the client width / 200 (at least 1) when there is
// none; once a column had to go it adds none again. Never more columns than
// checks, never fewer than one.
int ClassicColumnCount(int checkCount, int clientWidth, int presentColumns, const std::function<int(int)>& widthsOf);

// Rows of the classic grid for n columns.
inline int ClassicRowCount(int checkCount, int columns) { return columns > 0 ? (checkCount + columns - 1) / columns : 0; }

// The Operating Modes page's controls: the Clear on Analyzer Run box, the
// lock radio group (0 "&Lock on First", 1 "A&ccumulate") and the clear
// radio group (0 "&Manual Clear", 1 "&Automatic Clear").
struct OperatingModeControls {
    int clearOnAnalyzerRun = 0;
    int lockMode = -1;
    int clearMode = -1;
};
OperatingModeControls ControlsOfOperatingMode(std::uint32_t operatingMode);

// The bits the controls set and clear (bits 0-2 only).
struct OperatingModeChange {
    std::uint32_t set = 0;
    std::uint32_t clear = 0;
};
OperatingModeChange OperatingModeOfControls(const OperatingModeControls& controls);

} // namespace pchk
