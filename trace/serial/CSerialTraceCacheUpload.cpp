// The serial trace cache's upload: the trace header reply (301) checked
// and laid out in the cache file, then the blocks (305) asked for one by one
// and written into the file's data, packet and link tables, their layers and
// lane lines built as they arrive.
#include "trace/serial/CSerialTraceCache.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CTraceField.h"
#include "trace/CTraceFile.h"
#include "trace/CTracePageCache.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceMessages.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>

namespace {

constexpr const char* kSerialHeaderTwiceText = "The instrument sent a second trace header";
constexpr const char* kSerialHeaderShortText = "The instrument's trace header is shorter than its block table";
constexpr const char* kSerialPacketCountText = "The trace holds more packets than its data can hold";
constexpr const char* kSerialTriggerText = "The trigger packet lies outside the trace";
constexpr const char* kSerialNoHeaderText = "The instrument sent trace data before the trace header";
constexpr const char* kSerialBlockRefusedText = "The instrument sent packets that were not asked for";
constexpr const char* kSerialBlockCountText = "The instrument sent a block with another number of packets";
constexpr const char* kSerialPacketLengthText = "The instrument sent a packet longer than 10,340 bytes";
constexpr const char* kSerialBlockLengthText = "The instrument sent a block of a wrong length";
constexpr const char* kSerialOutsideText = "The instrument sent packets outside the trace's data";
// Limits the symbols alone; the record head is added on top of it when a record's size is worked
// out.
constexpr std::uint32_t kSerialMaxSymbolArea = serialfile::kMaxPacketLength;

} // namespace

bool CSerialTraceCache::CreateTemporaryCache()
{
    return BeginDownload(tracefiles::kSerialCachePrefix, serialfile::kHeaderSize);
}

// Sizes the index so that one trace block takes one index block. The product is formed in 64 bits
// and capped at 0xFFFFFFFF, so a huge count cannot wrap round to a small index.
std::uint32_t CSerialTraceCache::BlockIndexSize(std::uint64_t blocks)
{
    // The block index counts in blocks of kBlockSamples "samples".
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(blocks * CTraceCachedInfo::kBlockSamples, 0xFFFFFFFFu));
}

// Passes the reply to the handler for its command; another command changes nothing and counts as
// success. Returns false when a handler refuses the reply or ShowWhenReady fails.
bool CSerialTraceCache::HandleReply(CMessage& message)
{
    ClearErrorText();
    if (!cacheFile_ && !reader_.IsOpen())
        return true;   // no upload: the reply is only dropped
    bool ok = true;
    switch (message.GetCommand()) {
    case HOST_CMD_TRACE_301: ok = OnHeaderReply(message); break;
    case HOST_CMD_TRACE_305: ok = OnDataReply(message); break;
    default: break;
    }
    // A failed handler ends the expression here, so ShowWhenReady runs only after a good reply. It
    // is told whether a block is cached yet, and gets WriteHeader and the link width as callbacks.
    return ok && ShowWhenReady(
                     cachedBlocks_.load() > 0, [this] { return WriteHeader(); },
                     [this] { return std::uintptr_t(GetHeader().GetLinkWidth()); });
}

bool CSerialTraceCache::WriteHeader()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    CSerialTraceFileHeader& header = reader_.GetHeader();
    if (!header.Write(reader_.GetFile()))
        return Refuse(header.GetErrorText());
    // The header went straight to the file and not through the page cache, so cached pages could
    // still hold its old bytes.
    reader_.GetPages()->Invalidate();
    return true;
}

// Sends the block number as a four-byte payload. OnDataReply refuses a block that is not marked as
// requested, so the mark has to be set before the reply can come in.
bool CSerialTraceCache::RequestBlock(std::uint32_t block, std::uint8_t busType)
{
    std::uint8_t payload[4];
    serialfile::StoreU32(payload, block);
    if (!SendDeviceMessage(HOST_CMD_TRACE_305, busType, sizeof payload, payload))
        return Refuse(kSendFailedText);
    return true;
}

