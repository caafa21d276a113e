#include "trace/serial/CSerialPacketRemap.h"

void CSerialPacketRemap::Reserve(std::size_t rows)
{
    kinds_.reserve(rows);
    packets_.reserve(rows);
}

void CSerialPacketRemap::Append(const std::vector<_SerialRemap_T>& lines)
{
    for (const _SerialRemap_T& line : lines) {
        kinds_.push_back(line.Layer >= 0 && line.Layer <= 255 ? static_cast<std::uint8_t>(line.Layer) : 4);
        packets_.push_back(line.Packet);
    }
}

void CSerialPacketRemap::Clear()
{
    kinds_.clear();
    kinds_.shrink_to_fit();
    packets_.clear();
    packets_.shrink_to_fit();
}
