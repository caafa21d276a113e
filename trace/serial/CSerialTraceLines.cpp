/*
 * Turns the rows of a serial trace into grid cell texts, headings and cell hints, either one
 * packet per row or, in the lane display, a downstream and an upstream half per row. The setters
 * store settings and drop what was cached; Refresh then works out columns, rows and headings, so
 * it has to follow a change of trace, mode or columns. LoadLine builds one row at a time into
 * line_ and keeps it until a setter or another row replaces it. Record reads share a few scratch
 * buffers, and the decode state of the last row built also serves the hints. For a comparison, a
 * second reader with its own buffers builds the matching row of the other trace.
 */
#include "trace/serial/CSerialTraceLines.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/CAddrMnemonic.h"
#include "trace/CTraceField.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/SerialRecordBits.h"
#include "trace/serial/SerialTraceCompare.h"

#include <algorithm>
#include <cstring>

namespace {

// Words that hold the longest packet record: the bytes rounded up to whole words, plus one spare
// word. A record of 10 bytes would give (10 + 3) / 4 + 1 = 4 words.
constexpr std::size_t kLineBufferWords = (serialfile::kMaxPacketRecord + 3) / 4 + 1;
constexpr int kCplData = 13;             // completion with data
// Definition flag of the columns BuildDataLine fills itself (packet number, direction, handshake)
// instead of calling FormatValue.
constexpr std::uint32_t kSpecialColumn = 0x40000;
// Definition flag of the columns whose payloads a comparison checks in the records, not just by
// their cell text.
constexpr std::uint32_t kComparePayload = 0x200000;
constexpr std::uint16_t kUpstream = 0x1000;

// The 48-bit time stamp at the start of a record: 32 low bits, then 16 high bits. With low = 5 and
// high = 1 it gives 4294967296 + 5 = 4294967301. The result is never negative, and memcpy spares
// the record any alignment rule.
std::int64_t StampOf(const std::uint8_t* record)
{
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, record, 4);
    std::memcpy(&high, record + 4, 2);
    return std::int64_t(low) | (std::int64_t(high) << 32);
}

} // namespace

// A record in one of the scratch buffers, seen as words or bytes, with what the read returned
// about it. It owns nothing: the next read into the same buffer changes what it shows.
struct CSerialTraceLines::Packet {
    std::uint32_t* words;
    CSerialTraceCache::PacketData data;
    SampleWords Words() const { return SampleWords(words, kLineBufferWords); }
    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(words); }
};

// Reads the compared trace through the other lines (their reads, which a
// test may override), building lines in the comparing side's mode.
class CSerialTraceLines::CompareReader : public CSerialTraceLines {
public:
    // Holds a reference, so the source lines must outlive this reader; SetCompare drops the reader
    // before it turns to other lines.
    explicit CompareReader(CSerialTraceLines& source) : source_(source) {}
    bool ReadPacket(std::uint32_t index, int indexKind, std::uint8_t* buffer,
                    CSerialTraceCache::PacketData& out) override
    {
        // The record goes into the buffer passed in, which is the reader's own, so the source's
        // buffers and its cached row stay as they are.
        return source_.ReadPacket(index, indexKind, buffer, out);
    }
    SerialLaneLine_T ReadLaneLine(std::int64_t line) override { return source_.ReadLaneLine(line); }

private:
    CSerialTraceLines& source_;
};

CSerialTraceLines::CSerialTraceLines()
{
    // All buffers get the same size, so BuildDataLine can swap two of them and each still holds a
    // whole record.
    for (auto& buffer : buffers_)
        buffer.assign(kLineBufferWords * 4, 0);
}

// Defined here because CompareReader is a complete type only in this source, and destroying
// compareReader_ needs that.
CSerialTraceLines::~CSerialTraceLines() = default;

// Forgets everything read from the trace before: the built row, the records in the buffers, the
// time base and the trigger row. Counts, headings and mnemonics still come from the old trace
// until Refresh.
void CSerialTraceLines::SetTrace(CSerialTrace* trace)
{
    trace_ = trace;
    cachedRow_ = kNoRow;
    recordRow_ = previousRow_ = -1;
    timeBaseValid_ = false;
    triggerRow_ = kTriggerUnknown;
}

// The built row and the trigger row depend on the mode; the time base does not, so it stays valid.
void CSerialTraceLines::SetMode(int mode)
{
    mode_ = mode;
    cachedRow_ = kNoRow;
    triggerRow_ = kTriggerUnknown;
}

void CSerialTraceLines::SetColumns(const std::vector<CTraceField*>* columns)
{
    columns_ = columns;
    cachedRow_ = kNoRow;
}

void CSerialTraceLines::SetDecodeFlags(std::uint32_t flags)
{
    decodeFlags_ = flags;
    cachedRow_ = kNoRow;
}

