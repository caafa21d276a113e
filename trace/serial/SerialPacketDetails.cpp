/*
 * Gathers what the details view shows of one packet: its record is read and classified, and the
 * model builds the text, payload and address. For a completion with data it first walks back along
 * the split links, to find the packet the completion belongs to and how much payload came before
 * it.
 */
#include "trace/serial/SerialPacketDetails.h"

#include "model/CAddrMnemonic.h"
#include "model/CModelDefinition.h"
#include "trace/serial/CSerialTrace.h"

namespace serialdetails {

namespace {

constexpr int kCplData = 13;   // completion with data

} // namespace

int DetailsFlags(std::uint32_t decodeFlags, bool headerDataDecoded, bool firstPacket)
{
    return int(decodeFlags & 0x22) | (headerDataDecoded ? 1 : 0) | (firstPacket ? 8 : 0);
}

bool BuildPacketDetails(CSerialTrace& trace, std::int64_t packet, int flags, PacketDetails& out)
{
    CModelDefinition* model = trace.GetModelDefinition();
    // The trace takes 32-bit packet numbers, so the range is checked before the casts below.
    if (!model || packet < 0 || packet > 0xFFFFFFFFLL)
        return false;
    // Bytes are rounded up to whole words with one word to spare: a 10-byte record would get 3 + 1
    // = 4.
    constexpr std::size_t kWords = (serialfile::kMaxPacketRecord + 3) / 4 + 1;
    std::vector<std::uint32_t> record(kWords, 0), earlier(kWords, 0), reference(kWords, 0);
    CSerialTraceCache::PacketData data;
    if (!trace.GetPacketData(std::uint32_t(packet), CSerialTraceCache::kPacketIndex, record.data(), data))
        return false;
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    const int width = info.linkWidth == 0 ? 1 : int(info.linkWidth);
    DecodeContext context{};
    context.LinkWidth = std::uint8_t(width);
    model->InitDecodeContext(context, SampleWords(record));
    const int type = model->ClassifyPacket(1, int(info.samplingMode), width, SampleWords(record),
                                           int(data.recordLength), nullptr);
    std::uint64_t offset = 0;
    SampleWords request;
    if (type == kCplData) {
        std::int64_t at = packet;
        std::uint16_t back = data.link.SplitBackward;
        // SplitBackward is a distance in packets, and the walk stops before it would pass packet
        // 0.
        while (back != 0 && at - back >= 0) {
            at -= back;
            CSerialTraceCache::PacketData e;
            if (!trace.GetPacketData(std::uint32_t(at), CSerialTraceCache::kPacketIndex, earlier.data(), e))
                break;
            // The copy keeps the last packet read apart from earlier, which the next read writes
            // to.
            reference = earlier;
            request = SampleWords(reference);
            DecodeContext c{};
            c.LinkWidth = std::uint8_t(width);
            model->InitDecodeContext(c, SampleWords(earlier));
            // The walk ends at a packet of another type or without a backward link, and that
            // packet adds nothing to offset.
            if (model->ClassifyPacket(1, int(info.samplingMode), width, SampleWords(earlier), int(e.recordLength),
                                      nullptr) != kCplData ||
                e.link.SplitBackward == 0)
                break;
            // Two earlier completions of 640 payload bits each move the address by 64 + 64 = 128.
            offset += c.PayloadBits / 10;
            back = e.link.SplitBackward;
        }
    }
    CAddrMnemonicArray mnemonics;
    for (const auto& m : trace.GetAddrMnemonics())
        if (m)
            mnemonics.push_back(*m);
    // Reset only after the packet was read, so a false return leaves out untouched.
    out = PacketDetails{};
    std::uint64_t address = 0;
    // A packet before the trigger has a negative line, which wraps in the unsigned argument:
    // packet 3 with trigger 5 passes 2^64 - 2.
    model->GetPacketToolTip(std::uint64_t(packet - std::int64_t(info.triggerIndex)), context, SampleWords(record),
                            request, flags, &mnemonics, out.html, address, out.payload, out.payloadDwords,
                            out.firstByteEnables, out.lastByteEnables);
    out.address = address + offset;
    return true;
}

} // namespace serialdetails
