/*
 * Reads the instrument's progress reply into a percentage and words it for display, rejecting
 * replies of another size or kind.
 */
#include "trace/TraceProgressReply.h"

#include "platform/Text.h"
#include "trace/TraceFileFormat.h"

std::optional<std::uint32_t> ReadTraceProgressPercent(const std::uint8_t* payload, std::size_t length)
{
    if (!payload || length != 12)
        return std::nullopt;
    const std::uint32_t kind = tracefile::LoadU32(payload);
    const std::uint32_t done = tracefile::LoadU32(payload + 4);
    const std::uint32_t total = tracefile::LoadU32(payload + 8);
    if (kind != kTraceProgressKind)
        return std::nullopt;
    // A count past its total (a damaged or stray message) shows as done.
    if (total == 0 || done >= total)
        return 100u;
    // Multiplying as float keeps large counts from overflowing 32 bits. Truncation rounds down: 1
    // of 3 gives 33.3 and shows 33.
    const float percent = static_cast<float>(done) * 100.0f / static_cast<float>(total);
    return static_cast<std::uint32_t>(percent);
}

std::string TraceProgressText(std::uint32_t percent) { return plat::Format("Processing Trace: %d%%", int(percent)); }
