#include "trace/parallel/TraceSearchLines.h"

#include <algorithm>

int TraceSearchMarkerSlot(int markerMask)
{
    if (markerMask & 1)
        return 4;
    if (markerMask & 2)
        return 3;
    if (markerMask & 4)
        return 2;
    return 4;
}

std::uint32_t TraceEdgeSearchStart(std::int64_t markerLine, std::uint32_t firstLine, int direction)
{
    const std::uint32_t start = firstLine + static_cast<std::uint32_t>(std::max<std::int64_t>(markerLine, 0));
    if (direction == 1 && start > firstLine)
        return start - 1;
    return start;
}

std::uint32_t TraceCompareStart(std::int64_t markerLine, std::uint32_t firstLine, std::uint32_t lines, int direction,
                                bool includeCurrent)
{
    const std::uint32_t start = firstLine + static_cast<std::uint32_t>(std::max<std::int64_t>(markerLine, 0));
    if (!includeCurrent || lines == 0)
        return start;
    const std::uint32_t last = firstLine + lines - 1;
    if (direction == 0)
        return start <= firstLine ? last : start - 1;
    return start >= last ? firstLine : start + 1;
}

std::int64_t TraceCompareOffset(const TraceCompareSync& own, const TraceCompareSync& other, std::int64_t current)
{
    const std::int64_t d = other.reference - own.reference;
    if (own.sync < 0 || own.sync > 2 || other.sync < 0 || other.sync > 2)
        return current;
    // The other trace's line of the sync point, and the own line of it.
    const std::int64_t otherBase[3] = {d, -own.reference, other.line + d};
    switch (own.sync) {
    case 0:
        return otherBase[other.sync];
    case 1: {
        const std::int64_t fromFirst[3] = {other.reference, 0, other.line + other.reference};
        return fromFirst[other.sync];
    }
    default:
        return otherBase[other.sync] - own.line;
    }
}

std::int64_t TraceReferenceLine(std::int64_t trigger, std::int64_t lines)
{
    return trigger >= 0 && trigger < lines ? trigger : lines - 1;
}

std::optional<std::int64_t> FindTraceSplitCycle(const std::vector<std::int64_t>& completions,
                                                const std::vector<std::int64_t>& responses, std::int64_t current,
                                                int direction)
{
    std::optional<std::int64_t> best;
    for (const std::vector<std::int64_t>* list : {&completions, &responses}) {
        std::optional<std::int64_t> found;
        if (direction == 0) {
            const auto it = std::upper_bound(list->begin(), list->end(), current);
            if (it != list->end())
                found = *it;
        } else {
            const auto it = std::lower_bound(list->begin(), list->end(), current);
            if (it != list->begin())
                found = *(it - 1);
        }
        if (found && (!best || (direction == 0 ? *found < *best : *found > *best)))
            best = found;
    }
    return best;
}
