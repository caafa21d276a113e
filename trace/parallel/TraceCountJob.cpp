/*
 * Feeds a range of trace records to the model's statistics in index order. The order of calls is
 * fixed: reset with the range, process each record, then finish, which happens only on the kDone
 * path. Hooks run on the calling thread, and empty ones are skipped.
 */
#include "trace/parallel/TraceCountJob.h"

#include "model/CModelDefinition.h"

#include <vector>

TraceCountEnd RunTraceCount(CModelDefinition& model, const TraceCountParameters& p, ITraceCountSource& source,
                            const TraceCountHooks& hooks)
{
    // Line numbers count from the trigger, records from the first saved one: from -5 with trigger
    // 100 reads record 95. An invalid range returns before the reset and leaves the model's
    // statistics alone.
    const std::int64_t first = static_cast<std::int64_t>(p.from) + p.trigger;
    const std::int64_t last = static_cast<std::int64_t>(p.to) + p.trigger;
    if (first < 0 || last < first)
        return TraceCountEnd::kStopped;
    StatisticsParameters sp;
    sp.first = static_cast<std::uint64_t>(first);
    sp.last = static_cast<std::uint64_t>(last);
    sp.windowLow = p.window.low;
    sp.windowHigh = p.window.high;
    sp.clockPeriod = p.period;
    sp.directionSelection = p.direction;
    if (p.serial)
        sp.linkWidth = static_cast<std::uint8_t>(p.modeValue);
    else
        sp.samplingMode = p.modeValue;
    model.ResetStatistics(sp);
    std::vector<std::uint8_t> buffer(kTraceCountBufferSize);
    const std::int64_t span = static_cast<std::int64_t>(p.to) - p.from;
    int shown = -1;
    for (std::int64_t i = first; i <= last; ++i) {
        if (hooks.stopped && hooks.stopped())
            return TraceCountEnd::kStopped;
        SampleWords words;
        std::uint32_t kind = 0;
        // The same record is tried again until it arrives, so none is skipped while the trace
        // uploads.
        while (!source.Read(static_cast<std::uint32_t>(i), buffer.data(), words, kind)) {
            if (!source.MayRetry())
                return TraceCountEnd::kUnreadable;
            if ((hooks.waitBeforeRetry && hooks.waitBeforeRetry()) || (hooks.stopped && hooks.stopped()))
                return TraceCountEnd::kStopped;
        }
        model.ProcessSample(static_cast<std::uint64_t>(i), words, kind);
        // A single record has span 0 and would divide by zero, so it reports 100.
        const int percent = span == 0 ? 100 : static_cast<int>(100 * (i - first) / span);
        if (percent != shown) {
            shown = percent;
            if (hooks.progress)
                hooks.progress(percent);
        }
    }
    // Catches a stop that came during the last record.
    if (hooks.stopped && hooks.stopped())
        return TraceCountEnd::kStopped;
    model.FinishStatisticsStep();
    return TraceCountEnd::kDone;
}
