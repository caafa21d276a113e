/*
 * Writes a trace as plain text in one of three shapes: packets that each have their own heading, a
 * table of data lines, or a table with a column per lane. Run collects the model and header
 * values, has BuildLayouts prepare headings and columns, clamps the range and picks the exporter
 * for the view. The exporters fetch records with ReadPacket, set up a DecodeContext with Decode,
 * let the field definitions format the cells and hand finished lines to Write. They share the
 * members that Run fills, and file_ and writer_ point at locals of Run, so the exporters work only
 * from inside it.
 */
#include "trace/serial/CSerialTraceExport.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "platform/Text.h"
#include "trace/CTraceField.h"
#include "trace/CTraceFile.h"
#include "trace/CTraceTextWriter.h"
#include "trace/serial/CSerialTraceCache.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/CSerialTraceSave.h"
#include "trace/serial/SerialOwnValueColumns.h"
#include "trace/serial/SerialPacketKind.h"
#include "trace/serial/SerialRecordBits.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint32_t kNameFlag = 0x40000;     // columns recognised by name
constexpr int kGenericValue = 0x2000;
constexpr int kNoPredecessor = 0x8;
// Bytes rounded up to whole 32-bit words: a 10-byte record would take (10 + 3) / 4 = 3 words.
constexpr std::size_t kBufferWords = (serialfile::kMaxPacketRecord + 3) / 4;
// The position in this table is also the layout index of the lane view: a link of width 4 uses
// layouts_[2] and the column set 2. Reordering the entries would pair a width with the wrong
// columns.
constexpr std::uint32_t kLaneWidths[] = {1, 2, 4, 8, 12, 16, 32};

// One blank and the text in width characters (right-justified unless left).
std::string Cell(const std::string& text, int width, bool left = false)
{
    // Text longer than width is kept whole, so a long value pushes the rest of its line to the
    // right instead of being cut. "Up" in width 5 gives one blank, three blanks of padding and the
    // two letters.
    std::string cell = " ";
    const std::size_t pad = width > 0 && text.size() < std::size_t(width) ? std::size_t(width) - text.size() : 0;
    if (!left)
        cell.append(pad, ' ');
    cell += text;
    if (left)
        cell.append(pad, ' ');
    return cell;
}

// Cell(text, width) appended to out.
void AppendCell(std::string& out, const std::string& text, int width)
{
    // Builds the cell in place, without the temporary string that Cell returns, because the packet
    // loop does this for each column of each packet.
    out += ' ';
    if (width > 0 && text.size() < std::size_t(width))
        out.append(std::size_t(width) - text.size(), ' ');
    out += text;
}

// "%6lld" of a value into text, digit by digit.
void FormatPacketNumber(std::string& text, std::int64_t value)
{
    // The digits are produced from the lowest up, so they fill the buffer from its end. 24
    // characters hold the 20 digits of the largest 64-bit magnitude and a sign.
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude
    // does not fit the signed type.
    std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    // The test comes after the first digit, so that 0 is written as "0" and not as nothing.
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    const std::size_t length = std::size_t(end - p);
    // The sign counts towards the six characters: -42 becomes three blanks and "-42". Longer
    // numbers get no padding and are not cut. The assign also drops what the reused string held
    // before.
    text.assign(length < 6 ? 6 - length : 0, ' ');
    text.append(p, length);
}

// A record buffer that the exporters keep across their loops and overwrite packet by packet. It
// has its full size from construction on, because ReadPacket passes on words.data() without a
// length and never resizes it.
struct ExportPacket {
    std::vector<std::uint32_t> words = std::vector<std::uint32_t>(kBufferWords, 0);
    std::size_t count = 0;
    CSerialTraceCache::PacketData data;
    SampleWords Span() const { return SampleWords(words.data(), count); }
    std::uint64_t Time() const
    {
        // The time stamp is 48 bits: word 0 holds the low 32, the lower half of word 1 the high
        // 16. The upper half of word 1 is masked off because it is not part of the time.
        return words[0] | std::uint64_t(words[1] & 0xFFFF) << 32;
    }
};

} // namespace

// The job must outlive this object, which takes its request, source header, cache and reader from
// it.
CSerialTraceExport::CSerialTraceExport(CSerialTraceSave& job) : job_(job) {}

// Gives the lowest bit of the decode flags for a column marked as decodable, and 0 for the others.
// It depends on decode_, so Run has to set that before BuildLayouts stores the result per column.
int CSerialTraceExport::BitRule(const CTraceField& column) const
{
    return (column.GetFlags() & CTraceField::kFlagDecode) ? int(decode_ & 1) : 0;
}

// Names a packet by its distance from the trigger position: with the trigger at 100, packet 97
// reads "-3" and packet 103 reads "3". Packet 100 itself reads "TRIG" if the trace was triggered
// and "HALT" if not.
std::string CSerialTraceExport::Label(std::int64_t packetNumber) const
{
    const std::int64_t m = packetNumber - std::int64_t(job_.GetSourceHeader().GetTriggerPosition());
    if (m == 0)
        return job_.GetSourceHeader().GetTriggered() ? "TRIG" : "HALT";
    return plat::Format("%lld", static_cast<long long>(m));
}

