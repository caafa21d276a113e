#include "trace/parallel/TraceGroups.h"

namespace {

CTraceGroupHit HitOf(const HeaderDataReply_T& g, std::uint32_t firstSample, bool found)
{
    return {found, std::int64_t(g.first) - firstSample, g.count, g.value};
}

} // namespace

CTraceGroupHit FindTraceGroup(std::uint32_t groupCount, const TraceGroupReader& read, std::uint32_t firstSample,
                              std::int64_t line)
{
    CTraceGroupHit last;
    if (line < 0)
        return last;
    const std::uint64_t sample = std::uint64_t(line) + firstSample;
    std::int64_t low = 0, high = std::int64_t(groupCount) - 1;
    while (low <= high) {
        const std::int64_t mid = low + (high - low) / 2;
        HeaderDataReply_T g;
        if (!read(static_cast<std::uint32_t>(mid), g))
            return {};
        last = HitOf(g, firstSample, false);
        if (sample < g.first)
            high = mid - 1;
        else if (sample >= std::uint64_t(g.first) + g.count)
            low = mid + 1;
        else
            return HitOf(g, firstSample, true);
    }
    return last;
}

CTraceGroupHit GetTraceGroupAt(std::uint32_t groupCount, const TraceGroupReader& read, std::uint32_t firstSample,
                               std::int64_t line)
{
    CTraceGroupHit hit = FindTraceGroup(groupCount, read, firstSample, line);
    if (!hit.found || hit.firstLine != line)
        return {};
    return hit;
}
