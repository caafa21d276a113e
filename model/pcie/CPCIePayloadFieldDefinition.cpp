/*
 * Turns the payload DWORDs that follow a packet header into grid text, tooltips and search planes.
 * FormatValue and GetValueToolTip both gather the header sub-fields with View, read DWORDs from
 * the 10-bit symbols with PayloadDw, and blank bytes through KeptBytes and MaskedDw. The tooltip
 * starts from FormatValue's text and either swaps it for a decoded table or cuts it into a dump,
 * so the two must agree on the text layout. EncodeSearchPattern goes the other way, from a typed
 * pattern to bits at record positions. The name file folder is shared by all instances and guarded
 * by a mutex.
 */
#include "model/pcie/CPCIePayloadFieldDefinition.h"

#include "model/DecodeContext.h"
#include "model/FieldText.h"
#include "model/pcie/PcieConfigRegisters.h"
#include "model/pcie/PcieHeaderText.h"
#include "model/pcie/PcieDumpTable.h"
#include "model/pcie/PcieRecord.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "model/CSearchField.h"

#include <algorithm>
#include <mutex>

using namespace pcie;

namespace {

// The enumerators are used directly as sub-field indexes, so their order must match the order of
// the field's sub-fields.
enum Sub { kLength, kFirstBe, kLastBe, kFmtType, kAddress, kRegNo, kMsgCode, kLowerAddr, kByteCount };

std::mutex g_folderLock;
std::string g_folder;   // empty: the program's data folder

// The value starts at 0, so a sub-field that SubFieldValue leaves unset reads as 0.
std::uint64_t Sub(const CFieldDefinition& def, int i, SampleWords sample, const DecodeContext* ctx) {
    std::uint64_t v = 0;
    SubFieldValue(def, i, sample, ctx, v);
    return v;
}

// Payload DWORD i: the data bytes of four symbols from the header end, the
// first in bits 7..0.
std::uint32_t PayloadDw(SampleWords sample, const DecodeContext& ctx, std::uint32_t i) {
    const RecordBits bits(sample);
    // Computed in 64 bits so that a large i cannot wrap. With the header ending at bit 230, DWORD
    // 2 starts at 230 + 80 = 310.
    const std::uint64_t at = std::uint64_t(ctx.HeaderEndBit) + 40ull * i;
    std::uint32_t dw = 0;
    // Steps 10 bits per symbol but takes only the low 8, the data byte. Bytes 11 22 33 44 in wire
    // order give 0x44332211.
    for (int j = 0; j < 4; ++j)
        dw |= bits.Read(at + 10u * j, 8) << (8 * j);
    return dw;
}

// "%08X" of dw with the bytes of keep's clear bits written "..".
std::string MaskedDw(std::uint32_t dw, unsigned keep) {
    std::string s = plat::Format("%08X", dw);
    // Bit 0 of keep is the low byte, which is printed last, at text offset 6. For 0x44332211 and
    // keep 0x3 the result is "....2211".
    for (int byte = 0; byte < 4; ++byte)
        if (!((keep >> byte) & 1))
            s.replace(std::size_t(2 * (3 - byte)), 2, "..");
    return s;
}

// Bytes from `from` on (0..3) as cleared keep bits.
unsigned KeepBelow(unsigned from) { return (1u << from) - 1; }

struct PayloadView {
    std::uint32_t length = 0;   // DWORDs, 0 in the field meaning 1024
    std::uint64_t fmtType = 0;
    std::uint32_t lowerAddr = 0, byteCount = 0, firstBe = 0xF, lastBe = 0xF;
    bool completion = false, message = false;
};

PayloadView View(const CFieldDefinition& def, SampleWords sample, const DecodeContext* ctx, SampleWords request) {
    PayloadView v;
    v.length = std::uint32_t(Sub(def, kLength, sample, ctx));
    if (v.length == 0)
        v.length = 1024;
    v.fmtType = Sub(def, kFmtType, sample, ctx);
    v.lowerAddr = std::uint32_t(Sub(def, kLowerAddr, sample, ctx));
    v.byteCount = std::uint32_t(Sub(def, kByteCount, sample, ctx));
    // Completions with data, plain and locked; KeptBytes trims these by address and byte count
    // instead of byte enables.
    v.completion = v.fmtType == 0x4A || v.fmtType == 0x4B;
    v.message = v.fmtType >= 0x70 && v.fmtType <= 0x77;
    v.firstBe = std::uint32_t(Sub(def, kFirstBe, sample, ctx));
    v.lastBe = std::uint32_t(Sub(def, kLastBe, sample, ctx));
    if (v.completion && !request.empty()) {
        v.firstBe = (ctx && ctx->RequestHasFirstBE) ? std::uint32_t(Sub(def, kFirstBe, request, nullptr)) : 0xF;
        v.lastBe = (ctx && ctx->RequestHasLastBE) ? std::uint32_t(Sub(def, kLastBe, request, nullptr)) : 0xF;
    }
    return v;
}

// Returns four bits for DWORD i, bit n standing for the nth byte on the wire.
unsigned KeptBytes(const PayloadView& v, std::uint32_t i) {
    unsigned keep = 0xF;
    // A one-DWORD request carries zero last byte enables, so it must not count as last, or the
    // whole DWORD would be blanked.
    const bool last = v.length > 1 && i == v.length - 1;
    // A message header holds the message code where requests have their byte enables, so nothing
    // may be masked here.
    if (v.message)
        return keep;
    if (v.completion) {
        const unsigned a = v.lowerAddr % 4;
        // The first DWORD loses the bytes below the start address and, if the data ends inside it,
        // those after the end. Lower address 5 with byte count 2 gives a = 1, keep 0xE, then 0xE &
        // 0x7 = 0x6: bytes 1 and 2.
        if (i == 0) {
            keep &= ~KeepBelow(a) & 0xF;
            if (a + v.byteCount < 4)
                keep &= KeepBelow(a + v.byteCount);
        }
        // A remainder of 0 means the last DWORD is full and must be skipped, as KeepBelow(0) would
        // clear it. Lower address 1 with byte count 6 ends at 7, so bytes 0 to 2 stay.
        if (last && (v.lowerAddr + v.byteCount) % 4 != 0)
            keep &= KeepBelow((v.lowerAddr + v.byteCount) % 4);
        return keep;
    }
    if (i == 0)
        keep &= v.firstBe;
    if (last)
        keep &= v.lastBe;
    return keep;
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// Bytes reversed within each 32-bit half.
std::uint64_t WireOrder(std::uint64_t v) {
    // The halves keep their places: 0x1122334455667788 becomes 0x4433221188776655.
    auto swap32 = [](std::uint32_t w) { return __builtin_bswap32(w); };
    return swap32(std::uint32_t(v)) | (std::uint64_t(swap32(std::uint32_t(v >> 32))) << 32);
}

constexpr std::uint32_t kFlagTracePayload = 0x10;
// Record bits where the header ends; the fourth header DWORD adds 40 bits.
constexpr int kHeaderEnd3Dw = 230, kHeaderEnd4Dw = 270;
constexpr int kBitsPerDword = 40;   // four 10-bit symbols

} // namespace

void CPCIePayloadFieldDefinition::EncodeSearchPattern(std::span<std::uint32_t> planes, const CSearchField& field,
                                                      const CSearchFieldArray& fields, int wordsPerPlane,
                                                      int planeCount) const {
    FieldPattern p = field.Pattern();
    // Value and mask are swapped alike, so that each don't-care digit stays with its value digit.
    p.value = WireOrder(p.value);
    p.mask = WireOrder(p.mask);
    if (!(GetFlags() & kFlagTracePayload)) {
        EncodePlanes(planes, p, GetBitCount() == 1, wordsPerPlane, planeCount);
        return;
    }
    int headerEnd = kHeaderEnd3Dw;
    // The low format bit, 0x20 in FmtType, marks a 4DW header. A search that says nothing about
    // FmtType is encoded for a 3DW header.
    if (GetSubFieldCount() > kFmtType)
        if (const CSearchField* fmtType = FindSubSearchField(fields, kFmtType))
            if (fmtType->Pattern().value & 0x20)
                headerEnd = kHeaderEnd4Dw;
    const std::vector<std::uint16_t>& positions = GetBitPositions();
    // The limit of 32 keeps the second DWORD's bits from overlapping the first's and the shifts
    // below 64.
    const int bits = std::min<int>(32, int(positions.size()));
    for (int dword = 0; dword < 2; ++dword)
        for (int i = 0; i < bits; ++i) {
            // The bit positions are relative to the header end and serve both DWORDs: position 0
            // of the second one after a 4DW header is 0 + 270 + 40 = 310.
            const std::int64_t pos = std::int64_t(positions[std::size_t(i)]) + headerEnd + kBitsPerDword * dword;
            OrPlaneBit(planes, wordsPerPlane, planeCount, 0, pos, (p.mask >> (32 * dword + i)) & 1);
            OrPlaneBit(planes, wordsPerPlane, planeCount, 1, pos, (p.value >> (32 * dword + i)) & 1);
        }
    // Negation is a single bit for the whole pattern, placed at the first payload position, which
    // must therefore exist.
    if (planeCount > 2 && !positions.empty())
        OrPlaneBit(planes, wordsPerPlane, planeCount, 3, std::int64_t(positions[0]) + headerEnd, p.negate != 0);
}

void CPCIePayloadFieldDefinition::SetNameFileFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_folderLock);
    g_folder = folder;
}

