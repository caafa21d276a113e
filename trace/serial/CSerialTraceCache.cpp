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

#include <unistd.h>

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
constexpr const char* kSerialOffsetText = "The trace file's packet table is not in file order";

constexpr std::uint32_t kSerialMaxSymbolArea = serialfile::kMaxPacketLength;

std::atomic<int> firstScreenWaitForTesting{0};

} // namespace

CSerialTraceCache::CSerialTraceCache() : CTraceCacheWorker("qb-serial-cache")
{
    SetProgress(0, 511);
}

CSerialTraceCache::~CSerialTraceCache()
{
    Shutdown();
}

bool CSerialTraceCache::Refuse(std::string text)
{
    SetErrorText(std::move(text));
    return false;
}

// ---- Taking a trace ------------------------------------------------------------------

bool CSerialTraceCache::CreateTemporaryCache()
{
    return BeginDownload(tracefiles::kSerialCachePrefix, serialfile::kHeaderSize);
}

void CSerialTraceCache::SetFirstScreenWaitForTesting(int ms)
{
    firstScreenWaitForTesting.store(ms);
}

bool CSerialTraceCache::OpenFile(const std::string& path)
{
    const int wait = firstScreenWaitForTesting.load();
    firstScreenWaitMs_ = wait > 0 ? wait : kFirstScreenWaitMs;
    if (!BeginLoad())
        return false;
    std::uint32_t linkWidth = 0;
    bool ok = false;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        std::lock_guard<std::recursive_mutex> view(viewLock_);
        CModelDefinition* model = model::GetModelDefinition(CModelDefinition::kBusPcie);
        if (!reader_.Open(path)) {
            SetErrorText(reader_.GetErrorText());
        } else if (!model) {
            // No PCI Express model: refused without a text.
            reader_.Close();
        } else {
            model_ = model;
            readOnlyFile_ = reader_.GetFile()->IsReadOnly();
            fromFile_ = true;
            path_ = path;
            SetTemporary(false);
            CSerialTraceTail& tail = reader_.GetTail();
            const int mode = static_cast<int>(reader_.GetHeader().GetSamplingMode());
            for (std::uint32_t v = 0; v < serialfile::kViewTypeCount; ++v)
                for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t)
                    BindPacketColumns(tail.Columns(v, t), *model, v, mode, t);
            linkWidth = reader_.GetHeader().GetLinkWidth();
            // Only the block positions here: the layers are sized and built
            // by the worker, block by block.
            layers_.PlaceBlocks(reader_.GetHeader(), reader_.GetBlocks());
            laneView_.Reset();
            const std::uint64_t blocks = reader_.GetBlocks().size();
            blocks_ = std::make_unique<CTraceCachedInfo>(BlockIndexSize(blocks));
            const std::uint64_t read = serialfile::kHeaderSize + 68 * blocks;
            SetProgress(read, read + _SerialTracePacketInfo::kSize * std::uint64_t(reader_.GetPacketCount()));
            ok = true;
        }
    }
    if (!ok)
        return FailLoad(1);
    UpdateProgress();
    // (the view reads its first lines now: the build begins after them)
    lastViewRead_.store(std::chrono::steady_clock::now().time_since_epoch().count());
    PostViewMessage(WM_TRACE_READY, linkWidth);
    SignalScan();
    return true;
}

