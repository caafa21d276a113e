#pragma once
// The lines of the serial trace grid without widgets: for the data display
// (mode 3) one row per entry of the trace's data row table, for the lane
// display (mode 4) one row per symbol time of the link. It converts rows
// and packets, builds the texts of one row (the cached line: a row costs
// one packet read and one decoding, however many cells the grid asks for),
// the row times, the cell hints and, while a compare runs, the compared
// line. Nothing is kept per packet or row: the counts come from the trace
// information and the cache's tables, PacketToRow bisects the data rows.
//
// Every read of the trace goes through ReadPacket and ReadLaneLine, which
// a test may override to count or fail them. A read that fails leaves the
// row unreadable (LoadLine false): its cells draw empty.

#include "model/DecodeContext.h"
#include "model/FieldTypes.h"
#include "trace/serial/CSerialTrace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTraceField;

class CSerialTraceLines {
public:
    static constexpr std::int64_t kNoRow = 0x6FFFFFFF;
    static constexpr std::int64_t kTriggerUnknown = std::int64_t(-0x80000000LL);
    // Column widths for the payload wrap (column index -> pixels) and the
    // width of "0123456789"; without them payloads wrap at 10 characters.
    using ColumnWidth = std::function<int(int col)>;

    CSerialTraceLines();
    virtual ~CSerialTraceLines();
    CSerialTraceLines(const CSerialTraceLines&) = delete;
    CSerialTraceLines& operator=(const CSerialTraceLines&) = delete;

    void SetTrace(CSerialTrace* trace);
    CSerialTrace* GetTrace() const { return trace_; }
    void SetMode(int mode);
    int GetMode() const { return mode_; }
    // The column set of the mode (not owned).
    void SetColumns(const std::vector<CTraceField*>* columns);
    void SetDecodeFlags(std::uint32_t flags);
    std::uint32_t GetDecodeFlags() const { return decodeFlags_; }
    // -1 the trigger (initial), -2 times as recorded, else a packet index.
    void SetAbsTimeZero(std::int64_t packet);
    void SetColumnWidths(ColumnWidth width, int digitsWidth);

    // Rereads the trace information, the column set and the row count;
    // forgets the cached line.
    void Refresh();
    std::int32_t GetRowCount() const { return rows_; }
    int GetColCount() const { return cols_; }
    const std::vector<std::string>& GetHeadings() const { return headings_; }
    const SerialTraceInfo_T& GetInfo() const { return info_; }
    int GetLinkWidth() const { return linkWidth_; }

    // Conversions (packet indexes counted from the first saved packet).
    std::int64_t RowToPacketIndex(std::int64_t row);
    // 0 when the packet lies beyond the trace's last index; mode 5 the current.
    std::int64_t PacketToRow(std::int64_t packet, bool last, int mode = 5);
    // -1 without a trigger position.
    std::int64_t GetTriggerRow();
    // Lane display: the symbol time of a row (0 when unreadable).
    std::int64_t GetRowSymbolTime(std::int64_t row);
    // Data display: the 48-bit time stamp of a row's packet (0 unreadable).
    std::int64_t GetRowTimeStamp(std::int64_t row);

    // Builds the row's line (nothing when it is the cached one); false when
    // the row's packet or line element cannot be read (the cache unchanged).
    bool LoadLine(std::int64_t row);
    void InvalidateLine() { cachedRow_ = kNoRow; }
    std::int64_t GetCachedRow() const { return cachedRow_; }
    const std::vector<std::string>& GetLine() const { return line_; }
    const std::vector<std::string>& GetCompareLine() const { return compareLine_; }
    bool LineDiffers() const { return lineDiffers_; }
    // Lane display: per direction the packet column where a packet starts
    // on the cached row (0 none) and its 9-bit start symbol.
    int GetPacketStartCol(int direction) const { return packetStartCol_[direction & 1]; }
    std::uint16_t GetPacketStart(int direction) const { return packetStart_[direction & 1]; }
    // Data display: the cached row's packet goes upstream.
    bool IsUpstream() const { return upstream_; }

    // The hint of a data cell (empty: none).
    std::string GetCellHint(int col, std::int64_t row);

    // Starts (other not null) or ends a compare with another trace's lines.
    // The compared line is built by a reader of its own that reads through
    // other (other's trace, decode flags and time zero) in this mode and
    // with this column set, so that the two lines compare column by column
    // whatever other shows; other's own cached line is left alone.
    void SetCompare(CSerialTraceLines* other, std::int64_t dataOffset, std::int64_t laneOffset);
    bool IsComparing() const { return compare_ != nullptr; }

    // The reads (overridable for tests).
    virtual bool ReadPacket(std::uint32_t index, int indexKind, std::uint8_t* buffer,
                            CSerialTraceCache::PacketData& out);
    virtual SerialLaneLine_T ReadLaneLine(std::int64_t line);

private:
    struct Packet;
    class CompareReader;
    // The compare reader follows this mode and column set.
    void SyncCompareReader();
    // Payload columns: the compared cell is emptied when the payloads differ.
    void EmptyDifferingPayloads(std::int64_t row, const CSerialTraceLines& reader);
    bool BuildDataLine(std::int64_t row, std::vector<std::string>& line, const CSerialTraceLines& settings);
    bool BuildLaneLine(std::int64_t row, std::vector<std::string>& line);
    bool PrepareTimeBase();
    const CTraceField* Column(int col) const;

    CSerialTrace* trace_ = nullptr;
    int mode_ = 3;
    const std::vector<CTraceField*>* columns_ = nullptr;
    std::uint32_t decodeFlags_ = 2147;
    std::int64_t absTimeZero_ = -1;
    bool timeBaseValid_ = false;
    std::int64_t timeBase_ = 0;
    ColumnWidth columnWidth_;
    int digitsWidth_ = 0;
    SerialTraceInfo_T info_{};
    int linkWidth_ = 1;
    std::int32_t rows_ = 0;
    int cols_ = 0;
    std::int64_t packetCount_ = 0;
    std::vector<std::string> headings_;
    std::int64_t cachedRow_ = kNoRow;
    std::int64_t triggerRow_ = kTriggerUnknown;
    std::vector<std::string> line_;
    std::vector<std::string> compareLine_;
    bool lineDiffers_ = false;
    bool upstream_ = false;
    int packetStartCol_[2] = {0, 0};
    std::uint16_t packetStart_[2] = {0, 0};
    CSerialTraceLines* compare_ = nullptr;
    std::unique_ptr<CSerialTraceLines> compareReader_;
    std::int64_t recordRow_ = -1;     // the row whose record buffer 0 holds
    std::int64_t previousRow_ = -1;   // the row whose record buffer 1 holds
    std::int64_t compareOffset_[2] = {0, 0};
    // Packet buffers, taken once: current, previous, reference, lane work.
    std::vector<std::uint8_t> buffers_[4];
    DecodeContext context_{};
    CAddrMnemonicArray mnemonics_;
};
