// Feeds one HOST_CMD_READ_LINK_STATUS payload to its reader and, when read,
// to the register report (every lane count, with and without show-all) and
// the link view. The blocks must stay within the payload and be equal in
// size, and every report line of a table must keep its table's width.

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
    if (reply->upstream.size() != reply->downstream.size()) std::abort();
    std::uint32_t n;
    std::memcpy(&n, data, 4);
    if (reply->upstream.size() * 2 > size - 4 || reply->upstream.size() * 2 > n) std::abort();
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
