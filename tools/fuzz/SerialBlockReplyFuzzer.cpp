// Serial trace uploads: the input is a trace header reply (301) and the
// block replies (305) that follow it. The header is made from a few input
// values (packets, block size, link width, trigger) or taken raw; each block
// reply is taken raw (a u16 length, then its bytes). Each reply is handled
// or refused; afterwards every packet the trace counts reads within the
// callers' buffer, and lane lines and layer lines answer.

#include "FuzzSupport.h"
#include "SequencerFuzzOwner.h"
#include "TraceFuzzSender.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/MessageBus.h"
#include "trace/ITraceSender.h"
#include "trace/TraceCacheFiles.h"
#include "trace/serial/CSerialTrace.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::uint32_t FuzzSymbolBytes(std::uint32_t p)
{
    return 5 * (1 + p % 4);
}

// A consistent header reply: n packets in blocks of b, records of 10 +
// FuzzSymbolBytes(p) bytes.
std::vector<std::uint8_t> FuzzHeaderReply(std::uint32_t n, std::uint32_t b, std::uint32_t width,
                                          std::uint32_t trigger, std::uint32_t triggered)
{
    const std::uint32_t blocks = n ? (n + b - 1) / b : 0;
    std::vector<std::uint8_t> r(serialfile::kTraceHeaderReplySize + 28ull * blocks);
    std::uint32_t data = 0;
    for (std::uint32_t p = 0; p < n; ++p)
        data += 10 + FuzzSymbolBytes(p);
    auto put = [&r](std::uint32_t fileOffset, std::uint32_t v) {
        serialfile::StoreU32(r.data() + fileOffset - serialfile::kOffTraceHeaderReply, v);
    };
    put(serialfile::kOffBusType, serialfile::kBusTypePcie);
    put(serialfile::kOffOrigTraceLength, data);
    put(serialfile::kOffOrigTracePackets, n);
    put(serialfile::kOffTriggerPosition, trigger);
    put(serialfile::kOffTriggered, triggered);
    put(serialfile::kOffBlockTableSize, blocks);
    put(serialfile::kOffLinkWidth, width);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        std::uint8_t* e = r.data() + serialfile::kTraceHeaderReplySize + 28ull * i;
        serialfile::StoreU32(e, std::min(n, (i + 1) * b) - 1);
        serialfile::StoreU32(e + 24, 4);
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    static qbfuzz::SequencerOwner models(0);   // registers the bus models, silences prompts
    tracefiles::SetTempFolder(qbfuzz::TempFolder());
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.U8();
    std::vector<std::uint8_t> header;
    if (mode & 1) {
        header = in.Bytes(in.U16());
    } else {
        const std::uint32_t n = in.U8() % 64;
        const std::uint32_t b = 1 + in.U8() % 16;
        const std::uint32_t width = 1u << (in.U8() % 4);
        const std::uint32_t trigger = in.U8();
        header = FuzzHeaderReply(n, b, width, trigger, in.Bool());
    }
    plat::MessageBus bus;
    qbfuzz::DroppingTraceSender sender;
    CSerialTrace trace(&bus);
    if (!trace.IsValid() || !trace.OpenCacheFile(&sender))
        return 0;
    CSerialTraceCache& cache = trace.GetCache();
    auto handle = [&cache](std::uint16_t command, const std::vector<std::uint8_t>& payload) {
        CMessage message(command, serialfile::kBusTypePcie, static_cast<std::uint32_t>(payload.size()),
                         payload.empty() ? nullptr : payload.data(), 0);
        return cache.HandleReplyForTesting(message);
    };
    bool ok = handle(HOST_CMD_TRACE_301, header);
    while (ok && !in.Empty())
        ok = handle(HOST_CMD_TRACE_305, in.Bytes(in.U16()));

    const SerialTraceInfo_T info = trace.GetTraceInfo();
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    const std::uint32_t reads = std::min<std::uint32_t>(info.packetCount, 4096);
    for (std::uint32_t i = 0; i < reads; ++i) {
        for (int kind = 0; kind <= 3; ++kind) {
            CSerialTraceCache::PacketData packet;
            if (trace.GetPacketData(i, kind, buffer.data(), packet) && packet.recordLength > buffer.size())
                std::abort();
        }
    }
    for (std::int64_t line : {std::int64_t(-1), std::int64_t(0), std::int64_t(3), std::int64_t(1000)})
        trace.GetLaneLine(line);
    return 0;
}
