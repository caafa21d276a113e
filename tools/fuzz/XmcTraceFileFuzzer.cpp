// Feeds arbitrary bytes to the XMC simulator's trace readers: the first
// byte chooses a trace file (loaded into both link trace memories, with
// bit 1 at a setup's depth and post-trigger amount from the next eight
// bytes, then every packet of both links decoded) or a raw trace memory with its
// registers (decoded as it stands). Nothing may crash, read out of bounds
// or report a packet that is not inside the memory.

#include "FuzzSupport.h"

#include "plugins/simulator/xmc/XmcLinkTrace.h"
#include "plugins/simulator/xmc/XmcTraceFile.h"
#include "plugins/simulator/xmc/XmcTraceLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void DecodeAll(CXmcLinkTrace& link)
{
    link.Refresh();
    const std::uint32_t words = link.GetMemoryWords();   // a next word of words: past the end
    std::uint32_t pos = link.GetStartWord();
    for (int n = 0; n < 200000; ++n) {
        const XmcPacketInfo info = link.DecodeNext(pos);
        if (!info.found)
            break;
        if (info.startWord >= words || info.nextWord > words || info.length > CXmcLinkTrace::kMaxPacketSymbols ||
            info.packedBytes != info.length * 10 / 8)
            std::abort();
        volatile std::uint8_t sink = 0;
        for (std::uint32_t i = 0; i < info.packedBytes; ++i)
            sink = sink ^ link.PacketBytes()[i];
        pos = info.nextWord;
    }
    (void)link.SumTime(link.GetStartWord(), link.GetEndWord());
    (void)link.GetAdjustedTriggerWord();
    (void)link.GetLinkWidth();
    std::uint32_t w[4];
    link.ReadWords(link.GetEndWord(), w, 4);
    std::uint8_t buf[64];
    link.CopyOut(CXmcLinkTrace::Block::Memory, buf, link.GetEndByte(), sizeof buf);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    CXmcTraceFile::SetMemoryLimitForTesting(8u << 20);
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t kind = in.U8();
    CXmcTraceSize size1, size0;
    CXmcLinkTrace link1(1, &size1), link0(0, &size0);
    if ((kind & 1) == 0) {
        // Up to 4 MB, the depth a played trace is kept to.
        const std::uint32_t depth = (kind & 2) ? in.U32() % (4u << 20) : 0;
        const std::uint32_t post = (kind & 2) ? in.U32() : 0;
        const std::string path = qbfuzz::TempFolder() + "xmc.trc";
        const auto bytes = in.Rest();
        // A plain write: no sync, the fuzzer rewrites this file at every input.
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            if (!bytes.empty())   // an empty run's data() may be null
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        XmcLoadTraceFile(path, link1, link0, depth, post);
        DecodeAll(link1);
        DecodeAll(link0);
        return 0;
    }
    // A memory image: width, pointers, usable size, then the entries.
    const int width = int(in.U8() % 34);
    const std::uint32_t writePointer = in.U32();
    const bool wrapped = in.Bool();
    const std::uint32_t usable = in.U32();
    const std::uint32_t trigger = in.U32();
    const auto memory = in.Rest();
    if (!link0.SetMemorySize(memory.size()))
        return 0;
    link0.CopyIn(CXmcLinkTrace::Block::Memory, memory.data(), 0, memory.size());
    link0.SetWidth(width);
    link0.SetRegistersFromFile(false);
    link0.SetPointers(writePointer, wrapped, trigger, true, 0);
    size0.SetUsableTraceSize(usable);
    DecodeAll(link0);
    return 0;
}
