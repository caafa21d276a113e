// The body of a trace template (what follows its header): the version, the
// trace's sub-setup or sampling mode and the column sets, read by the
// analyzer trace (first byte bit 0 clear) or the serial trace (set). Bit 1
// takes the trace's own body with edits from the input (pairs of a u16
// position and a byte to flip, bit 2 then a u16 length to cut it to);
// otherwise the rest of the input is the body. The traces are empty
// uploads, so their model and mode are set. A body that loads stores again
// the same bytes once it is loaded a second time; a body refused or cut
// leaves the columns as they were.

#include "FuzzSupport.h"
#include "SequencerFuzzOwner.h"
#include "TraceFuzzSender.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/MessageBus.h"
#include "trace/CQBTrace.h"
#include "trace/ITraceSender.h"
#include "trace/TraceCacheFiles.h"
#include "trace/serial/CSerialTrace.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Serialize = std::function<bool(plat::Archive&)>;

std::vector<std::uint8_t> FuzzStore(const Serialize& serialize)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    serialize(ar);
    return out.TakeBytes();
}

// Loads the body; false when it was refused or cut.
bool FuzzLoad(const Serialize& serialize, std::vector<std::uint8_t> body)
{
    plat::MemoryStream in(std::move(body));
    plat::Archive ar(in, plat::Archive::Mode::Load);
    try {
        return serialize(ar);
    } catch (const plat::ArchiveError&) {
        return false;
    }
}

void FuzzBody(qbfuzz::FuzzInput& in, std::uint8_t mode, const Serialize& serialize)
{
    const std::vector<std::uint8_t> before = FuzzStore(serialize);
    std::vector<std::uint8_t> body;
    if (mode & 2) {
        body = before;
        if ((mode & 4) && !body.empty())
            body.resize(in.U16() % body.size());
        while (!in.Empty() && !body.empty()) {
            const std::size_t at = in.U16() % body.size();
            body[at] ^= in.U8();
        }
    } else {
        body = in.Rest();
    }
    if (!FuzzLoad(serialize, body)) {
        if (FuzzStore(serialize) != before)
            std::abort();   // a refused body changed the columns
        return;
    }
    const std::vector<std::uint8_t> once = FuzzStore(serialize);
    if (!FuzzLoad(serialize, once) || FuzzStore(serialize) != once)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    static qbfuzz::SequencerOwner models(0);   // the bus models; prompts silenced
    tracefiles::SetTempFolder(qbfuzz::TempFolder());
    static const std::uint8_t kNone = 0;
    qbfuzz::FuzzInput in(size ? data : &kNone, size);
    const std::uint8_t mode = in.U8();
    plat::MessageBus bus;
    qbfuzz::DroppingTraceSender sender;
    if (mode & 1) {
        CSerialTrace trace(&bus);
        if (!trace.IsValid() || !trace.OpenCacheFile(&sender))
            return 0;
        // An empty PCI Express trace of one lane.
        std::vector<std::uint8_t> header(serialfile::kTraceHeaderReplySize);
        serialfile::StoreU32(header.data() + (serialfile::kOffBusType - serialfile::kOffTraceHeaderReply),
                             serialfile::kBusTypePcie);
        serialfile::StoreU32(header.data() + (serialfile::kOffLinkWidth - serialfile::kOffTraceHeaderReply), 1);
        CMessage reply(HOST_CMD_TRACE_301, 0, static_cast<std::uint32_t>(header.size()), header.data(), 0);
        if (!trace.GetCache().HandleReplyForTesting(reply))
            return 0;
        FuzzBody(in, mode, [&trace](plat::Archive& ar) { return trace.SerializeTemplate(ar); });
    } else {
        CQBTrace trace(&bus);
        if (!trace.IsValid() || !trace.OpenCacheFile(&sender))
            return 0;
        // An empty PCI trace.
        std::vector<std::uint8_t> header(TraceHeaderReply_T::kSize);
        tracefile::StoreU32(header.data() + 12, tracefile::kSampleWidth);
        CMessage reply(HOST_CMD_TRACE_301, 0, static_cast<std::uint32_t>(header.size()), header.data(), 0);
        if (!trace.GetCache().HandleReplyForTesting(reply))
            return 0;
        FuzzBody(in, mode, [&trace](plat::Archive& ar) { return trace.SerializeTemplate(ar); });
    }
    return 0;
}
