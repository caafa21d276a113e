/*
 * Keeps a remap table as two parallel arrays, kinds and packet indexes, which Append grows and
 * fills together so that index i names the same row in both.
 */
#include "trace/serial/CSerialPacketRemap.h"

void CSerialPacketRemap::Reserve(std::size_t rows)
{
    kinds_.reserve(rows);
    packets_.reserve(rows);
}

void CSerialPacketRemap::Append(const std::vector<_SerialRemap_T>& lines)
{
    const std::size_t at = kinds_.size();
    kinds_.resize(at + lines.size());
    packets_.resize(at + lines.size());
    std::uint8_t* kinds = kinds_.data() + at;
    std::int32_t* packets = packets_.data() + at;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int32_t kind = lines[i].Layer;
        kinds[i] = kind >= 0 && kind <= 255 ? static_cast<std::uint8_t>(kind) : 4;
        packets[i] = lines[i].Packet;
    }
}

void CSerialPacketRemap::Clear()
{
    kinds_.clear();
    // clear alone keeps the capacity, which MemoryBytes counts, so the storage is asked back as
    // well.
    kinds_.shrink_to_fit();
    packets_.clear();
    packets_.shrink_to_fit();
}
