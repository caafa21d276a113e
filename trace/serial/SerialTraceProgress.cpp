/*
 * Turns a progress reply into what the status progress shows; the percent is passed on uncapped,
 * and a payload without a readable percent yields nullopt.
 */
#include "trace/serial/SerialTraceProgress.h"

#include "trace/TraceProgressReply.h"

std::optional<SerialTraceProgress> ReadSerialTraceProgress(const std::uint8_t* payload, std::size_t length)
{
    const std::optional<std::uint32_t> percent = ReadTraceProgressPercent(payload, length);
    if (!percent)
        return std::nullopt;
    SerialTraceProgress progress;
    progress.percent = *percent;
    progress.text = TraceProgressText(*percent);
    progress.hide = *percent >= 100;
    return progress;
}