// Works in three stages: the reply is checked and its tables are built in local variables, then
// both locks are taken to install them and write them to the file, and last the first blocks are
// requested. A reply refused in the first stage has not touched the live header or tables.
bool CSerialTraceCache::OnHeaderReply(CMessage& message)
{
    // A header is taken once per upload, and only while the temporary file still waits in
    // cacheFile_; further down that file is handed to the reader.
    if (headerReceived_.load() || fromFile_ || !cacheFile_)
        return Refuse(kSerialHeaderTwiceText);
    const std::uint8_t* payload = message.GetPayload();
    const std::uint64_t length = payload ? message.GetPayloadLength() : 0;
    // Only the fixed part can be checked yet, because the number of table entries is read from it.
    // The second length check covers the table itself.
    if (length < serialfile::kTraceHeaderReplySize)
        return Refuse(kSerialHeaderShortText);
    // Checked on a copy; the live header takes the reply below.
    CSerialTraceFileHeader header = GetHeader();
    // Init runs before the checks below, since link width, bus type and all the counts are read
    // from the header it fills.
    header.Init(payload);
    // A link width of 0, another bus or no PCI Express model: refused without a text.
    if (header.GetLinkWidth() == 0 || header.GetBusType() != serialfile::kBusTypePcie)
        return false;
    CModelDefinition* model = model::GetModelDefinition(CModelDefinition::kBusPcie);
    if (!model)
        return false;
    const std::uint32_t m = header.GetBlockTableSize();
    if (length < serialfile::kTraceHeaderReplySize + std::uint64_t(_SerialTraceIndexAndTime::kSize) * m)
        return Refuse(kSerialHeaderShortText);
    // Three packets, for instance, need at least 30 bytes of trace data. The product is taken in
    // 64 bits so that a large count cannot wrap and pass.
    const std::uint32_t n = header.GetPacketCount();
    // Every record has its 10-byte record header.
    if (std::uint64_t(n) * serialfile::kPacketRecordHead > header.GetTraceDataSize())
        return Refuse(kSerialPacketCountText);

    // An empty trace keeps no blocks; otherwise the reply's layout is
    // checked as a file's is when it is opened, before anything is indexed.
    if (!n)
        header.SetBlockTableSize(0);
    std::string error;
    if (!header.CheckLayout(error))
        return Refuse(error);
    // The size is read from the header again and not from m, so an empty trace, whose table size
    // was just set to 0, copies no entries.
    std::vector<_SerialTraceIndexAndTime> blocks(header.GetBlockTableSize());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = _SerialTraceIndexAndTime::FromBytes(payload + serialfile::kTraceHeaderReplySize +
                                                        i * _SerialTraceIndexAndTime::kSize);
    // The loop below takes each block's first packet from the LastPacket before it, and FindBlock
    // searches by LastPacket, so the table is checked before either uses it.
    if (!CSerialTraceFileReader::CheckBlockTable(header, blocks, error))
        return Refuse(error);
    std::vector<_SerialTraceLaneInfo> lanes(blocks.size());
    std::uint32_t line = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        lanes[i].FirstLine = line;
        line += blocks[i].LaneLines;
        lanes[i].EndLine = line;
        lanes[i].FirstPacket = i ? blocks[i - 1].LastPacket + 1 : 0;
        lanes[i].EndPacket = blocks[i].LastPacket + 1;
    }
    if (!CSerialTraceFileReader::CheckLaneInfos(lanes, error))
        return Refuse(error);
    // One default element per block for now; BuildUploadLanes replaces them as the lane lines are
    // built.
    std::vector<_SerialTraceLineElement> elements(blocks.size());
    const std::uint32_t trigger = header.GetTriggerPosition();
    // n is tested first because back() on an empty table is undefined. The bound also means
    // FindBlock finds a block for the trigger further down, where a result of -1 would be cast to
    // a huge block number.
    if (n && trigger > blocks.back().LastPacket)
        return Refuse(kSerialTriggerText);
    {
        // fileLock_ is taken before viewLock_. Code that needs both must keep this order, or two
        // threads can wait for each other.
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        std::lock_guard<std::recursive_mutex> view(viewLock_);
        // The reply goes onto the live header, so times and stamps set
        // while it was being checked stay.
        CSerialTraceFileHeader& live = reader_.GetHeader();
        live.Init(payload);
        if (!n)
            live.SetBlockTableSize(0);
        // The local copy is refreshed from the live header, so the offsets and sizes used from
        // here on are the installed ones.
        header = live;
        // The temporary file now belongs to the reader; later writes reach it through GetFile or
        // GetPages.
        reader_.Attach(std::move(cacheFile_));
        // The three vectors are moved away here, so the code below must ask the reader for the
        // blocks.
        reader_.SetBlockTables(std::move(blocks), std::move(lanes), std::move(elements));
        layers_.Reset(header, reader_.GetBlocks());
        laneView_.Reset();
        // One flag per block, 0 until ProcessDataBlock has written that block.
        arrived_.assign(reader_.GetBlocks().size(), 0);
        headerReceived_ = true;
        model_ = model;
        BuildDefaultColumns(static_cast<int>(header.GetSamplingMode()));
        // The tables lie behind the data: the file reaches them at once, so
        // packets not yet uploaded read as Kind 0.
        CTraceFile* file = reader_.GetFile();
        if (!file->SetLength(header.GetTailOffset()) || !reader_.GetHeader().Write(file))
            return Refuse(file->GetErrorText());
        // Done before WriteBlockTables, because that one writes through these pages.
        reader_.GetPages()->Invalidate();
        if (!WriteBlockTables())
            return false;
    }
    // With no packets there is nothing to request: the trace is complete at once, and no block
    // index is made.
    if (n == 0) {
        SetComplete();
        PostTraceMessage(WM_TRACE_EMPTY);
        return true;
    }
    std::uint32_t first = 0;
    // Stays -1 when the trace has no further block to ask for; then only one request is sent.
    std::int64_t second = -1;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        const auto count = static_cast<std::uint32_t>(reader_.GetBlocks().size());
        blocks_ = std::make_unique<CTraceCachedInfo>(BlockIndexSize(count));
        // The trigger's block is fetched first, so the packets around the trigger are the first to
        // be seen.
        first = static_cast<std::uint32_t>(FindBlock(trigger));
        blocks_->MarkRequested(first);
        std::uint32_t f = 0, l = 0;
        // f is a sample index, which BlockOf turns into a block number. Only the last block found
        // is kept in second, so this loop goes with a kBlocksInFlight of at most 2.
        for (int i = 1; i < kBlocksInFlight && blocks_->GetNextMissingBlock(f, l); ++i) {
            second = CTraceCachedInfo::BlockOf(f);
            blocks_->MarkRequested(second);
        }
    }
    // Sent after fileLock_ is released and after the blocks are marked, so a quick reply finds its
    // block already marked as requested.
    if (!RequestBlock(first, message.GetBusType()))
        return false;
    if (second >= 0 && !RequestBlock(static_cast<std::uint32_t>(second), message.GetBusType()))
        return false;
    // The second figure adds up the data replies: 12 bytes of head per block, 12 bytes per packet,
    // and the records. With m 2, n 100 and 5,000 data bytes that is 24 + 1,200 + 5,000 = 6,224.
    AddProgress(serialfile::kHeaderSize, 12ull * m + header.GetTraceDataSize() + 12ull * n);
    UpdateProgress();
    return true;
}