// Takes the packet index whose stamp becomes time zero, or -1 for the trigger's time, or -2 for no
// offset. PrepareTimeBase resolves it at the next row built.
void CSerialTraceLines::SetAbsTimeZero(std::int64_t packet)
{
    absTimeZero_ = packet;
    timeBaseValid_ = false;
    cachedRow_ = kNoRow;
}

// The widths decide how many payload dwords fit a line of the Payload cell, so a row built with
// the old widths cannot be kept.
void CSerialTraceLines::SetColumnWidths(ColumnWidth width, int digitsWidth)
{
    columnWidth_ = std::move(width);
    digitsWidth_ = digitsWidth;
    cachedRow_ = kNoRow;
}

// Takes the trace's counts, link width and mnemonics again and derives columns, headings and rows
// from the mode and column set. Without a trace the info is value-initialized and the data modes
// have no rows.
void CSerialTraceLines::Refresh()
{
    cachedRow_ = kNoRow;
    recordRow_ = previousRow_ = -1;
    triggerRow_ = kTriggerUnknown;
    headings_.clear();
    info_ = trace_ ? trace_->GetTraceInfo() : SerialTraceInfo_T{};
    packetCount_ = info_.packetCount;
    // A link width of 0 counts as one lane, so the lane arithmetic and the decode contexts do not
    // get a width of zero.
    linkWidth_ = info_.linkWidth == 0 ? 1 : int(info_.linkWidth);
    // The mnemonics are copied, without null entries, because the field formatters take a pointer
    // to this list for every cell.
    mnemonics_.clear();
    if (trace_)
        for (const auto& m : trace_->GetAddrMnemonics())
            if (m)
                mnemonics_.push_back(*m);
    const std::size_t set = columns_ ? columns_->size() : 0;
    auto name = [&](std::size_t i) {
        const CTraceField* field = (*columns_)[i];
        const std::string n = field ? field->GetName() : std::string();
        return trace_ ? trace_->ExpandExtFieldName(n) : n;
    };
    // The lane display uses the column set as it is, while the other modes put a "Sample" column
    // in front. Three fields therefore give 3 columns here and 4 in the data modes; Column undoes
    // that shift.
    if (mode_ == serialgrid::kLaneDisplay) {
        cols_ = int(set);
        for (std::size_t i = 0; i < set; ++i)
            headings_.push_back(name(i));
        // The lane view length counter; clamped, never wrapped negative.
        rows_ = serialgrid::ClampRows(info_.counters[serialfile::kCounterLaneViewLength]);
    } else {
        cols_ = int(set) + 1;
        headings_.push_back("Sample");
        for (std::size_t i = 0; i < set; ++i)
            headings_.push_back(name(i));
        rows_ = serialgrid::ClampRows(trace_ ? trace_->GetDataRowCount() : 0);
    }
    line_.assign(std::size_t(std::max(cols_, 0)), std::string());
    if (compareReader_) {
        // Mode -1 keeps SyncCompareReader from taking the reader for up to date, so it is set up
        // and refreshed again with this side's new state.
        compareReader_->mode_ = -1;   // refreshed again below
        SyncCompareReader();
    }
}

// Brings the comparing reader in line with both sides: mode, columns and widths come from these
// lines so that the cells match one to one, while trace, decode flags and time zero come from the
// compared lines. It returns early when mode, columns, flags and time zero already agree, which
// keeps the reader's cached row across calls.
void CSerialTraceLines::SyncCompareReader()
{
    CSerialTraceLines& r = *compareReader_;
    if (r.mode_ == mode_ && r.columns_ == columns_ && r.decodeFlags_ == compare_->decodeFlags_ &&
        r.absTimeZero_ == compare_->absTimeZero_)
        return;
    r.SetTrace(compare_->trace_);
    r.SetMode(mode_);
    r.SetColumns(columns_);
    r.SetDecodeFlags(compare_->decodeFlags_);
    r.SetAbsTimeZero(compare_->absTimeZero_);
    // The widths are stored directly, without SetColumnWidths; the Refresh below drops the cached
    // row anyway.
    r.columnWidth_ = columnWidth_;
    r.digitsWidth_ = digitsWidth_;
    r.Refresh();
}

// The field behind a grid column, or null when there is none. In the data modes column 3 is field
// 2 and column 0, the sample column, has no field; in the lane display column 0 is field 0.
const CTraceField* CSerialTraceLines::Column(int col) const
{
    const int index = mode_ == serialgrid::kLaneDisplay ? col : col - 1;
    if (!columns_ || index < 0 || std::size_t(index) >= columns_->size())
        return nullptr;
    return (*columns_)[std::size_t(index)];
}

