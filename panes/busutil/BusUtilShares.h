#pragma once
// The shares the bus utilization pane shows, per direction (0 the only
// direction of a bus or the link's "Up", 1 the link's "Down"), how a
// utilization reply changes them, and the rows and texts of its text view.

#include "panes/busutil/UtilizationReply.h"
#include "panes/meters/MeterStatus.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace busutil {

inline constexpr std::uint32_t kNeedleDarkBlue = 0xA80000;   // COLORREF
inline constexpr std::uint32_t kNeedleRed = 0x0000FF;
// A share that cannot be (a wrapped difference) shows as this.
inline constexpr double kImpossibleShare = 101.0;

enum class Share { Utilization, Efficiency, DataSingle, DataBurst, Retry, Overhead, Idle };

struct DirectionShares {
    double utilization = 0, efficiency = 0, dataSingle = 0, dataBurst = 0, retry = 0, overhead = 0, idle = 100;
    std::uint32_t needleColor = kNeedleDarkBlue;
    bool active = false;
    double Get(Share share) const;
};

struct ShareRow {
    std::string label;
    int direction;
    Share share;
};

class CBusUtilShares {
public:
    const DirectionShares& Direction(int d) const { return directions_[d]; }

    // All seven shares 0, the needle colour and the active state; d 0 or 1.
    void Reset(int d, std::uint32_t needleColor, bool active);
    // The reply's effect for this board: false when nothing changed.
    bool Apply(const UtilizationReply& reply, const meters::MeterStatus& board);
    // The shares of one direction's counts over divisor w (w >= 1, T != 0).
    static DirectionShares Compute(const DirectionCounts& counts, std::uint32_t w);

    // The text view's rows for a bus or a link, with or without every share.
    static std::vector<ShareRow> Rows(bool link, bool showAll);
    // "Not Connected", "Link Down" or the value as "%.2f%%".
    static std::string FormatPercent(double value, const meters::MeterStatus& board);
    // "Bus Utilization" or "Link Utilization".
    static const char* Title(const meters::MeterStatus& board);

private:
    std::array<DirectionShares, 2> directions_{};
};

} // namespace busutil
