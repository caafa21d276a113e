// Feeds one input to the readers of what the analyzer trace document takes
// itself: the first byte picks the progress reply (105), a find or edge
// search reply (306/308), a search-completed reply (307) or a trace template
// header. A reply read must stay within its payload; a template header read
// must have consumed its 36 bytes.

#include "FuzzSupport.h"

#include "platform/Archive.h"
#include "trace/parallel/TraceDocReplies.h"
#include "trace/TraceTemplateHeader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t kind = data[0] % 4;
    const std::uint8_t* payload = data + 1;
    const std::size_t length = size - 1;
    switch (kind) {
    case 0:
        if (auto percent = ReadTraceProgressPercent(payload, length); percent && length != 12)
            std::abort();
        break;
    case 1:
        if (auto reply = ReadTraceFindReply(payload, length); reply && reply->lines.size() > 1)
            std::abort();
        break;
    case 2:
        if (auto reply = ReadTraceSearchCompletedReply(payload, length)) {
            if (length < 12 || reply->lines.size() > (length - 12) / 4)
                std::abort();
            (void)TraceSearchCompletedText(reply->lines.size());
        }
        break;
    default: {
        plat::MemoryStream in(payload, length);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        const std::string refusal = LoadTraceTemplateHeader(ar);
        if (refusal.empty() && length - ar.Remaining() < 36)
            std::abort();
        break;
    }
    }
    return 0;
}
