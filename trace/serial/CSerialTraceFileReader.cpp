/*
 * Opens a serial trace file, checks it and serves its packets by index. Open validates the id, the
 * header, the per-block tables and the tail in local objects and moves them into the members once
 * all have passed; an upload's cache file comes in through Attach instead. The per-block tables
 * are held in memory, while packet entries, links and records are read on demand, either through
 * the page cache or, for walks over the whole trace, directly from the file. A packet's record has
 * no stored length here: it ends where the next packet's record begins.
 */
#include "trace/serial/CSerialTraceFileReader.h"

#include "platform/Files.h"
#include "trace/TraceObjectSupport.h"
#include "platform/Text.h"

#include <algorithm>
#include <unistd.h>

namespace {

// Appends count table entries read from offset on, a chunk at a time.
template <class Entry>
bool AppendEntriesAt(CTraceFile& file, std::uint64_t offset, std::uint32_t count, std::vector<Entry>& out)
{
    constexpr std::uint32_t kChunk = 4096;
    // Sized for one chunk or for count if that is smaller: 10,000 entries are read as 4096, 4096
    // and 1808. A count of 0 reads nothing and succeeds. When a later chunk fails, the entries of
    // the earlier ones stay in out.
    std::vector<std::uint8_t> bytes(std::size_t(std::min(count, kChunk)) * Entry::kSize);
    out.reserve(out.size() + count);
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t take = std::min(count - done, kChunk);
        if (!file.ReadAt(offset + std::uint64_t(done) * Entry::kSize, bytes.data(), std::size_t(take) * Entry::kSize))
            return false;
        for (std::uint32_t k = 0; k < take; ++k)
            out.push_back(Entry::FromBytes(bytes.data() + std::size_t(k) * Entry::kSize));
        done += take;
    }
    return true;
}

// Reads count entries of a per-block table at offset (count checked against
// the file before).
template <class Entry>
bool ReadSerialBlockTable(CTraceFile& file, std::uint64_t offset, std::uint32_t count, std::vector<Entry>& out,
                          std::string& error)
{
    out.clear();
    if (!AppendEntriesAt(file, offset, count, out)) {
        // A failed read for which the file has no text is reported as a truncated file.
        error = file.GetErrorText().empty() ? std::string(serialfile::kTruncatedText) : file.GetErrorText();
        return false;
    }
    return true;
}

} // namespace

// The text is taken by value, so it outlives whatever Close releases, and it is stored after
// Close. The constant false lets callers return the call directly.
bool CSerialTraceFileReader::Fail(std::string text)
{
    Close();
    error_ = std::move(text);
    return false;
}

