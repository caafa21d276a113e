#pragma once
// The packet-to-first-row index of a split or link layer, built once with
// the layer: PacketIndexToRow answers from it what the reference scan of
// the remap table (CSerialPacketRows::ScanPacketIndexToRow) answers,
// without scanning. A packet's rows are kept as its first row and the
// length of the run of consecutive rows from there; the few packets that
// also sit on rows apart from that run are listed and answered by the scan.
//
// Memory: 5 bytes per packet (the packet layer needs no index).
// Thread safety: none; built on one thread, then read only.

#include "trace/serial/CSerialPacketRemap.h"
#include "trace/serial/ISerialRemapRows.h"

#include <atomic>
#include <cstdint>
#include <unordered_set>
#include <vector>

class CSerialPacketRowIndex {
public:
    // Indexes table for packets [0, packetCount); entries of other packets
    // are ignored. stop (may be null) is tested now and then: a set stop
    // leaves the index empty and gives false.
    bool Build(const ISerialRemapRows& table, std::int64_t packetCount, const std::atomic<bool>* stop = nullptr);
    // The same, read straight from the display's compact table.
    bool Build(const CSerialPacketRemap& table, std::int64_t packetCount, const std::atomic<bool>* stop = nullptr);
    void Clear();
    bool Empty() const { return first_.empty(); }
    std::size_t MemoryBytes() const;

    // As CSerialPacketRows::ScanPacketIndexToRow for the table given to
    // Build (layer 1 or 2).
    std::int64_t PacketIndexToRow(const ISerialRemapRows& table, std::int64_t packet, int skip, std::int64_t start,
                                  std::int64_t savedRange) const;

private:
    template <class Packets>
    bool BuildFrom(const Packets& table, std::int64_t packetCount, const std::atomic<bool>* stop);
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> first_;
    std::vector<std::uint8_t> run_; // run length, 255 = 255 or more
    std::unordered_set<std::uint32_t> scattered_;
};
