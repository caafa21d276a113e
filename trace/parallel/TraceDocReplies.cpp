#include "trace/parallel/TraceDocReplies.h"

#include "platform/Text.h"
#include "trace/TraceFileFormat.h"

std::optional<CTraceSearchReply> ReadTraceFindReply(const std::uint8_t* payload, std::size_t length)
{
    if (!payload || length < 8)
        return std::nullopt;
    CTraceSearchReply reply;
    reply.found = tracefile::LoadU32(payload) != 0;
    reply.matchIndex = 0;
    if (reply.found)
        reply.lines.push_back(tracefile::LoadU32(payload + 4));
    return reply;
}

std::optional<CTraceSearchReply> ReadTraceSearchCompletedReply(const std::uint8_t* payload, std::size_t length)
{
    if (!payload || length < 12)
        return std::nullopt;
    CTraceSearchReply reply;
    reply.found = tracefile::LoadU32(payload) != 0;
    reply.matchIndex = static_cast<std::int32_t>(tracefile::LoadU32(payload + 4));
    const std::uint64_t count = tracefile::LoadU32(payload + 8);
    const std::uint64_t held = (length - 12) / 4;
    const std::size_t taken = static_cast<std::size_t>(count < held ? count : held);
    reply.lines.reserve(taken);
    for (std::size_t i = 0; i < taken; ++i)
        reply.lines.push_back(tracefile::LoadU32(payload + 12 + 4 * i));
    return reply;
}

std::string TraceSearchCompletedText(std::size_t count)
{
    return plat::Format("Search completed with %d match%s", int(count), count == 1 ? "" : "es");
}
