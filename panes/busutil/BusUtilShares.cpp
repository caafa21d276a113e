/*
 * Turns the raw counts of a utilization reply into percentages and keeps the latest set for each
 * direction. Apply first looks at the board's state: it clears the shares when there is nothing to
 * measure, and otherwise lets Compute replace them. Rows and FormatPercent then tell a list view
 * which share stands in which row and what text it gets.
 */
#include "panes/busutil/BusUtilShares.h"

#include <cstdio>

namespace busutil {

double DirectionShares::Get(Share share) const {
    switch (share) {
    case Share::Utilization: return utilization;
    case Share::Efficiency: return efficiency;
    case Share::DataSingle: return dataSingle;
    case Share::DataBurst: return dataBurst;
    case Share::Retry: return retry;
    case Share::Overhead: return overhead;
    case Share::Idle: return idle;
    }
    return 0;
}

void CBusUtilShares::Reset(int d, std::uint32_t needleColor, bool active) {
    DirectionShares& s = directions_[d];
    s = DirectionShares{};
    // A fresh DirectionShares has idle at 100, which would show an unmeasured direction as fully
    // idle.
    s.idle = 0;
    s.needleColor = needleColor;
    s.active = active;
}

// With w 1, total 1000, busy 600, data 400, burst 300 and retry 50: utilization 60, efficiency
// 66.67, single 10, burst 30, retry 5, overhead 15 and idle 40. Efficiency relates data to busy
// time, so neither w nor total enters it.
DirectionShares CBusUtilShares::Compute(const DirectionCounts& c, std::uint32_t w) {
    const double W = w, T = c.total;
    const auto share = [&](std::uint32_t count) { return static_cast<double>(count) * 100.0 / W / T; };
    DirectionShares s;
    s.utilization = share(c.busy);
    s.efficiency = c.busy ? static_cast<double>(c.data) * 100.0 / static_cast<double>(c.busy) : 0.0;
    // Unsigned: a burst count above data wraps to a huge number, which the next line turns into
    // the mark.
    s.dataSingle = share(c.data - c.burst);
    if (s.dataSingle > 100.0) s.dataSingle = kImpossibleShare;
    s.dataBurst = share(c.burst);
    s.retry = share(c.retry);
    // A busy count below retries plus data has no overhead to show: the
    // wrapped difference would read as billions of percent.
    if (std::uint64_t(c.busy) < std::uint64_t(c.retry) + c.data)
        s.overhead = kImpossibleShare;
    else
        s.overhead = share(c.busy - c.retry - c.data);
    // A busy count beyond the interval (a damaged reply) shows the same mark.
    if (s.overhead > 100.0) s.overhead = kImpossibleShare;
    s.idle = 100.0 - s.overhead - s.dataSingle - s.dataBurst - s.retry;
    // A single 101 mark already pushes the remainder below zero, so idle reads 0 beside it.
    if (s.idle < 0) s.idle = 0;
    s.needleColor = kNeedleDarkBlue;
    s.active = true;
    return s;
}

bool CBusUtilShares::Apply(const UtilizationReply& reply, const meters::MeterStatus& board) {
    const int n = reply.directions == 2 ? 2 : 1;
    if (!board.Connected() || board.hostExerciser) {
        for (int d = 0; d < n; ++d) Reset(d, kNeedleDarkBlue, false);
        return true;
    }
    // Must come before the division by w, as a link that is down has width 0.
    if (board.IsLink() && board.linkWidth == 0) {
        for (int d = 0; d < n; ++d) Reset(d, kNeedleRed, true);
        return true;
    }
    const std::uint32_t w = board.IsLink() ? board.linkWidth : 1;
    bool changed = false;
    for (int d = 0; d < n; ++d) {
        // An empty interval would divide by zero; the direction keeps its previous shares instead.
        if (reply.counts[d].total == 0) continue;
        directions_[d] = Compute(reply.counts[d], w);
        changed = true;
    }
    return changed;
}

// Callers match rows by index, so the order is fixed by link and showAll alone. A bus has 2 or 7
// rows, a link 4 or 12, since link rows leave out Retry.
std::vector<ShareRow> CBusUtilShares::Rows(bool link, bool showAll) {
    std::vector<ShareRow> rows;
    if (!link) {
        rows.push_back({"Utilization", 0, Share::Utilization});
        rows.push_back({"Efficiency", 0, Share::Efficiency});
        if (showAll) {
            rows.push_back({"Overhead", 0, Share::Overhead});
            rows.push_back({"Data Single", 0, Share::DataSingle});
            rows.push_back({"Data Burst", 0, Share::DataBurst});
            rows.push_back({"Retry", 0, Share::Retry});
            rows.push_back({"Idle", 0, Share::Idle});
        }
        return rows;
    }
    for (int d = 0; d < 2; ++d) {
        const std::string side = d == 0 ? "Up " : "Down ";
        rows.push_back({side + "Utilization", d, Share::Utilization});
        rows.push_back({side + "Efficiency", d, Share::Efficiency});
        if (showAll) {
            rows.push_back({side + "Overhead", d, Share::Overhead});
            rows.push_back({side + "Data Single", d, Share::DataSingle});
            rows.push_back({side + "Data Burst", d, Share::DataBurst});
            rows.push_back({side + "Idle", d, Share::Idle});
        }
    }
    return rows;
}

std::string CBusUtilShares::FormatPercent(double value, const meters::MeterStatus& board) {
    if (!board.Connected()) return "Not Connected";
    if (board.IsLink() && board.linkWidth == 0) return "Link Down";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", value);
    return text;
}

const char* CBusUtilShares::Title(const meters::MeterStatus& board) {
    return board.IsLink() ? "Link Utilization" : "Bus Utilization";
}

} // namespace busutil