// A failed append is recorded in the job with the file's error text, so a caller only has to
// return false.
bool CSerialTraceExport::Write(const std::string& text)
{
    return writer_->AppendLines(text) || job_.Fail(file_->GetErrorText());
}

// The writer buffers lines, so a write error may show up only here. Run therefore flushes before
// it finishes the file.
bool CSerialTraceExport::Flush()
{
    return writer_->Flush() || job_.Fail(file_->GetErrorText());
}

// Reads one record into words, which must already have the full buffer size. The meaning of index
// depends on kind: with 0 it counts packets from the first saved one, with a layer kind it counts
// the lines of that layer, and with kDataLine the lines of the data view. The layer and packetKind
// outputs may be null. A failure is recorded in the job before it returns.
bool CSerialTraceExport::ReadPacket(std::uint32_t index, int kind, std::vector<std::uint32_t>& words,
                                    std::int32_t* layer, std::uint16_t* packetKind)
{
    CSerialTraceCache::PacketData data;
    std::string error;
    if (!job_.GetCache().GetPacketData(index, kind, words.data(), data, &error)) {
        // The cache's text of the failed read, else the source file's.
        CTraceFile* source = job_.GetReader().GetFile();
        const std::string text = !error.empty() ? error : source ? source->GetErrorText() : std::string();
        return job_.Fail(text.empty() ? plat::Format("Packet %u of the trace cannot be read", index) : text);
    }
    // Bits after the record read as 0.
    auto* bytes = reinterpret_cast<std::uint8_t*>(words.data());
    // The record may end inside a word, and the rest of that word could still hold bytes of the
    // packet read before. With a recordLength of 10, end is 12 and bytes 10 and 11 are cleared.
    // The min keeps the fill inside the buffer.
    const std::size_t end = (data.recordLength + 3) / 4 * 4;
    std::fill(bytes + data.recordLength, bytes + std::min(end, words.size() * 4), std::uint8_t(0));
    if (layer)
        *layer = data.layer;
    if (packetKind)
        *packetKind = data.kind;
    return true;
}

// Prepares the context for one record. The exporters change fields of it while they format
// (payload limits, ByteOffset, SymbolIndex), so it has to be rebuilt for each record, or those
// changes would carry over to the next one.
void CSerialTraceExport::Decode(DecodeContext& context, const std::vector<std::uint32_t>& words) const
{
    context = DecodeContext{};
    // LinkWidth is given before the call so that the model can use it, and set again afterwards,
    // like the values below it, so that the settings of this export hold whatever the model put
    // there.
    context.LinkWidth = base_.LinkWidth;
    model_->InitDecodeContext(context, SampleWords(words.data(), words.size()));
    context.LinkWidth = base_.LinkWidth;
    context.TimeZero = base_.TimeZero;
    context.ScramblerKind = base_.ScramblerKind;
    context.PayloadShowDWs = base_.PayloadShowDWs;
    context.PayloadDWsPerLine = base_.PayloadDWsPerLine;
}

// ---- The layout -------------------------------------------------------------------------------

