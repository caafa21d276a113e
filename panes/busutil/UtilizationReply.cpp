/*
 * Decodes a utilization reply into counts per direction, accepting just the two exact lengths, so
 * the fixed offsets stay inside the payload.
 */
#include "panes/busutil/UtilizationReply.h"

namespace busutil {

namespace {
std::uint32_t Le32(const std::uint8_t* p) {
    // Widened before shifting: a byte of 0x80 or more shifted by 24 would overflow a signed int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
} // namespace

std::optional<UtilizationReply> ReadUtilizationReply(const std::uint8_t* payload, std::uint32_t length) {
    if (!payload || (length != 20 && length != 40)) return std::nullopt;
    UtilizationReply reply;
    reply.directions = static_cast<int>(length / 20);
    for (int d = 0; d < reply.directions; ++d) {
        const std::uint8_t* p = payload + 20 * d;
        reply.counts[d] = {Le32(p), Le32(p + 4), Le32(p + 8), Le32(p + 12), Le32(p + 16)};
    }
    return reply;
}

} // namespace busutil