bool CSerialTraceCache::RunScan()
{
    // An opened file: the layers are built block by block with the
    // upload's code (positions from the block table's line counts), the
    // view's block first, then forward, then backward; a block a view asks
    // for meanwhile goes next. Each block's packet table is checked first:
    // its offsets must not go back (a record's length is the next offset
    // minus its own). The packet lock is held for one block at a time.
    if (!fromFile_ || IsComplete())
        return true;
    YieldToViews();
    CSerialTraceFileHeader header;
    std::vector<_SerialTraceIndexAndTime> blocks;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        if (!reader_.IsOpen() || !blocks_)
            return true;
        header = reader_.GetHeader();
        blocks = reader_.GetBlocks();
    }
    // Sized off the packet lock: readers meanwhile find the layers empty.
    CSerialTraceLayers sized;
    sized.Reset(header, blocks);
    std::int64_t first = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        layers_ = std::move(sized);
        arrived_.assign(blocks.size(), 0);
        // (a view position outside the saved packets is clamped into them)
        const std::uint32_t view = std::clamp(header.GetViewPosition(), header.GetFirstSavedPacket(),
                                              std::max(header.GetFirstSavedPacket(), header.GetLastSavedPacket()));
        first = blocks.empty() ? -1 : std::max<std::int64_t>(FindBlock(view), 0);
    }
    // (a held build waits after the view's block, counted from there)
    std::chrono::steady_clock::time_point heldUntil{};
    for (std::int64_t block = first; block >= 0;) {
        if (block != first && holdBuild_.load() && blocks_->GetWantedBlock() < 0) {
            WaitWhileHeld(heldUntil);
            if (IsStopRequested())
                return true;
            // A block a view asked for meanwhile goes first.
            std::lock_guard<std::recursive_mutex> guard(fileLock_);
            std::uint32_t f = 0, l = 0;
            block = blocks_->GetNextMissingBlock(f, l) ? CTraceCachedInfo::BlockOf(f) : -1;
            if (block < 0)
                break;
        }
        YieldToViews();
        if (IsStopRequested())
            return true;
        bool wanted = false;
        std::uint64_t packets = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(fileLock_);
            blocks_->MarkRequested(block);
            const auto b = static_cast<std::uint32_t>(block);
            if (!CheckBlockOffsets(b))
                return false;
            std::string error;
            arrived_[b] = 1;
            // (the file's packets are all there: a block's lines that reach
            // into blocks not built yet are whole at once)
            if (!layers_.BuildBlock(*this, b, nullptr, error))
                return Refuse(error.empty() ? std::string(serialfile::kTruncatedText) : error);
            packets = layers_.GetBlockEnd(b) - layers_.GetBlockFirst(b);
            wanted = blocks_->IsWanted(block);
            blocks_->MarkCached(block);
            std::uint32_t f = 0, l = 0;
            block = blocks_->GetNextMissingBlock(f, l) ? CTraceCachedInfo::BlockOf(f) : -1;
        }
        if (wanted)
            PostViewMessage(WM_TRACE_BLOCK_CACHED);
        if (heldUntil == std::chrono::steady_clock::time_point{})
            heldUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(firstScreenWaitMs_);
        AddProgress(packets * _SerialTracePacketInfo::kSize, 0);
        UpdateProgress();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        blocks_.reset();
    }
    SetComplete();
    PostTraceMessage(WM_TRACE_LOADED);
    return true;
}

bool CSerialTraceCache::CheckBlockOffsets(std::uint32_t block)
{
    const std::uint32_t first = layers_.GetBlockFirst(block);
    const std::uint32_t end = layers_.GetBlockEnd(block);
    constexpr std::uint32_t kStep = 4096;
    std::vector<_SerialTracePacketInfo> infos;
    std::uint32_t previous = 0;
    const std::uint32_t from = first ? first - 1 : 0;   // the packet before the block
    for (std::uint32_t at = from; at < end; at += kStep) {
        const std::uint32_t count = std::min(kStep, end - at);
        infos.clear();   // (the range is appended)
        if (!reader_.GetPacketTable().GetRange(at, count, infos))
            return Refuse(reader_.GetPages() && !reader_.GetPages()->GetErrorText().empty()
                              ? reader_.GetPages()->GetErrorText()
                              : std::string(serialfile::kTruncatedText));
        for (std::uint32_t i = 0; i < count; ++i) {
            if (at + i > from && infos[i].Offset < previous)
                return Refuse(kSerialOffsetText);
            previous = infos[i].Offset;
        }
    }
    return true;
}

std::uint32_t CSerialTraceCache::BlockIndexSize(std::uint64_t blocks)
{
    // The block index counts in blocks of kBlockSamples "samples".
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(blocks * CTraceCachedInfo::kBlockSamples, 0xFFFFFFFFu));
}

// ---- Replies -------------------------------------------------------------------------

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
    reader_.GetPages()->Invalidate();
    return true;
}

bool CSerialTraceCache::RequestBlock(std::uint32_t block, std::uint8_t busType)
{
    std::uint8_t payload[4];
    serialfile::StoreU32(payload, block);
    if (!SendDeviceMessage(HOST_CMD_TRACE_305, busType, sizeof payload, payload))
        return Refuse(kSendFailedText);
    return true;
}

