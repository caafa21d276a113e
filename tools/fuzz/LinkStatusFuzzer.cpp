// Feeds one HOST_CMD_READ_LINK_STATUS payload to its reader and, when read,
// to the register report (every lane count, with and without show-all) and
// the link view. Each block must hold exactly the bytes of its place
// (upstream from 4, downstream from 4 + n/2, n/2 bytes each) that the
// payload has, and every report line of a table must keep its table's width.

#include "FuzzSupport.h"

#include "comm/LinkStatusReport.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto reply = linkstatus::ReadReply(data, size);
    if (!reply) {
        if (size >= 4) std::abort();
        return 0;
    }
    std::uint32_t n;
    std::memcpy(&n, data, 4);
    const std::size_t half = n / 2, held = size - 4;
    const std::size_t up = half < held ? half : held;
    const std::size_t down = held > half ? (held - half < half ? held - half : half) : 0;
    if (reply->upstream.size() != up || reply->downstream.size() != down) std::abort();
    if (up && std::memcmp(reply->upstream.data(), data + 4, up) != 0) std::abort();
    if (down && std::memcmp(reply->downstream.data(), data + 4 + half, down) != 0) std::abort();
    for (int lanes : {0, 1, 2, 4, 8, 16})
        for (bool all : {false, true}) {
            const auto lines = linkstatus::BuildReport(*reply, lanes, linkstatus::Options::Dialog(all));
            for (const auto& line : lines)
                if (line.text.size() > 135) std::abort();
            (void)linkstatus::ChangedLines(lines, lines);
        }
    (void)linkstatus::DecodeView(*reply);
    return 0;
}
