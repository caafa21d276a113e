#include "plugins/simulator/xmc/XmcTraceLoader.h"

#include "plugins/simulator/xmc/XmcLinkTrace.h"

XmcLoadResult XmcLoadTraceFile(const std::string& path, CXmcLinkTrace& link1, CXmcLinkTrace& link0)
{
    XmcLoadResult result;
    CXmcTraceFile file(path);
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
    if (!file.IsRaw())
        result.headerImage = file.GetTraceHeaderImage();
    return result;
}
