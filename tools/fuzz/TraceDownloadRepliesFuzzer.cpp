// Analyzer trace downloads: a scripted instrument answers the trace
// object's requests. The input begins with the trace header reply (301),
// made from a few input values or taken raw; then each step either answers
// the oldest request not answered yet as the instrument would (a table of
// ascending entries, a block of samples of the range asked for), that
// answer with one byte changed, or a raw reply of a download command (301
// to 305, 309, 310) with bytes of the input. Each reply is handled or
// refused; afterwards every sample the trace counts reads into its record
// of W + 8 bytes, and the tables read within their counts. An empty input
// is an empty 301.

#include "FuzzSupport.h"
#include "SequencerFuzzOwner.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/MessageBus.h"
#include "trace/CQBTrace.h"
#include "trace/ITraceSender.h"
#include "trace/TraceCacheFiles.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace {

struct FuzzRequest {
    std::uint16_t command = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

// Keeps the requests the trace sends, in their order.
class FuzzDownloadSender : public ITraceSender {
public:
    bool SendMessage(CMessage** message) override
    {
        std::unique_ptr<CMessage> owned(*message);
        *message = nullptr;
        FuzzRequest r;
        r.command = owned->GetCommand();
        const std::uint8_t* p = owned->GetPayload();
        if (p && owned->GetPayloadLength() >= 8) {
            r.first = tracefile::LoadU32(p);
            r.last = tracefile::LoadU32(p + 4);
        }
        requests.push_back(r);
        return true;
    }
    std::deque<FuzzRequest> requests;
};

struct FuzzTrace {
    std::uint32_t busType = 0;
    std::uint32_t length = 0;
    std::uint32_t clockPeriod = 0;
};

std::vector<std::uint8_t> FuzzHeader(const FuzzTrace& t, std::uint32_t trigger, bool triggered,
                                     std::int32_t before, std::int32_t after, bool idleSkipped, bool waitSkipped)
{
    std::vector<std::uint8_t> b(TraceHeaderReply_T::kSize);
    const std::uint32_t words[16] = {0, 2, t.busType, tracefile::kSampleWidth, t.length, trigger,
                                     static_cast<std::uint32_t>(before), static_cast<std::uint32_t>(after),
                                     t.clockPeriod, 0, triggered ? 1u : 0u, waitSkipped ? 1u : 0u,
                                     idleSkipped ? 1u : 0u, 0, 0, 0};
    for (std::size_t i = 0; i < 16; ++i)
        tracefile::StoreU32(b.data() + 4 * i, words[i]);
    return b;
}

// A table reply of count ascending entries below the trace length.
std::vector<std::uint8_t> FuzzTable(const FuzzTrace& t, std::uint32_t count)
{
    const std::uint32_t n = t.length ? std::min(count, t.length) : 0;
    std::vector<std::uint8_t> b(4 + 8ull * n);
    tracefile::StoreU32(b.data(), n);
    for (std::uint32_t i = 0; i < n; ++i) {
        tracefile::StoreU32(b.data() + 4 + 8 * i, static_cast<std::uint32_t>(std::uint64_t(i) * t.length / n));
        tracefile::StoreU32(b.data() + 8 + 8 * i, i % 4);
    }
    return b;
}

// A block reply of the samples first..last (cut to the trace).
std::vector<std::uint8_t> FuzzBlock(const FuzzTrace& t, std::uint32_t first, std::uint32_t last)
{
    if (t.length)
        last = std::min(last, t.length - 1);
    if (last < first || last - first >= 4096)
        last = first;
    std::vector<std::uint8_t> b(16 + (std::uint64_t(last) - first + 1) * tracefile::kSampleWidth);
    tracefile::StoreU64(b.data(), 1000ull * first);
    tracefile::StoreU32(b.data() + 8, first);
    tracefile::StoreU32(b.data() + 12, last);
    for (std::size_t i = 16; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + first);
    return b;
}

std::vector<std::uint8_t> FuzzAnswer(const FuzzTrace& t, const FuzzRequest& r)
{
    switch (r.command) {
    case HOST_CMD_TRACE_305: return FuzzBlock(t, r.first, r.last);
    case HOST_CMD_TRACE_302: return FuzzTable(t, 5);
    default: return FuzzTable(t, 3);
    }
}

constexpr std::uint16_t kFuzzCommands[] = {HOST_CMD_TRACE_301, HOST_CMD_TRACE_302, HOST_CMD_TRACE_303,
                                           HOST_CMD_TRACE_304, HOST_CMD_TRACE_305, HOST_CMD_TRACE_309,
                                           HOST_CMD_TRACE_310};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    static qbfuzz::SequencerOwner models(0);   // registers the bus models
    tracefiles::SetTempFolder(qbfuzz::TempFolder());
    // (the reader takes no bytes of an empty input: it may come without any)
    static const std::uint8_t kNone = 0;
    qbfuzz::FuzzInput in(size ? data : &kNone, size);
    FuzzTrace t;
    std::vector<std::uint8_t> header;
    const std::uint8_t mode = in.U8();
    if (size && (mode & 1)) {
        header = in.Bytes(in.U8());
        if (header.size() >= 20) {
            t.busType = tracefile::LoadU32(header.data() + 8);
            t.length = tracefile::LoadU32(header.data() + 16);
        }
    } else if (size) {
        t.busType = in.U8() % 3;
        t.length = in.U16() % 6000;
        t.clockPeriod = in.U8();
        const std::uint32_t trigger = in.U16();
        const auto before = static_cast<std::int16_t>(in.U16());
        const auto after = static_cast<std::int16_t>(in.U16());
        header = FuzzHeader(t, trigger, (mode & 2) != 0, before, after, (mode & 4) != 0, (mode & 8) != 0);
    }