bool CSerialTraceCache::OnHeaderReply(CMessage& message)
{
    if (headerReceived_.load() || fromFile_ || !cacheFile_)
        return Refuse(kSerialHeaderTwiceText);
    const std::uint8_t* payload = message.GetPayload();
    const std::uint64_t length = payload ? message.GetPayloadLength() : 0;
    if (length < serialfile::kTraceHeaderReplySize)
        return Refuse(kSerialHeaderShortText);
    // Checked on a copy; the live header takes the reply below.
    CSerialTraceFileHeader header = GetHeader();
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
    std::vector<_SerialTraceIndexAndTime> blocks(header.GetBlockTableSize());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = _SerialTraceIndexAndTime::FromBytes(payload + serialfile::kTraceHeaderReplySize +
                                                        i * _SerialTraceIndexAndTime::kSize);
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
    std::vector<_SerialTraceLineElement> elements(blocks.size());
    const std::uint32_t trigger = header.GetTriggerPosition();
    if (n && trigger > blocks.back().LastPacket)
        return Refuse(kSerialTriggerText);
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        std::lock_guard<std::recursive_mutex> view(viewLock_);
        // The reply goes onto the live header, so times and stamps set
        // while it was being checked stay.
        CSerialTraceFileHeader& live = reader_.GetHeader();
        live.Init(payload);
        if (!n)
            live.SetBlockTableSize(0);
        header = live;
        reader_.Attach(std::move(cacheFile_));
        reader_.SetBlockTables(std::move(blocks), std::move(lanes), std::move(elements));
        layers_.Reset(header, reader_.GetBlocks());
        laneView_.Reset();
        arrived_.assign(reader_.GetBlocks().size(), 0);
        headerReceived_ = true;
        model_ = model;
        BuildDefaultColumns(static_cast<int>(header.GetSamplingMode()));
        // The tables lie behind the data: the file reaches them at once, so
        // packets not yet uploaded read as Kind 0.
        CTraceFile* file = reader_.GetFile();
        if (!file->SetLength(header.GetTailOffset()) || !reader_.GetHeader().Write(file))
            return Refuse(file->GetErrorText());
        reader_.GetPages()->Invalidate();
        if (!WriteBlockTables())
            return false;
    }
    if (n == 0) {
        SetComplete();
        PostTraceMessage(WM_TRACE_EMPTY);
        return true;
    }
    std::uint32_t first = 0;
    std::int64_t second = -1;
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        const auto count = static_cast<std::uint32_t>(reader_.GetBlocks().size());
        blocks_ = std::make_unique<CTraceCachedInfo>(BlockIndexSize(count));
        first = static_cast<std::uint32_t>(FindBlock(trigger));
        blocks_->MarkRequested(first);
        std::uint32_t f = 0, l = 0;
        for (int i = 1; i < kBlocksInFlight && blocks_->GetNextMissingBlock(f, l); ++i) {
            second = CTraceCachedInfo::BlockOf(f);
            blocks_->MarkRequested(second);
        }
    }
    if (!RequestBlock(first, message.GetBusType()))
        return false;
    if (second >= 0 && !RequestBlock(static_cast<std::uint32_t>(second), message.GetBusType()))
        return false;
    AddProgress(serialfile::kHeaderSize, 12ull * m + header.GetTraceDataSize() + 12ull * n);
    UpdateProgress();
    return true;
}

std::int64_t CSerialTraceCache::FindBlock(std::uint32_t packet) const
{
    const auto& blocks = reader_.GetBlocks();
    auto it = std::lower_bound(blocks.begin(), blocks.end(), packet,
                               [](const _SerialTraceIndexAndTime& b, std::uint32_t p) { return b.LastPacket < p; });
    return it == blocks.end() ? -1 : it - blocks.begin();
}

std::uint32_t CSerialTraceCache::BlockFirstPacket(std::uint32_t block) const
{
    return block ? reader_.GetBlocks()[block - 1].LastPacket + 1 : reader_.GetHeader().GetFirstSavedPacket();
}

bool CSerialTraceCache::OnDataReply(CMessage& message)
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    // (an opened file's block index is its layer build's, not an upload's)
    if (!blocks_ || fromFile_)
        return Refuse(headerReceived_.load() ? kSerialBlockRefusedText : kSerialNoHeaderText);
    const std::uint8_t* payload = message.GetPayload();
    const std::uint64_t length = payload ? message.GetPayloadLength() : 0;
    if (length < 12)
        return Refuse(kSerialBlockLengthText);
    const std::uint32_t firstPacket = serialfile::LoadU32(payload + 4);
    const std::int64_t found = FindBlock(firstPacket);
    if (found < 0)
        return Refuse(kSerialBlockRefusedText);
    const auto block = static_cast<std::uint32_t>(found);
    if (firstPacket != BlockFirstPacket(block) || !blocks_->IsRequested(block) || blocks_->IsCached(block))
        return Refuse(kSerialBlockRefusedText);
    if (!ProcessDataBlock(payload, length, block))
        return false;

    const std::uint8_t replyBus = message.GetBusType();
    return OnBlockCached(block, length, [this, replyBus](std::uint32_t next, std::uint32_t) {
        return RequestBlock(static_cast<std::uint32_t>(CTraceCachedInfo::BlockOf(next)), replyBus);
    });
}