// Binary search for the first block whose LastPacket is not below the packet, so LastPacket must
// rise from block to block. With last packets 9 and 14, packet 9 gives block 0, packet 10 gives
// block 1 and packet 15 gives -1.
std::int64_t CSerialTraceCache::FindBlock(std::uint32_t packet) const
{
    const auto& blocks = reader_.GetBlocks();
    auto it = std::lower_bound(blocks.begin(), blocks.end(), packet,
                               [](const _SerialTraceIndexAndTime& b, std::uint32_t p) { return b.LastPacket < p; });
    return it == blocks.end() ? -1 : it - blocks.begin();
}

// A block starts one packet after the end of the block before it; block 0 has none before it and
// takes its start from the header.
std::uint32_t CSerialTraceCache::BlockFirstPacket(std::uint32_t block) const
{
    return block ? reader_.GetBlocks()[block - 1].LastPacket + 1 : reader_.GetHeader().GetFirstSavedPacket();
}

// Matches the reply to a requested block, has ProcessDataBlock store it, and lets OnBlockCached
// ask for the next one. fileLock_ is held throughout, so two replies cannot be stored at the same
// time.
bool CSerialTraceCache::OnDataReply(CMessage& message)
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    // (an opened file's block index is its layer build's, not an upload's)
    if (!blocks_ || fromFile_)
        return Refuse(headerReceived_.load() ? kSerialBlockRefusedText : kSerialNoHeaderText);
    const std::uint8_t* payload = message.GetPayload();
    const std::uint64_t length = payload ? message.GetPayloadLength() : 0;
    // The head is three 32-bit values: packet count, first packet and data offset.
    if (length < 12)
        return Refuse(kSerialBlockLengthText);
    const std::uint32_t firstPacket = serialfile::LoadU32(payload + 4);
    const std::int64_t found = FindBlock(firstPacket);
    if (found < 0)
        return Refuse(kSerialBlockRefusedText);
    const auto block = static_cast<std::uint32_t>(found);
    // The reply must begin exactly at a block's first packet, and that block must be requested and
    // not yet cached. A block sent twice is therefore refused and not written again.
    if (firstPacket != BlockFirstPacket(block) || !blocks_->IsRequested(block) || blocks_->IsCached(block))
        return Refuse(kSerialBlockRefusedText);
    if (!ProcessDataBlock(payload, length, block))
        return false;

    const std::uint8_t replyBus = message.GetBusType();
    // The callback gets the next missing part as a sample index and converts it to a block number.
    // It reuses the bus type of this reply, captured by value.
    return OnBlockCached(block, length, [this, replyBus](std::uint32_t next, std::uint32_t) {
        return RequestBlock(static_cast<std::uint32_t>(CTraceCachedInfo::BlockOf(next)), replyBus);
    });
}