// A file that was open before is closed first, so a failed Open leaves the reader closed and does
// not return to the old file.
bool CSerialTraceFileReader::Open(const std::string& path)
{
    Close();
    error_.clear();
    if (path.empty())
        return Fail(serialfile::kFileNameEmptyText);
    if (!plat::PathExists(path))
        return Fail(plat::Format(serialfile::kFileMissingFormat, path.c_str()));
    // A file without write permission opens read-only, also for root.
    const bool writable = !traceobject::IsFileReadOnly(path);
    auto file = std::make_unique<CTraceFile>();
    if (!file->Open(path, (writable ? CTraceFile::kReadWrite : CTraceFile::kRead) | CTraceFile::kDenyWrite))
        return Fail(file->GetErrorText());

    std::string text;
    std::uint8_t id[serialfile::kOffMajorVersion + 4] = {};
    std::uint64_t length = 0;
    if (!file->GetLength(length))
        return Fail(file->GetErrorText());
    // A file shorter than the id and version is read as far as it goes, so CheckFileId turns it
    // down by its size and the user gets the header text, not a read error.
    const std::size_t idBytes = length < sizeof id ? static_cast<std::size_t>(length) : sizeof id;
    if (idBytes > 0 && !file->ReadAt(0, id, idBytes))
        return Fail(file->GetErrorText());
    if (!CSerialTraceFileHeader::CheckFileId(id, idBytes, text))
        return Fail(text);
    CSerialTraceFileHeader header;
    if (!header.Read(file.get()))
        return Fail(header.GetErrorText().empty() ? std::string(serialfile::kInvalidHeaderText) : header.GetErrorText());
    // Has to come before the table reads: it proves that every table lies inside the file, which
    // also bounds the memory reserved for the m entries below.
    if (!header.CheckLayout(length, text))
        return Fail(text);

    const std::uint32_t m = header.GetBlockTableSize();
    std::vector<_SerialTraceIndexAndTime> blocks;
    std::vector<_SerialTraceLaneInfo> lanes;
    std::vector<_SerialTraceLineElement> elements;
    // The chain stops at the first failure with its reason in text. Each table is checked right
    // after it is read, before the next one is touched.
    if (!ReadSerialBlockTable(*file, header.GetBlockTableOffset(), m, blocks, text) ||
        !CheckBlockTable(header, blocks, text) ||
        !ReadSerialBlockTable(*file, header.GetLaneTableOffset(), m, lanes, text) || !CheckLaneInfos(lanes, text) ||
        !ReadSerialBlockTable(*file, header.GetLineElementTableOffset(), m, elements, text))
        return Fail(text);

    CSerialTraceTail tail;
    if (!tail.Read(*file, header, length, text))
        return Fail(text);

    // The header must be in place before Attach, which builds the packet and link table views from
    // header_.
    header_ = header;
    tail_ = std::move(tail);
    Attach(std::move(file));
    blocks_ = std::move(blocks);
    lanes_ = std::move(lanes);
    elements_ = std::move(elements);
    return true;
}

bool CSerialTraceFileReader::CheckBlockTable(const CSerialTraceFileHeader& header,
                                             const std::vector<_SerialTraceIndexAndTime>& blocks, std::string& error)
{
    error.clear();
    // With first saved packet 10, blocks ending at 14 and 20 move next from 10 to 15 to 21; a
    // second block ending at 14 or lower would fail. Being 64 bits wide, next does not wrap after
    // a LastPacket of 0xFFFFFFFF.
    std::uint64_t next = header.GetFirstSavedPacket();   // the first packet the next block may hold
    for (const _SerialTraceIndexAndTime& b : blocks) {
        if (b.LastPacket < next) {
            error = serialfile::kBlockTableText;
            return false;
        }
        if (b.LaneLines > serialfile::kLaneBufferLines) {
            error = serialfile::kLaneLinesText;
            return false;
        }
        next = std::uint64_t(b.LastPacket) + 1;
    }
    // An empty table passes here; whether the header allows one is decided by its CheckLayout,
    // which wants packets and blocks both present or both absent.
    if (!blocks.empty() && blocks.back().LastPacket != header.GetLastSavedPacket()) {
        error = serialfile::kBlockTableText;
        return false;
    }
    return true;
}

bool CSerialTraceFileReader::CheckLaneInfos(const std::vector<_SerialTraceLaneInfo>& lanes, std::string& error)
{
    error.clear();
    for (const _SerialTraceLaneInfo& l : lanes) {
        // The order is tested before the difference is taken, so a reversed pair never reaches the
        // subtraction. EndLine equal to FirstLine is an info of no lines and passes.
        if (l.EndLine < l.FirstLine || l.EndLine - l.FirstLine > serialfile::kLaneBufferLines) {
            error = serialfile::kLaneLinesText;
            return false;
        }
    }
    return true;
}

void CSerialTraceFileReader::Attach(std::unique_ptr<CTraceFile> file)
{
    // The page cache holds a plain pointer to the file, so it goes before the file it points to is
    // replaced.
    pages_.reset();
    file_ = std::move(file);
    if (file_) {
        pages_ = std::make_unique<CTracePageCache>(file_.get(), CTracePageCache::kDefaultPageSize, kPageCount);
        if (!file_->GetLength(fileLength_))
            fileLength_ = 0;
    }
    RebuildTables();
}

