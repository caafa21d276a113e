/*
 * Decodes one row of a packet display into cell texts and answers hints about the row it holds.
 * LoadRow reads the record into buffers_[0], has the model classify it, formats each column and
 * compares the texts with those of a second trace, which a nested line object decodes. The hint
 * methods then work from the record, context and texts left by that load. buffers_[1] is scratch
 * space for other packets, such as the time reference, an acknowledgement or the end of a split,
 * so its content lasts only until the next such read. SetLayer copies trace information, mnemonics
 * and labels from the trace and columns set at that moment.
 */
#include "trace/serial/CSerialPacketLine.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/CAddrMnemonic.h"
#include "model/ProtocolRuleRecord.h"
#include "trace/CTraceField.h"
#include "trace/serial/CSerialPacketRows.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/SerialOwnValueColumns.h"
#include "trace/serial/SerialPacketLabels.h"
#include "trace/serial/SerialTraceCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

namespace packetline {

// Rounds the largest record up to whole words and adds one spare word. A limit of 10 bytes would
// give 3 + 1 = 4 words, or 16 bytes.
constexpr std::size_t kLineWords = (serialfile::kMaxPacketRecord + 3) / 4 + 1;
constexpr std::uint32_t kSpecialField = 0x40000;
constexpr std::uint32_t kOptionalField = 0x1000000;   // the model says whether a packet holds it
constexpr std::uint32_t kComparePayloadField = 0x200000;
constexpr std::uint16_t kUpstreamBit = 0x1000;
// Lets Label return a reference even when there is no such label.
const std::string kEmpty;

// The time stamp is 48 bits wide: four low bytes, then two high bytes. A low part of 5 with a high
// part of 1 gives 4294967301. Copying with memcpy avoids any alignment demand on the record.
std::int64_t PacketStamp(const std::uint8_t* record)
{
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, record, 4);
    std::memcpy(&high, record + 4, 2);
    return std::int64_t(low) | (std::int64_t(high) << 32);
}

// Gives a view, not a copy: reading another packet into the same buffer changes what the view
// shows. It spans the full kLineWords whatever the record's length, so the buffer must have been
// sized by the constructor.
SampleWords WordsOf(std::vector<std::uint8_t>& buffer)
{
    return SampleWords(reinterpret_cast<std::uint32_t*>(buffer.data()), kLineWords);
}

} // namespace packetline

using namespace packetline;

CSerialPacketLine::CSerialPacketLine()
{
    for (auto& b : buffers_)
        b.assign(kLineWords * 4, 0);
}

CSerialPacketLine::~CSerialPacketLine() = default;

// The cached zero and the loaded row both depend on the reference, so both are dropped. The new
// zero is worked out by PrepareTime at the next load.
void CSerialPacketLine::SetTimeReference(std::int64_t packet)
{
    timeReference_ = packet;
    timeValid_ = false;
    Forget();
}

void CSerialPacketLine::SetLayer(int layer, const ISerialRemapRows* remap, std::int64_t rows)
{
    layer_ = layer;
    // The packet layer has no table, and a null remap_ is what makes rows and packet indexes the
    // same further on.
    remap_ = layer == 0 ? nullptr : remap;
    rows_ = std::max<std::int64_t>(0, rows);
    info_ = trace_ ? trace_->GetTraceInfo() : SerialTraceInfo_T{};
    mnemonics_.clear();
    if (trace_)
        for (const auto& m : trace_->GetAddrMnemonics())
            if (m)
                mnemonics_.push_back(*m);
    maxColumns_ = 0;
    for (int t = 0; t < kTypeCount; ++t) {
        labels_[std::size_t(t)].clear();
        if (!columns_)
            continue;
        // A null field still adds an empty label, which keeps the label's position equal to its
        // column number.
        for (const CTraceField* f : (*columns_)[std::size_t(t)]) {
            const std::string name = f ? f->GetName() : std::string();
            labels_[std::size_t(t)].push_back(trace_ ? trace_->ExpandExtFieldName(name) : name);
        }
        maxColumns_ = std::max(maxColumns_, int((*columns_)[std::size_t(t)].size()));
    }
    timeValid_ = false;
    Forget();
}