bool CSerialTraceCache::ProcessDataBlock(const std::uint8_t* payload, std::uint64_t length, std::uint32_t block)
{
    if (!model_.load())
        return false;
    const CSerialTraceFileHeader& header = reader_.GetHeader();
    const std::uint32_t n = serialfile::LoadU32(payload);
    const std::uint32_t firstPacket = serialfile::LoadU32(payload + 4);
    const std::uint32_t dataOffset = serialfile::LoadU32(payload + 8);
    const std::uint64_t expected = std::uint64_t(reader_.GetBlocks()[block].LastPacket) - firstPacket + 1;
    if (n != expected)
        return Refuse(kSerialBlockCountText);
    if (length < 12 + 12ull * n)
        return Refuse(kSerialBlockLengthText);
    const std::uint8_t* lengths = payload + 12;
    const std::uint8_t* idles = lengths + 2ull * n;
    const std::uint8_t* links = lengths + 6ull * n;
    const std::uint8_t* records = lengths + 12ull * n;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t symbols = serialfile::LoadU16(lengths + 2ull * i) & 0x7FFFu;
        if (symbols > kSerialMaxSymbolArea)
            return Refuse(kSerialPacketLengthText);
        total += serialfile::kPacketRecordHead + symbols;
    }
    if (length != 12 + 12ull * n + total)
        return Refuse(kSerialBlockLengthText);
    if (std::uint64_t(dataOffset) + total > header.GetTraceDataSize())
        return Refuse(kSerialOutsideText);

    // Records go to the data section, infos and link records to their tables.
    CTracePageCache* pages = reader_.GetPages();
    std::vector<std::uint8_t> infos(std::size_t(n) * _SerialTracePacketInfo::kSize);
    const std::uint64_t origin = std::uint64_t(header.GetFirstSavedPacketOffset());
    std::uint64_t position = serialfile::kHeaderSize + std::uint64_t(dataOffset);
    const std::uint8_t* record = records;
    for (std::uint32_t i = 0; i < n; ++i) {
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
        if (!pages->Write(position, record, size))
            return Refuse(pages->GetErrorText());
        position += size;
        record += size;
    }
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
        serialfile::StoreU32(end, static_cast<std::uint32_t>(position - serialfile::kHeaderSize + origin));
        if (!pages->Write(header.GetPacketTableOffset() + (index + n) * _SerialTracePacketInfo::kSize + 2, end,
                          sizeof end))
            return Refuse(pages->GetErrorText());
    }
    arrived_[block] = 1;
    std::string error;
    if (!layers_.BuildBlock(*this, block, nullptr, error))
        return Refuse(error);
    return BuildUploadLanes(block);
}

SerialLaneParams CSerialTraceCache::LaneParams() const
{
    const CSerialTraceFileHeader& h = reader_.GetHeader();
    SerialLaneParams params;
    params.majorVersion = h.GetMajorVersion();
    params.linkWidth = h.GetLinkWidth();
    params.firstSaved = h.GetFirstSavedPacket();
    params.lastSaved = h.GetLastSavedPacket();
    params.triggerPacket = h.GetPacketCount() ? std::int64_t(h.GetTriggerPosition()) : -1;
    const auto& lanes = reader_.GetLaneInfos();
    params.firstLineOfFile = lanes.empty() ? 0 : lanes.front().FirstLine;
    return params;
}

bool CSerialTraceCache::BuildUploadLanes(std::uint32_t block)
{
    const auto& lanes = reader_.GetLaneInfos();
    auto& elements = reader_.GetLineElements();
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
        std::uint8_t bytes[_SerialTraceLineElement::kSize];
        elements[block - 1].ToBytes(bytes);
        if (!pages->Write(header.GetLineElementTableOffset() + std::uint64_t(block - 1) * sizeof bytes, bytes,
                          sizeof bytes))
            return Refuse(pages->GetErrorText());
    }
    return true;
}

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

// ---- Packets ---------------------------------------------------------------------------

std::uint32_t CSerialTraceCache::GetPacketCount() const
{
    return reader_.GetPacketCount();
}

bool CSerialTraceCache::IsPacketAvailable(std::uint32_t index) const
{
    if (!reader_.IsOpen() || index >= reader_.GetPacketCount())
        return false;
    if (fromFile_ || IsComplete())
        return true;
    // During an upload a packet is there once its block is (its Kind may be 0).
    const std::int64_t block = FindBlock(index + reader_.GetHeader().GetFirstSavedPacket());
    return block >= 0 && std::size_t(block) < arrived_.size() && arrived_[std::size_t(block)];
}