void CSerialTraceExport::BuildLayouts(int v)
{
    const CSerialTraceSaveRequest& request = job_.GetRequest();
    layouts_.assign(serialfile::kPacketTypeCount, Layout{});
    longest_ = 0;
    // Dwords per payload line. Wrapping limits a line to four: a maximum of 16 gives 4, a maximum
    // of 2 stays 2. Without wrapping the whole maximum goes on one line.
    const std::uint32_t d = request.wrapPayload ? std::min<std::uint32_t>(request.maxPayloadDwords, 4)
                                                : request.maxPayloadDwords;
    for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t) {
        Layout& layout = layouts_[t];
        const auto columns = job_.GetColumns(std::uint32_t(v), t).GetColumns();
        const std::size_t count = columns.size();
        std::string second;
        for (std::size_t c = 0; c < count; ++c) {
            const int w = columns[c]->GetDisplayWidth();
            layout.widths.push_back(w);
            const std::string name = columns[c]->GetName();
            // Only the packet view resolves its columns in advance, so that its loop can switch on
            // a role instead of comparing names for each packet. The data and lane views ask the
            // job for their columns again.
            if (v == 1) {
                Column column;
                column.field = columns[c];
                column.definition = columns[c]->GetDefinition();
                column.name = name;
                column.width = w;
                column.bitRule = BitRule(*columns[c]);
                column.decoded = (columns[c]->GetFlags() & CTraceField::kFlagDecode) != 0;
                // The named roles also need a definition, as do the value roles tested after them.
                // ExportPackets relies on this when it uses the definition of a Value, Payload,
                // Ecrc, RelTime or OwnValue column without a null check. A column without one
                // keeps the role None and prints an empty cell of its width.
                const bool named = column.definition && (column.definition->GetFlags() & kNameFlag);
                if (named && name == "Packet")
                    column.role = Role::Packet;
                else if (named && name == "  Dir  ")
                    column.role = Role::Dir;
                else if (named && name == "Handshake")
                    column.role = Role::Handshake;
                else if (named && name == "Status")
                    column.role = Role::Status;
                else if (named && serialcolumns::IsOwnValueColumn(name))
                    column.role = Role::OwnValue;
                else if (column.definition && name == "Payload")
                    column.role = Role::Payload;
                else if (column.definition && name == "ECRC")
                    column.role = Role::Ecrc;
                else if (column.definition && name == "RelTime")
                    column.role = Role::RelTime;
                else if (column.definition)
                    column.role = Role::Value;
                layout.columns.push_back(std::move(column));
            }
            const bool payload = (v == 1 || v == 3) && name == "Payload";
            int width = w;
            bool left = false;
            if (payload && v == 3) {
                // Room for d dwords side by side, each with a separating blank, and one more: a
                // width of 8 and d = 4 give 9 * 4 + 1 = 37. The name is left-justified so that it
                // stands above the first dword.
                width = (w + 1) * int(d) + 1;
                left = true;
                dwords_ = d;
            } else if (payload) {
                width = w + 2;
                left = true;
            }
            auto format = [&](const std::string& text) { return Cell(text, width, left); };
            if (c == 0) {
                if (v == 1)
                    layout.headFormat = plat::Format(" %%%s%ds", left ? "-" : "", width);
                else if (v == 3)
                    second += "  Sample" + format(name);
                else
                    second += format(name);
            } else {
                second += format(name);
            }
            // The line above the lane heading names the two directions. Column 0 is the time,
            // column 1 starts the downstream side and column (count + 1) / 2 the upstream side.
            // With 11 columns that is column 6, where ExportLanes starts its upstream cells as
            // well, since 11 / 2 + 1 is also 6.
            if (c == 1)
                layout.first += format("Downstream");
            else if (c == (count + 1) / 2)
                layout.first += format("Upstream");
            else if (c == 2)
                layout.first += std::string(9, ' ');
            else
                layout.first += format("");
        }
        layout.heading = second + "\n";
        layout.first += "\n";
        if (v == 1)
            layout.packetHeading =
                plat::Format(layout.headFormat.c_str(), model_->GetPacketTypeName(int(t), 1).c_str()) + layout.heading;
        // The packet view's heading lacks the first cell, whose text depends on the type, so 24
        // characters are allowed for it. The longest head of all types serves as the line length
        // in the disk space checks.
        const std::size_t head = layout.heading.size() + (v == 1 ? 24 : 0);
        longest_ = std::max(longest_, head);
    }
}

// ---- The run ----------------------------------------------------------------------------------

bool CSerialTraceExport::Run()
{
    const CSerialTraceSaveRequest& request = job_.GetRequest();
    job_.AddDone(0);
    if (request.destination.empty() || job_.IsAborted())
        return false;
    model_ = job_.GetCache().GetModelDefinition();
    const CSerialTraceFileHeader& h = job_.GetSourceHeader();
    if (!model_)
        return false;
    CTraceFile file;
    if (!job_.CreateTextFile(file))
        return false;
    file_ = &file;
    decode_ = h.GetDecodeFlags();
    period_ = h.GetSamplingPeriod();
    // At least 1, because the lane view divides by the width and the packet classification takes
    // it too.
    linkWidth_ = std::max<std::uint32_t>(1, h.GetLinkWidth() & 0xFF);
    base_.LinkWidth = static_cast<std::uint8_t>(linkWidth_);
    base_.TimeZero = static_cast<std::int64_t>(h.GetTriggerTimeTicks());
    base_.ScramblerKind = h.GetScramblingType();
    base_.PayloadShowDWs = request.maxPayloadDwords;
    int v = h.GetViewType();
    if (v != 3 && v != 4)
        v = 1;   // every other view is the packet view
    // A range past the view's lines is cut to them (nothing left: an empty file).
    std::int64_t low = h.GetFirstSavedPacket(), high = h.GetLastSavedPacket();
    // The data view counts its lines from 0, so the last one is the size minus 1. An empty view
    // gives -1, which leaves no range to export.
    if (v == 3) {
        low = 0;
        high = std::int64_t(job_.GetLayers().GetDataView().size()) - 1;
    } else if (v == 4) {
        const auto& lanes = job_.GetReader().GetLaneInfos();
        low = 0;
        // EndLine is one past the last line: lanes from FirstLine 0 to EndLine 50 give the range 0
        // to 49.
        high = lanes.empty() ? -1 : std::int64_t(lanes.back().EndLine) - lanes.front().FirstLine - 1;
    }
    BuildLayouts(v);
    base_.PayloadDWsPerLine = v == 3 ? dwords_ : 4;
    if (!job_.ClampRange(low, high))
        return job_.FinishText(file);
    // Widened to 64 bits before the subtraction, so that a range over all 32-bit values does not
    // wrap to 0. ExportPackets replaces this total, since it counts lines instead of packets.
    job_.SetProgressTotal(std::uint64_t(job_.GetLast()) - job_.GetFirst() + 1);
    CTraceTextWriter writer(file);
    writer_ = &writer;
    // (a failed export's file is never put in the destination's place:
    // what is still buffered then goes with it)
    const bool ok = v == 1 ? ExportPackets() : v == 3 ? ExportData() : ExportLanes();
    if (!ok || !Flush())
        return false;
    return job_.FinishText(file);
}