std::int64_t CSerialPacketLine::RowToPacketIndex(std::int64_t row) const
{
    if (!remap_)
        return row;
    return CSerialPacketRows::RowToPacketIndex(*remap_, layer_, row);
}

const std::string& CSerialPacketLine::Label(int type, int col) const
{
    if (type < 0 || type >= kTypeCount || col < 0 || std::size_t(col) >= labels_[std::size_t(type)].size())
        return kEmpty;
    return labels_[std::size_t(type)][std::size_t(col)];
}

// Gives null for a bad type, a bad column or missing column sets. The hint methods rely on this
// and pass their column in unchecked.
const CTraceField* CSerialPacketLine::Column(int type, int col) const
{
    if (!columns_ || type < 0 || type >= kTypeCount)
        return nullptr;
    const auto& set = (*columns_)[std::size_t(type)];
    return col >= 0 && std::size_t(col) < set.size() ? set[std::size_t(col)] : nullptr;
}

std::string CSerialPacketLine::TypeName(int type) const
{
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    return model ? model->GetPacketTypeName(type, 0) : std::string();
}

bool CSerialPacketLine::GetReferenceTime(std::int64_t& time)
{
    if (!PrepareTime())
        return false;
    time = timeZero_;
    return true;
}

// Works out the time that counts as zero and keeps it until the reference or layer changes.
// Reference -2 means zero itself, -1 the trigger time, and other values name the packet whose
// stamp is used. A failed read leaves timeValid_ false, so the next call tries again.
bool CSerialPacketLine::PrepareTime()
{
    if (timeValid_)
        return true;
    if (timeReference_ == -2) {
        timeZero_ = 0;
    } else if (timeReference_ == -1) {
        // The high part is masked to 16 bits to match the 48-bit stamps of the packets.
        timeZero_ = std::int64_t(info_.triggerTimeLow) | (std::int64_t(info_.triggerTimeHigh & 0xFFFF) << 32);
    } else {
        CSerialTraceCache::PacketData data;
        if (timeReference_ > 0xFFFFFFFFLL ||
            !ReadPacket(std::uint32_t(timeReference_), CSerialTraceCache::kPacketIndex, buffers_[1].data(), data))
            return false;
        timeZero_ = PacketStamp(buffers_[1].data());
    }
    timeValid_ = true;
    return true;
}

// Follows the split links from a packet to its end and leaves that end's record in buffers_[1].
// Returns its index, -1 when the walk finds no end, or -2 when the end cannot be read.
std::int64_t CSerialPacketLine::StatusPacket(std::int64_t packet, std::uint32_t splitForward)
{
    CSerialTraceCache::PacketData at;
    const auto forward = [&](std::int64_t p) -> std::uint32_t {
        // The starting packet's link is already known to the caller, so it is answered without a
        // read. A packet that is out of range or unreadable reports 0, meaning no link.
        if (p == packet)
            return splitForward;
        if (p < 0 || p > 0xFFFFFFFFLL || !ReadPacket(std::uint32_t(p), CSerialTraceCache::kPacketIndex,
                                                    buffers_[1].data(), at))
            return 0;
        return at.link.SplitForward;
    };
    const std::int64_t end = serialpacketlabels::StatusPacket(packet, info_.packetCount, forward);
    if (end < 0)
        return -1;
    // Read again because the walk may have left a different packet in the scratch buffer, and the
    // callers format from that buffer.
    if (!ReadPacket(std::uint32_t(end), CSerialTraceCache::kPacketIndex, buffers_[1].data(), at))
        return -2;
    return end;   // its packet in buffers_[1]
}

std::string CSerialPacketLine::StatusText(const CTraceField& field, std::int64_t packet,
                                          const CSerialTraceCache::PacketData& data)
{
    if (layer_ == 0)
        return {};
    const std::int64_t end = StatusPacket(packet, data.link.SplitForward);
    if (end == -1)
        return serialpacketlabels::kStatusNone;
    if (end < 0)
        return {};
    const CFieldDefinition* definition = field.GetDefinition();
    if (!definition)
        return {};
    std::string text;
    // Formatting gets a pointer to a context it could change, so it works on a copy and the row's
    // own context stays as it was loaded.
    DecodeContext context = context_;
    const bool decoded = (field.GetFlags() & CTraceField::kFlagDecode) != 0;
    const_cast<CFieldDefinition*>(definition)
        ->FormatValue(text, WordsOf(buffers_[1]), serialgrid::DataCellFlags(decodeFlags_, decoded, end == 0),
                      info_.samplingPeriod, &mnemonics_, &context, {});
    return text;
}

