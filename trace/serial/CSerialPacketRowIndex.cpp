/*
 * Walks a remap table once and notes for each packet its first row and how many rows follow on
 * directly, so that a later lookup is arithmetic instead of a search. Both Build overloads run the
 * same BuildFrom through a small adapter. PacketIndexToRow must get the table that was indexed,
 * because packets the arrays can't describe fall back to scanning it.
 */
#include "trace/serial/CSerialPacketRowIndex.h"

#include "trace/serial/CSerialPacketRows.h"

namespace {

// The packet index of each row: through the interface or straight from
// the compact table.
class AnyPackets {
public:
    explicit AnyPackets(const ISerialRemapRows& table) : table_(table) {}
    std::size_t size() const { return table_.size(); }
    std::int64_t operator[](std::size_t i) const { return table_[i].Packet; }

private:
    const ISerialRemapRows& table_;
};

class IntPackets {
public:
    explicit IntPackets(const CSerialPacketRemap& table) : packets_(table.Packets()), n_(table.size()) {}
    std::size_t size() const { return n_; }
    std::int64_t operator[](std::size_t i) const { return packets_[i]; }

private:
    const std::int32_t* packets_;
    std::size_t n_;
};

} // namespace

template <class Packets>
bool CSerialPacketRowIndex::BuildFrom(const Packets& table, std::int64_t packetCount, const std::atomic<bool>* stop)
{
    Clear();
    if (packetCount <= 0)
        return true;
    std::vector<std::uint32_t> first(static_cast<std::size_t>(packetCount), kNone);
    std::vector<std::uint8_t> run(static_cast<std::size_t>(packetCount), 0);
    std::unordered_set<std::uint32_t> scattered;
    const std::size_t n = table.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Tested at row 0 and then once per 65536 rows. The members are still empty here, as the
        // results sit in locals until the walk is complete.
        if ((i & 0xFFFF) == 0 && stop && stop->load(std::memory_order_relaxed))
            return false;
        const std::int64_t p = table[i];
        if (p < 0 || p >= packetCount)
            continue;
        const std::size_t k = static_cast<std::size_t>(p);
        if (first[k] == kNone) {
            first[k] = static_cast<std::uint32_t>(i);
            run[k] = 1;
        } else if (first[k] + run[k] == i && run[k] < 255) {
            // The row continues the run: first 10 with run 2 takes row 11+1 = 12.
            ++run[k];
        } else {
            // Either a gap (rows 10, 11, 15 leave 15 here) or a 256th consecutive row, which the
            // byte can't count.
            scattered.insert(static_cast<std::uint32_t>(p));
        }
    }
    first_ = std::move(first);
    run_ = std::move(run);
    scattered_ = std::move(scattered);
    return true;
}

bool CSerialPacketRowIndex::Build(const ISerialRemapRows& table, std::int64_t packetCount,
                                  const std::atomic<bool>* stop)
{
    return BuildFrom(AnyPackets(table), packetCount, stop);
}

bool CSerialPacketRowIndex::Build(const CSerialPacketRemap& table, std::int64_t packetCount,
                                  const std::atomic<bool>* stop)
{
    return BuildFrom(IntPackets(table), packetCount, stop);
}

void CSerialPacketRowIndex::Clear()
{
    first_.clear();
    first_.shrink_to_fit();
    run_.clear();
    run_.shrink_to_fit();
    scattered_.clear();
}

std::size_t CSerialPacketRowIndex::MemoryBytes() const
{
    // The set's 16 bytes per entry are an estimate, not a measured size.
    return first_.capacity() * sizeof(std::uint32_t) + run_.capacity() + scattered_.size() * 16;
}

std::int64_t CSerialPacketRowIndex::PacketIndexToRow(const ISerialRemapRows& table, std::int64_t packet, int skip,
                                                     std::int64_t start, std::int64_t savedRange) const
{
    if (packet > savedRange)
        return 0;
    // An empty index sends packets from 0 up to savedRange here too. The scan treats layers 1 and
    // 2 alike, so passing 1 serves both.
    if (packet < 0 || static_cast<std::size_t>(packet) >= first_.size() || run_[packet] == 255 ||
        scattered_.count(static_cast<std::uint32_t>(packet)))
        return CSerialPacketRows::ScanPacketIndexToRow(table, 1, packet, skip, start, savedRange);
    const std::uint32_t f = first_[static_cast<std::size_t>(packet)];
    if (f == kNone)
        return packet;
    if (start < 0)
        start = packet <= 10 ? 0 : packet - 10;
    const std::int64_t runEnd = static_cast<std::int64_t>(f) + run_[static_cast<std::size_t>(packet)] - 1;
    // The scan from start meets the run's first row at or after start; a
    // start past the run wraps round to the run's first row.
    std::int64_t row = start <= f ? f : (start <= runEnd ? start : f);
    // skip stops at the run's end: for rows 12 to 14, start 13 and skip 5 give 14, while start 20
    // and skip 0 give 12.
    for (int k = 0; k < skip && row < runEnd; ++k)
        ++row;
    return row;
}
