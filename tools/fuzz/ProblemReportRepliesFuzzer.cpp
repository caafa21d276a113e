// The instrument's replies that end up in error and problem reports: the
// device failure reply (37) and the link status reply (312) as the link
// status section formats it, for any byte count and any link width.

#include "FuzzSupport.h"

#include "app/DeviceReplies.h"
#include "app/ProblemReportText.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t pick = in.U8();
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