bool CSerialTraceCache::GetPacketInfo(std::uint32_t index, _SerialTracePacketInfo& info) const
{
    return IsPacketAvailable(index) && reader_.GetPacketInfo(index, info);
}

bool CSerialTraceCache::GetPacketLink(std::uint32_t index, _SerialFilter_T& link) const
{
    return IsPacketAvailable(index) && reader_.GetPacketLink(index, link);
}

bool CSerialTraceCache::ReadPacketRecord(std::uint32_t index, std::vector<std::uint8_t>& record,
                                         std::string* error) const
{
    if (!IsPacketAvailable(index)) {
        if (error)
            error->clear();
        return false;
    }
    return reader_.ReadPacketRecord(index, record, error);
}

bool CSerialTraceCache::IsPacketAvailable(std::uint32_t index)
{
    if (IsComplete())
        return true;
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return static_cast<const CSerialTraceCache*>(this)->IsPacketAvailable(index);
}

std::int64_t CSerialTraceCache::FindLayerBlock(std::uint64_t line, int indexKind) const
{
    const std::uint32_t count = layers_.GetBlockCount();
    auto position = [&](std::uint32_t block) {
        switch (indexKind) {
        case kSplitLine: return layers_.GetSplitPosition(block);
        case kLinkLine: return layers_.GetLinkPosition(block);
        default: return layers_.GetDataPosition(block);
        }
    };
    // The last block whose first line is at or before the line.
    std::uint32_t lo = 0, hi = count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (position(mid) <= line)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? -1 : std::int64_t(lo) - 1;
}

void CSerialTraceCache::Prioritize(std::int64_t block)
{
    if (blocks_ && block >= 0 && !blocks_->IsCached(block))
        blocks_->SetWanted(block);
}

std::unique_lock<std::recursive_mutex> CSerialTraceCache::LockForView()
{
    viewsWaiting_.fetch_add(1);
    std::unique_lock<std::recursive_mutex> lock(fileLock_);
    viewsWaiting_.fetch_sub(1);
    lastViewRead_.store(std::chrono::steady_clock::now().time_since_epoch().count());
    return lock;
}

