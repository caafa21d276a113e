#include "plugins/simulator/xmc/XmcTraceLoader.h"

#include "plugins/simulator/xmc/XmcLinkTrace.h"

#include <algorithm>
#include <array>

namespace {

void PutLe32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The status registers of a link trained at the file's width, for a file
// that records none: the active lanes (0x038), no lane reversed in polarity
// (0x050), and the training result (0x05C: polarity detected, the
// scrambling of the file's link option, lanes in normal order).
std::array<std::uint8_t, CXmcLinkTrace::kStatusBlockSize> TrainedLinkStatus(int width, int linkOption)
{
    std::array<std::uint8_t, CXmcLinkTrace::kStatusBlockSize> block{};
    std::uint32_t lanes = 0;
    switch (width) {
    case 1: lanes = 0x1; break;
    case 2: lanes = 0x3; break;
    case 4: lanes = 0xF; break;
    case 8: lanes = 0xFF; break;
    case 12: lanes = 0xFFF; break;
    case 16: lanes = 0xFFFF; break;
    case 32: lanes = 0xFFFFFFFF; break;
    default: return block;   // no width: the link is not trained
    }
    PutLe32(&block[0x038], lanes);
    PutLe32(&block[0x050], 0);
    const std::uint32_t scrambling = linkOption == 0 ? 0x6 : 0x2;   // Spec Rev 1.0 or 1.0a
    PutLe32(&block[0x05C], 0x1 | scrambling | 0x8);
    return block;
}

} // namespace

XmcLoadResult XmcLoadTraceFile(const std::string& path, CXmcLinkTrace& link1, CXmcLinkTrace& link0,
                               std::uint32_t depth, std::uint32_t post)
{
    XmcLoadResult result;
    CXmcTraceFile file(path);
    file.SetPlayDepth(depth, post);
    if (!file.Open()) {
        for (CXmcLinkTrace* link : {&link1, &link0}) {
            link->SetMemorySize(0);
            link->SetWidth(0);
            link->SetRegistersFromFile(true);
            link->Refresh();
        }
        result.error = file.GetError();
        return result;
    }
    if (!file.ReadHeader()) {
        result.error = file.GetError();
        return result;
    }
    CXmcLinkTrace* links[2] = {&link0, &link1};
    for (int l : {1, 0}) {
        if (!links[l]->SetMemorySize(file.GetMemorySize(l))) {
            result.error = "trace memory cannot be had";
            return result;
        }
        links[l]->SetWidth(file.GetLinkWidth());
    }
    if (!file.ReadMemories(link1, link0)) {
        result.error = file.GetError();
        return result;
    }
    for (int l : {1, 0}) {
        CXmcLinkTrace& link = *links[l];
        link.SetPointers(file.GetWritePointer(l), file.GetWrapped(l), file.GetTriggerWord(l), file.GetTriggerBit(l),
                         file.GetNewestStamp(l));
        if (file.HasBlocks()) {
            link.CopyIn(CXmcLinkTrace::Block::Control, file.GetControlBlock(l), 0, CXmcLinkTrace::kControlBlockSize);
            link.CopyIn(CXmcLinkTrace::Block::Status, file.GetStatusBlock(l), 0, CXmcLinkTrace::kStatusBlockSize);
            link.SetRegistersFromFile(true);
        } else {
            link.SetRegistersFromFile(false);
            link.SetLinkOption(file.GetLinkOption());
            const auto status = TrainedLinkStatus(file.GetLinkWidth(), int(file.GetLinkOption()));
            link.CopyIn(CXmcLinkTrace::Block::Status, status.data(), 0, status.size());
        }
        const std::uint32_t usable =
            file.IsRaw() && file.GetVersion() >= 2 ? file.GetUsableSizeWord() / 2 : link.GetMemorySize();
        link.Sizes().SetUsableTraceSize(usable);
        link.SetFilledBytes(file.GetLoadedBytes(l));
        link.Refresh();
    }
    result.ok = true;
    result.raw = file.IsRaw();
    result.version = file.GetVersion();
    result.width = file.GetLinkWidth();
    result.triggerPacket = file.GetTriggerPacket();
    if (!file.IsRaw()) {
        result.headerImage = file.GetTraceHeaderImage();
        if (depth != 0)
            PutLe32(&result.headerImage[4], std::uint32_t(std::min<std::uint64_t>(file.GetPlayedDataBytes(), 0xFFFFFFFFu)));
    }
    return result;
}