    plat::MessageBus bus;
    FuzzDownloadSender sender;
    CQBTrace trace(&bus);
    if (!trace.IsValid() || !trace.OpenCacheFile(&sender))
        return 0;
    sender.requests.clear();   // (the 301 asked for)
    CTraceCache& cache = trace.GetCache();
    auto handle = [&cache](std::uint16_t command, const std::vector<std::uint8_t>& payload) {
        CMessage message(command, 0, static_cast<std::uint32_t>(payload.size()),
                         payload.empty() ? nullptr : payload.data(), 0);
        return cache.HandleReplyForTesting(message);
    };
    bool ok = handle(HOST_CMD_TRACE_301, header);
    for (int step = 0; ok && !in.Empty() && step < 256; ++step) {
        const std::uint8_t choice = in.U8();
        if (choice & 0x80) {
            if (sender.requests.empty())
                continue;
            const FuzzRequest r = sender.requests.front();
            sender.requests.pop_front();
            std::vector<std::uint8_t> answer = FuzzAnswer(t, r);
            if (choice & 0x40) {
                const std::size_t at = in.U16() % answer.size();
                answer[at] ^= static_cast<std::uint8_t>(in.U8() | 1);
            }
            ok = handle(r.command, answer);
        } else {
            const std::uint16_t command = kFuzzCommands[choice % std::size(kFuzzCommands)];
            ok = handle(command, in.Bytes(in.U16() % 8192));
        }
    }

    // Every sample the trace counts reads into exactly its record; once the
    // download is whole (every reply taken, the trace shown), every one reads.
    const bool whole = ok && trace.IsComplete() && cache.IsHeaderWritten();
    CTraceInfo info;
    if (trace.GetTraceInfo(info) && info[CTraceInfo::kSampleWidth] == tracefile::kSampleWidth) {
        const std::uint32_t reads = std::min<std::uint32_t>(info[CTraceInfo::kSampleCount], 6000);
        std::vector<std::uint8_t> record(tracefile::kSampleWidth + 8);
        for (std::uint32_t i = 0; i < reads; ++i)
            if (!trace.GetSample(i, record.data()) && whole)
                std::abort();
        if (trace.GetSample(info[CTraceInfo::kSampleCount], record.data()))
            std::abort();
    }
    std::vector<HeaderDataReply_T> entries;
    const CHeaderDataTable list = trace.GetHeaderDataList();
    if (list.GetCount() && !list.GetRange(0, std::min<std::uint32_t>(list.GetCount(), 64), entries) && whole)
        std::abort();
    for (const CFilterTable& filter : {trace.GetIdleFilter(), trace.GetWaitFilter(), trace.GetSplitRespFilter(),
                                       trace.GetSplitComplFilter()}) {
        FilterReply_T entry;
        if (filter.GetCount() && !filter.GetAt(filter.GetCount() - 1, entry) && whole)
            std::abort();
    }
    return 0;
}