std::string CPCIePayloadFieldDefinition::NameFileFolder() {
    {
        std::lock_guard<std::mutex> lock(g_folderLock);
        // A missing slash is added because the name lookups append the file name directly to the
        // folder.
        if (!g_folder.empty())
            return g_folder.back() == '/' ? g_folder : g_folder + "/";
    }
    return plat::JoinPath(plat::ProgramFolder(), "Data/");
}

int CPCIePayloadFieldDefinition::GetDisplayWidth() const {
    // Rounds up to whole hex digits: 32 bits need 8, 33 bits need 9.
    return std::max<int>(int(GetName().size()), (GetBitCount() + 3) / 4);
}

int CPCIePayloadFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t,
                                             const CAddrMnemonicArray*, const DecodeContext* context,
                                             SampleWords related) {
    DecodeContext none;
    const DecodeContext& ctx = context ? *context : none;
    const PayloadView v = View(*this, sample, context, related);
    const bool tooltip = mode & kModeToolTip;
    const bool multiLine = mode & kModeMultiLine;

    std::uint32_t shown = 1, perLine = 4;
    if (multiLine && ctx.PayloadShowDWs != 0) {
        shown = ctx.PayloadShowDWs;
        // At least 1, since perLine is a divisor in the line break test below.
        perLine = std::max<std::uint32_t>(1, std::min(ctx.PayloadShowDWs, ctx.PayloadDWsPerLine));
    }
    if (tooltip)
        shown = v.length;
    // View has already turned a length of 0 into 1024, so at least one DWORD is shown when the
    // earlier count is not 0.
    shown = std::min(shown, v.length);

    if (ctx.PayloadBits == 0) {
        text = ".";
        // The point sits in the last column of an 8-digit DWORD, and each further column takes 9
        // characters, digits plus separator.
        if (multiLine && !tooltip)
            text = "       . " + Blanks(9 * (perLine - 1)) + " ";
        return 1;
    }
    // The raw form shows the first DWORD unmasked, whatever the byte enables say.
    if (!(mode & (kModeDecode | kModeToolTip))) {
        text = plat::Format("%08X", PayloadDw(sample, ctx, 0));
        return 1;
    }
    text.clear();
    for (std::uint32_t i = 0; i < shown; ++i) {
        text += MaskedDw(PayloadDw(sample, ctx, i), KeptBytes(v, i));
        // Tooltip text has no separators, because GetValueToolTip cuts it every 8 characters.
        if (tooltip || i + 1 >= shown)
            continue;
        if (multiLine && i > 0 && (i + 1) % perLine == 0 && i + 1 < v.length)
            text += "   \n";
        else
            text += " ";
    }
    // "->" marks DWORDs left out. Otherwise a short payload is padded to the full line: 2 DWORDs
    // at 4 per line get 18 blanks and one more.
    if (shown < v.length)
        text += "->";
    else if (multiLine && !tooltip && perLine > v.length)
        text += Blanks(9 * (perLine - v.length)) + " ";
    else
        text += "  ";
    return 1;
}

int CPCIePayloadFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode,
                                                 std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                 const DecodeContext* context, SampleWords related) {
    // The mode must already contain kModeToolTip for the dump below: only then does FormatValue
    // write every DWORD and leave out separators.
    FormatValue(text, sample, mode | kModeDecode, factor, mnemonics, context, related);
    if (!context || context->PayloadBits == 0)
        return 1;
    const PayloadView v = View(*this, sample, context, related);
    if (v.length == 1) {
        const std::uint32_t d = PayloadDw(sample, *context, 0);
        // A completion carries no register number, so for a configuration read the register comes
        // from the request's record.
        const bool requestIsConfig = v.completion && !related.empty() &&
                                     IsConfigFmtType(Sub(*this, kFmtType, related, nullptr));
        if (IsConfigFmtType(v.fmtType) || requestIsConfig) {
            const SampleWords owner = requestIsConfig ? related : sample;
            // The register number counts DWORDs, the table wants bytes: register 4 is offset 0x10.
            const std::uint32_t offset = 4 * std::uint32_t(Sub(*this, kRegNo, owner, nullptr));
            const std::uint32_t be = std::uint32_t(Sub(*this, kFirstBe, owner, nullptr));
            const std::string table = ConfigRegisterTable(offset, d, be, NameFileFolder());
            // An empty table leaves the plain DWORD text in place.
            if (!table.empty())
                text = table;
        } else if (v.message && Sub(*this, kMsgCode, sample, context) == 0x50) {
            text = SlotPowerTable(d);
        }
        return 1;
    }
    // Dump: "%08X" texts of 8 characters each, 4 per line (8 above 50 DWORDs).
    const std::size_t count = std::min<std::size_t>(v.length, text.size() / 8);
    const std::size_t perLine = v.length > 50 ? 8 : 4;
    const std::string source = text;
    // Line labels are byte offsets, so DWORD 4 is labelled "010 : ". The two blanks that end
    // FormatValue's text are dropped by the division by 8.
    text = DumpTable(
        count, perLine, [&](std::size_t i) { return source.substr(8 * i, 8); },
        [](std::size_t i) { return plat::Format("%03X : ", unsigned(4 * i)); });
    return 1;
}

const std::string& CPCIePayloadFieldDefinition::FormatPattern(std::uint64_t value, std::uint64_t mask, int style,
                                                              int, int, int, int, int seqCode) {
    const int width = seqCode < 3 ? 32 : GetBitCount();
    // The result is returned by reference, so it is built in a buffer that outlives the call
    // rather than in a local string.
    std::string& buffer = PatternBuffer();
    buffer = fieldtext::HexPattern(value, mask, width, (style & kStyleBinaryGroups) != 0);
    if (style & kStyleSeq)
        buffer += plat::Format("seq%d", seqCode);
    return buffer;
}