// Checks the whole reply before the first write, then stores records, links and infos, and builds
// the block's layers and lane lines last, from what has been stored.
bool CSerialTraceCache::ProcessDataBlock(const std::uint8_t* payload, std::uint64_t length, std::uint32_t block)
{
    if (!model_.load())
        return false;
    const CSerialTraceFileHeader& header = reader_.GetHeader();
    const std::uint32_t n = serialfile::LoadU32(payload);
    const std::uint32_t firstPacket = serialfile::LoadU32(payload + 4);
    const std::uint32_t dataOffset = serialfile::LoadU32(payload + 8);
    // Both ends count: first packet 10 and last packet 14 make 5 packets.
    const std::uint64_t expected = std::uint64_t(reader_.GetBlocks()[block].LastPacket) - firstPacket + 1;
    if (n != expected)
        return Refuse(kSerialBlockCountText);
    // Makes sure the per-packet arrays are there before the loop reads the lengths. The exact
    // length is only known once those are added up.
    if (length < 12 + 12ull * n)
        return Refuse(kSerialBlockLengthText);
    // Three arrays come before the records: 2 bytes of length word, 4 of idle time and 6 of link
    // record per packet. For 5 packets they start at bytes 12, 22 and 42, and the records at 72.
    const std::uint8_t* lengths = payload + 12;
    const std::uint8_t* idles = lengths + 2ull * n;
    const std::uint8_t* links = lengths + 6ull * n;
    const std::uint8_t* records = lengths + 12ull * n;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        // The low 15 bits are the symbol length; the top bit is a flag that goes to
        // ClassifyPacketKind below.
        const std::uint32_t symbols = serialfile::LoadU16(lengths + 2ull * i) & 0x7FFFu;
        if (symbols > kSerialMaxSymbolArea)
            return Refuse(kSerialPacketLengthText);
        total += serialfile::kPacketRecordHead + symbols;
    }
    // Must match exactly, so the record pointer in the loop below stays inside the payload.
    if (length != 12 + 12ull * n + total)
        return Refuse(kSerialBlockLengthText);
    if (std::uint64_t(dataOffset) + total > header.GetTraceDataSize())
        return Refuse(kSerialOutsideText);

    // Records go to the data section, infos and link records to their tables.
    CTracePageCache* pages = reader_.GetPages();
    std::vector<std::uint8_t> infos(std::size_t(n) * _SerialTracePacketInfo::kSize);
    // start is a place in the file, while a stored Offset leaves out the file header and adds
    // origin. With a data offset of 500 and an origin of 0, the first record lies at kHeaderSize +
    // 500 and its Offset is 500.
    const std::uint64_t origin = std::uint64_t(header.GetFirstSavedPacketOffset());
    const std::uint64_t start = serialfile::kHeaderSize + std::uint64_t(dataOffset);
    std::uint64_t position = start;
    const std::uint8_t* record = records;
    for (std::uint32_t i = 0; i < n; ++i) {
        // A stop in this loop leaves the file as it was, since the infos are still only in memory.
        if (IsStopRequested())
            return false;
        const std::uint16_t word = serialfile::LoadU16(lengths + 2ull * i);
        const std::uint32_t size = serialfile::kPacketRecordHead + (word & 0x7FFFu);
        _SerialTracePacketInfo info;
        info.Kind = serialkind::ClassifyPacketKind((word & 0x8000u) ? 1 : 0, size - serialfile::kPacketRecordHead,
                                                   record + serialfile::kPacketRecordHead, header.GetLinkWidth());
        info.Offset = static_cast<std::uint32_t>(position - serialfile::kHeaderSize + origin);
        info.IdleTime = serialfile::LoadU32(idles + 4ull * i);
        info.ToBytes(infos.data() + std::size_t(i) * _SerialTracePacketInfo::kSize);
        position += size;
        record += size;
    }
    // The records lie in the reply as in the file: one write for the block.
    if (IsStopRequested())
        return false;
    if (!pages->Write(start, records, static_cast<std::size_t>(total)))
        return Refuse(pages->GetErrorText());
    // The link and packet tables start at the first saved packet, so packet numbers are made
    // relative to it.
    const std::uint64_t index = firstPacket - header.GetFirstSavedPacket();
    if (!pages->Write(header.GetLinkTableOffset() + index * _SerialFilter_T::kSize, links,
                      std::size_t(n) * _SerialFilter_T::kSize) ||
        !pages->Write(header.GetPacketTableOffset() + index * _SerialTracePacketInfo::kSize, infos.data(),
                      infos.size()))
        return Refuse(pages->GetErrorText());
    // The next packet's offset ends this block's last record before its own
    // block arrives (only the offset: that block may be here already).
    if (index + n < header.GetPacketCount()) {
        std::uint8_t end[4];
        // After the loop, position lies just past the last record, which is where the next
        // packet's record begins.
        serialfile::StoreU32(end, static_cast<std::uint32_t>(position - serialfile::kHeaderSize + origin));
        if (!pages->Write(header.GetPacketTableOffset() + (index + n) * _SerialTracePacketInfo::kSize + 2, end,
                          sizeof end))
            return Refuse(pages->GetErrorText());
    }
    // Set only once records, links and infos are written, so a block whose write failed stays at
    // 0.
    arrived_[block] = 1;
    std::string error;
    if (!layers_.BuildBlock(*this, block, nullptr, error))
        return Refuse(error);
    return BuildUploadLanes(block);
}