// The packet index shown in a row. The data display looks it up in its table and gives 0 for a row
// without a packet; the lane display gives -1 for a line without one; in other modes the row is
// already the index.
std::int64_t CSerialTraceLines::RowToPacketIndex(std::int64_t row)
{
    if (!trace_)
        return 0;
    if (mode_ == serialgrid::kDataDisplay) {
        if (row < 0 || row > 0xFFFFFFFFLL)
            return 0;
        const std::int64_t packet = trace_->GetDataRowPacket(std::uint32_t(row));
        return packet < 0 ? 0 : packet;
    }
    if (mode_ == serialgrid::kLaneDisplay) {
        const SerialLaneLine_T line = ReadLaneLine(row);
        const std::int64_t first = info_.firstSavedPacket;
        // Lane lines hold packet numbers, so the first saved number is taken off: number 105 with
        // 100 saved first gives index 5. The downstream packet wins; the upstream one is used when
        // there is none or when it lies before the first saved packet.
        const std::int64_t down = line.Packet0 < 0 ? -1 : line.Packet0 - first;
        if (down >= 0)
            return down;
        return line.Packet1 < 0 ? -1 : line.Packet1 - first;
    }
    return row;
}

// The reverse of RowToPacketIndex. A packet can fill several rows, and last asks for the last of
// them instead of the first. Without a trace, or for a packet out of range, the row is 0.
std::int64_t CSerialTraceLines::PacketToRow(std::int64_t packet, bool last, int mode)
{
    if (mode == serialgrid::kCurrentMode)
        mode = mode_;
    if (!trace_ || packet < 0 || packet >= packetCount_)
        return 0;
    if (mode == serialgrid::kDataDisplay) {
        // First entry not below the packet (the table is in packet order).
        std::int64_t low = 0, high = trace_->GetDataRowCount();
        // A lower-bound search. With entries 2, 5, 5, 9, packet 5 gives row 1, packet 6 gives row
        // 3 (the next one listed) and packet 10 gives 4, one past the end.
        while (low < high) {
            const std::int64_t mid = low + (high - low) / 2;
            const std::int64_t at = trace_->GetDataRowPacket(std::uint32_t(mid));
            // An entry without a packet (negative) counts as not below the packet, so the search
            // goes on in the rows before it.
            if (at >= 0 && at < packet)
                low = mid + 1;
            else
                high = mid;
        }
        // Moves from the first row of the packet to its last: with entries 2, 5, 5, 9 packet 5
        // goes from row 1 to row 2. A packet that is not listed keeps the row found.
        if (last && low < std::int64_t(trace_->GetDataRowCount()) &&
            trace_->GetDataRowPacket(std::uint32_t(low)) == packet) {
            while (low + 1 < std::int64_t(trace_->GetDataRowCount()) &&
                   trace_->GetDataRowPacket(std::uint32_t(low + 1)) == packet)
                ++low;
        }
        return low;
    }
    if (mode == serialgrid::kLaneDisplay) {
        const std::int64_t number = packet + info_.firstSavedPacket;
        _SerialTraceLaneInfo block;
        if (number > 0xFFFFFFFFLL || trace_->FindLaneBlock(std::uint32_t(number), block) < 0)
            return 0;
        const std::int64_t origin = trace_->GetFirstLaneLine();
        auto holds = [&](std::int64_t line) {
            const SerialLaneLine_T l = ReadLaneLine(line);
            return l.Packet0 == number || l.Packet1 == number;
        };
        for (std::int64_t line = std::int64_t(block.FirstLine) - origin; line < std::int64_t(block.EndLine) - origin;
             ++line) {
            if (!holds(line))
                continue;
            // Follows only neighbouring lines that hold the packet, and stays within its block.
            if (last)
                while (line + 1 < std::int64_t(block.EndLine) - origin && holds(line + 1))
                    ++line;
            return line;
        }
        return 0;
    }
    return packet;
}

// The row of the trigger, or -1 when the trigger index lies beyond the packets. The lane display
// takes it from the file header, and the packet modes use the index itself.
std::int64_t CSerialTraceLines::GetTriggerRow()
{
    if (mode_ == serialgrid::kLaneDisplay) {
        if (!trace_)
            return -1;
        return trace_->GetCache().GetHeader().GetLaneTriggerPosition();
    }
    const bool hasTrigger = packetCount_ > 0 && std::int64_t(info_.triggerIndex) < packetCount_;
    if (mode_ != serialgrid::kDataDisplay)
        return hasTrigger ? std::int64_t(info_.triggerIndex) : -1;
    // The table search runs once and its result is kept, -1 included, until a setter or Refresh
    // resets it. If the trigger packet is not listed, the search gives the next listed row, or the
    // row count when none follows.
    if (triggerRow_ == kTriggerUnknown)
        triggerRow_ = hasTrigger ? PacketToRow(info_.triggerIndex, false, serialgrid::kDataDisplay) : -1;
    return triggerRow_;
}