// Needs a loaded row with a split link. Nothing is shown when the walk finds no end or cannot read
// it; unlike the cell text, the hint does not tell these two cases apart.
std::string CSerialPacketLine::StatusHint(int col)
{
    const CTraceField* field = Column(rowType_, col);
    const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
    if (loadedRow_ == kNoRow || !definition || rowSplitForward_ == 0)
        return {};
    const std::int64_t end = StatusPacket(rowPacket_, rowSplitForward_);
    if (end < 0)
        return {};
    const bool decoded = (field->GetFlags() & CTraceField::kFlagDecode) != 0;
    const int flags = serialgrid::DataHintFlags(decodeFlags_, decoded, false) & ~0x10;
    DecodeContext context = context_;
    std::string hint;
    const_cast<CFieldDefinition*>(definition)
        ->GetValueToolTip(hint, WordsOf(buffers_[1]), flags, info_.samplingPeriod, &mnemonics_, &context, {});
    return hint;
}

// Decodes a row unless it is the one already held. Rows must fit in 32 bits because the trace is
// read by 32-bit index. The time zero is prepared before anything else, since a packet reference
// needs a read of its own and each timed cell depends on it.
bool CSerialPacketLine::LoadRow(std::int64_t row)
{
    if (!trace_ || row < 0 || row >= rows_ || row > 0xFFFFFFFFLL)
        return false;
    if (!PrepareTime())
        return false;
    if (row == loadedRow_)
        return true;
    CModelDefinition* model = trace_->GetModelDefinition();
    if (!model)
        return false;
    CSerialTraceCache::PacketData data;
    // In layers 1 and 2 the trace is asked by line of that layer, so the row goes in unchanged;
    // the packet index is only needed afterwards, for numbering and for neighbouring packets.
    const int kind = layer_ == 1 ? CSerialTraceCache::kSplitLine
                                 : layer_ == 2 ? CSerialTraceCache::kLinkLine : CSerialTraceCache::kPacketIndex;
    if (!ReadPacket(std::uint32_t(row), kind, buffers_[0].data(), data))
        return false;
    const std::int64_t packet = RowToPacketIndex(row);
    const SampleWords words = WordsOf(buffers_[0]);
    const int linkWidth = info_.linkWidth == 0 ? 1 : int(info_.linkWidth);
    context_ = DecodeContext{};
    context_.LinkWidth = std::uint8_t(linkWidth);
    model->InitDecodeContext(context_, words);
    // The width is set before the call so the model can use it, and once more afterwards so that
    // this value holds whatever the call wrote.
    context_.LinkWidth = std::uint8_t(linkWidth);
    context_.ScramblerKind = info_.scramblingType;
    // Transaction headers have types of their own: the model classifies
    // them in its split (1) or link (2) mode.
    const int rowKind = remap_ ? CSerialPacketRows::RowKind(*remap_, layer_, row) : 0;
    const int mode = rowKind == 1 ? 1 : (rowKind == 2 || rowKind == 3) ? 2 : int(info_.samplingMode);
    int type = model->ClassifyPacket(1, mode, linkWidth, words, int(data.recordLength), nullptr);
    // A type outside the known range falls back to 0, because it indexes the column sets below.
    if (type < 0 || type >= kTypeCount)
        type = 0;
    rowType_ = type;
    rowPacket_ = packet;
    upstream_ = (data.kind & kUpstreamBit) != 0;
    crcError_ = false;
    crcErrors_.clear();
    rowSplitForward_ = data.link.SplitForward;
    rowIdleTime_ = data.idleTime;
    // A type forced through LoadRowAs picks the columns in place of the row's own type, so two
    // traces can be compared column by column even where their packets differ in type.
    const int columnSet = columnType_ >= 0 && columnType_ < kTypeCount ? columnType_ : type;
    const int columns = columns_ ? int((*columns_)[std::size_t(columnSet)].size()) : 0;
    std::vector<std::string> texts(static_cast<std::size_t>(columns));
    const std::int64_t trigger = info_.triggerIndex;
    bool previousRead = false;
    SampleWords previous;
    for (int col = 0; col < columns; ++col) {
        const CTraceField* field = Column(columnSet, col);
        const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
        std::string& text = texts[std::size_t(col)];
        if (!definition)
            continue;
        const std::string& name = definition->GetName();
        const bool decoded = (field->GetFlags() & CTraceField::kFlagDecode) != 0;
        const int flags = serialgrid::DataCellFlags(decodeFlags_, decoded, packet == 0);
        // An optional field the packet does not carry (the ECRC of a TLP
        // without a digest) shows no value.
        if ((definition->GetFlags() & kOptionalField) && model->IsFieldAbsent(field, &context_, words) != 0)
            continue;
        // The CRC fields (special ones too) are checked against the calculated value.
        if (name == "ECRC" || name == "LCRC" || name == "CRC") {
            std::uint32_t calculated = 0;
            const int selector = name == "ECRC" ? 1 : name == "LCRC" ? 2 : 0;
            // Only the record's own bytes are passed, not the padded buffer. A nonzero answer
            // marks the error and keeps the calculated value for CrcHint.
            if (model->CheckPacketCrc(type, selector, context_,
                                      std::span<const std::uint8_t>(buffers_[0].data(), data.recordLength),
                                      calculated) != 0) {
                crcError_ = true;
                crcErrors_.push_back({col, calculated});
            }
        }
        if (definition->GetFlags() & kSpecialField) {
            if (name == "Packet") {
                text = TypeName(type);
            } else if (name == "  Dir  ") {
                text = upstream_ ? "1" : "0";
            } else if (name == "Handshake") {
                // The distance leads from this packet to the one that acknowledges it. With packet
                // 100, distance 3 and trigger 90, an acknowledging kind of 0x0301 and a clear
                // implicit bit give "Explicit ACK in Packet 13". Another low byte gives NACK, and
                // a kind nibble other than 3 leaves the cell empty.
                const std::uint16_t distance = data.link.LinkDistance & _SerialFilter_T::kDistanceMask;
                CSerialTraceCache::PacketData ack;
                if (layer_ != 0 && distance != 0 && packet >= 0 &&
                    ReadPacket(std::uint32_t(packet + distance), CSerialTraceCache::kPacketIndex, buffers_[1].data(),
                               ack) &&
                    ((ack.kind >> 8) & 0xF) == 3) {
                    const bool implicit = (data.link.LinkDistance & _SerialFilter_T::kImplicitAck) != 0;
                    text = std::string(implicit ? "Implicit" : "Explicit") + " " +
                           ((ack.kind & 0xFF) == 1 ? "ACK" : "NACK") + " in Packet " +
                           std::to_string(packet + distance - trigger);
                }
            } else if (name == "Status") {
                text = StatusText(*field, packet, data);
            } else if (serialcolumns::IsOwnValueColumn(name)) {
                serialcolumns::FormatOwnValue(text, *const_cast<CFieldDefinition*>(definition), data.idleTime, context_,
                                              decodeFlags_, decoded, packet == 0, info_.samplingPeriod, &mnemonics_);
            } else {
                DecodeContext context = context_;
                context.TimeZero = timeZero_;
                const_cast<CFieldDefinition*>(definition)
                    ->FormatValue(text, words, flags, info_.samplingPeriod, &mnemonics_, &context, {});
            }
            continue;
        }
        SampleWords related;
        // The relative time needs the packet before this one. For packet 0, or when that read
        // fails, the related words stay empty.
        if (name == "RelTime" && packet > 0) {
            if (!previousRead) {
                CSerialTraceCache::PacketData prev;
                if (ReadPacket(std::uint32_t(packet - 1), CSerialTraceCache::kPacketIndex, buffers_[1].data(), prev))
                    previous = WordsOf(buffers_[1]);
                previousRead = true;
            }
            related = previous;
        }
        DecodeContext context = context_;
        context.TimeZero = timeZero_;
        const_cast<CFieldDefinition*>(definition)
            ->FormatValue(text, words, flags, info_.samplingPeriod, &mnemonics_, &context, related);
    }
    CompareRow(packet, type, texts);
    texts_.swap(texts);
    // Set last, so a row counts as loaded only once its texts are in place.
    loadedRow_ = row;
    return true;
}

