// A serial trace search request of any content and length, as the search
// commands and the serial trace view hand it over, taken apart and matched
// against one packet record of any content: a request that is refused
// changes nothing, one that is taken holds no more than 8 patterns and
// exactly their planes, and no match reads beyond the record's buffer; a
// header compare over the record where it lies (its bytes alone) agrees
// with the compare over the record followed by zeros.
// Input: u8 payload start (0, 230 or 270), u16 payload DWORDs, u16 Kind
// word, u16 record length, the record, then the request.

#include "FuzzSupport.h"

#include "trace/serial/SerialSearchRequest.h"
#include "trace/serial/SerialTraceFormat.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint32_t kWords = 12;   // the PCI Express search layout: 12 words by 2 planes
    qbfuzz::FuzzInput in(data, size);
    static const std::uint32_t kStarts[] = {0, 230, 270};
    serialsearch::PacketShape shape;
    shape.payloadStartBit = kStarts[in.U8() % 3];
    shape.payloadBits = 40u * std::min<std::uint32_t>(in.U16(), 1024);
    const std::uint16_t kind = in.U16();
    const std::vector<std::uint8_t> record = in.Bytes(std::min<std::uint32_t>(in.U16(), serialfile::kMaxPacketRecord));
    const std::vector<std::uint8_t> bytes = in.Rest();

    for (std::uint32_t planes = 1; planes <= 3; ++planes) {
        serialsearch::Request request;
        request.patternCount = 99;
        std::string error;
        if (!serialsearch::ParseRequest(bytes.data(), bytes.size(), kWords, planes, request, error)) {
            if (error.empty() || request.patternCount != 99) std::abort();
            continue;
        }
        if (request.patternCount > serialsearch::kMaxPatterns) std::abort();
        if (request.planes.size() != std::size_t(request.patternCount) * 2 * kWords) std::abort();
        if (bytes.size() < serialsearch::RequestSize(request.patternCount, kWords, planes)) std::abort();
        const auto ranges = serialsearch::MakeKindRanges(request.codeMasks);
        (void)serialsearch::KindSelected(request, ranges, kind);
        // The record in a buffer of the size the job gives, zeros after it.
        std::vector<std::uint8_t> buffer(std::max<std::size_t>(serialfile::kMaxPacketRecord + 16,
                                                                serialsearch::MatchBytesNeeded(request, shape)),
                                         0);
        std::copy(record.begin(), record.end(), buffer.begin());
        for (std::uint32_t j = 0; j < request.patternCount; ++j) {
            (void)serialsearch::PatternKindMatches(request.typeWords[j], kind);
            (void)serialsearch::PatternMatches(request, j, buffer.data(), buffer.size(), shape);
        }
        // A compare of header bits over the record alone (its own bytes,
        // nothing after them) is the compare over the zero-filled buffer.
        for (std::uint32_t j = 0; j < request.patternCount; ++j)
            if (!serialsearch::PatternUsesShape(request.typeWords[j]) &&
                serialsearch::HeaderCompareMatches(serialsearch::MakeHeaderCompare(request, j), record.data(),
                                                   static_cast<std::uint32_t>(record.size())) !=
                    serialsearch::PatternMatches(request, j, buffer.data(), buffer.size(), shape))
                std::abort();
        // Too small a buffer is no match, never a read beyond it.
        for (std::uint32_t j = 0; j < request.patternCount; ++j)
            if (serialsearch::PatternMatches(request, j, buffer.data(), 4 * kWords - 1, shape)) std::abort();
    }
    return 0;
}