// Works out the stamp that times are shown against and keeps it until the trace or the time zero
// changes. When the chosen packet cannot be read, the base stays invalid and the next call tries
// again.
bool CSerialTraceLines::PrepareTimeBase()
{
    if (timeBaseValid_)
        return true;
    if (absTimeZero_ == -2) {
        timeBase_ = 0;
    } else if (absTimeZero_ == -1) {
        // Only the low 16 bits of the high word belong to the 48-bit stamp: a high word of 0x10002
        // counts as 2.
        timeBase_ = std::int64_t(info_.triggerTimeLow) | (std::int64_t(info_.triggerTimeHigh & 0xFFFF) << 32);
    } else {
        Packet p{reinterpret_cast<std::uint32_t*>(buffers_[3].data()), {}};
        if (absTimeZero_ > 0xFFFFFFFFLL ||
            !ReadPacket(std::uint32_t(absTimeZero_), CSerialTraceCache::kPacketIndex, buffers_[3].data(), p.data))
            return false;
        timeBase_ = StampOf(p.Bytes());
    }
    timeBaseValid_ = true;
    return true;
}

// The row's raw stamp, without the time base taken off, or 0 when it cannot be read. It reads into
// buffers_[3], so the records kept for the current and the previous row survive.
std::int64_t CSerialTraceLines::GetRowTimeStamp(std::int64_t row)
{
    if (row < 0 || row > 0xFFFFFFFFLL)
        return 0;
    CSerialTraceCache::PacketData data;
    if (!ReadPacket(std::uint32_t(row), CSerialTraceCache::kDataLine, buffers_[3].data(), data))
        return 0;
    return StampOf(buffers_[3].data());
}

// The time of a lane row's symbols, from the downstream packet when there is one and else from the
// upstream one; 0 without a readable packet or a model.
std::int64_t CSerialTraceLines::GetRowSymbolTime(std::int64_t row)
{
    PrepareTimeBase();
    const SerialLaneLine_T line = ReadLaneLine(row);
    const bool down = line.Packet0 >= 0;
    const std::int64_t number = down ? line.Packet0 : line.Packet1;
    const std::int64_t offset = down ? line.Offset0 : line.Offset1;
    const std::int64_t index = number - info_.firstSavedPacket;
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    CSerialTraceCache::PacketData data;
    if (number < 0 || index < 0 || index > 0xFFFFFFFFLL || !model ||
        !ReadPacket(std::uint32_t(index), CSerialTraceCache::kPacketIndex, buffers_[3].data(), data))
        return 0;
    // InitDecodeContext is run for the packet length, which the symbol time needs beside the stamp
    // and the offset.
    DecodeContext context{};
    context.LinkWidth = std::uint8_t(linkWidth_);
    model->InitDecodeContext(context, SampleWords(reinterpret_cast<std::uint32_t*>(buffers_[3].data()), kLineBufferWords));
    return serialgrid::LaneSymbolTime(StampOf(buffers_[3].data()), offset, linkWidth_, context.PacketLength);
}

// Makes row the current line. Building goes into a local line that is swapped in on success, so
// after a failure line_ and cachedRow_ still belong together.
bool CSerialTraceLines::LoadLine(std::int64_t row)
{
    if (row == cachedRow_)
        return true;
    if (!trace_ || row < 0 || row >= rows_)
        return false;
    if (!PrepareTimeBase())
        return false;
    std::vector<std::string> line(std::size_t(std::max(cols_, 0)));
    const bool ok = mode_ == serialgrid::kLaneDisplay ? BuildLaneLine(row, line) : BuildDataLine(row, line, *this);
    if (!ok)
        return false;
    line_.swap(line);
    lineDiffers_ = false;
    if (compare_) {
        SyncCompareReader();
        CSerialTraceLines& reader = *compareReader_;
        const bool lane = mode_ == serialgrid::kLaneDisplay;
        // The rows are paired by a fixed offset per display: with offset -3, row 10 is compared
        // with row 7 of the other trace.
        const std::int64_t other = row + compareOffset_[lane ? 1 : 0];
        compareLine_.clear();
        // A row with no partner, or whose partner cannot be built, counts as different and leaves
        // compareLine_ empty.
        if (other >= 0 && other < reader.rows_ && reader.LoadLine(other)) {
            // A copy, because EmptyDifferingPayloads clears cells in it while the reader's own
            // cached line has to stay whole.
            compareLine_ = reader.line_;
            if (!lane)
                EmptyDifferingPayloads(row, reader);
            if (compareLine_.size() != line_.size())
                lineDiffers_ = true;
            // Columns that tell where a row is rather than what it holds are not compared: the
            // sample column in the data modes, time and both packet numbers in the lane display.
            // With 11 columns the upstream packet number is in column 11 / 2 + 1 = 6.
            const std::size_t from = lane ? 2 : 1;
            const std::size_t middle = std::size_t(cols_ / 2 + 1);
            for (std::size_t c = from; c < line_.size() && c < compareLine_.size(); ++c) {
                if (lane && c == middle)
                    continue;
                if (line_[c] != compareLine_[c])
                    lineDiffers_ = true;
            }
        } else {
            lineDiffers_ = true;
        }
    }
    cachedRow_ = row;
    return true;
}

