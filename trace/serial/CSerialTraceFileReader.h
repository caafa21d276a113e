#pragma once
// A serial trace file (".str") opened for reading: its file, the page cache
// over it, the header, the block table, the lane infos, the line elements
// and the archive tail. Opening takes time independent of the number of
// packets: it checks the id, the version and the header's layout against
// the file's size, reads the per-block tables (M entries each) and the
// tail; the packet and link tables and the packet records stay in the file
// and are read on demand through the page cache.
//
// The same object serves an upload's cache file (Attach): the header is
// set first, the tables are written into the file at their layout offsets
// (through GetPages()), and the per-block tables are kept in memory by
// SetBlockTables.
//
// Thread safety: the packet reads take the file's lock (page cache); the
// header, the tail and the per-block tables are the owner's to guard.

#include "trace/CTraceFile.h"
#include "trace/CTracePageCache.h"
#include "trace/CTraceTable.h"
#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/CSerialTraceTail.h"
#include "trace/serial/ISerialPacketSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using CSerialPacketTable = CTraceTable<_SerialTracePacketInfo>;

class CSerialTraceFileReader : public ISerialPacketSource {
public:
    CSerialTraceFileReader() = default;
    CSerialTraceFileReader(const CSerialTraceFileReader&) = delete;
    CSerialTraceFileReader& operator=(const CSerialTraceFileReader&) = delete;
    ~CSerialTraceFileReader() override = default;

    // Opens a ".str" file (read and write, read only when it is not
    // writable; writes of others denied) and checks it. False with the
    // error text, the reader closed:
    //   "File name is empty"; "File <path> does not exist"; the system's
    //   text; the id and version texts; not PCI Express (kNotPcieText);
    //   header size not 511 or last saved packet below first - 1
    //   (kInvalidHeaderText); link width 0 (kLinkWidthText); tables or tail
    //   beyond the file, a tail cut short (kTruncatedText); block table
    //   whose LastPacket values do not ascend to LastSavedPacket
    //   (kBlockTableText); a block or lane info of more than 69,632 lines
    //   (kLaneLinesText); more than 5 bookmark sets (kBookmarkSetsText); a
    //   setup in the tail that cannot be taken: its message.
    bool Open(const std::string& path);
    // Takes an open file whose header is in GetHeader(); the tables are
    // rebuilt from the header (the file need not hold them yet).
    void Attach(std::unique_ptr<CTraceFile> file);
    // Rebuilds the packet and link table views from the header.
    void RebuildTables();
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Checks a block table against a header (first and last saved packet):
    // LastPacket strictly ascending from FirstSavedPacket on, the last equal
    // to LastSavedPacket, LaneLines at most 69,632. False with the text.
    static bool CheckBlockTable(const CSerialTraceFileHeader& header,
                                const std::vector<_SerialTraceIndexAndTime>& blocks, std::string& error);
    // Checks lane infos: EndLine >= FirstLine, at most 69,632 lines each.
    static bool CheckLaneInfos(const std::vector<_SerialTraceLaneInfo>& lanes, std::string& error);

    // ISerialPacketSource over the file (every packet of an opened file is
    // available).
    std::uint32_t GetPacketCount() const override { return header_.GetPacketCount(); }
    bool IsPacketAvailable(std::uint32_t index) const override { return file_ && index < GetPacketCount(); }
    bool GetPacketInfo(std::uint32_t index, _SerialTracePacketInfo& info) const override;
    bool GetPacketLink(std::uint32_t index, _SerialFilter_T& link) const override;
    // (a walk reads past the page cache, as GetPacketInfosPastPages)
    bool GetPacketRange(std::uint32_t first, std::uint32_t count, std::vector<_SerialTracePacketInfo>& infos,
                        std::vector<_SerialFilter_T>& links, bool walk) const override;
    // Packet table entries [first, first + count) appended, read past the
    // page cache; false when one cannot be read.
    bool GetPacketInfosPastPages(std::uint32_t first, std::uint32_t count,
                                 std::vector<_SerialTracePacketInfo>& infos) const;
    // Packet table entries and link records [first, first + count) as the
    // file stores them (_SerialTracePacketInfo::kSize and
    // _SerialFilter_T::kSize bytes each), one read each past the page
    // cache into infoBytes and linkBytes (resized to them); false when the
    // range is past the tables or cannot be read.
    bool ReadRecordBytes(std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& infoBytes,
                         std::vector<std::uint8_t>& linkBytes) const;
    bool ReadPacketRecord(std::uint32_t index, std::vector<std::uint8_t>& record,
                          std::string* error = nullptr) const override;
    // The file range of a packet's record: checks Offset against the data
    // section and the next packet's Offset, and the length (10 to 10,350
    // bytes). False with the text.
    bool GetPacketRecordRange(std::uint32_t index, std::uint64_t& position, std::uint32_t& length,
                              std::string* error = nullptr) const;
    // The same checks from a packet's table Offset and the next packet's
    // (null for the last packet, whose record runs to the end of the data).
    bool GetRecordRange(std::uint32_t offset, const std::uint32_t* nextOffset, std::uint64_t& position,
                        std::uint32_t& length, std::string* error = nullptr) const;

    CTraceFile* GetFile() const { return file_.get(); }
    CTracePageCache* GetPages() const { return pages_.get(); }
    CSerialTraceFileHeader& GetHeader() { return header_; }
    const CSerialTraceFileHeader& GetHeader() const { return header_; }
    CSerialTraceTail& GetTail() { return tail_; }
    const CSerialTraceTail& GetTail() const { return tail_; }
    std::uint64_t GetFileLength() const { return fileLength_; }
    const CSerialPacketTable& GetPacketTable() const { return packets_; }
    const CTraceTable<_SerialFilter_T>& GetLinkTable() const { return links_; }
    const std::vector<_SerialTraceIndexAndTime>& GetBlocks() const { return blocks_; }
    const std::vector<_SerialTraceLaneInfo>& GetLaneInfos() const { return lanes_; }
    const std::vector<_SerialTraceLineElement>& GetLineElements() const { return elements_; }
    std::vector<_SerialTraceLineElement>& GetLineElements() { return elements_; }
    void SetBlockTables(std::vector<_SerialTraceIndexAndTime> blocks, std::vector<_SerialTraceLaneInfo> lanes,
                        std::vector<_SerialTraceLineElement> elements);
    const std::string& GetErrorText() const { return error_; }

    // The pages the page cache keeps (2 MiB): the views read a screen's
    // records and table entries, a few pages; the walks over the whole
    // trace read past it. (Reads spread over a whole trace of a few MB, as
    // the tests' reads beside the check, still hit some of the time.)
    static constexpr std::size_t kPageCount = 32;

private:
    bool Fail(std::string text);

    std::unique_ptr<CTraceFile> file_;
    std::unique_ptr<CTracePageCache> pages_;
    CSerialTraceFileHeader header_;
    CSerialTraceTail tail_;
    std::uint64_t fileLength_ = 0;
    CSerialPacketTable packets_;
    CTraceTable<_SerialFilter_T> links_;
    std::vector<_SerialTraceIndexAndTime> blocks_;
    std::vector<_SerialTraceLaneInfo> lanes_;
    std::vector<_SerialTraceLineElement> elements_;
    std::string error_;
};