// Builds the lane lines of a block just stored and keeps the results in the reader's header and
// tables. The caller holds fileLock_.
bool CSerialTraceCache::BuildUploadLanes(std::uint32_t block)
{
    const auto& lanes = reader_.GetLaneInfos();
    auto& elements = reader_.GetLineElements();
    // A block outside either table has no lanes to build and counts as success.
    if (block >= lanes.size() || block >= elements.size())
        return true;
    SerialLaneBuildResult result;
    std::string error;
    if (!BuildLaneLines(*this, LaneParams(), lanes[block], elements[block], true, block, uploadLanes_, result,
                        &error))
        return Refuse(error);
    CTracePageCache* pages = reader_.GetPages();
    CSerialTraceFileHeader& header = reader_.GetHeader();
    if (result.triggerSet)
        header.SetLaneTriggerPosition(result.laneTriggerPosition);
    if (result.elementSet && block > 0) {
        // The previous block's lines follow its element: a view's buffer
        // of them is built again.
        elements[block - 1] = result.previousElement;
        laneView_.Forget(block - 1);
        // Only the changed element is written, at its own place in the table, so file and memory
        // agree again.
        std::uint8_t bytes[_SerialTraceLineElement::kSize];
        elements[block - 1].ToBytes(bytes);
        if (!pages->Write(header.GetLineElementTableOffset() + std::uint64_t(block - 1) * sizeof bytes, bytes,
                          sizeof bytes))
            return Refuse(pages->GetErrorText());
    }
    return true;
}

// Turns each table into one byte buffer and writes it with a single call. An empty table counts as
// written, and the first failed write stops the rest.
bool CSerialTraceCache::WriteBlockTables()
{
    const CSerialTraceFileHeader& header = reader_.GetHeader();
    CTracePageCache* pages = reader_.GetPages();
    auto write = [pages](std::uint64_t offset, const auto& records) {
        using Record = typename std::decay_t<decltype(records)>::value_type;
        std::vector<std::uint8_t> bytes(records.size() * Record::kSize);
        for (std::size_t i = 0; i < records.size(); ++i)
            records[i].ToBytes(bytes.data() + i * Record::kSize);
        return bytes.empty() || pages->Write(offset, bytes.data(), bytes.size());
    };
    if (!write(header.GetBlockTableOffset(), reader_.GetBlocks()) ||
        !write(header.GetLaneTableOffset(), reader_.GetLaneInfos()) ||
        !write(header.GetLineElementTableOffset(), reader_.GetLineElements()))
        return Refuse(pages->GetErrorText());
    return true;
}