// Decodes one packet into the cells of a row. Columns, decode flags and widths come from settings;
// records, decode context and time base are this object's. Column 0 is left empty. The decode
// context and the direction stay in members for GetCellHint and EmptyDifferingPayloads.
bool CSerialTraceLines::BuildDataLine(std::int64_t row, std::vector<std::string>& line,
                                      const CSerialTraceLines& settings)
{
    CModelDefinition* model = trace_->GetModelDefinition();
    if (!model || row > 0xFFFFFFFFLL)
        return false;
    // A paint goes down the rows: the row before keeps its record as the
    // previous packet of "RelTime", so a row costs one read.
    if (recordRow_ >= 0 && recordRow_ == row - 1) {
        // After row 6, row 7 finds record 6 in buffers_[0]; the swap makes it the previous record
        // and frees the other buffer for record 7.
        buffers_[0].swap(buffers_[1]);
        previousRow_ = recordRow_;
    }
    // Cleared before the read, since a failed read may leave the buffer overwritten; buffers_[0]
    // then counts as holding no row.
    recordRow_ = -1;
    // The pointer must be taken after the swap, or it would name the previous row's record.
    Packet current{reinterpret_cast<std::uint32_t*>(buffers_[0].data()), {}};
    if (!ReadPacket(std::uint32_t(row), CSerialTraceCache::kDataLine, buffers_[0].data(), current.data))
        return false;
    recordRow_ = row;
    const std::int64_t packet = trace_->GetDataRowPacket(std::uint32_t(row));
    context_ = DecodeContext{};
    context_.LinkWidth = std::uint8_t(linkWidth_);
    model->InitDecodeContext(context_, current.Words());
    const int type = model->ClassifyPacket(1, int(info_.samplingMode), linkWidth_, current.Words(),
                                           int(current.data.recordLength), nullptr);
    upstream_ = (current.data.kind & kUpstream) != 0;
    // A completion with data: the earlier completions of the request give
    // the address offset; the last one read is the reference packet.
    SampleWords reference;
    // SplitBackward is the distance to the packet before in the split chain. From packet 40 with 6
    // the walk reads 34; if that is a completion with data that has distance 4 and 1280 payload
    // bits, ByteOffset grows by 128 and packet 30 is read next. A packet of another type, or one
    // without a link back, ends the walk and adds nothing.
    if (type == kCplData && packet >= 0) {
        std::int64_t at = packet;
        std::uint16_t back = current.data.link.SplitBackward;
        Packet earlier{reinterpret_cast<std::uint32_t*>(buffers_[2].data()), {}};
        while (back != 0 && at - back >= 0) {
            at -= back;
            if (!ReadPacket(std::uint32_t(at), CSerialTraceCache::kPacketIndex, buffers_[2].data(), earlier.data))
                break;
            // The reference points into buffers_[2], which each step overwrites, so it shows the
            // last packet read. Nothing in the column loop below may read into that buffer.
            reference = earlier.Words();
            DecodeContext earlierContext{};
            earlierContext.LinkWidth = std::uint8_t(linkWidth_);
            model->InitDecodeContext(earlierContext, earlier.Words());
            const int earlierType = model->ClassifyPacket(1, int(info_.samplingMode), linkWidth_, earlier.Words(),
                                                          int(earlier.data.recordLength), nullptr);
            if (earlierType != kCplData || earlier.data.link.SplitBackward == 0)
                break;
            // The payload bytes of the earlier completion (10 record bits a byte).
            context_.ByteOffset = std::uint16_t(context_.ByteOffset + earlierContext.PayloadBits / 10);
            back = earlier.data.link.SplitBackward;
        }
    }
    const std::int64_t trigger = info_.triggerIndex;
    SampleWords previous;
    bool previousRead = false;
    for (int col = 1; col < cols_; ++col) {
        const CTraceField* field = settings.Column(col);
        const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
        std::string& text = line[std::size_t(col)];
        if (!definition)
            continue;
        const std::string& name = definition->GetName();
        if (definition->GetFlags() & kSpecialColumn) {
            if (name == "Packet") {
                text = serialgrid::PacketNumberText(packet, trigger, info_.triggered != 0);
            } else if (name == "  Dir  ") {
                text = upstream_ ? "1" : "0";
            } else if (name == "Handshake") {
                text = ".";
                // The link distance shares its word with flag bits, so it is masked first. Packet
                // 20 with distance 3 is answered by packet 23; the cell stays "." when there is no
                // distance or packet 23 is not an acknowledgement.
                const std::uint16_t distance = current.data.link.LinkDistance & _SerialFilter_T::kDistanceMask;
                if (distance != 0 && packet >= 0) {
                    CSerialTraceCache::PacketData ack;
                    if (ReadPacket(std::uint32_t(packet + distance), CSerialTraceCache::kPacketIndex,
                                   buffers_[3].data(), ack) &&
                        ((ack.kind >> 8) & 0xF) == 3)
                        text = (ack.kind & 0xFF) == 1 ? "ACK" : "NACK";
                }
            }
            continue;
        }
        const bool decoded = (field->GetFlags() & CTraceField::kFlagDecode) != 0;
        const int flags = serialgrid::DataCellFlags(settings.decodeFlags_, decoded, row == 0);
        SampleWords related = reference;
        // The relative time is measured against the row before, not against the split reference;
        // row 0 has nothing before it and gets an empty record.
        if (name == "RelTime") {
            related = {};
            if (row > 0) {
                if (!previousRead) {
                    Packet prev{reinterpret_cast<std::uint32_t*>(buffers_[1].data()), {}};
                    // The record is read only when the swap above did not already leave it in
                    // buffers_[1], for instance after a jump to a distant row. previousRead limits
                    // this to one try per row.
                    if (previousRow_ == row - 1 ||
                        ReadPacket(std::uint32_t(row - 1), CSerialTraceCache::kDataLine, buffers_[1].data(),
                                   prev.data)) {
                        previous = prev.Words();
                        previousRow_ = row - 1;
                    } else {
                        previousRow_ = -1;
                    }
                    previousRead = true;
                }
                related = previous;
            }
        }
        // Each cell gets its own copy, so the time zero and payload width set here do not reach
        // context_ or the other cells.
        DecodeContext context = context_;
        context.TimeZero = timeBase_;
        if (name == "Payload") {
            const int width = settings.columnWidth_ ? settings.columnWidth_(col) : 0;
            const int chars = serialgrid::PayloadChars(width, settings.digitsWidth_);
            context.PayloadDWsPerLine = std::uint32_t(serialgrid::PayloadDwordsPerLine(chars));
        }
        const_cast<CFieldDefinition*>(definition)
            ->FormatValue(text, current.Words(), flags, info_.samplingPeriod, &mnemonics_, &context, related);
    }
    return true;
}