// The forced type stays in effect for later LoadRow calls. Changing it drops the held row, whose
// texts belong to another column set.
bool CSerialPacketLine::LoadRowAs(std::int64_t row, int columnType)
{
    if (columnType_ != columnType) {
        columnType_ = columnType;
        Forget();
    }
    return LoadRow(row);
}

// A null trace ends the comparison. The nested line shows the plain packet layer and has no
// compare line of its own, so loading a row there does not recurse further. The held row is
// dropped because its difference marks are out of date.
void CSerialPacketLine::SetCompareTrace(CSerialTrace* trace, std::int64_t offset)
{
    compare_.reset();
    compareOffset_ = offset;
    compareTexts_.clear();
    rowDiffers_ = false;
    if (trace) {
        compare_ = std::make_unique<CSerialPacketLine>();
        compare_->SetTrace(trace);
        compare_->SetLayer(0, nullptr, trace->GetTraceInfo().packetCount);
    }
    Forget();
}

// Compares the row with the packet at the same index plus the offset in the other trace, in the
// packet layer only. If there is no such packet the row differs and has no compare texts: packet
// 10 with offset -12 would be -2.
void CSerialPacketLine::CompareRow(std::int64_t packet, int type, const std::vector<std::string>& texts)
{
    compareTexts_.clear();
    rowDiffers_ = false;
    if (!compare_ || layer_ != 0)
        return;
    CSerialPacketLine& other = *compare_;
    // The compared texts follow this line's settings.
    if (other.columns_ != columns_ || other.decodeFlags_ != decodeFlags_ || other.timeReference_ != timeReference_) {
        // Passed on only when something changed, because a new time reference throws away the
        // nested line's held row. The reference is resolved in the other trace, so -1 means that
        // trace's own trigger time.
        other.SetColumns(columns_);
        other.SetDecodeFlags(decodeFlags_);
        other.SetTimeReference(timeReference_);
    }
    const std::int64_t at = packet + compareOffset_;
    if (at < 0 || !other.LoadRowAs(at, type)) {
        rowDiffers_ = true;
        return;
    }
    compareTexts_ = other.texts_;
    if (other.rowType_ != type || compareTexts_.size() != texts.size())
        rowDiffers_ = true;
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    for (std::size_t c = 0; c < texts.size() && c < compareTexts_.size(); ++c) {
        const CTraceField* field = Column(type, int(c));
        const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
        // Payload cells can show equal texts for different data, so the payloads are compared
        // directly. Clearing the other text makes the test below see a difference whenever this
        // cell shows any text.
        if (model && definition && (definition->GetFlags() & kComparePayloadField) &&
            serialcompare::PayloadsDiffer(*model, context_, WordsOf(buffers_[0]), &mnemonics_, other.context_,
                                          WordsOf(other.buffers_[0]), &other.mnemonics_))
            compareTexts_[c].clear();
        if (compareTexts_[c] != texts[c])
            rowDiffers_ = true;
    }
}

