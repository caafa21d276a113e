#pragma once
// A serial trace held in memory for the layer and lane-view tests: the
// packets of a golden trace as an ISerialPacketSource, with an arrival
// mask so a test can make blocks arrive in any order.

#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/ISerialPacketSource.h"
#include "trace/serial/SerialPacketKind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qbtest {

// Gives each block of t the link, split and data line counts the layer
// rules imply for its packets (the counts an instrument sends).
inline void GiveBlockLineCounts(GoldenSerialTrace& t)
{
    std::uint32_t first = 0;
    for (GoldenSerialBlock& b : t.blocks) {
        b.splitLines = b.linkLines = b.dataLines = 0;
        for (std::uint32_t i = first; i <= b.lastPacket - t.firstSaved && i < t.packets.size(); ++i) {
            const GoldenSerialPacket& p = t.packets[i];
            if (serialkind::IsTlp(p.kind) && p.linkDistance != 0)
                ++b.linkLines;
            if (serialkind::IsNonPostedRequest(p.kind))
                ++b.splitLines;
            // An implicitly acknowledged split element is one line in the
            // split layer, two in the link layer.
            if (serialkind::IsTlp(p.kind) && p.linkDistance == 0x8000 &&
                (p.splitBackward != 0 || serialkind::IsNonPostedRequest(p.kind)))
                --b.splitLines;
            const int c = serialkind::KindCode(p.kind);
            if (serialkind::IsTlp(p.kind) && (c == 5 || c == 6 || c == 8 || c == 10 || c == 12 || c >= 13))
                ++b.dataLines;
        }
        first = b.lastPacket - t.firstSaved + 1;
    }
}


class MemorySerialSource : public ISerialPacketSource {
public:
    explicit MemorySerialSource(const GoldenSerialTrace& t) : trace_(t), available_(t.packets.size(), true) {}

    void SetAvailable(std::uint32_t first, std::uint32_t end, bool on)
    {
        for (std::uint32_t i = first; i < end && i < available_.size(); ++i)
            available_[i] = on;
    }
    void SetAllAvailable(bool on) { available_.assign(available_.size(), on); }

    std::uint32_t GetPacketCount() const override { return static_cast<std::uint32_t>(trace_.packets.size()); }
    bool IsPacketAvailable(std::uint32_t i) const override { return i < available_.size() && available_[i]; }
    bool GetPacketInfo(std::uint32_t i, _SerialTracePacketInfo& info) const override
    {
        if (!IsPacketAvailable(i))
            return false;
        info.Kind = trace_.packets[i].kind;
        info.Offset = 0;
        info.IdleTime = trace_.packets[i].idle;
        return true;
    }
    bool GetPacketLink(std::uint32_t i, _SerialFilter_T& link) const override
    {
        if (!IsPacketAvailable(i))
            return false;
        const GoldenSerialPacket& p = trace_.packets[i];
        link = {p.linkDistance, p.splitForward, p.splitBackward};
        return true;
    }
    bool ReadPacketRecord(std::uint32_t i, std::vector<std::uint8_t>& record, std::string* error) const override
    {
        if (!IsPacketAvailable(i)) {
            if (error)
                *error = "not available";
            return false;
        }
        record = GoldenSerialRecordBytes(trace_.packets[i]);
        return true;
    }

private:
    const GoldenSerialTrace& trace_;
    std::vector<bool> available_;
};

// The header of a golden trace as the reader would hold it.
inline CSerialTraceFileHeader GoldenSerialHeader(const GoldenSerialTrace& t)
{
    CSerialTraceFileHeader h;
    const auto bytes = GoldenSerialHeaderBytes(t);
    std::copy(bytes.begin(), bytes.end(), h.Bytes());
    return h;
}

inline std::vector<_SerialTraceIndexAndTime> GoldenSerialBlocks(const GoldenSerialTrace& t)
{
    std::vector<_SerialTraceIndexAndTime> out;
    for (const GoldenSerialBlock& b : t.blocks) {
        _SerialTraceIndexAndTime e;
        e.LastPacket = b.lastPacket;
        e.Board1 = b.board1;
        e.Board2 = b.board2;
        e.SplitLines = b.splitLines;
        e.LinkLines = b.linkLines;
        e.DataLines = b.dataLines;
        e.LaneLines = b.laneLines;
        out.push_back(e);
    }
    return out;
}

// The three layers of a trace, as vectors the tests compare.
struct SerialLayers {
    std::vector<_SerialRemap_T> link, split;
    std::vector<std::uint32_t> data;
};

// The whole-file build of t's layers.
inline SerialLayers WholeFileLayers(const GoldenSerialTrace& t)
{
    MemorySerialSource source(t);
    CSerialTraceLayers layers;
    layers.Reset(GoldenSerialHeader(t), GoldenSerialBlocks(t));
    std::string error;
    EXPECT_TRUE(layers.RebuildLayers(source, nullptr, error)) << error;
    return {layers.GetLinkLayer(), layers.GetSplitLayer(), layers.GetDataView()};
}

// The blocks of t built in the given order, each when it "arrives".
inline SerialLayers LayersInOrder(const GoldenSerialTrace& t, const std::vector<std::uint32_t>& order)
{
    MemorySerialSource source(t);
    source.SetAllAvailable(false);
    CSerialTraceLayers layers;
    layers.Reset(GoldenSerialHeader(t), GoldenSerialBlocks(t));
    for (std::uint32_t b : order) {
        source.SetAvailable(layers.GetBlockFirst(b), layers.GetBlockEnd(b), true);
        std::string error;
        EXPECT_TRUE(layers.BuildBlock(source, b, nullptr, error)) << error;
    }
    return {layers.GetLinkLayer(), layers.GetSplitLayer(), layers.GetDataView()};
}

} // namespace qbtest