// Fills the two halves of a lane row, each from its own packet and offset. A line without packets
// succeeds with empty cells, while a packet that cannot be read fails the whole row.
bool CSerialTraceLines::BuildLaneLine(std::int64_t row, std::vector<std::string>& line)
{
    CModelDefinition* model = trace_->GetModelDefinition();
    if (!model)
        return false;
    const SerialLaneLine_T lane = ReadLaneLine(row);
    // Column 0 means that no packet starts in that half; GetCellHint relies on it.
    packetStartCol_[0] = packetStartCol_[1] = 0;
    if (lane.Packet0 < 0 && lane.Packet1 < 0)
        return true;
    const int half = cols_ / 2;
    std::vector<std::uint32_t> symbols(kLineBufferWords, 0);
    bool downHalf = false;
    for (int d = 0; d < 2; ++d) {
        const std::int64_t number = d == 0 ? lane.Packet0 : lane.Packet1;
        const std::int64_t offset = d == 0 ? lane.Offset0 : lane.Offset1;
        if (number < 0)
            continue;
        const std::int64_t index = number - info_.firstSavedPacket;
        Packet p{reinterpret_cast<std::uint32_t*>(buffers_[2].data()), {}};
        if (index < 0 || index > 0xFFFFFFFFLL ||
            !ReadPacket(std::uint32_t(index), CSerialTraceCache::kPacketIndex, buffers_[2].data(), p.data))
            return false;
        DecodeContext context{};
        context.LinkWidth = std::uint8_t(linkWidth_);
        model->InitDecodeContext(context, p.Words());
        const std::int64_t time = serialgrid::LaneRowTime(info_.majorVersion, StampOf(p.Bytes()), offset, linkWidth_,
                                                          context.PacketLength) -
                                  timeBase_;
        // Downstream: column 0 the time, 1 the packet, then the lanes;
        // upstream: column half + 1 the packet, then its lanes (its time
        // shows in the row heading when the downstream half is empty).
        const int packetCol = d == 0 ? 1 : half + 1;
        // With 11 columns, half is 5: downstream has its packet number in column 1 and lanes in 2
        // to 5, upstream its number in 6 and lanes in 7 to 10.
        const int to = d == 0 ? half : cols_ - 1;
        // The row's time as the set's first column (the time column) formats it.
        std::string timeText;
        const CTraceField* timeField = Column(0);
        if (const CFieldDefinition* definition = timeField ? timeField->GetDefinition() : nullptr) {
            // The formatter gets the absolute stamp with the zero beside it in TimeZero, so the
            // base taken off above is added back.
            const std::uint64_t stamp = static_cast<std::uint64_t>(time + timeBase_);
            const std::uint32_t words[2] = {static_cast<std::uint32_t>(stamp), static_cast<std::uint32_t>(stamp >> 32)};
            DecodeContext timeContext = context;
            timeContext.TimeZero = timeBase_;
            const bool decoded = (timeField->GetFlags() & CTraceField::kFlagDecode) != 0;
            const_cast<CFieldDefinition*>(definition)
                ->FormatValue(timeText, SampleWords(words, 2), serialgrid::LaneCellFlags(decodeFlags_, decoded),
                              info_.samplingPeriod, &mnemonics_, &timeContext, {});
        } else {
            timeText = std::to_string(time);
        }
        if (d == 0) {
            line[0] = timeText;
            downHalf = true;
        } else if (!downHalf) {
            line[0] = timeText;
        }
        // The packet number goes on the line where the packet begins: offset 0, or a negative one
        // when it begins some lanes into the line. Later lines leave the cell empty, and only the
        // first gives a packet type for the hint.
        if (packetCol < cols_ && offset <= 0) {
            line[std::size_t(packetCol)] =
                serialgrid::PacketNumberText(index, info_.triggerIndex, info_.triggered != 0);
            packetStartCol_[d] = packetCol;
            packetStart_[d] = std::uint16_t(context.StartSymbol & 0x1FF);
        }
        // Symbols take 10 bits each and start at record bit 80, so a line at offset 16 starts at
        // bit 240.
        serialbits::BitsFrom(p.words, kLineBufferWords, 80 + 10 * offset, symbols.data(), symbols.size());
        int blankUntil = -1;   // "." covers a lane and the three after it
        for (int c = packetCol + 1; c <= to && c < cols_; ++c) {
            std::string& text = line[std::size_t(c)];
            // The symbol's place in the packet. With offset -4 the first four lanes are -4 to -1
            // and show ".", and the fifth shows symbol 0. With offset 0 and a length of 6, the
            // dots begin at the seventh lane.
            const std::int64_t position = offset + (c - packetCol - 1);
            if (position < 0 || position >= std::int64_t(context.PacketLength) || c <= blankUntil) {
                text.assign(1, '.');
                if (c > blankUntil)
                    blankUntil = c + 3;
                continue;
            }
            const CTraceField* field = Column(c);
            const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
            if (!definition)
                continue;
            const bool decoded = (field->GetFlags() & CTraceField::kFlagDecode) != 0;
            DecodeContext cell = context;
            cell.SymbolIndex = std::uint16_t(std::max<std::int64_t>(0, position));
            const_cast<CFieldDefinition*>(definition)
                ->FormatValue(text, SampleWords(symbols), serialgrid::LaneCellFlags(decodeFlags_, decoded),
                              info_.samplingPeriod, &mnemonics_, &cell, {});
        }
    }
    return true;
}