void CSerialTraceCache::YieldToViews()
{
    // A view reading a screenful of lines goes first: the build waits while
    // a view waits for the packet lock or read within the last kViewQuiet,
    // for kViewTurn at most per block (a view that never stops reading
    // still lets the build go on), so a view waits for one block at most.
    using Clock = std::chrono::steady_clock;
    constexpr auto kViewQuiet = std::chrono::microseconds(200);
    constexpr auto kViewTurn = std::chrono::milliseconds(1);
    const auto until = Clock::now() + kViewTurn;
    for (auto now = Clock::now(); now < until && !IsStopRequested(); now = Clock::now()) {
        const Clock::time_point last{Clock::duration(lastViewRead_.load())};
        if (viewsWaiting_.load() == 0 && now - last >= kViewQuiet)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void CSerialTraceCache::WaitWhileHeld(std::chrono::steady_clock::time_point until)
{
    using Clock = std::chrono::steady_clock;
    while (holdBuild_.load() && !IsStopRequested() && blocks_->GetWantedBlock() < 0) {
        if (Clock::now() >= until) {
            holdBuild_.store(false);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool CSerialTraceCache::GetPacketData(std::uint32_t index, int indexKind, void* buffer, PacketData& out,
                                      std::string* error)
{
    out = PacketData{};
    std::string ignored;
    std::string& text = error ? *error : ignored;
    text.clear();
    if (!buffer || indexKind < kPacketIndex || indexKind > kDataLine)
        return false;
    const auto guard = LockForView();
    if (!reader_.IsOpen())
        return false;
    const CSerialTraceCache& self = *this;
    std::uint32_t packet = index;
    if (indexKind != kPacketIndex) {
        // A line of a layer view: its packet (an empty line or one past the
        // layer has none; during an upload its block then goes next).
        std::int64_t mapped = -1;
        if (indexKind == kDataLine) {
            const auto& data = layers_.GetDataView();
            if (index < data.size() && data[index] != 0xFFFFFFFFu)
                mapped = data[index];
        } else {
            const auto& layer = indexKind == kSplitLine ? layers_.GetSplitLayer() : layers_.GetLinkLayer();
            if (index < layer.size() && layer[index].Packet >= 0) {
                mapped = layer[index].Packet;
                out.layer = layer[index].Layer;
            }
        }
        if (mapped < 0 || mapped >= std::int64_t(reader_.GetPacketCount())) {
            if (blocks_)
                Prioritize(FindLayerBlock(index, indexKind));
            return false;
        }
        packet = static_cast<std::uint32_t>(mapped);
    }
    if (packet >= reader_.GetPacketCount())
        return false;
    if (!self.IsPacketAvailable(packet)) {
        // Not uploaded yet: its block goes next.
        Prioritize(FindBlock(packet + reader_.GetHeader().GetFirstSavedPacket()));
        return false;
    }
    _SerialTracePacketInfo info;
    if (!reader_.GetPacketInfo(packet, info) || !reader_.GetPacketLink(packet, out.link)) {
        text = ReadErrorText();
        return false;
    }
    out.kind = info.Kind;
    out.idleTime = info.IdleTime;
    // A damaged table (offsets going back, outside the data, a record too
    // long for the callers' buffer) gives nothing.
    std::uint64_t position = 0;
    std::uint32_t size = 0;
    if (!reader_.GetPacketRecordRange(packet, position, size, &text)) {
        if (text.empty())
            text = serialfile::kTruncatedText;
        return false;
    }
    out.recordLength = size;
    out.symbolCount = size * 8 / 10 - 8;
    if (!reader_.GetPages()->Read(position, buffer, size)) {
        text = ReadErrorText();
        return false;
    }
    return true;
}

bool CSerialTraceCache::GetPacketInfos(std::uint32_t index, std::uint32_t count,
                                       std::vector<_SerialTracePacketInfo>& out, std::string& error)
{
    error.clear();
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    if (!reader_.IsOpen())
        return false;
    const CSerialTraceCache& self = *this;
    if (count == 0)
        return true;
    if (index >= reader_.GetPacketCount() || count > reader_.GetPacketCount() - index)
        return false;
    for (std::uint32_t i = 0; !IsComplete() && i < count; ++i)
        if (!self.IsPacketAvailable(index + i)) {
            // Not uploaded yet: its block goes next.
            Prioritize(FindBlock(index + i + reader_.GetHeader().GetFirstSavedPacket()));
            return false;
        }
    if (!reader_.GetPacketTable().GetRange(index, count, out)) {
        error = ReadErrorText();
        return false;
    }
    return true;
}

std::string CSerialTraceCache::ReadErrorText() const
{
    const CTracePageCache* pages = reader_.GetPages();
    return pages && !pages->GetErrorText().empty() ? pages->GetErrorText() : std::string(serialfile::kTruncatedText);
}

SerialLaneLine_T CSerialTraceCache::GetLaneLine(std::int64_t line)
{
    const auto guard = LockForView();
    if (!reader_.IsOpen())
        return SerialLaneLine_T{};
    return laneView_.GetLaneLine(line, *this, LaneParams(), reader_.GetLaneInfos(), reader_.GetLineElements(),
                                 [this](std::uint32_t block) { Prioritize(block); });
}

// ---- Header, columns, bookmarks, run information --------------------------------------

CSerialTraceFileHeader CSerialTraceCache::GetHeader()
{
    const auto guard = LockForView();
    return reader_.GetHeader();
}

std::string CSerialTraceCache::GetPath()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return path_;
}

std::uint32_t CSerialTraceCache::GetBlockCount()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return static_cast<std::uint32_t>(reader_.GetBlocks().size());
}

std::uint32_t CSerialTraceCache::GetDataRowCount()
{
    const auto guard = LockForView();
    const std::uint64_t size = layers_.GetDataView().size();
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

std::int64_t CSerialTraceCache::GetDataRowPacket(std::uint32_t row)
{
    const auto guard = LockForView();
    const auto& data = layers_.GetDataView();
    if (row >= data.size() || data[row] == 0xFFFFFFFFu)
        return -1;
    return data[row];
}

std::uint64_t CSerialTraceCache::GetLayerLineCount(int indexKind)
{
    const auto guard = LockForView();
    if (indexKind == kSplitLine)
        return layers_.GetSplitLayer().size();
    if (indexKind == kLinkLine)
        return layers_.GetLinkLayer().size();
    return 0;
}

bool CSerialTraceCache::CopyLayerLines(int indexKind, std::uint64_t first, std::uint64_t count,
                                       std::vector<_SerialRemap_T>& out)
{
    if (indexKind != kSplitLine && indexKind != kLinkLine)
        return false;
    const auto guard = LockForView();
    const auto& layer = indexKind == kSplitLine ? layers_.GetSplitLayer() : layers_.GetLinkLayer();
    if (first > layer.size() || count > layer.size() - first)
        return false;
    out.reserve(out.size() + count);
    for (std::uint64_t i = first; i < first + count; ++i)
        out.push_back(layer[i]);
    return true;
}

std::int64_t CSerialTraceCache::FindLaneBlock(std::uint32_t packetNumber, _SerialTraceLaneInfo& info)
{
    const auto guard = LockForView();
    const auto& lanes = reader_.GetLaneInfos();
    // The first block whose last packet (EndPacket - 1) is at or above the packet.
    std::size_t low = 0, high = lanes.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (std::uint64_t(lanes[mid].EndPacket) <= packetNumber)
            low = mid + 1;
        else
            high = mid;
    }
    if (low >= lanes.size())
        return -1;
    info = lanes[low];
    return static_cast<std::int64_t>(low);
}

std::int64_t CSerialTraceCache::GetFirstLaneLine()
{
    const auto guard = LockForView();
    const auto& lanes = reader_.GetLaneInfos();
    return lanes.empty() ? 0 : lanes.front().FirstLine;
}

void CSerialTraceCache::BuildDefaultColumns(int samplingMode)
{
    ResetPacketFields(1, 4, samplingMode);
}

CTraceColumnSet* CSerialTraceCache::GetPacketFields(std::uint32_t viewType, std::uint32_t packetType)
{
    if (viewType >= serialfile::kViewTypeCount || packetType >= serialfile::kPacketTypeCount)
        return nullptr;
    return &reader_.GetTail().Columns(viewType, packetType);
}

bool CSerialTraceCache::InsertPacketField(std::uint32_t position, CTraceField* field, std::uint32_t viewType,
                                          std::uint32_t packetType)
{
    std::unique_ptr<CTraceField> owned(field);
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CTraceColumnSet* columns = GetPacketFields(viewType, packetType);
    if (!owned || !columns)
        return false;
    return columns->Insert(position, std::move(owned));
}

void CSerialTraceCache::ClearPacketFields(std::uint32_t viewType)
{
    if (viewType >= serialfile::kViewTypeCount)
        return;
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t)
        reader_.GetTail().Columns(viewType, t).Clear();
}

void CSerialTraceCache::ResetPacketFields(std::uint32_t firstViewType, std::uint32_t lastViewType, int samplingMode)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CModelDefinition* model = model_.load();
    for (std::uint32_t v = firstViewType; v <= lastViewType && v < serialfile::kViewTypeCount; ++v) {
        ClearPacketFields(v);
        for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t) {
            const CFieldDefinitionArray* defaults =
                model ? model->GetDefaultTraceFields(static_cast<int>(v), samplingMode, static_cast<int>(t)) : nullptr;
            if (!defaults)
                continue;
            for (CFieldDefinition* d : *defaults) {
                auto column = std::make_unique<CTraceField>();
                column->Init(d, 0);
                reader_.GetTail().Columns(v, t).Append(std::move(column));
            }
        }
    }
}

