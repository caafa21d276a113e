/*
 * Turns one packet record into an HTML table and collects its payload bytes, address and byte
 * enables for the details pane. WritePacketToolTip first classifies the record through the model;
 * the type then selects the field array, the title branch and the row layout. Address and enables
 * are found by field name from kScanStart on, but the table cells are taken by position from the
 * layout's first index, so the layouts must stay in step with the order of the model's field
 * tables. A completion reads address and enables from its request when one is passed, and
 * otherwise derives the enables from its own fields.
 */
#include "model/pcie/PcieToolTip.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/DecodeContext.h"
#include "model/FieldText.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieRecord.h"
#include "platform/Text.h"

#include <algorithm>
#include <string_view>

namespace pcie {
namespace {

using fieldtext::AppendDecimal;

constexpr int kPacketSet = 1;       // field set of packet decoding
constexpr int kScanStart = 6;       // first field scanned for names
constexpr int kTitleMode = 0x21;    // mode of the kind text in the title

// Field counts of rows 0 to 3 and the first field's index.
struct Layout {
    // A count of 0 skips the row without using up fields, because the field index runs on from row
    // to row.
    int rows[4];
    int first;
};

// Null means the type has no field rows, and the tooltip then consists of the title alone.
const Layout* LayoutOf(int type) {
    // Counts are fields, not columns. A request draws fields 8 to 17 in its first row, 18 to 21 in
    // the second and 22 in the third.
    static constexpr Layout kRequest = {{10, 4, 1, 0}, 8}, kConfig = {{10, 4, 6, 0}, 8},
                            kMessage = {{10, 3, 1, 1}, 8}, kMessageId = {{10, 3, 4, 1}, 8},
                            kCompletion = {{10, 4, 4, 0}, 8}, kUnknown = {{10, 1, 1, 1}, 8},
                            kAckNak = {{3, 0, 0, 0}, 7}, kTwo = {{2, 0, 0, 0}, 7}, kFlow = {{6, 0, 0, 0}, 7},
                            kTraining = {{4, 4, 4, 4}, 6}, kShort = {{4, 0, 0, 0}, 6};
    switch (type) {
    case kTypeMemIoRead: case kTypeMemIoWrite: return &kRequest;
    case kTypeCfgRead: case kTypeCfgWrite: return &kConfig;
    case kTypeMsg: case kTypeMsgData: case kTypeMsgAddr: case kTypeMsgDataAddr: return &kMessage;
    case kTypeMsgId: case kTypeMsgDataId: return &kMessageId;
    case kTypeCpl: case kTypeCplData: return &kCompletion;
    case kTypeTlpUnknown: case kTypeTlpUnknownData: return &kUnknown;
    case kTypeDllpAckNak: return &kAckNak;
    case kTypeDllpPower: case kTypeDllpVendor: return &kTwo;
    case kTypeDllpFlowControl: return &kFlow;
    case kTypePlpTraining: return &kTraining;
    case kTypePlpShort: return &kShort;
    default: return nullptr;
    }
}

// The range test relies on the message types being numbered without a gap from kTypeMsg to
// kTypeMsgDataId.
bool IsRequestOrMessage(int t) { return t == kTypeMemIoRead || t == kTypeMemIoWrite || (t >= kTypeMsg && t <= kTypeMsgDataId); }
bool IsConfig(int t) { return t == kTypeCfgRead || t == kTypeCfgWrite; }

// True when the record holds every symbol of its packet.
bool HoldsPacket(SampleWords record, const DecodeContext& ctx) {
    // PacketLength counts symbols; the cast makes the product 64 bits wide before it is compared
    // with the record.
    return RecordBits(record).Holds(kFirstSymbolBit, std::uint64_t(kSymbolBits) * ctx.PacketLength);
}

// The result depends on the link width and packet length in the context, so the context must
// belong to this same record.
int TypeOf(const CModelDefinition& model, SampleWords record, const DecodeContext& ctx) {
    return model.ClassifyPacket(1, kClassifyNormal, ctx.LinkWidth, record, int(ctx.PacketLength), nullptr);
}

// A type without a table gives a shared empty array, so callers can loop over the result without a
// null test.
const CFieldDefinitionArray& FieldsOf(const CModelDefinition& model, int type) {
    static const CFieldDefinitionArray kNone;
    const CFieldDefinitionArray* fields = model.GetFieldDefinitions(kPacketSet, 0, type);
    return fields ? *fields : kNone;
}

// The address and byte enables of a request or configuration request.
void ScanRequest(const CFieldDefinitionArray& fields, int type, SampleWords record, const DecodeContext& ctx,
                 PacketToolTip& out) {
    // The scan returns at the address, so FmtType and both byte enables count only if the field
    // array lists them before it. Without FmtType the value stays 0 and the address is taken as a
    // narrow one.
    std::uint64_t fmtType = 0;
    for (std::size_t i = kScanStart; i < fields.size(); ++i) {
        const CFieldDefinition* f = fields[i];
        if (!f)
            continue;
        const std::string& name = f->GetName();
        // (only the fields taken are read)
        auto value = [&] { return f->ExtractValue(record, &ctx, 0); };
        if (name == "FmtType") {
            fmtType = value();
        } else if (name == "LastBE") {
            out.lastByteEnables = int(value());
        } else if (name == "FirstBE") {
            out.firstByteEnables = int(value());
        } else if (IsConfig(type) && name == "RegNo") {
            // For configuration requests the register number is reported as the address, exactly
            // as extracted.
            out.address = value();
            return;
        } else if (!IsConfig(type) && name == "Address") {
            // For these three kinds the extracted value is the full address. For the others the
            // address occupies the upper 32 bits and is shifted down. The two low bits are cleared
            // either way: a narrow 0xFEDC123700000000 becomes 0xFEDC1234.
            const bool wide = fmtType == 0x20 || fmtType == 0x21 || fmtType == 0x60;
            const std::uint64_t v = value();
            out.address = (wide ? v : v >> 32) & ~std::uint64_t(3);
            return;
        }
    }
}

// Byte enables of a completion without its request, from the lower address
// and the byte count.
void CompletionEnables(const CFieldDefinitionArray& fields, SampleWords record, const DecodeContext& ctx,
                       PacketToolTip& out) {
    // A field that is not found counts as 0.
    std::uint64_t count = 0, lower = 0;
    for (std::size_t i = kScanStart; i < fields.size(); ++i) {
        if (!fields[i])
            continue;
        if (fields[i]->GetName() == "ByteCount")
            count = fields[i]->ExtractValue(record, &ctx, 0);
        else if (fields[i]->GetName() == "LowerAddr")
            lower = fields[i]->ExtractValue(record, &ctx, 0);
    }
    // n is the first byte's offset in its DWord, m the offset just past the last byte, and end
    // that same position within the last DWord. Lower address 1 with 6 bytes gives n = 1, m = 7,
    // end = 3, hence first enables 0xE and last enables 0x7. Lower address 5 with 2 bytes gives n
    // = 1, m = 3, hence first enables 0x6.
    const std::uint64_t n = lower % 4, m = n + count, end = (lower + count) % 4;
    // Bits are only cleared here, so the caller must have set both enables to 0x0F before.
    out.firstByteEnables &= ~int((1u << n) - 1);
    if (m < 4)
        out.firstByteEnables &= int((1u << m) - 1);
    // An end of 0 means the last DWord is full; its mask would be 0 and would wrongly clear all
    // enables.
    if (m > 4 && end != 0)
        out.lastByteEnables &= int((1u << end) - 1);
}

// A record cut short gives an empty text instead of one decoded from absent symbols.
std::string Text(CFieldDefinition& f, SampleWords record, int mode, const CAddrMnemonicArray* mnemonics,
                 const DecodeContext& ctx, SampleWords request, bool holds) {
    std::string text;
    if (holds)
        f.FormatValue(text, record, mode, 0, mnemonics, &ctx, request);
    return text;
}

// A cell of the field table: "<td colspan=W><center>NAME\nTEXT</center></td>".
void AppendCell(std::string& out, int width, std::string_view name, std::string_view text) {
    // One table column stands for one bit, so the width is the field's bit count.
    out += "<td colspan=";
    AppendDecimal(out, width);
    out += "><center>";
    out += name;
    out += '\n';
    out += text;
    out += "</center></td>";
}

// The byte and bit ruler of a table of 16 or 18 columns (with the K column
// of the control flag), the same for every packet.
const std::string& Ruler(int columns) {
    auto make = [](int columns) {
        // Each byte spans half of the columns: 8 bits, or 9 with the K column. Four bytes make 32
        // or 36 columns, the same as the two title cells together.
        const int half = columns / 2;
        std::string h;
        h += "<tr>";
        for (int b = 0; b < 4; ++b) {
            h += "<td colspan=";
            AppendDecimal(h, half);
            h += "><center>+";
            AppendDecimal(h, b);
            h += "</center></td>";
        }
        h += "</tr><tr>";
        for (int b = 0; b < 4; ++b) {
            if (columns == 18)
                h += "<td><center>K</center></td>";
            for (int bit = 7; bit >= 0; --bit) {
                h += "<td><center>";
                AppendDecimal(h, bit);
                h += "</center></td>";
            }
        }
        h += "</tr>";
        return h;
    };
    // Both rulers are built once, on the first call, and the returned reference stays valid
    // afterwards.
    static const std::string kSixteen = make(16), kEighteen = make(18);
    return columns == 18 ? kEighteen : kSixteen;
}

// The first field from the scan start whose name passes the test, or null.
template <typename Test>
CFieldDefinition* FirstField(const CFieldDefinitionArray& fields, Test test) {
    for (std::size_t i = kScanStart; i < fields.size(); ++i)
        if (fields[i] && test(fields[i]->GetName()))
            return fields[i];
    return nullptr;
}

} // namespace

void WritePacketToolTip(const CModelDefinition& model, std::uint64_t packetNumber, const DecodeContext& ctx,
                        SampleWords record, SampleWords request, int mode, const CAddrMnemonicArray* mnemonics,
                        PacketToolTip& out) {
    const RecordBits bits(record);
    const bool holds = HoldsPacket(record, ctx);
    // A payload DWord takes 40 bits in the record, four bytes of ten bits each, so 160 payload
    // bits give 4 DWords. An incomplete DWord is dropped.
    out.payloadDWords = int(ctx.PayloadBits / 40);
    const int type = TypeOf(model, record, ctx);

    out.payload.assign(std::size_t(4) * std::size_t(out.payloadDWords), 0);
    // Only the first 8 bits of each symbol are data; the step of kSymbolBits passes over the rest.
    // This does not depend on holds, so a record cut short still delivers the payload it has.
    for (std::size_t k = 0; k < out.payload.size(); ++k)
        out.payload[k] = std::uint8_t(bits.Read(ctx.HeaderEndBit + std::uint64_t(kSymbolBits) * k, 8));

    const CFieldDefinitionArray& fields = FieldsOf(model, type);
    // The output may be reused from an earlier packet, and the code below does not set these in
    // every branch.
    out.address = 0;
    out.firstByteEnables = 0x0F;
    out.lastByteEnables = 0x0F;
    if (IsRequestOrMessage(type) || IsConfig(type)) {
        ScanRequest(fields, type, record, ctx, out);
    } else if (type == kTypeCpl || type == kTypeCplData) {
        if (!request.empty()) {
            // The context passed in describes the completion, so the request is decoded with a
            // copy initialised for it. If the request turns out to be of another type, the address
            // stays 0 and the enables stay 0x0F.
            DecodeContext requestCtx = ctx;
            model.InitDecodeContext(requestCtx, request);
            const int requestType = TypeOf(model, request, requestCtx);
            if (IsRequestOrMessage(requestType) || IsConfig(requestType))
                ScanRequest(FieldsOf(model, requestType), requestType, request, requestCtx, out);
        } else {
            CompletionEnables(fields, record, ctx, out);
        }
    }

    // Title.
    std::string kind;
    // The icon holds for the last branch below; the 18 columns hold unless the TLP or DLLP branch
    // narrows them to 16.
    int icon = 366, columns = 18;
    if (type >= kTypeAny && type <= kTypeTlpUnknownData) {
        CFieldDefinition* f = FirstField(fields, [](const std::string& n) { return n == "FmtType"; });
        kind = "TLP " + (f ? Text(*f, record, kTitleMode, mnemonics, ctx, request, holds) : std::string());
        icon = 361;
        columns = 16;
    } else if (type >= kTypeDllp && type <= kTypeDllpVendor) {
        // This name comes from the type alone, so it appears even when the record is cut short.
        kind = std::string(plat::Trim(model.GetPacketTypeName(type, 0)));
        icon = 362;
        columns = 16;
    } else if (type >= kTypePlp && type <= kTypePlpShort) {
        CFieldDefinition* f =
            FirstField(fields, [](const std::string& n) { return n.find("Symbol") != std::string::npos; });
        kind = "PLP " + (f ? Text(*f, record, kTitleMode, mnemonics, ctx, request, holds) : std::string());
        icon = 363;
    } else if (type == kTypeUndefined) {
        kind = "UDEF";
        icon = 369;
    } else {
        kind = "LnkChg";
    }
    std::string& h = out.html;
    h += "<table align=center valign=middle border=1><tr><td colspan=";
    AppendDecimal(h, columns);
    h += "><center><h2>Packet #";
    // Numbers count from the trigger packet: those before it are negative.
    AppendDecimal(h, static_cast<std::int64_t>(packetNumber));
    h += "</h2></center></td><td colspan=";
    AppendDecimal(h, columns);
    h += "><center><bmp idres=";
    AppendDecimal(h, icon);
    h += " mask=#00FFFF><h2> ";
    h += kind;
    h += "</h2></center></td></tr>";

    const Layout* layout = LayoutOf(type);
    if (layout && layout->rows[0] > 0)
        h += Ruler(columns);
    if (layout) {
        std::string text;
        // The index is not reset between rows, and a field array shorter than the layout simply
        // ends the cells early.
        std::size_t next = std::size_t(layout->first);
        for (int r = 0; r < 4; ++r) {
            const int n = layout->rows[r];
            if (n <= 0)
                continue;
            h += "<tr>";
            for (int i = 0; i < n && next < fields.size(); ++i, ++next) {
                CFieldDefinition* f = fields[next];
                // A null entry still uses up its place in the row, which keeps later fields in
                // their rows.
                if (!f)
                    continue;
                // The buffer is shared by all cells; without this, a record cut short could repeat
                // an earlier text.
                text.clear();
                if (holds)
                    f->FormatValue(text, record, mode, 0, mnemonics, &ctx, request);
                int w = f->GetBitCount();
                // The first flow control cell is drawn 3 columns narrower than its bit count, so 8
                // bits would take 5 columns.
                if (type == kTypeDllpFlowControl && r == 0 && i == 0)
                    w -= 3;
                // A field wider than 32 bits does not fit one table row. The text
                // "0123456789ABCDEF" is cut into "01234567" and "89ABCDEF"; with 8 digits or fewer
                // the upper cell stays empty.
                if (w > 32) {
                    // Two rows of 32 bits: all but the last 8 digits, then those.
                    const std::size_t cut = text.size() > 8 ? text.size() - 8 : 0;
                    const std::string_view all(text);
                    AppendCell(h, 32, f->GetName(), all.substr(0, cut));
                    h += "</tr><tr>";
                    AppendCell(h, 32, f->GetName(), all.substr(cut));
                    // The extra table row takes the place of the next layout row, whose count is
                    // therefore skipped.
                    ++r;
                } else {
                    AppendCell(h, w, f->GetName(), text);
                }
            }
            h += "</tr>";
        }
    }
    h += "</table>";
}

} // namespace pcie
