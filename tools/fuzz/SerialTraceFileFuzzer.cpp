// Serial trace files (.str): the input is the file. Opening either fails
// with the reader closed, or gives a header whose tables and tail lie
// inside the file; its trace information texts are built; then the first, middle and last packet records read or
// are refused with a text, every record's range from the table entries
// read at once the same as a packet read's, the layers of the whole file and of every block
// build inside their sizes (each block measured the same over its records as
// stored and as structures), lane lines of every block read, and the header
// and tail written back into a copy open again with the same items.

#include "FuzzSupport.h"
#include "SequencerFuzzOwner.h"

#include "trace/serial/CSerialLaneView.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/SerialTraceInfoText.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    static qbfuzz::SequencerOwner models(0);   // registers the bus models, silences prompts
    const std::string path = qbfuzz::WriteTempFile("fuzz.str", data, size);
    CSerialTraceFileReader reader;
    if (!reader.Open(path)) {
        if (reader.IsOpen() || reader.GetErrorText().empty())
            std::abort();
        return 0;
    }
    const CSerialTraceFileHeader& header = reader.GetHeader();
    if (header.GetTailOffset() > size || header.GetLinkWidth() == 0)
        std::abort();
    // The trace information texts of the header, with every debug line.
    SerialTraceInfoContext info;
    info.debug = true;
    info.stampText = [](const std::uint8_t*, std::size_t length) {
        if (length != serialfile::kStampPart1Size + serialfile::kStampPart2Size)
            std::abort();
        return std::string();
    };
    if (JoinSerialTraceInfo(true, true, true, header, info).rfind("***** Trace File Info *****\n\n", 0) != 0)
        std::abort();
    const std::uint32_t n = header.GetPacketCount();
    std::vector<std::uint8_t> record;
    for (std::uint32_t i : {0u, n / 2, n - 1}) {
        std::string error;
        if (i >= n)
            continue;
        if (reader.ReadPacketRecord(i, record, &error)) {
            if (record.size() < serialfile::kPacketRecordHead || record.size() > serialfile::kMaxPacketRecord)
                std::abort();
            serialkind::ClassifyRecordKind(0, record.data(), static_cast<std::uint32_t>(record.size()),
                                           header.GetLinkWidth());
        } else if (error.empty()) {
            std::abort();
        }
    }
    if (reader.ReadPacketRecord(n, record))
        std::abort();
    // Each record's range from the table entries read at once, as the
    // pattern searches take it: the packet read's range or its refusal.
    if (n <= 4096) {
        std::vector<_SerialTracePacketInfo> infos;
        if (reader.GetPacketTable().GetRange(0, n, infos)) {
            for (std::uint32_t i = 0; i < n; ++i) {
                std::uint64_t position = 0, single = 0;
                std::uint32_t length = 0, singleLength = 0;
                std::string error, singleError;
                const bool ok = reader.GetRecordRange(infos[i].Offset, i + 1 < n ? &infos[i + 1].Offset : nullptr,
                                                      position, length, &error);
                if (ok != reader.GetPacketRecordRange(i, single, singleLength, &singleError) || error != singleError ||
                    (ok && (position != single || length != singleLength)))
                    std::abort();
            }
        }
    }

    // Layers: small traces only (the fuzzer's inputs are small anyway).
    if (n <= 4096) {
        CSerialTraceLayers layers;
        layers.Reset(header, reader.GetBlocks());
        std::string error;
        layers.RebuildLayers(reader, nullptr, error);
        for (std::uint32_t b = 0; b < layers.GetBlockCount() && b < 64; ++b)
            layers.BuildBlock(reader, b, nullptr, error);
        if (layers.GetLinkLayer().size() > 2ull * n || layers.GetSplitLayer().size() > 3ull * n)
            std::abort();

        // The lines made again block by block, as the views read them while
        // a file loads: blocks built last first, through a cache of about
        // one block, every line read back and the layers copied in ranges.
        CSerialTraceLayers lazy;
        lazy.SetCacheBytes(1);
        lazy.Reset(header, reader.GetBlocks());
        for (std::uint32_t b = lazy.GetBlockCount(); b-- > 0;)
            lazy.BuildBlock(reader, b, nullptr, error);
        const auto link = lazy.GetLinkLayer();
        const auto split = lazy.GetSplitLayer();
        const auto data = lazy.GetDataView();
        if (link.size() > 2ull * n || split.size() > 3ull * n)
            std::abort();
        std::uint64_t sum = 0;
        for (std::size_t i = link.size(); i-- > 0;)
            sum += std::uint32_t(link[i].Packet);
        for (std::size_t i = 0; i < split.size(); ++i)
            sum += std::uint32_t(split[i].Packet);
        for (std::size_t i = 0; i < data.size() && i < 65536; ++i)
            sum += data[i];
        std::vector<_SerialRemap_T> copied;
        for (const bool inSplit : {false, true}) {
            const std::uint64_t lines = inSplit ? split.size() : link.size();
            for (std::uint64_t first = 0; first < lines; first += 97) {
                copied.clear();
                if (lazy.CopyLines(inSplit, first, std::min<std::uint64_t>(131, lines - first), copied) &&
                    copied.size() != std::min<std::uint64_t>(131, lines - first))
                    std::abort();
            }
        }
        (void)sum;

        // An opened file's layers placed when read (from the far end first,
        // ranges over several blocks), then the background check of every
        // block, then read again: lines of the layers' sizes or none.
        CSerialTraceLayers onDemand;
        onDemand.SetCacheBytes(1);
        onDemand.Reset(header, reader.GetBlocks());
        onDemand.SetOnDemand(reader);
        for (int pass = 0; pass < 2; ++pass) {
            const auto odLink = onDemand.GetLinkLayer();
            const auto odSplit = onDemand.GetSplitLayer();
            const auto odData = onDemand.GetDataView();
            if (odLink.size() > 2ull * n || odSplit.size() > 3ull * n || odData.size() > n)
                std::abort();
            for (std::size_t i = odSplit.size(); i-- > 0;)
                if (odSplit[i].Packet >= std::int64_t(n))
                    std::abort();
            for (std::size_t i = 0; i < odLink.size(); ++i)
                if (odLink[i].Packet >= std::int64_t(n))
                    std::abort();
            for (std::size_t i = odData.size(); i-- > 0 && odData.size() - i <= 65536;)
                if (odData[i] != 0xFFFFFFFFu && odData[i] >= n)
                    std::abort();
            std::vector<_SerialRemap_T> copied;
            if (onDemand.CopyLines(true, odSplit.size() / 3, odSplit.size() - odSplit.size() / 3, copied) &&
                copied.size() != odSplit.size() - odSplit.size() / 3)
                std::abort();
            if (pass == 0)
                for (std::uint32_t b = 0; b < onDemand.GetBlockCount(); ++b) {
                    // The block measured over its records as stored and as
                    // structures: the same result.
                    const std::uint32_t first = onDemand.GetBlockFirst(b);
                    const std::uint32_t count = onDemand.GetBlockEnd(b) - first;
                    std::vector<std::uint8_t> infoBytes, linkBytes;
                    std::vector<_SerialTracePacketInfo> infos;
                    std::vector<_SerialFilter_T> links;
                    const bool stored = reader.ReadRecordBytes(first, count, infoBytes, linkBytes);
                    if (stored != reader.GetPacketRange(first, count, infos, links, true))
                        std::abort();
                    if (stored) {
                        if (infoBytes.size() != std::size_t(count) * _SerialTracePacketInfo::kSize ||
                            linkBytes.size() != std::size_t(count) * _SerialFilter_T::kSize)
                            std::abort();
                        CSerialTraceLayers::BlockCheck a, c;
                        std::string textA, textC;
                        const bool okA = onDemand.MeasureBlock(b, infoBytes.data(), linkBytes.data(), count, a, textA);
                        const bool okC = onDemand.MeasureBlock(b, infos, links, c, textC);
                        if (okA != okC || textA != textC ||
                            (okA && (a.reach != c.reach || a.dataEntries != c.dataEntries || a.longReach != c.longReach)))
                            std::abort();
                    }
                    onDemand.CheckBlock(b, error);
                }
        }

        SerialLaneParams params;
        params.majorVersion = header.GetMajorVersion();
        params.linkWidth = header.GetLinkWidth();
        params.firstSaved = header.GetFirstSavedPacket();
        params.lastSaved = header.GetLastSavedPacket();
        params.triggerPacket = std::int64_t(header.GetFirstSavedPacket()) + header.GetTriggerPosition();
        params.firstLineOfFile = reader.GetLaneInfos().empty() ? 0 : reader.GetLaneInfos().front().FirstLine;
        CSerialLaneView view;
        for (const _SerialTraceLaneInfo& l : reader.GetLaneInfos()) {
            if (l.EndLine - l.FirstLine > 256 || l.EndPacket - l.FirstPacket > 256)
                continue;
            const std::int64_t first = std::int64_t(l.FirstLine) - params.firstLineOfFile;
            view.GetLaneLine(first, reader, params, reader.GetLaneInfos(), reader.GetLineElements());
            view.GetLaneLine(first + (l.EndLine - l.FirstLine) / 2, reader, params, reader.GetLaneInfos(),
                             reader.GetLineElements());
        }
    }

    // Header and tail written back into a copy of the body open again.
    const std::string copyPath = qbfuzz::TempFolder() + "copy.str";
    {
        CTraceFile copy;
        if (!copy.Open(copyPath, CTraceFile::kReadWrite | CTraceFile::kCreate | CTraceFile::kTruncate))
            std::abort();
        CSerialTraceFileHeader written = header;
        std::vector<std::uint8_t> body(static_cast<std::size_t>(header.GetTailOffset()));
        std::string error;
        if (!reader.GetPages()->Read(0, body.data(), body.size()) || !copy.WriteAt(0, body.data(), body.size()) ||
            !written.Write(&copy) || !reader.GetTail().Write(copy, header, error))
            std::abort();
    }
    CSerialTraceFileReader again;
    if (!again.Open(copyPath))
        std::abort();
    const CSerialTraceTail& a = reader.GetTail();
    const CSerialTraceTail& b = again.GetTail();
    if (a.mnemonics.size() != b.mnemonics.size() || a.bookmarks != b.bookmarks ||
        a.bookmarkComments != b.bookmarkComments || a.fileName1 != b.fileName1 || a.fileName2 != b.fileName2 ||
        a.runWord1 != b.runWord1 || a.runWord2 != b.runWord2 || a.runWord3 != b.runWord3)
        std::abort();
    return 0;
}