// ---- Packet view ---------------------------------------------------------------------------------

CSerialTraceExport::Shown CSerialTraceExport::IsPacketShown(std::int64_t line, std::int32_t layer) const
{
    const CSerialTraceSaveRequest& r = job_.GetRequest();
    // The view hands its maps while it shows the packet view: the link map
    // under any layer, the split map under the split layer.
    const CSerialTraceFileHeader& h = job_.GetSourceHeader();
    const bool packetView = h.GetViewType() == 1;
    const bool linkMap = packetView && h.GetLayerType() != 0;
    const bool splitMap = packetView && h.GetLayerType() == 1;
    if (!linkMap && !splitMap)
        return {true, 0};
    const std::int64_t fs = job_.GetSourceHeader().GetFirstSavedPacket();
    // Each map entry holds a start line, relative to the first saved packet, and a length. It
    // covers the lines after the start but not the start itself, which is the group's head: {10,
    // 3} covers 11, 12 and 13. The nearest entry that begins before the line decides alone, so an
    // entry starting on the line itself is stepped over. The min keeps the search key within the
    // int range of the map.
    auto covered = [&](const std::map<int, int>& map) {
        auto it = map.upper_bound(static_cast<int>(std::min<std::int64_t>(line - fs, INT32_MAX)));
        while (it != map.begin()) {
            --it;
            if (fs + it->first < line)
                return line <= fs + std::int64_t(it->first) + it->second;
        }
        return false;
    };
    // The map lists the exceptions to the general setting. With collapseLink a member line is
    // hidden unless an entry covers it; without it the line shows unless an entry covers it. The
    // split test works the same way with its own map and flag.
    auto linkTest = [&] { return r.collapseLink ? covered(r.linkMap) : !covered(r.linkMap); };
    auto splitTest = [&] { return r.collapseSplit ? covered(r.splitMap) : !covered(r.splitMap); };
    // Under the link layer alone, split groups play no part: only link members (6) are tested, and
    // layers other than 0, 2 and 6 are left out.
    if (!splitMap) {
        if (layer == 0 || layer == 2)
            return {true, 0};
        if (layer == 6)
            return {linkTest(), 5};
        return {false, 0};
    }
    switch (layer) {
    case 0:
    case 1:
    case 2: return {true, 0};
    case 3:
    case 5: return {splitTest(), 5};
    case 6: return {linkTest(), 5};
    case 7: return {splitTest() && linkTest(), 10};
    default: return {false, 0};
    }
}