int CSerialTraceCache::SerializeTemplate(plat::Archive& ar)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CSerialTraceTail& tail = reader_.GetTail();
    constexpr std::uint32_t kFirstView = 1, kLastView = 3;
    if (ar.IsStoring()) {
        ar << std::uint32_t(3) << tail.runWord1;
        for (std::uint32_t v = kFirstView; v <= kLastView; ++v)
            for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t)
                tail.Columns(v, t).Serialize(ar);
        return 0;
    }
    CModelDefinition* model = model_.load();
    if (!model)
        return -1;
    std::uint32_t version = 0, subSetup = 0;
    ar >> version;
    if (version < 1 || version > 3)
        return -1;
    ar >> subSetup;
    if (subSetup != tail.runWord1)
        return -2;
    std::vector<CTraceColumnSet> loaded(std::size_t(kLastView - kFirstView + 1) * serialfile::kPacketTypeCount);
    for (auto& set : loaded)
        set.Serialize(ar);
    const int mode = static_cast<int>(reader_.GetHeader().GetSamplingMode());
    std::size_t i = 0;
    for (std::uint32_t v = kFirstView; v <= kLastView; ++v) {
        for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t, ++i) {
            CTraceColumnSet& set = loaded[i];
            BindPacketColumns(set, *model, v, mode, t);
            tail.Columns(v, t) = std::move(set);
        }
    }
    return 0;
}

