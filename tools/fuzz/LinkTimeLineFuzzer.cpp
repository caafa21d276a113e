// The link time line over a packet table of any content: the first 16
// bytes give the link width, the trace data size, the span and the zoom,
// the rest are 10-byte packet records (offsets out of order, any idle
// time, any flags). One calculation on a 211 x 96 picture, then every
// tooltip area's "Packet Info". The picture must be the requested size,
// every area inside it, the packet count not above the records.

#include "FuzzSupport.h"

#include "trace/serial/CLinkPacketTable.h"
#include "trace/serial/CLinkTimeLineWorker.h"

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 16)
        return 0;
    linktime::TraceFacts facts;
    facts.linkWidth = serialfile::LoadU32(data);
    facts.traceDataSize = serialfile::LoadU32(data + 4);
    facts.clockPeriodPs = 4000;
    facts.typeNames = {{"TLP", "MRd"}, {"DLLP"}, {"PLP"}, {"MISC"}};
    const std::int64_t span = std::int64_t(serialfile::LoadU32(data + 8));
    const double zoom = double(serialfile::LoadU32(data + 12) % 100000) + 1.0;
    std::vector<_SerialTracePacketInfo> records;
    for (std::size_t at = 16; at + _SerialTracePacketInfo::kSize <= size; at += _SerialTracePacketInfo::kSize)
        records.push_back(_SerialTracePacketInfo::FromBytes(data + at));
    const std::size_t count = records.size();
    CLinkTimeLineWorker worker;
    worker.Attach({std::make_shared<CLinkPacketTable>(std::move(records)), span, facts});
    const CLinkTimeLineWorker::Request request{211, 96, std::int64_t(span / 3), zoom};
    CLinkTimeLineWorker::Picture picture;
    if (worker.Paint(request, &picture) == CLinkTimeLineWorker::PaintResult::Detached) {
        if (span != 0)
            std::abort();
        return 0;
    }
    // Same request until the worker's picture comes (nothing aborts it).
    while (worker.Paint(request, &picture) != CLinkTimeLineWorker::PaintResult::Copied)
        std::this_thread::yield();
    if (picture.width != 211 || picture.height != 96 || picture.pixels.size() != 211u * 96u)
        std::abort();
    if (worker.GetPacketsInView() > int(count))
        std::abort();
    for (int y = 0; y < 96; y += 3)
        for (int x = 0; x < 211; x += 3) {
            linktime::TooltipArea area;
            if (worker.FindArea(x, y, area)) {
                if (area.packet >= count || area.left < 5 || area.right > 211 - 5)
                    std::abort();
                linktime::PacketInfoHtml(area, facts, span / 7, int(x & 1), true);
            }
        }
    return 0;
}
