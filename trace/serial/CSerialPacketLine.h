#pragma once
// The texts of one row of the serial trace packet display, without
// widgets: the row's packet (through the layer's remap table in the split
// and link layers), its packet type (0..40) and one text per column of that
// type's column set, with the "Packet", "  Dir  ", "Handshake", "Status",
// "IdleTime", "PktLen" and CRC columns' own rules. The loaded row is a one-row cache:
// all cells of a row cost one packet read and one decoding.
//
// Every read goes through ReadPacket, which a test may override.
// Thread safety: none (GUI thread).

#include "model/DecodeContext.h"
#include "model/FieldTypes.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/ISerialRemapRows.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTraceField;

class CSerialPacketLine {
public:
    static constexpr int kTypeCount = 41;
    static constexpr std::int64_t kNoRow = 0x6FFFFFFF;
    using Columns = std::array<std::vector<CTraceField*>, kTypeCount>;

    CSerialPacketLine();
    virtual ~CSerialPacketLine();
    CSerialPacketLine(const CSerialPacketLine&) = delete;
    CSerialPacketLine& operator=(const CSerialPacketLine&) = delete;

    void SetTrace(CSerialTrace* trace) { trace_ = trace; Forget(); }
    CSerialTrace* GetTrace() const { return trace_; }
    // The column set of every packet type (not owned).
    void SetColumns(const Columns* columns) { columns_ = columns; Forget(); }
    const Columns* GetColumns() const { return columns_; }
    void SetDecodeFlags(std::uint32_t flags) { decodeFlags_ = flags; Forget(); }
    std::uint32_t GetDecodeFlags() const { return decodeFlags_; }
    // -2 times as recorded, -1 the trigger time, else a packet index.
    void SetTimeReference(std::int64_t packet);
    std::int64_t GetTimeReference() const { return timeReference_; }
    // The reference time stamp the times count from (false: its packet unreadable).
    bool GetReferenceTime(std::int64_t& time);
    // The layer and its remap table (not owned; null in the packet layer):
    // rereads the trace information, the row count and the labels.
    void SetLayer(int layer, const ISerialRemapRows* remap, std::int64_t rows);
    int GetLayer() const { return layer_; }
    std::int64_t GetRowCount() const { return rows_; }
    int GetMaxColumns() const { return maxColumns_; }
    const SerialTraceInfo_T& GetInfo() const { return info_; }
    // The row's packet index (the row itself in the packet layer or past the table).
    std::int64_t RowToPacketIndex(std::int64_t row) const;
    // The column's label of a packet type (the field's display name).
    const std::string& Label(int type, int col) const;
    const CTraceField* Column(int type, int col) const;
    std::string TypeName(int type) const;

    bool LoadRow(std::int64_t row);
    void Forget() { loadedRow_ = kNoRow; }
    std::int64_t GetLoadedRow() const { return loadedRow_; }
    int RowPacketType() const { return rowType_; }
    std::int64_t RowPacket() const { return rowPacket_; }
    const std::vector<std::string>& Texts() const { return texts_; }
    bool IsUpstream() const { return upstream_; }
    bool IsCrcError() const { return crcError_; }

    // Starts (trace not null) or ends a compare: in the packet layer packet
    // p meets packet p + offset of the other trace, whose texts are made
    // with this line's column set (the row packet's type), decode flags and
    // time reference. The row differs without a compared packet, with a
    // compared packet of another type, or when any text differs; a payload
    // column's compared text is emptied when the payloads differ.
    void SetCompareTrace(CSerialTrace* trace, std::int64_t offset);
    bool IsComparing() const { return compare_ != nullptr; }
    std::int64_t GetCompareOffset() const { return compareOffset_; }
    // Of the loaded row (empty and false while no compare runs or outside the packet layer).
    const std::vector<std::string>& CompareTexts() const { return compareTexts_; }
    bool RowDiffers() const { return rowDiffers_; }

    // The hint of an ordinary field of the loaded row: the field's value
    // tool tip, or when that is the cell's text the value formatted the
    // other way (raw or decoded); empty when that is the cell's text too.
    // "IdleTime" and "PktLen": the tool tip of the cell's own value (the
    // packet table's idle time, the decoded length), empty when it is the
    // cell's text.
    std::string ValueHint(int col);
    // The hint of a wrong "ECRC", "LCRC" or "CRC" cell of the loaded row
    // (the calculated value); empty when the column's CRC is right.
    std::string CrcHint(int col) const;
    // Whether the loaded row's "PChkErr" cell holds exactly 1 (the
    // analyzer's protocol check found errors in the packet).
    bool HasProtocolErrors(int col);
    // Its hint: a table headed "Protocol Error(s) in this packet" with one
    // row per rule of the model's rule list (in the list's order) that the
    // packet violates; empty without the flag, rules or violations.
    std::string ProtocolErrorHint(int col);
    // The hint of the loaded row's "Status" cell: the column field's value
    // tool tip on the transaction's last packet (reached through the forward
    // distances); empty when the row's packet has no forward distance.
    std::string StatusHint(int col);
    // The label half's hint: the field's description (1 for traces of main
    // version 0 or 1, else 0).
    std::string LabelHint(int col) const;

    virtual bool ReadPacket(std::uint32_t index, int indexKind, std::uint8_t* buffer,
                            CSerialTraceCache::PacketData& out);

private:
    bool PrepareTime();
    // Loads a row with the column set of another packet type (the compare).
    bool LoadRowAs(std::int64_t row, int columnType);
    void CompareRow(std::int64_t packet, int type, const std::vector<std::string>& texts);
    struct CrcError {
        int col;
        std::uint32_t calculated;
    };
    std::vector<CrcError> crcErrors_;   // of the loaded row
    std::string StatusText(const CTraceField& field, std::int64_t packet, const CSerialTraceCache::PacketData& data);
    // The transaction's last packet (read into the second buffer), -1 when none, -2 unreadable.
    std::int64_t StatusPacket(std::int64_t packet, std::uint32_t splitForward);
    std::uint32_t rowSplitForward_ = 0;
    std::uint32_t rowIdleTime_ = 0;   // the packet table's idle time of the row's packet

    CSerialTrace* trace_ = nullptr;
    const Columns* columns_ = nullptr;
    const ISerialRemapRows* remap_ = nullptr;
    std::uint32_t decodeFlags_ = 35;
    std::int64_t timeReference_ = -1;
    bool timeValid_ = false;
    std::int64_t timeZero_ = 0;
    int layer_ = 0;
    std::int64_t rows_ = 0;
    int maxColumns_ = 0;
    SerialTraceInfo_T info_{};
    std::array<std::vector<std::string>, kTypeCount> labels_;
    std::int64_t loadedRow_ = kNoRow;
    int rowType_ = 0;
    std::int64_t rowPacket_ = -1;
    std::vector<std::string> texts_;
    bool upstream_ = false;
    bool crcError_ = false;
    std::vector<std::uint8_t> buffers_[2];   // the row's packet, a second one (previous or status)
    DecodeContext context_{};
    CAddrMnemonicArray mnemonics_;
    int columnType_ = -1;   // the compare reader: the column set's type, -1 the row's own
    std::unique_ptr<CSerialPacketLine> compare_;
    std::int64_t compareOffset_ = 0;
    std::vector<std::string> compareTexts_;
    bool rowDiffers_ = false;
};