void CSerialTraceCache::BindPacketColumns(CTraceColumnSet& columns, const CModelDefinition& model,
                                          std::uint32_t viewType, int samplingMode, std::uint32_t packetType)
{
    const int v = static_cast<int>(viewType), t = static_cast<int>(packetType);
    for (CTraceField* column : columns.GetColumns()) {
        CFieldDefinition* d = model.FindFieldDefinition(v, samplingMode, column->GetName(), t);
        if (!d)
            d = model.FindFieldDefinition(v, samplingMode, packetType == 24 ? "LinkChange" : "EXT0", t);
        column->SetDefinition(d);
    }
}

bool CSerialTraceCache::GetBookmarks(std::uint32_t set, std::vector<std::uint32_t>& list,
                                     std::map<std::uint32_t, std::string>& texts)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return false;
    const CSerialTraceTail& tail = reader_.GetTail();
    list = tail.bookmarks[set];
    texts.clear();
    for (std::uint32_t index : list) {
        auto it = tail.bookmarkComments.find(index);
        if (it != tail.bookmarkComments.end())
            texts[index] = it->second;
    }
    return true;
}

void CSerialTraceCache::AddBookmark(std::uint32_t set, std::uint32_t index, const std::string* text)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return;
    CSerialTraceTail& tail = reader_.GetTail();
    auto& list = tail.bookmarks[set];
    auto it = std::upper_bound(list.begin(), list.end(), index);
    if (it == list.begin() || *(it - 1) != index)
        list.insert(it, index);
    if (text)
        tail.bookmarkComments[index] = *text;
}

void CSerialTraceCache::RemoveBookmark(std::uint32_t set, std::uint32_t index)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return;
    CSerialTraceTail& tail = reader_.GetTail();
    auto& list = tail.bookmarks[set];
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
    tail.bookmarkComments.erase(index);
}

int CSerialTraceCache::ToggleBookmark(std::uint32_t set, std::uint32_t index, const std::string* text)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return 0;
    const auto& list = reader_.GetTail().bookmarks[set];
    if (std::find(list.begin(), list.end(), index) != list.end()) {
        RemoveBookmark(set, index);
        return 0;
    }
    AddBookmark(set, index, text);
    return 1;
}

void CSerialTraceCache::SetBookmarks(std::uint32_t set, const std::vector<std::uint32_t>& list,
                                     const std::map<std::uint32_t, std::string>& texts)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return;
    ClearBookmarks(set);
    CSerialTraceTail& tail = reader_.GetTail();
    for (std::uint32_t index : list) {
        tail.bookmarks[set].push_back(index);
        auto it = texts.find(index);
        if (it != texts.end())
            tail.bookmarkComments[index] = it->second;
    }
}

void CSerialTraceCache::ClearBookmarks(std::uint32_t set)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return;
    CSerialTraceTail& tail = reader_.GetTail();
    for (std::uint32_t index : tail.bookmarks[set])
        tail.bookmarkComments.erase(index);
    tail.bookmarks[set].clear();
}

CSetup* CSerialTraceCache::GetRunInfo(std::uint32_t& subSetup, std::uint32_t& sequencer, std::uint32_t& eventsValue)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CSerialTraceTail& tail = reader_.GetTail();
    subSetup = tail.runWord1;
    sequencer = tail.runWord2;
    eventsValue = tail.runWord3;
    return &tail.setup;
}

void CSerialTraceCache::SetRunInfo(const CSetup* setup, std::uint32_t subSetup, std::uint32_t sequencer,
                                   std::uint32_t eventsValue)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CSerialTraceTail& tail = reader_.GetTail();
    if (setup)
        tail.setup = *setup;
    tail.runWord1 = subSetup;
    tail.runWord2 = sequencer;
    tail.runWord3 = eventsValue;
}

void CSerialTraceCache::GetFileNames(std::string& first, std::string& second)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    first = reader_.GetTail().fileName1;
    second = reader_.GetTail().fileName2;
}

void CSerialTraceCache::SetFileNames(const std::string& first, const std::string& second)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    reader_.GetTail().fileName1 = first;
    reader_.GetTail().fileName2 = second;
}

std::vector<CAddrMnemonic> CSerialTraceCache::GetFileMnemonics()
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    return reader_.GetTail().mnemonics;
}

// ---- The end ---------------------------------------------------------------------------

void CSerialTraceCache::ReleaseTrace()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    blocks_.reset();
    laneView_.Reset();
    const std::string path = path_;
    reader_.Close();
    cacheFile_.reset();
    for (auto& set : reader_.GetTail().columns)
        set.Clear();
    model_ = nullptr;
    RemoveTemporaryFile(path);
}