// Prints each shown packet as a heading line, a value line, the wrapped payload lines and an empty
// line. Lines and packets are counted separately here: line walks the view, which a layer may
// reorder, while packet is the number that LineToPacket finds for it.
bool CSerialTraceExport::ExportPackets()
{
    const CSerialTraceSaveRequest& request = job_.GetRequest();
    const CSerialTraceFileHeader& h = job_.GetSourceHeader();
    const std::uint32_t first = job_.GetFirst(), last = job_.GetLast();
    // Two lines are reckoned per packet, one for the heading and one for the values.
    if (!job_.CheckDiskSpace(2 * (std::uint64_t(last) - first + 1) * longest_))
        return false;
    job_.ReportProgress();
    const int layerType = h.GetLayerType();
    const bool layered = layerType == 1 || layerType == 2;
    const int indexKind = layered ? layerType : (layerType == 0 ? 0 : layerType);
    const CSerialTraceLayers::LayerLines split = job_.GetLayers().GetSplitLayer();
    const CSerialTraceLayers::LayerLines link = job_.GetLayers().GetLinkLayer();
    const auto* layer = layerType == 1 ? &split : layerType == 2 ? &link : nullptr;
    const std::int64_t fs = h.GetFirstSavedPacket();
    const std::int64_t firstLine = job_.PacketToLine(1, first, true);
    const std::int64_t lastLine = job_.PacketToLine(1, last, false);
    // The loop goes by view lines, and skipped lines count as done too, so the total is set again
    // in lines.
    job_.SetProgressTotal(lastLine >= firstLine ? std::uint64_t(lastLine - firstLine + 1) : 0);
    const CSerialTraceFileReader& reader = job_.GetReader();
    ExportPacket current, second;
    DecodeContext context;
    // Kept across packets, so that a packet's text takes no allocation once
    // the strings have grown to the longest packet.
    std::string text, heading, value, rest, lines;
    for (std::int64_t line = firstLine; line <= lastLine; ++line) {
        // The layer's list is indexed from the first saved packet. A line outside it or without a
        // packet has no record to read, so it must be skipped before ReadPacket, which would fail
        // the whole export.
        if (layer && (line - fs < 0 || line - fs >= std::int64_t(layer->size()) ||
                      (*layer)[std::size_t(line - fs)].Packet < 0)) {
            job_.AddDone(1);   // an empty layer line shows nothing
            continue;
        }
        std::int32_t layerKind = 0;
        std::uint16_t kind = 0;
        if (!ReadPacket(static_cast<std::uint32_t>(line - fs), layered ? indexKind : 0, current.words, &layerKind,
                        &kind))
            return false;
        const Shown shown = layer ? IsPacketShown(line, layerKind) : Shown{};
        if (!shown.shown) {
            job_.AddDone(1);
            job_.ReportProgress();
            continue;
        }
        Decode(context, current.words);
        // A transaction's head line takes its category's columns (split 1, link 2).
        const int mode = layerKind == 1 || layerKind == 2 ? layerKind : 0;
        // Clamped because the result indexes layouts_: an answer of -1 would use layout 0.
        const int t = std::clamp(model_->ClassifyPacket(1, mode, int(linkWidth_), SampleWords(current.words),
                                                        int(context.PacketLength), nullptr),
                                 0, int(serialfile::kPacketTypeCount) - 1);
        const Layout& layout = layouts_[std::size_t(t)];
        heading.assign(layout.packetHeading);
        const std::int64_t packet = job_.LineToPacket(line);   // a packet number
        // Zero-based packet index, as the reader's link and info tables expect it. It differs from
        // line - fs when a layer has moved the packet.
        const std::int64_t index = packet - fs;
        value.clear();
        rest.clear();
        std::size_t payloadAt = std::string::npos;
        int flags = 0;
        for (const Column& column : layout.columns) {
            CFieldDefinition* definition = column.definition;
            const int w = column.width;
            text.clear();
            bool vanish = false;
            switch (column.role) {
            case Role::Packet:
                FormatPacketNumber(text, packet - job_.GetTriggerLine());
                break;
            case Role::Dir:
                text = (kind & serialkind::kDirectionBit) ? "Up" : "Down";
                break;
            case Role::Handshake:
                if (layer) {
                    _SerialFilter_T link;
                    _SerialTracePacketInfo target;
                    if (reader.GetPacketLink(static_cast<std::uint32_t>(index), link)) {
                        // The distance leads forward to the packet that acknowledged this one:
                        // index 10 with distance 4 looks at index 14. A distance of 0 means no
                        // partner, and a target that is not a DLLP leaves the cell empty.
                        const std::int64_t q = index + (link.LinkDistance & _SerialFilter_T::kDistanceMask);
                        if (q != index && reader.GetPacketInfo(static_cast<std::uint32_t>(q), target) &&
                            serialkind::IsDllp(target.Kind))
                            text = plat::Format("%s %s in Packet %lld",
                                                (link.LinkDistance & _SerialFilter_T::kImplicitAck) ? "Implicit"
                                                                                                    : "Explicit",
                                                serialkind::KindCode(target.Kind) == 1 ? "ACK" : "NACK",
                                                static_cast<long long>(q + fs - job_.GetTriggerLine()));
                    }
                }
                break;
            case Role::Status:
                if (layer && definition) {
                    std::int64_t p = index;
                    _SerialFilter_T link;
                    // Follows the forward links to the last packet of the split transaction, whose
                    // record then supplies the status. The guard ends the walk if damaged links
                    // form a circle.
                    for (int guard = 0; guard < 65536 && reader.GetPacketLink(static_cast<std::uint32_t>(p), link) &&
                                        link.SplitForward != 0;
                         ++guard)
                        p += link.SplitForward;
                    if (!ReadPacket(static_cast<std::uint32_t>(p), 0, second.words))
                        return false;
                    flags = int(decode_ & 0x22) | column.bitRule | kGenericValue;
                    definition->FormatValue(text, SampleWords(second.words), flags, period_, &job_.GetMnemonics(),
                                            &context, {});
                }
                break;
            case Role::OwnValue: {
                _SerialTracePacketInfo info;
                // Without packet information the idle time counts as 0, so that the column still
                // gets a value.
                const std::uint32_t idle = reader.GetPacketInfo(static_cast<std::uint32_t>(index), info) ? info.IdleTime : 0;
                serialcolumns::FormatOwnValue(text, *definition, idle, context, decode_, column.decoded, packet == fs,
                                              period_, &job_.GetMnemonics());
                break;
            }
            case Role::Payload:
            case Role::Ecrc:
            case Role::RelTime:
            case Role::Value: {
                flags = int(decode_ & 0x22) | column.bitRule;
                SampleWords previous;
                // RelTime is the one column here that needs the record before this one, so the
                // extra read is made for it alone. The first saved packet has none and sets the
                // flag instead.
                if (packet == fs) {
                    flags |= kNoPredecessor;
                } else if (column.role == Role::RelTime) {
                    // The predecessor is packet - 1 by number, not the line above, so in a layered
                    // view its line has to be looked up first.
                    const std::int64_t before = job_.PacketToLine(1, static_cast<std::uint32_t>(packet - 1), true);
                    if (!ReadPacket(static_cast<std::uint32_t>(before - fs), layered ? indexKind : 0, second.words))
                        return false;
                    previous = SampleWords(second.words);
                }
                flags |= kGenericValue;
                if (column.role == Role::Payload) {
                    const std::uint32_t bits = std::max<std::uint32_t>(1, context.SymbolBits);
                    // Payload size in whole dwords: 240 bits at 10 bits per symbol are 24 symbols,
                    // so n is 6. The lower limit of 1 for bits avoids a division by zero.
                    const std::uint32_t n = context.PayloadBits / bits / 4;
                    const std::uint32_t shownDwords = std::min(request.maxPayloadDwords, n);
                    const std::uint32_t perLine = request.wrapPayload ? std::min<std::uint32_t>(4, shownDwords)
                                                                      : shownDwords;
                    // These limits replace those from Decode before the formatting, so that the
                    // text breaks where the code below expects it. With n = 6, a maximum of 8 and
                    // wrapping, 6 dwords show, 4 on each line.
                    context.PayloadShowDWs = shownDwords;
                    context.PayloadDWsPerLine = perLine;
                    definition->FormatValue(text, SampleWords(current.words), flags, period_, &job_.GetMnemonics(),
                                            &context, previous);
                    const std::size_t k = text.find('\n');
                    // Only the first payload line belongs in the value line. The rest is set aside
                    // and printed after the other columns; the newline and the character before it
                    // are dropped from the first part.
                    if (request.wrapPayload && n >= perLine && shownDwords >= perLine && k != std::string::npos) {
                        rest.assign(text, k + 1, std::string::npos);
                        text.resize(k > 0 ? k - 1 : 0);
                    }
                    payloadAt = heading.find("Payload");
                    if (perLine > 1 && n > 0 && payloadAt != std::string::npos)
                        heading.insert(payloadAt + 7, std::string(9 * (std::min(n, perLine) - 1), ' '));
                } else if (column.role == Role::Ecrc && context.Digest == 0) {
                    const std::size_t e = heading.find("ECRC");
                    // Packets without a digest lose the column altogether. The nine characters
                    // removed are the four letters and the five in front of them, which is the
                    // whole heading cell of a column 8 wide. The value cell is left out as well,
                    // or the columns behind it would be shifted against their headings.
                    if (e != std::string::npos && e >= 5)
                        heading.erase(e - 5, 9);
                    vanish = true;
                } else {
                    definition->FormatValue(text, SampleWords(current.words), flags, period_, &job_.GetMnemonics(),
                                            &context, previous);
                }
                break;
            }
            case Role::None:
                break;
            }
            if (!vanish)
                AppendCell(value, text, w);
        }
        const std::size_t indent = std::size_t(shown.indent);
        lines.assign(indent, ' ');
        lines += heading;
        lines.append(indent, ' ');
        lines += value;
        lines += '\n';
        if (request.wrapPayload && !rest.empty()) {
            // Continuation lines start below the word "Payload" of the heading, whose position was
            // noted before the blanks were inserted behind it.
            const std::size_t blanks = indent + (payloadAt == std::string::npos ? 0 : payloadAt);
            std::size_t from = 0;
            for (std::size_t nl = rest.find('\n'); nl != std::string::npos; nl = rest.find('\n', from)) {
                lines.append(blanks, ' ');
                lines.append(rest, from, nl - from);
                lines += '\n';
                from = nl + 1;
            }
            // The last piece of the payload may end without a newline and would be lost by the
            // loop above.
            if (from < rest.size()) {
                lines.append(blanks, ' ');
                lines.append(rest, from, std::string::npos);
                lines += '\n';
            }
        }
        lines += '\n';
        if (!Write(lines))
            return false;
        job_.AddDone(1);
        job_.ReportProgress();
    }
    return true;
}

