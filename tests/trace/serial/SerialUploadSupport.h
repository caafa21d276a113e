#pragma once
// A scripted PCI Express instrument for serial trace uploads: the trace it
// holds (packets made from their number, cut into blocks), its reply 301
// (the 304-byte trace header and the block table) and its block replies
// 305, for tests that drive CSerialTrace through a recording sender.

#include "../TraceDownloadSupport.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "trace/serial/SerialTraceFormat.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace serialtest {

struct ScriptedSerialTrace {
    std::uint32_t packets = 50;
    std::uint32_t blockPackets = 10;   // the last block may be shorter
    std::uint32_t trigger = 25;
    std::uint32_t triggered = 1;
    std::uint32_t linkWidth = 4;
    std::uint32_t busType = serialfile::kBusTypePcie;
    std::uint32_t samplingMode = 0;

    std::uint32_t BlockCount() const { return packets ? (packets + blockPackets - 1) / blockPackets : 0; }
    std::uint32_t BlockFirst(std::uint32_t b) const { return b * blockPackets; }
    std::uint32_t BlockEnd(std::uint32_t b) const { return std::min(packets, (b + 1) * blockPackets); }
    // Bytes of a packet's symbol area (bit 15 of its length word is its direction).
    static std::uint32_t SymbolBytes(std::uint32_t p) { return 5 * (2 + p % 7); }
    static bool Direction(std::uint32_t p) { return (p % 3) == 1; }
    static std::uint32_t RecordBytes(std::uint32_t p) { return serialfile::kPacketRecordHead + SymbolBytes(p); }
    // The whole record of a packet: time stamp, record bits, symbols.
    static std::vector<std::uint8_t> Record(std::uint32_t p)
    {
        std::vector<std::uint8_t> r(RecordBytes(p));
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i] = static_cast<std::uint8_t>(p * 31 + i * 7 + 1);
        return r;
    }
    std::uint32_t DataOffset(std::uint32_t p) const
    {
        std::uint32_t off = 0;
        for (std::uint32_t i = 0; i < p; ++i)
            off += RecordBytes(i);
        return off;
    }
    std::uint32_t DataSize() const { return DataOffset(packets); }

    std::vector<std::uint8_t> HeaderReply() const
    {
        std::vector<std::uint8_t> b(serialfile::kTraceHeaderReplySize + 28ull * BlockCount());
        auto put = [&b](std::uint32_t fileOffset, std::uint32_t v) {
            serialfile::StoreU32(b.data() + (fileOffset - serialfile::kOffTraceHeaderReply), v);
        };
        put(serialfile::kOffBusType, busType);
        put(serialfile::kOffOrigTraceLength, DataSize());
        put(serialfile::kOffOrigTracePackets, packets);
        put(serialfile::kOffTriggerPosition, trigger);
        put(serialfile::kOffSamplingPeriod, 4000);
        put(serialfile::kOffSamplingMode, samplingMode);
        put(serialfile::kOffTriggered, triggered);
        put(serialfile::kOffBlockTableSize, BlockCount());
        put(serialfile::kOffLinkWidth, linkWidth);
        for (std::uint32_t blk = 0; blk < BlockCount(); ++blk) {
            std::uint8_t* e = b.data() + serialfile::kTraceHeaderReplySize + 28ull * blk;
            serialfile::StoreU32(e, BlockEnd(blk) - 1);
            serialfile::StoreU32(e + 24, 4);   // lane lines
        }
        return b;
    }

    std::vector<std::uint8_t> BlockReply(std::uint32_t blk) const
    {
        const std::uint32_t first = BlockFirst(blk), end = BlockEnd(blk), n = end - first;
        std::vector<std::uint8_t> b(12 + 12ull * n);
        serialfile::StoreU32(b.data(), n);
        serialfile::StoreU32(b.data() + 4, first);
        serialfile::StoreU32(b.data() + 8, DataOffset(first));
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t p = first + i;
            serialfile::StoreU16(b.data() + 12 + 2 * i,
                                 static_cast<std::uint16_t>(SymbolBytes(p) | (Direction(p) ? 0x8000 : 0)));
            serialfile::StoreU32(b.data() + 12 + 2 * n + 4 * i, 1000 + p);
            std::uint8_t* link = b.data() + 12 + 6 * n + 6 * i;
            serialfile::StoreU16(link, static_cast<std::uint16_t>(p % 5));
            serialfile::StoreU16(link + 2, static_cast<std::uint16_t>(p % 3));
            serialfile::StoreU16(link + 4, 0);
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto r = Record(first + i);
            b.insert(b.end(), r.begin(), r.end());
        }
        return b;
    }
};

inline CMessage* MakeReply(std::uint16_t command, const std::vector<std::uint8_t>& payload,
                           std::uint8_t busType = serialfile::kBusTypePcie)
{
    return new CMessage(command, busType, static_cast<std::uint32_t>(payload.size()),
                        payload.empty() ? nullptr : payload.data(), 0);
}

// The blocks asked for so far (the word of each 305 request), in order.
inline std::vector<std::uint32_t> RequestedBlocks(const tracetest::RecordingSender& sender)
{
    std::vector<std::uint32_t> blocks;
    for (const auto& r : sender.Requests())
        if (r.command == HOST_CMD_TRACE_305)
            blocks.push_back(r.Word(0));
    return blocks;
}

} // namespace serialtest
