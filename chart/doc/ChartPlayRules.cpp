/*
 * Works out replay positions, periods and texts from plain numbers, without keeping any state.
 * PlayStepTarget stays within 0 to n - 1 for the step buttons, provided the given position is
 * itself in range.
 */
#include "chart/doc/ChartPlayRules.h"

#include <algorithm>

namespace chartdoc {

std::uint32_t PlayStepTarget(PlayStep step, std::uint32_t p, std::uint32_t n, std::uint32_t s, std::uint32_t v)
{
    if (n == 0)
        return 0;
    const std::uint32_t last = n - 1;
    // The forward tests as written (P < N - k - 1) in signed arithmetic, so a
    // step wider than the document goes to the last sample.
    const auto forward = [&](std::uint32_t k) {
        // Unsigned, 3 - 5 - 1 would wrap to a huge number; signed it is -3, so from position 0 the
        // step goes to sample 2.
        return static_cast<std::int64_t>(p) < static_cast<std::int64_t>(n) - k - 1 ? p + k : last;
    };
    switch (step) {
    case PlayStep::First: return 0;
    // Comparing first keeps the unsigned subtraction from wrapping: a page of 5 back from position
    // 3 stops at 0.
    case PlayStep::BackPage: return v < p ? p - v : 0;
    case PlayStep::Back: return s < p ? p - s : 0;
    case PlayStep::Forward: return forward(s);
    case PlayStep::ForwardPage: return forward(v);
    case PlayStep::Last: return last;
    }
    return p;
}

std::uint32_t PlayIntervalMs(int index)
{
    static constexpr std::uint32_t kMs[kPlayIntervalCount] = {100,  200,  300,  400,  500,  600,   700,
                                                              800,  900,  1000, 2000, 3000, 4000,  5000,
                                                              6000, 7000, 8000, 9000, 10000, 20000, 30000};
    return kMs[std::clamp(index, 0, kPlayIntervalCount - 1)];
}

std::string PlayIntervalText(int index)
{
    const std::uint32_t ms = PlayIntervalMs(index);
    // Entries from 1000 up are whole seconds, so the division loses nothing: 900 gives "900ms",
    // 2000 gives "2s".
    return ms < 1000 ? std::to_string(ms) + "ms" : std::to_string(ms / 1000) + "s";
}

std::string PlayCaption(const std::string* documentTitle, std::uint32_t samples)
{
    if (!documentTitle)
        return "Chart Play Control";
    return "Chart Play Control for " + *documentTitle + " : " + std::to_string(samples) + " samples";
}

} // namespace chartdoc