// ---- Data view -----------------------------------------------------------------------------------

bool CSerialTraceExport::ExportData()
{
    const CSerialTraceSaveRequest& request = job_.GetRequest();
    const CSerialTraceFileHeader& h = job_.GetSourceHeader();
    const std::uint32_t first = job_.GetFirst(), last = job_.GetLast();
    // The range has last - first + 1 lines, and one more is reckoned for the heading.
    if (!job_.CheckDiskSpace((std::uint64_t(last) - first + 2) * longest_))
        return false;
    job_.ReportProgress();
    const Layout& layout = layouts_[0];
    if (!Write(layout.heading))
        return false;
    const std::size_t p = layout.heading.find("Payload");
    const std::size_t indentWidth = p != std::string::npos && p > 0 ? p : 0;
    const CSerialTraceFileReader& reader = job_.GetReader();
    const std::int64_t fs = h.GetFirstSavedPacket();
    const std::uint32_t d = dwords_;
    ExportPacket current, second, previousLine;
    DecodeContext context;
    std::string text;
    const auto columns = job_.GetColumns(3, 0).GetColumns();
    for (std::uint32_t L = first; L <= last; ++L) {
        std::uint16_t kind = 0;
        if (!ReadPacket(L, CSerialTraceCache::kDataLine, current.words, nullptr, &kind))
            return false;
        Decode(context, current.words);
        const std::int64_t packet = job_.LineToPacket(L);
        // A completion with data split over several packets: the payload of
        // the earlier parts moves this part's payload on.
        bool walked = false;
        {
            std::int64_t q = packet - fs;
            _SerialFilter_T link;
            int t = model_->ClassifyPacket(1, 0, int(linkWidth_), SampleWords(current.words),
                                           int(context.PacketLength), nullptr);
            DecodeContext copy = context;
            // Goes back through the linked parts as long as the packet has type 13. A part's
            // symbols are added only if it has a predecessor itself, so the packet that starts the
            // chain adds nothing. After a request and two parts of 64 symbols each, the third
            // part's ByteOffset moves by 128. The guard ends the walk on circular links.
            for (int guard = 0; guard < 65536 && t == 13 && reader.GetPacketLink(std::uint32_t(q), link) &&
                                link.SplitBackward != 0;
                 ++guard) {
                q -= link.SplitBackward;
                if (q < 0 || !ReadPacket(std::uint32_t(q), 0, second.words))
                    break;
                walked = true;
                // Decoded into the copy, because context still has to describe the line being
                // printed.
                Decode(copy, second.words);
                t = model_->ClassifyPacket(1, 0, int(linkWidth_), SampleWords(second.words), int(copy.PacketLength),
                                           nullptr);
                if (t == 13 && reader.GetPacketLink(std::uint32_t(q), link) && link.SplitBackward != 0) {
                    const std::uint32_t bits = std::max<std::uint32_t>(1, copy.SymbolBits);
                    context.ByteOffset = static_cast<std::uint16_t>(context.ByteOffset + copy.PayloadBits / bits);
                }
            }
        }
        // The line number as the data display shows it: from the trigger's line.
        std::string value = plat::Format(" %7lld", static_cast<long long>(std::int64_t(L) - job_.GetTriggerLine())), rest;
        for (const CTraceField* columnPtr : columns) {
            const CTraceField& column = *columnPtr;
            CFieldDefinition* definition = column.GetDefinition();
            const int w = column.GetDisplayWidth();
            const std::string name = column.GetName();
            const bool named = definition && (definition->GetFlags() & kNameFlag);
            text.clear();
            if (named && name == "Packet") {
                text = Label(packet);
            } else if (named && name == "  Dir  ") {
                text = (kind & serialkind::kDirectionBit) ? "Up" : "Down";
            } else if (named && name == "Handshake") {
                // A dot marks a packet without a handshake, so the column is not left empty.
                text = ".";
                _SerialFilter_T link;
                _SerialTracePacketInfo target;
                if (reader.GetPacketLink(std::uint32_t(packet - fs), link) && link.LinkDistance != 0 &&
                    reader.GetPacketInfo(std::uint32_t(packet - fs + (link.LinkDistance & 0x7FFF)), target) &&
                    serialkind::IsDllp(target.Kind))
                    text = serialkind::KindCode(target.Kind) == 1 ? "ACK" : "NACK";
            } else if (definition) {
                int flags = int(decode_ & 0x22) | BitRule(column);
                // After a walk, second holds the earliest part that was read, and that record is
                // handed to the formatting as the previous one. For RelTime it is replaced by the
                // data line before this one.
                SampleWords previous = walked ? SampleWords(second.words) : SampleWords();
                if (L == 0) {
                    flags |= kNoPredecessor;
                } else if (name == "RelTime") {
                    if (!ReadPacket(L - 1, CSerialTraceCache::kDataLine, previousLine.words))
                        return false;
                    previous = SampleWords(previousLine.words);
                }
                flags |= kGenericValue;
                definition->FormatValue(text, SampleWords(current.words), flags, period_, &job_.GetMnemonics(),
                                        &context, previous);
                const std::size_t k = text.find('\n');
                const std::uint32_t bits = std::max<std::uint32_t>(1, context.SymbolBits);
                // Wrapped text is split only if the payload fills at least one line of d dwords; a
                // shorter one stays in its cell.
                if (name == "Payload" && request.wrapPayload && context.PayloadBits / bits / 4 >= d &&
                    context.PayloadShowDWs >= d && k != std::string::npos) {
                    rest = text.substr(k + 1);
                    text = text.substr(0, k > 0 ? k - 1 : 0);
                }
            }
            value += Cell(text, w);
        }
        std::string lines = value + "\n";
        if (request.wrapPayload && !rest.empty()) {
            const std::string blanks(indentWidth, ' ');
            std::size_t from = 0;
            for (std::size_t nl = rest.find('\n'); nl != std::string::npos; nl = rest.find('\n', from)) {
                lines += blanks + rest.substr(from, nl - from) + "\n";
                from = nl + 1;
            }
            if (from < rest.size())
                lines += blanks + rest.substr(from) + "\n";
        }
        if (!Write(lines))
            return false;
        job_.AddDone(1);
        job_.ReportProgress();
    }
    return true;
}

