// The instrument's replies that end up in error and problem reports: the
// device failure reply (37), the link status reply (312) as the link status
// section formats it, for any byte count and any link width, and the raw
// trace replies (41): a header and blocks, each of a 16-bit length and its
// bytes (first byte 0xC0 and above, even), written to /dev/null.

#include "FuzzSupport.h"

#include "app/DeviceReplies.h"
#include "app/ProblemReportText.h"
#include "comm/RawTraceDump.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t pick = in.U8();
    if (!(pick & 1) && pick >= 0xC0) {
        std::vector<std::uint8_t> reply = in.Bytes(in.U16());
        const auto length = static_cast<std::uint32_t>(reply.size());
        const auto header = qb::comm::ReadRawTraceHeader(reply.empty() ? nullptr : reply.data(), length);
        if (!header) return 0;
        if (header->headerLength < 256 || header->headerLength > length) std::abort();
        qb::comm::CRawTraceDump dump;
        if (header->traceSize == 0 || !dump.Begin("/dev/null", *header, reply.data())) return 0;
        for (int i = 0; i < 64 && dump.Remaining() > 0; ++i) {
            const std::uint16_t n = in.U16();
            reply = in.Bytes(n);
            const std::uint64_t before = dump.Remaining(), written = dump.Written();
            const auto result = dump.AddBlock(reply.empty() ? nullptr : reply.data(), static_cast<std::uint32_t>(reply.size()));
            if (result == qb::comm::CRawTraceDump::Block::Refused ? dump.Remaining() != before || dump.Written() != written
                                                             : dump.Remaining() >= before)
                std::abort();
            if ((result == qb::comm::CRawTraceDump::Block::Done) != (dump.Remaining() == 0 && result != qb::comm::CRawTraceDump::Block::Refused))
                std::abort();
            if (dump.Written() > dump.Expected() || dump.Percent() > 100) std::abort();
        }
        return 0;
    }
    const std::vector<std::uint8_t> bytes = in.Rest();
    const std::uint8_t* payload = bytes.empty() ? nullptr : bytes.data();
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (pick & 1) {
        const auto failure = app::ReadDeviceFailureReply(payload, length);
        if (failure.has_value() != (length >= 8)) std::abort();
        return 0;
    }
    const std::string text = app::FormatLinkStatusSection(payload, length, pick >> 1);
    if (!text.ends_with("\r\n\r\n===== [End of Link Status] =====\r\n")) std::abort();
    // At most 238 rows a side, each of one line: the section stays bounded.
    if (text.size() > 64 * 1024) std::abort();
    return 0;
}