std::string CSerialPacketLine::LabelHint(int col) const
{
    const CTraceField* field = Column(rowType_, col);
    const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
    if (loadedRow_ == kNoRow || !definition)
        return {};
    return definition->GetDescription(info_.majorVersion <= 1 ? 1 : 0);
}

std::string CSerialPacketLine::CrcHint(int col) const
{
    const CTraceField* field = Column(rowType_, col);
    if (loadedRow_ == kNoRow || !field)
        return {};
    const std::string name = field->GetName();
    for (const CrcError& e : crcErrors_) {
        if (e.col != col)
            continue;
        // CRC is printed with four digits and the other checked fields with eight: a calculated
        // 0x1A2B reads 1A2B for CRC and 00001A2B for LCRC.
        const bool wide = name != "CRC";
        char value[16];
        std::snprintf(value, sizeof value, wide ? "%08X" : "%04X", unsigned(e.calculated));
        return "<table border=1><tr><td><font color=red style=b>" + name +
               " error</font></td><td><font color=red style=b>Calculated value " + value +
               "</font></td></tr></table>";
    }
    return {};
}

// True only for the PChkErr column of a loaded row, when the field extracted from the held record
// equals 1.
bool CSerialPacketLine::HasProtocolErrors(int col)
{
    const CTraceField* field = Column(rowType_, col);
    const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
    if (loadedRow_ == kNoRow || !definition || definition->GetName() != "PChkErr")
        return false;
    return definition->ExtractValue(WordsOf(buffers_[0]), &context_, 0) == 1;
}

