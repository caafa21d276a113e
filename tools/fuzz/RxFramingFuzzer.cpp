// Feeds a byte stream to the device link's receive framing, cut into pieces
// of the sizes the input's first bytes give. What is delivered must be
// exactly what a straight reading of the stream yields: every complete
// message up to the first header that fails the check, each with its
// header fields and payload bytes.

#include "FuzzSupport.h"

#include "comm/RxFraming.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Expected {
    qb::comm::MessageHeader header;
    std::size_t offset;   // of the payload in the stream
};

// The messages a straight reading of the stream yields, and whether it
// stopped at a corrupt header.
std::vector<Expected> ReadStraight(const std::vector<std::uint8_t>& s, bool& corrupt)
{
    std::vector<Expected> out;
    std::size_t pos = 0;
    corrupt = false;
    while (s.size() - pos >= qb::comm::kHeaderSize) {
        const qb::comm::MessageHeader h = qb::comm::DecodeHeader(s.data() + pos);
        if (!qb::comm::IsValidHeader(h)) {
            corrupt = true;
            break;
        }
        if (s.size() - pos - qb::comm::kHeaderSize < h.length) break;
        out.push_back({h, pos + qb::comm::kHeaderSize});
        pos += qb::comm::kHeaderSize + h.length;
    }
    return out;
}

struct Collect : CRxFraming::Sink {
    std::vector<std::unique_ptr<CMessage>> messages;
    int corrupt = 0;
    int large = 0;
    void Deliver(CMessage* m) override { messages.emplace_back(m); }
    void HeaderCorrupt(const qb::comm::MessageHeader& h) override
    {
        if (qb::comm::IsValidHeader(h)) std::abort();
        ++corrupt;
    }
    void LargePayload() override { ++large; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::FuzzInput in(data, size);
    const std::vector<std::uint8_t> cuts = in.Bytes(in.U8() % 16 + 1);
    const std::vector<std::uint8_t> stream = in.Rest();

    Collect sink;
    CRxFraming framing(sink);
    std::size_t pos = 0, piece = 0;
    bool broken = false;
    while (pos < stream.size() && !broken) {
        // A read returns what has arrived: a piece may end inside a header
        // or a payload, or span several messages.
        std::size_t n = cuts.empty() ? 1 : std::size_t(cuts[piece++ % cuts.size()]) * 4 + 1;
        n = std::min(n, stream.size() - pos);
        broken = !framing.Feed(stream.data() + pos, n);
        pos += n;
        if (!broken && framing.Target().empty()) std::abort();
    }
    bool corrupt = false;
    const std::vector<Expected> expected = ReadStraight(stream, corrupt);
    if (sink.messages.size() != expected.size()) std::abort();
    if (broken != corrupt || sink.corrupt != (corrupt ? 1 : 0)) std::abort();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CMessage& m = *sink.messages[i];
        const Expected& e = expected[i];
        if (m.GetCommand() != e.header.command || m.GetBusType() != e.header.busType ||
            m.GetDataType() != e.header.dataType || m.GetPayloadLength() != e.header.length)
            std::abort();
        if (e.header.length && std::memcmp(m.GetPayload(), stream.data() + e.offset, e.header.length) != 0)
            std::abort();
        // The buffer handed on carries the header as the wire had it (bar the data type).
        qb::comm::MessageHeader wire = qb::comm::DecodeHeader(m.GetBuffer());
        if (wire.command != e.header.command || wire.length != e.header.length) std::abort();
    }

    return 0;
}