// Count and offsets are worked out at the time of the call. After a change to the saved packet
// range, the trace data size or the block table size in the header, call it again, or the views
// keep reading at the old places; the link table also moves with the block count.
void CSerialTraceFileReader::RebuildTables()
{
    const std::uint32_t n = header_.GetPacketCount();
    packets_ = CSerialPacketTable(pages_.get(), header_.GetPacketTableOffset(), n);
    links_ = CTraceTable<_SerialFilter_T>(pages_.get(), header_.GetLinkTableOffset(), n);
}

// Stores the tables unchecked; they should match the header's block table size and the rules of
// CheckBlockTable and CheckLaneInfos.
void CSerialTraceFileReader::SetBlockTables(std::vector<_SerialTraceIndexAndTime> blocks,
                                            std::vector<_SerialTraceLaneInfo> lanes,
                                            std::vector<_SerialTraceLineElement> elements)
{
    blocks_ = std::move(blocks);
    lanes_ = std::move(lanes);
    elements_ = std::move(elements);
}

void CSerialTraceFileReader::Close()
{
    // Released from the top down: the table views use the page cache, and the page cache uses the
    // file. The header, the tail and error_ keep their values, so ask IsOpen, not GetPacketCount,
    // whether a file is there.
    packets_ = {};
    links_ = {};
    pages_.reset();
    file_.reset();
    blocks_.clear();
    lanes_.clear();
    elements_.clear();
    fileLength_ = 0;
}

bool CSerialTraceFileReader::GetPacketInfo(std::uint32_t index, _SerialTracePacketInfo& info) const
{
    return file_ && packets_.GetAt(index, info);
}

bool CSerialTraceFileReader::GetPacketLink(std::uint32_t index, _SerialFilter_T& link) const
{
    return file_ && links_.GetAt(index, link);
}

namespace {

// Entries [first, first + count) of a table read past the page cache (which
// writes through, so the file is as current): the layer build's walk over
// the whole trace keeps the views' pages.
template <class Entry>
bool ReadPastPages(const CTraceTable<Entry>& table, CTraceFile& file, std::uint32_t first, std::uint32_t count,
                   std::vector<Entry>& out)
{
    // Compares without forming first + count, which could wrap. In a table of 100 entries, first
    // 90 with count 20 is refused because only 10 remain; first 100 with count 0 is accepted.
    if (first > table.GetCount() || count > table.GetCount() - first)
        return false;
    return AppendEntriesAt(file, table.GetOffset() + std::uint64_t(first) * Entry::kSize, count, out);
}

} // namespace

bool CSerialTraceFileReader::GetPacketRange(std::uint32_t first, std::uint32_t count,
                                            std::vector<_SerialTracePacketInfo>& infos,
                                            std::vector<_SerialFilter_T>& links, bool walk) const
{
    if (!file_)
        return false;
    // Both branches read the infos before the links, so a false result can leave infos already
    // extended; the caller must not use either vector then.
    if (!walk)
        return packets_.GetRange(first, count, infos) && links_.GetRange(first, count, links);
    return ReadPastPages(packets_, *file_, first, count, infos) && ReadPastPages(links_, *file_, first, count, links);
}

bool CSerialTraceFileReader::GetPacketInfosPastPages(std::uint32_t first, std::uint32_t count,
                                                     std::vector<_SerialTracePacketInfo>& infos) const
{
    return file_ && ReadPastPages(packets_, *file_, first, count, infos);
}