// The hint text of a cell, empty when there is nothing to add. The row is loaded first, because
// the hint is made from the line's texts and the decode state left by building it.
std::string CSerialTraceLines::GetCellHint(int col, std::int64_t row)
{
    if (!LoadLine(row) || col < 0 || col >= cols_)
        return {};
    const std::int64_t trigger = info_.triggerIndex;
    if (mode_ == serialgrid::kLaneDisplay) {
        // Only the cells where a packet number was written have a hint in the lane display; the
        // test for column 0 leaves out halves where no packet starts.
        for (int d = 0; d < 2; ++d)
            if (packetStartCol_[d] == col && col != 0) {
                const std::string number = line_[std::size_t(col)];
                return "<table border=1><tr><td><h2>Packet</h2></td><td><h2>" + number +
                       "</h2></td></tr><tr><td>Type</td><td>" + serialgrid::StartSymbolType(packetStart_[d]) +
                       "</td></tr></table>";
            }
        return {};
    }
    const CTraceField* field = Column(col);
    const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
    if (!definition)
        return {};
    const std::string& name = definition->GetName();
    if (name == "Packet")
        return {};
    if (name == "  Dir  ")
        return upstream_ ? "This Packet is sent\nin the upstream direction\n(towards the root complex)"
                         : "This Packet is sent\nin the downstream direction\n(away from the root complex)";
    CModelDefinition* model = trace_->GetModelDefinition();
    CSerialTraceCache::PacketData data;
    if (!model || !ReadPacket(std::uint32_t(row), CSerialTraceCache::kDataLine, buffers_[3].data(), data))
        return {};
    const SampleWords words(reinterpret_cast<std::uint32_t*>(buffers_[3].data()), kLineBufferWords);
    // The previous record goes into a local buffer, so buffers_[1] keeps the row that previousRow_
    // says it holds.
    std::vector<std::uint8_t> before(buffers_[2].size());
    if (name == "Handshake") {
        const std::uint16_t distance = data.link.LinkDistance & _SerialFilter_T::kDistanceMask;
        const std::int64_t packet = trace_->GetDataRowPacket(std::uint32_t(row));
        if (distance == 0 || packet < 0 || line_[std::size_t(col)] == ".")
            return ".";
        // The acknowledging packet is numbered relative to the trigger: packet 20 with distance 3
        // and the trigger at 15 gives "in Packet 8".
        return std::string((data.link.LinkDistance & _SerialFilter_T::kImplicitAck) ? "Implicit" : "Explicit") + " " +
               line_[std::size_t(col)] + " in Packet " + std::to_string(packet + distance - trigger);
    }
    const bool decoded = (field->GetFlags() & CTraceField::kFlagDecode) != 0;
    SampleWords related;
    CSerialTraceCache::PacketData previousData;
    if (name == "RelTime" && row > 0 &&
        ReadPacket(std::uint32_t(row - 1), CSerialTraceCache::kDataLine, before.data(), previousData))
        related = SampleWords(reinterpret_cast<const std::uint32_t*>(before.data()), kLineBufferWords);
    DecodeContext context = context_;
    std::string hint;
    const int flags = serialgrid::DataHintFlags(decodeFlags_, decoded, row == 0);
    auto* def = const_cast<CFieldDefinition*>(definition);
    def->GetValueToolTip(hint, words, flags, info_.samplingPeriod, &mnemonics_, &context, related);
    // A hint equal to the cell's text tells nothing new, so it is made again with the lowest flag
    // bit inverted; if that also repeats the cell, there is no hint.
    if (hint == line_[std::size_t(col)]) {
        hint.clear();
        def->GetValueToolTip(hint, words, flags ^ 1, info_.samplingPeriod, &mnemonics_, &context, related);
        if (hint == line_[std::size_t(col)])
            hint.clear();
    }
    return hint;
}