std::string CSerialPacketLine::ProtocolErrorHint(int col)
{
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    if (!model || !HasProtocolErrors(col))
        return {};
    const ProtocolRuleRecord* rules = model->GetProtocolRules(1);
    if (!rules)
        return {};
    const std::uint32_t flags = upstream_ ? 0x1000u : 0u;
    std::string rows;
    // The rules are the leaves of the tree, in its order.
    std::vector<const ProtocolRuleRecord*> pending{rules};
    while (!pending.empty()) {
        const ProtocolRuleRecord* r = pending.back();
        pending.pop_back();
        if (!r)
            continue;
        // The sibling goes on the stack before the child, so the child's whole subtree is handled
        // first. For A with children B and C, followed by D, the checks run in the order B, C, D.
        // An explicit stack avoids recursion on deep trees.
        pending.push_back(r->next);
        if (r->child) {
            pending.push_back(r->child);
            continue;
        }
        if (model->EvaluatePacketCheck(r->id, rowType_, flags, context_, buffers_[0]) != 0)
            rows += std::string("<tr><td>") + (r->name ? r->name : "") + "</td></tr>";
    }
    if (rows.empty())
        return {};
    return "<table border=1><tr><td><center><h2>Protocol Error(s) in this packet</h2></center></td></tr>" + rows +
           "</table>";
}

// Offers a hint only where it adds something to the cell. Columns with values of their own are
// asked first, and a hint equal to the cell text becomes empty.
std::string CSerialPacketLine::ValueHint(int col)
{
    const CTraceField* field = Column(rowType_, col);
    const CFieldDefinition* definition = field ? field->GetDefinition() : nullptr;
    if (loadedRow_ == kNoRow || !definition || col < 0 || std::size_t(col) >= texts_.size())
        return {};
    const bool decoded = (field->GetFlags() & CTraceField::kFlagDecode) != 0;
    const int flags = serialgrid::DataHintFlags(decodeFlags_, decoded, rowPacket_ == 0);
    DecodeContext context = context_;
    context.TimeZero = timeZero_;
    const std::string& cellText = texts_[std::size_t(col)];
    auto* def = const_cast<CFieldDefinition*>(definition);
    std::string hint;
    if (serialcolumns::OwnValueToolTip(hint, *def, rowIdleTime_, context_, decodeFlags_, decoded, rowPacket_ == 0,
                                       info_.samplingPeriod, &mnemonics_))
        return hint == cellText ? std::string() : hint;
    def->GetValueToolTip(hint, WordsOf(buffers_[0]), flags, info_.samplingPeriod, &mnemonics_, &context, {});
    if (hint == cellText) {
        hint.clear();
        // The tooltip repeats the cell, so the value is formatted again with the lowest flag bit
        // flipped, for example 5 becoming 4. If that form is the same as well, there is no hint.
        def->FormatValue(hint, WordsOf(buffers_[0]), flags ^ 1, info_.samplingPeriod, &mnemonics_, &context, {});
        if (hint == cellText)
            hint.clear();
    }
    return hint;
}

// The single way to packet data here; without a trace it simply fails. The buffer must hold a full
// record, which both members of buffers_ do.
bool CSerialPacketLine::ReadPacket(std::uint32_t index, int indexKind, std::uint8_t* buffer,
                                   CSerialTraceCache::PacketData& out)
{
    return trace_ && trace_->GetPacketData(index, indexKind, buffer, out);
}