bool CSerialTraceFileReader::ReadRecordBytes(std::uint32_t first, std::uint32_t count,
                                             std::vector<std::uint8_t>& infoBytes,
                                             std::vector<std::uint8_t>& linkBytes) const
{
    // Both tables must have the same number of entries, since one index names the same packet in
    // each.
    const std::uint32_t n = packets_.GetCount();
    if (!file_ || first > n || count > n - first || links_.GetCount() != n)
        return false;
    infoBytes.resize(std::size_t(count) * _SerialTracePacketInfo::kSize);
    linkBytes.resize(std::size_t(count) * _SerialFilter_T::kSize);
    // An empty range succeeds without a read, with both buffers resized to nothing.
    return count == 0 ||
           (file_->ReadAt(packets_.GetOffset() + std::uint64_t(first) * _SerialTracePacketInfo::kSize,
                          infoBytes.data(), infoBytes.size()) &&
            file_->ReadAt(links_.GetOffset() + std::uint64_t(first) * _SerialFilter_T::kSize, linkBytes.data(),
                          linkBytes.size()));
}

bool CSerialTraceFileReader::GetPacketRecordRange(std::uint32_t index, std::uint64_t& position, std::uint32_t& length,
                                                  std::string* error) const
{
    auto fail = [error](const char* text) {
        if (error)
            *error = text;
        return false;
    };
    const std::uint32_t n = GetPacketCount();
    _SerialTracePacketInfo info, next;
    if (!file_ || index >= n)
        return fail("");
    // A bad index or a closed reader gives an empty text; an entry that cannot be read counts as
    // truncation.
    if (!packets_.GetAt(index, info))
        return fail(serialfile::kTruncatedText);
    if (index + 1 < n && !packets_.GetAt(index + 1, next))
        return fail(serialfile::kTruncatedText);
    return GetRecordRange(info.Offset, index + 1 < n ? &next.Offset : nullptr, position, length, error);
}

bool CSerialTraceFileReader::GetRecordRange(std::uint32_t offset, const std::uint32_t* nextOffset,
                                            std::uint64_t& position, std::uint32_t& length, std::string* error) const
{
    auto fail = [error](const char* text) {
        if (error)
            *error = text;
        return false;
    };
    // Table Offsets count from a trace in which the first saved packet lies at
    // FirstSavedPacketOffset; subtracting origin puts that packet right behind the header. With a
    // header of 511 bytes and FirstSavedPacketOffset 2,511, origin is 2,000, so Offset 2,511
    // becomes position 511 and a next Offset of 2,561 gives a length of 50. The arithmetic is
    // signed because a damaged Offset can fall below origin.
    const std::int64_t origin = std::int64_t(header_.GetFirstSavedPacketOffset()) - serialfile::kHeaderSize;
    const std::int64_t dataEnd = std::int64_t(serialfile::kHeaderSize) + header_.GetTraceDataSize();
    const std::int64_t start = std::int64_t(offset) - origin;
    const std::int64_t end = nextOffset ? std::int64_t(*nextOffset) - origin : dataEnd;
    // After this test start is not negative and end lies beyond it, which the unsigned casts below
    // rely on.
    if (start < std::int64_t(serialfile::kHeaderSize) || end > dataEnd || end < start + std::int64_t(serialfile::kPacketRecordHead))
        return fail(serialfile::kPacketOffsetText);
    // Also limits the buffer that ReadPacketRecord allocates for a record.
    if (end - start > std::int64_t(serialfile::kMaxPacketRecord))
        return fail(serialfile::kPacketLengthText);
    position = static_cast<std::uint64_t>(start);
    length = static_cast<std::uint32_t>(end - start);
    return true;
}

bool CSerialTraceFileReader::ReadPacketRecord(std::uint32_t index, std::vector<std::uint8_t>& record,
                                              std::string* error) const
{
    std::uint64_t position = 0;
    std::uint32_t length = 0;
    if (!GetPacketRecordRange(index, position, length, error))
        return false;
    record.resize(length);
    // pages_ needs no test of its own: Attach creates it with the file, and the range call above
    // has already failed when there is no file.
    if (!pages_->Read(position, record.data(), length)) {
        if (error)
            *error = pages_->GetErrorText().empty() ? std::string(serialfile::kTruncatedText) : pages_->GetErrorText();
        return false;
    }
    return true;
}