// Compares payloads from the two records and clears the other side's cell where they differ, so
// that a filled cell of this row compares unequal in LoadLine even if both texts read the same.
void CSerialTraceLines::EmptyDifferingPayloads(std::int64_t row, const CSerialTraceLines& reader)
{
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    // Both buffers must still hold the records of the rows being compared. This side is checked
    // against row, because LoadLine sets cachedRow_ only after the comparison; the reader has
    // finished its row, so its own cachedRow_ serves.
    if (!model || recordRow_ != row || reader.recordRow_ != reader.cachedRow_)
        return;
    const SampleWords mine(reinterpret_cast<const std::uint32_t*>(buffers_[0].data()), kLineBufferWords);
    const SampleWords theirs(reinterpret_cast<const std::uint32_t*>(reader.buffers_[0].data()), kLineBufferWords);
    for (int col = 1; col < cols_ && std::size_t(col) < compareLine_.size(); ++col) {
        const CTraceField* field = Column(col);
        const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
        if (definition && (definition->GetFlags() & kComparePayload) &&
            serialcompare::PayloadsDiffer(*model, context_, mine, &mnemonics_, reader.context_, theirs,
                                          &reader.mnemonics_))
            compareLine_[std::size_t(col)].clear();
    }
}

// Sets the lines to compare with, or ends the comparison with null. The reader is kept when the
// same lines are given again, for instance with new offsets, and made anew for others.
void CSerialTraceLines::SetCompare(CSerialTraceLines* other, std::int64_t dataOffset, std::int64_t laneOffset)
{
    if (other != compare_ || !other)
        compareReader_.reset();
    compare_ = other;
    if (other && !compareReader_) {
        compareReader_ = std::make_unique<CompareReader>(*other);
        compareReader_->mode_ = -1;
    }
    if (other)
        SyncCompareReader();
    compareOffset_[0] = dataOffset;
    compareOffset_[1] = laneOffset;
    // The cached row was compared with the old partner or offset, so it has to be built again.
    cachedRow_ = kNoRow;
}

// Every record read of these lines comes through here, which is what lets CompareReader redirect
// them. indexKind tells whether index is a packet index or a row of the data listing; without a
// trace the read fails.
bool CSerialTraceLines::ReadPacket(std::uint32_t index, int indexKind, std::uint8_t* buffer,
                                   CSerialTraceCache::PacketData& out)
{
    return trace_ && trace_->GetPacketData(index, indexKind, buffer, out);
}

SerialLaneLine_T CSerialTraceLines::ReadLaneLine(std::int64_t line)
{
    return trace_ ? trace_->GetLaneLine(line) : SerialLaneLine_T{};
}
