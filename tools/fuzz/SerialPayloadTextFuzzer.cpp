// The packet details pane's payload dump of any bytes under any options,
// address, masks, length and row length: never a read past the bytes
// given; the row count follows the DWs there are; the hexadecimal and
// binary forms without the text column give rows of one length.

#include "trace/serial/SerialPayloadText.h"

#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHead = 20;
    if (size < kHead)
        return 0;
    serialpayload::Options o;
    o.dataWidth = serialpayload::ReadDataWidth(data[0]);
    o.intFormat = serialpayload::ReadIntFormat(data[1]);
    o.dataPerRow = serialpayload::ReadDataPerRow(data[2]);
    o.bigEndian = (data[3] & 1) != 0;
    o.showText = (data[3] & 2) != 0;
    std::uint64_t address;
    std::memcpy(&address, data + 4, 8);
    std::int32_t length;
    std::memcpy(&length, data + 12, 4);
    const int first = data[16], last = data[17];
    const int width = (data[18] << 4) | 1;
    const int perRow = serialpayload::ElementsPerRow(o, address, width, data[19] % 16);
    if (perRow < 1)
        std::abort();
    // The payload in a buffer of its own size: a read past it is caught.
    const std::span<const std::uint8_t> bytes(data + kHead, size - kHead);
    const serialpayload::Dump d = serialpayload::BuildDump(address, bytes, length, first, last, o, perRow);
    const std::int64_t dwords = length <= 0 ? 0 : std::min<std::int64_t>(length, std::int64_t(bytes.size() / 4));
    const std::int64_t elementBytes = serialpayload::RowElementBytes(o.dataWidth);
    const std::int64_t elements = (dwords * 4 + elementBytes - 1) / elementBytes;
    if (std::int64_t(d.rows.size()) != (elements + perRow - 1) / perRow || d.heading != (dwords > 0))
        std::abort();
    const bool grouped = o.dataWidth >= serialpayload::kInt1 && o.dataWidth <= serialpayload::kInt8 &&
                         o.intFormat <= serialpayload::kBinary;
    if (grouped && !o.showText && address < 0xFFFF0000u)
        for (const std::string& row : d.rows)
            if (row.size() != d.rows.front().size())
                std::abort();
    return 0;
}