// ---- Lane view -----------------------------------------------------------------------------------

bool CSerialTraceExport::ExportLanes()
{
    const CSerialTraceFileHeader& h = job_.GetSourceHeader();
    const std::uint32_t first = job_.GetFirst(), last = job_.GetLast();
    const std::uint32_t W = linkWidth_;
    std::size_t t = 0;
    // A link width that is not in the table has no column set, so the export fails with a message
    // before anything is written.
    while (t < std::size(kLaneWidths) && kLaneWidths[t] != W)
        ++t;
    if (t == std::size(kLaneWidths))
        return job_.Fail(plat::Format(kLaneWidthFormat, W));
    if (!job_.CheckDiskSpace((std::uint64_t(last) - first + 2) * longest_))
        return false;
    job_.ReportProgress();
    const Layout& layout = layouts_[t];
    if (!Write(layout.first) || !Write(layout.heading))
        return false;
    const auto columns = job_.GetColumns(4, std::uint32_t(t)).GetColumns();
    const std::size_t count = columns.size();
    // Last downstream column. With 11 columns half is 5: columns 1 to 5 are downstream and 6 to 10
    // upstream.
    const std::size_t half = count / 2;
    const std::int64_t fs = h.GetFirstSavedPacket();
    ExportPacket down, up;
    std::vector<std::uint32_t> symbols(kBufferWords, 0);
    // A packet usually spans several rows, so its record is read again only when the packet number
    // changes. -1 matches no packet, as only numbers from 0 on are compared.
    std::int64_t downRead = -1, upRead = -1;
    DecodeContext downContext, upContext;
    std::string text;
    // The cells of one direction: the time (column from), the label, one per lane.
    auto side = [&](ExportPacket& packet, DecodeContext& context, std::int32_t number, std::int16_t offset,
                    std::size_t from, std::size_t to, std::size_t origin, std::string& timeCell) {
        std::string cells;
        const std::int32_t s = offset;
        const std::int32_t sw = std::int32_t(W);
        // Each full row of symbols moves the time on by one tick: offset 12 on a link of width 4
        // adds 3.
        const std::uint64_t time = packet.Time() + std::uint64_t(std::int64_t(s / sw));
        // The line's symbols: those from its symbol offset on (10 bits each after the record's head).
        serialbits::BitsFrom(packet.words.data(), packet.words.size(), 80 + 10 * std::int64_t(s), symbols.data(), symbols.size());
        for (std::size_t c = from; c <= to && c < count; ++c) {
            const CTraceField& column = *columns[c];
            CFieldDefinition* definition = column.GetDefinition();
            const int flags = int(decode_ & 0xFC2) | BitRule(column);
            text.clear();
            if (definition) {
                if (c == 0) {
                    // Split into low and high word, the order in which a record holds its own time
                    // stamp.
                    const std::uint32_t stamp[2] = {static_cast<std::uint32_t>(time),
                                                    static_cast<std::uint32_t>(time >> 32)};
                    definition->FormatValue(text, SampleWords(stamp, 2), flags, period_, &job_.GetMnemonics(),
                                            &context, {});
                } else {
                    // The first lane stands two columns after origin, hence the 2. With offset 8,
                    // width 4 and the third lane (c - origin = 4) the index is 8 + 4 + 0 - 2 = 10.
                    // The max keeps the label column from giving a negative index.
                    context.SymbolIndex = static_cast<std::uint16_t>(std::max<std::int64_t>(
                        0, s + std::int64_t(c - origin) + std::abs(s % sw) - 2));
                    definition->FormatValue(text, SampleWords(symbols), flags, period_, &job_.GetMnemonics(),
                                            &context, {});
                }
            }
            // The label replaces whatever was formatted for its column. It shows only on the row
            // where the packet begins; rows with a positive offset continue the packet and leave
            // it blank.
            if ((from == 0 && c == 1) || (from != 0 && c == from))
                text = s > 0 ? std::string() : Label(number);
            const std::string cell = Cell(text, column.GetDisplayWidth());
            if (c == 0)
                timeCell = cell;
            else
                cells += cell;
        }
        return cells;
    };
    for (std::uint32_t j = first; j <= last; ++j) {
        const SerialLaneLine_T line = job_.GetCache().GetLaneLine(j);
        std::string value, timeCell;
        if (line.Packet0 >= 0) {
            if (line.Packet0 != downRead) {
                if (!ReadPacket(std::uint32_t(line.Packet0 - fs), 0, down.words))
                    return false;
                downRead = line.Packet0;
            }
            // Decoded again for each row even if the record is unchanged, since side changes the
            // context's SymbolIndex.
            Decode(downContext, down.words);
            value = side(down, downContext, line.Packet0, line.Offset0, 0, half, 0, timeCell);
            value = timeCell + value;
        } else {
            // Without a downstream packet its columns are filled with blanks, so that the upstream
            // cells keep their place. Column 0 is left out, as the time is put in front below.
            for (std::size_t c = 1; c <= half && c < count; ++c)
                value += Cell("", columns[c]->GetDisplayWidth());
        }
        if (line.Packet1 >= 0) {
            if (line.Packet1 != upRead) {
                if (!ReadPacket(std::uint32_t(line.Packet1 - fs), 0, up.words))
                    return false;
                upRead = line.Packet1;
            }
            Decode(upContext, up.words);
            std::string upTime;
            // (the time column from this packet when there was no downstream one)
            std::string cells = side(up, upContext, line.Packet1, line.Offset1, half + 1, count - 1, half, upTime);
            if (line.Packet0 < 0) {
                std::string time;
                // A second call for column 0 alone. Its returned cells are empty and only the time
                // is used.
                side(up, upContext, line.Packet1, line.Offset1, 0, 0, half, time);
                value = time + value;
            }
            value += cells;
        }
        if (!Write(value + "\n"))
            return false;
        job_.AddDone(1);
        job_.ReportProgress();
    }
    return true;
}
