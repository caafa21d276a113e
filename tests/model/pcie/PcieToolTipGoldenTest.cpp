// The packet tooltip text, byte for byte: a golden table of hand-built
// packets of every kind whose expected tables are written out by hand from
// the text formats, and a comparison over many random packets with the
// printf formatting the tooltip and the header fields used to have, kept
// here as the reference.
#include "model/pcie/CPCIeModelDefinition.h"

#include "model/CAddrMnemonic.h"
#include "model/CHexFieldDefinition.h"
#include "model/DecodeContext.h"
#include "model/pcie/CPCIeAdrFieldDefinition.h"
#include "model/pcie/CPCIeDeviceIDFieldDefinition.h"
#include "model/pcie/CPCIePlpHexFieldDefinition.h"
#include "model/pcie/PcieHeaderText.h"
#include "model/pcie/PcieRecordBuilder.h"
#include "support/GoldenSerialTraceFile.h"
#include "ToolTipCells.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

// (named: the test sources are compiled together)
namespace pcie_tooltip_golden {

using pcie::test::Cell;
using pcie::test::RecordBuilder;
using pcie::test::RequestHeader;
using pcie::test::Row;

// With no mode bit set the fields show plain digits: the requester reads 0123 and not a bus,
// device and function.
constexpr int kRaw = 0;
// It contains 0x01, which decodes, and 0x20, which looks up mnemonics, but not 0x10. A mnemonic
// therefore replaces the number instead of following it after an equals sign.
constexpr int kDecoded = 0x2B;   // what the details pane asks with the default decode flags

// Rounds up to whole words and leaves the unused bytes of the last one zero. An empty input is not
// copied, because memcpy must not be given the null pointers an empty vector may hold.
std::vector<std::uint32_t> Words(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint32_t> w((bytes.size() + 3) / 4);
    if (!bytes.empty())
        std::memcpy(w.data(), bytes.data(), bytes.size());
    return w;
}

// The header's Length field is not worked out from the payload, so a caller has to make the two
// agree. The builder adds framing, sequence number and checks.
std::vector<std::uint32_t> Tlp(const RequestHeader& h, const std::vector<std::uint32_t>& payload = {}) {
    return Words(RecordBuilder::Tlp(h.Bytes(), payload).Bytes());
}

// Takes the four content bytes; the builder puts the start symbol before them and the CRC and END
// after them.
std::vector<std::uint32_t> Dllp(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return Words(RecordBuilder::Dllp(b0, b1, b2, b3).Bytes());
}

// Completion header: completer, status, BCM, byte count, requester, tag,
// lower address.
std::vector<std::uint32_t> Completion(std::uint8_t fmtType, std::uint16_t length, std::uint16_t completer,
                                      int status, bool bcm, std::uint16_t byteCount, std::uint16_t requester,
                                      std::uint8_t tag, std::uint8_t lower,
                                      const std::vector<std::uint32_t>& payload = {}) {
    // Twelve header bytes, the class and attribute bits zero. Byte 6 is shared: status 4 with BCM
    // set and a byte count of 4 gives 80h + 10h + 0 = 90h, and the count's low byte 04h follows.
    // The lower address keeps seven bits, as the bit above it is the reserved R7.
    const std::vector<std::uint8_t> h = {
        fmtType, 0x00, std::uint8_t((length >> 8) & 3), std::uint8_t(length & 0xFF),
        std::uint8_t(completer >> 8), std::uint8_t(completer & 0xFF),
        std::uint8_t(status << 5 | (bcm ? 0x10 : 0) | ((byteCount >> 8) & 0xF)), std::uint8_t(byteCount & 0xFF),
        std::uint8_t(requester >> 8), std::uint8_t(requester & 0xFF), tag, std::uint8_t(lower & 0x7F)};
    return Words(RecordBuilder::Tlp(h, payload).Bytes());
}

// Shortens a record to a number of bytes, which Words then fills up to whole words again: a cut at
// 13 leaves 4 words whose last three bytes are zero. The length should not exceed the record's, or
// zeros would be added at its end.
std::vector<std::uint32_t> Cut(std::vector<std::uint32_t> record, std::size_t bytes) {
    std::vector<std::uint8_t> b(record.size() * 4);
    std::memcpy(b.data(), record.data(), b.size());
    b.resize(bytes);
    return Words(b);
}

// Hand-built header requests.
RequestHeader Request(std::uint8_t fmtType, std::uint16_t length, std::uint16_t requester, std::uint8_t tag,
                      std::uint8_t lastBe, std::uint8_t firstBe, std::uint64_t address) {
    // The class, digest, poison and attribute members keep their defaults and are set afterwards
    // where a case needs them. For messages lastBe and firstBe together form the code, so 0x2 and
    // 0x0 make 20h.
    RequestHeader h;
    h.fmtType = fmtType;
    h.length = length;
    h.requester = requester;
    h.tag = tag;
    h.lastBe = lastBe;
    h.firstBe = firstBe;
    h.address = address;
    return h;
}

// Memory 10000000h-1FFFFFFFh (7 offset digits), the I/O port 1000h (no
// offset) and the device IDs 0100h-01FFh (2 offset digits).
const CAddrMnemonicArray& Mnemonics() {
    // Static, so the address that ToolTip uses as its default argument stays valid. The numbers
    // are the address spaces: 0 memory, 1 I/O and 3 device IDs, as the reference functions below
    // look them up.
    static const CAddrMnemonicArray m = {CAddrMnemonic("DRAM", 0, 0x10000000, 0x1FFFFFFF),
                                         CAddrMnemonic("Port", 1, 0x1000, 0x1000),
                                         CAddrMnemonic("Bridge", 3, 0x0100, 0x01FF)};
    return m;
}

// Runs the tooltip as a caller would, context first and then the text, and returns only the HTML.
// The address, payload and range results are needed for the call but not looked at here.
std::string ToolTip(CPCIeModelDefinition& m, std::uint64_t number, const std::vector<std::uint32_t>& record,
                    int mode, const std::vector<std::uint32_t>& request = {}, std::uint8_t width = 1,
                    const CAddrMnemonicArray* mnemonics = &Mnemonics()) {
    DecodeContext ctx;
    // The width goes in before InitDecodeContext, which receives the context together with the
    // record and prepares it for the formatting.
    ctx.LinkWidth = width;
    m.InitDecodeContext(ctx, SampleWords(record));
    std::string html;
    std::uint64_t address = 0;
    std::vector<std::uint8_t> payload;
    int dwords = 0, first = 0, last = 0;
    m.GetPacketToolTip(number, ctx, SampleWords(record), SampleWords(request), mode, mnemonics, html, address,
                       payload, dwords, first, last);
    return html;
}

// The pieces of the table, written from the tooltip's text formats.
std::string Title(int columns, const std::string& number, int icon, const std::string& kind) {
    // Each of the two title cells spans half the table: 16 gives 32 columns, one for each bit of a
    // DWORD, and 18 gives 36, for four symbols of nine bits.
    const std::string c = std::to_string(columns);
    return "<table align=center valign=middle border=1><tr><td colspan=" + c + "><center><h2>Packet #" + number +
           "</h2></center></td><td colspan=" + c + "><center><bmp idres=" + std::to_string(icon) +
           " mask=#00FFFF><h2> " + kind + "</h2></center></td></tr>";
}
// TLPs and DLLPs share the 32-column table and differ in the icon.
std::string TlpTitle(const std::string& number, const std::string& fmtType) {
    return Title(16, number, 361, "TLP " + fmtType);
}
std::string DllpTitle(const std::string& number, const std::string& kind) { return Title(16, number, 362, kind); }
// Ordered sets show the K bit beside the eight data bits of a symbol, hence 18 columns for each
// half.
std::string PlpTitle(const std::string& number, const std::string& kind) { return Title(18, number, 363, kind); }

// The heading of the 32-column table: four byte offsets and then bits 7 to 0 for each. It is
// spelled out in full and so does not depend on the loop in ReferenceToolTip.
const std::string kRuler16 =
    "<tr><td colspan=8><center>+0</center></td><td colspan=8><center>+1</center></td><td colspan=8><center>+2"
    "</center></td><td colspan=8><center>+3</center></td></tr><tr>"
    "<td><center>7</center></td><td><center>6</center></td><td><center>5</center></td><td><center>4</center></td>"
    "<td><center>3</center></td><td><center>2</center></td><td><center>1</center></td><td><center>0</center></td>"
    "<td><center>7</center></td><td><center>6</center></td><td><center>5</center></td><td><center>4</center></td>"
    "<td><center>3</center></td><td><center>2</center></td><td><center>1</center></td><td><center>0</center></td>"
    "<td><center>7</center></td><td><center>6</center></td><td><center>5</center></td><td><center>4</center></td>"
    "<td><center>3</center></td><td><center>2</center></td><td><center>1</center></td><td><center>0</center></td>"
    "<td><center>7</center></td><td><center>6</center></td><td><center>5</center></td><td><center>4</center></td>"
    "<td><center>3</center></td><td><center>2</center></td><td><center>1</center></td><td><center>0</center></td>"
    "</tr>";
// One symbol's nine bit headings, used four times below. It has to be defined before kRuler18,
// whose initial value is built from it.
const std::string kByte18 =
    "<td><center>K</center></td><td><center>7</center></td><td><center>6</center></td><td><center>5</center></td>"
    "<td><center>4</center></td><td><center>3</center></td><td><center>2</center></td><td><center>1</center></td>"
    "<td><center>0</center></td>";
const std::string kRuler18 = "<tr><td colspan=9><center>+0</center></td><td colspan=9><center>+1</center></td>"
                             "<td colspan=9><center>+2</center></td><td colspan=9><center>+3</center></td></tr><tr>" +
                             kByte18 + kByte18 + kByte18 + kByte18 + "</tr>";

// A 64-bit field over two rows: all but its last 8 characters, then those.
std::string Wide(const std::string& name, const std::string& first, const std::string& second) {
    // A name appears in both rows. "DRAM : 2345678" has 14 characters, so the first row gets "DRAM
    // :" and the second " 2345678". A text of eight characters or fewer leaves the first row
    // empty.
    return "<tr>" + Cell(32, name, first) + "</tr><tr>" + Cell(32, name, second) + "</tr>";
}
// The first header DWORD of a TLP.
std::string Dw0(const std::string& fmtType, const std::string& tc, const std::string& td, const std::string& ep,
                const std::string& attr, const std::string& length) {
    // The ten spans add up to 32 columns. The reserved fields are fixed at 0, since the headers
    // built here leave those bits clear.
    return Row({Cell(1, "R1", "0"), Cell(7, "FmtType", fmtType), Cell(1, "R2", "0"), Cell(3, "TC", tc),
                Cell(4, "R3", "0"), Cell(1, "TD", td), Cell(1, "EP", ep), Cell(2, "Attr", attr), Cell(2, "R4", "0"),
                Cell(10, "Length", length)});
}
std::string RequestDw1(const std::string& req, const std::string& tag, const std::string& last,
                       const std::string& first) {
    // Spans of 16, 8, 4 and 4 columns; messages use MessageDw1 instead.
    return Row({Cell(16, "ReqID", req), Cell(8, "Tag", tag), Cell(4, "LastBE", last), Cell(4, "FirstBE", first)});
}
std::string MessageDw1(const std::string& req, const std::string& tag, const std::string& code) {
    // The message code takes the eight columns in which a request has its two byte enables.
    return Row({Cell(16, "ReqID", req), Cell(8, "Tag", tag), Cell(8, "MsgCode", code)});
}
std::string CompletionDws(const std::string& cpl, const std::string& status, const std::string& bcm,
                          const std::string& count, const std::string& req, const std::string& tag,
                          const std::string& lower) {
    // Two rows of 32 columns: completer, status, BCM and byte count, then requester, tag, a
    // reserved bit and the lower address.
    return Row({Cell(16, "CplID", cpl), Cell(3, "CplStatus", status), Cell(1, "BCM", bcm),
                Cell(12, "ByteCount", count)}) +
           Row({Cell(16, "ReqID", req), Cell(8, "Tag", tag), Cell(1, "R7", "0"), Cell(7, "LowerAddr", lower)});
}
std::string ConfigDw2(const std::string& bus, const std::string& dev, const std::string& fn, const std::string& reg,
                      const std::string& r6) {
    // Configuration requests split the address DWORD into fields. 01280A40h gives bus 01, device
    // 05, function 0 and register 290, while FFF80FFFh leaves 3 in R6, the lowest two bits.
    return Row({Cell(8, "BusNo", bus), Cell(5, "DevNo", dev), Cell(3, "FuncNo", fn), Cell(4, "R5", "0"),
                Cell(10, "RegNo", reg), Cell(2, "R6", r6)});
}
std::string Dword(const std::string& name, const std::string& text) { return Row({Cell(32, name, text)}); }
// One row of four symbols, nine columns each. Both arrays must hold four entries.
std::string Symbols(const std::string names[4], const std::string texts[4]) {
    return Row({Cell(9, names[0], texts[0]), Cell(9, names[1], texts[1]), Cell(9, names[2], texts[2]),
                Cell(9, names[3], texts[3])});
}

const std::string kEnd = "</table>";

// A packet, how it is shown, and the complete HTML expected for it.
struct GoldenCase {
    const char* what;
    std::uint64_t number;
    int mode;
    std::vector<std::uint32_t> record;
    // The request a completion belongs to; it stays empty for packets shown on their own.
    std::vector<std::uint32_t> request;
    std::string expected;
};

// Builds the cases from the helpers above, in decoded and raw mode. The expected strings follow
// the record's bits by hand. In the flow control case the bytes 91 12 34 56 give type 10010b,
// channel 1, two zero bits, HdrFC 48, two bits of value 3 and DataFC 456.
std::vector<GoldenCase> GoldenCases() {
    // The names for the last two rows of a training set, whose eight symbols repeat the
    // identifier.
    const std::string ts[4] = {"ID3", "ID4", "ID5", "ID6"}, ts2[4] = {"ID7", "ID8", "ID9", "ID10"};
    const std::string tsStart[4] = {"Start", "Link#", "Lane#", "N_FTS"};
    const std::string tsSecond[4] = {"RateID", "TrainCtl", "ID", "ID2"};
    const std::string skp[4] = {"Start", "Symbol", "Symbol2", "Symbol3"};
    // Gives the same text to the four symbols of a row.
    auto same = [](const std::string& t) {
        return std::vector<std::string>{t, t, t, t};
    };
    // Turns a list of texts into the array that Symbols takes, so the list must have at least four
    // entries.
    auto four = [&](const std::string names[4], const std::vector<std::string>& t) {
        const std::string texts[4] = {t[0], t[1], t[2], t[3]};
        return Symbols(names, texts);
    };
    // Kept in a variable because it is used three times: as a packet, as the request of the CplD
    // case, and cut short.
    const auto mrd = Tlp(Request(0x00, 1, 0x1A2B, 0x3C, 0x0, 0xF, 0x12345678));
    // Sets every optional field of the first DWORD at once. Its address, 110000000h, ends in the
    // digits of the DRAM range's start but lies above the range, so it must be shown as a number
    // and not as a mnemonic.
    RequestHeader mwr64 = Request(0x60, 1, 0xFFFF, 0xFF, 0x0, 0x3, 0x0000000110000000ull);
    mwr64.tc = 5;
    // Makes the builder add the digest, so this packet is four symbols longer than the same write
    // without it.
    mwr64.td = true;
    mwr64.ep = true;
    mwr64.attr = 3;
    const auto ts1 = Words(qbtest::GoldenSerialRecordBytes(qbtest::GoldenPacket(qbtest::GoldenTs(false, 1), 0, 100)));
    const auto skpSet = Words(qbtest::GoldenSerialRecordBytes(qbtest::GoldenPacket(qbtest::GoldenSkp(1), 0, 100)));
    // Two plain data symbols with no framing in front, which gives a title and no rows.
    RecordBuilder undefined;
    undefined.Symbol(0, 0x0AA);
    undefined.Symbol(1, 0x55);

    // A packet cut short keeps its layout but has empty texts, as the cases cut at 12 and 13 bytes
    // show. Titles are decoded even in raw mode: the raw MRd64 case has MRd64 in its title and 20
    // in its cell.
    return {
        {"MRd 32-bit, address in a memory mnemonic", 1, kDecoded, mrd, {},
         TlpTitle("1", "MRd") + kRuler16 + Dw0("MRd", "0", "0", "0", "None", "001") +
             RequestDw1("1A:05:3", "3C", "0000", "1111") + Wide("Address", "DRAM :", " 2345678") + kEnd},
        {"MRd 64-bit, requester in a device ID mnemonic", 0, kDecoded,
         Tlp(Request(0x20, 1, 0x0123, 0x01, 0x0, 0xF, 0xABCDEF0012345678ull)), {},
         TlpTitle("0", "MRd64") + kRuler16 + Dw0("MRd64", "0", "0", "0", "None", "001") +
             RequestDw1("Bridge : 23", "01", "0000", "1111") + Wide("Address", "ABCDEF00", "12345678") + kEnd},
        {"MRd 64-bit raw", 77, kRaw, Tlp(Request(0x20, 1, 0x0123, 0x01, 0x0, 0xF, 0xABCDEF0012345678ull)), {},
         TlpTitle("77", "MRd64") + kRuler16 + Dw0("20", "0", "0", "0", "00", "001") +
             RequestDw1("0123", "01", "0000", "1111") + Wide("Address", "ABCDEF00", "12345678") + kEnd},
        {"MWr 32-bit raw with two DWORDs", 255, kRaw,
         Tlp(Request(0x40, 2, 0x0100, 0x05, 0xF, 0xF, 0x2000), {0x11223344, 0x55667788}), {},
         TlpTitle("255", "MWr") + kRuler16 + Dw0("40", "0", "0", "0", "00", "002") +
             RequestDw1("0100", "05", "1111", "1111") + Wide("Address", "", "00002000") + kEnd},
        {"MWr 64-bit with class, digest, poison and attributes", 4096, kDecoded, Tlp(mwr64, {0xCAFEF00D}), {},
         TlpTitle("4096", "MWr64") + kRuler16 + Dw0("MWr64", "5", "1", "1", "NS_RO", "001") +
             RequestDw1("FF:1F:7", "FF", "0000", "0011") + Wide("Address", "00000001", "10000000") + kEnd},
        {"IORd of a one-address I/O mnemonic", 2, kDecoded, Tlp(Request(0x02, 1, 0x0008, 0x10, 0x0, 0x1, 0x1000)), {},
         TlpTitle("2", "IORd") + kRuler16 + Dw0("IORd", "0", "0", "0", "None", "001") +
             RequestDw1("00:01:0", "10", "0000", "0001") + Wide("Address", "", "Port") + kEnd},
        {"IOWr raw", 3, kRaw, Tlp(Request(0x42, 1, 0x0100, 0x00, 0x0, 0xF, 0x0CF8), {0x1}), {},
         TlpTitle("3", "IOWr") + kRuler16 + Dw0("42", "0", "0", "0", "00", "001") +
             RequestDw1("0100", "00", "0000", "1111") + Wide("Address", "", "00000CF8") + kEnd},
        {"CfgRd0", 4, kDecoded, Tlp(Request(0x04, 1, 0x0000, 0x02, 0x0, 0xF, 0x01280A40)), {},
         TlpTitle("4", "CfgRd0") + kRuler16 + Dw0("CfgRd0", "0", "0", "0", "None", "001") +
             RequestDw1("00:00:0", "02", "0000", "1111") + ConfigDw2("01", "05", "0", "290", "0") + kEnd},
        {"CfgWr1 raw with one DWORD", 5, kRaw, Tlp(Request(0x45, 1, 0x0203, 0x07, 0x0, 0x3, 0xFFF80FFF), {0x12}), {},
         TlpTitle("5", "CfgWr1") + kRuler16 + Dw0("45", "0", "0", "0", "00", "001") +
             RequestDw1("0203", "07", "0000", "0011") + ConfigDw2("FF", "1F", "0", "3FF", "3") + kEnd},
        {"Cpl without data, unsupported request", 6, kDecoded,
         Completion(0x0A, 0, 0x0208, 1, false, 4, 0x0100, 0x11, 0x00), {},
         TlpTitle("6", "Cpl") + kRuler16 + Dw0("Cpl", "0", "0", "0", "None", "000") +
             CompletionDws("02:01:0", "UR", "0", "004", "Bridge : 00", "11", "00") + kEnd},
        {"Cpl without data raw", 7, kRaw, Completion(0x0A, 0, 0x0208, 1, false, 4, 0x0100, 0x11, 0x00), {},
         TlpTitle("7", "Cpl") + kRuler16 + Dw0("0A", "0", "0", "0", "00", "000") +
             CompletionDws("0208", "001", "0", "004", "0100", "11", "00") + kEnd},
        {"CplD with its request, completer abort", 8, kDecoded,
         Completion(0x4A, 1, 0x0100, 4, true, 4, 0x1A2B, 0x3C, 0x08, {0xDEADBEEF}), mrd,
         TlpTitle("8", "CplD") + kRuler16 + Dw0("CplD", "0", "0", "0", "None", "001") +
             CompletionDws("Bridge : 00", "CA", "1", "004", "1A:05:3", "3C", "08") + kEnd},
        {"Msg local, assert INTA", 9, kDecoded, Tlp(Request(0x34, 0, 0x0300, 0x00, 0x2, 0x0, 0x0000ABCD12345678ull)),
         {},
         TlpTitle("9", "Msg Local") + kRuler16 + Dw0("Msg Local", "0", "0", "0", "None", "000") +
             MessageDw1("03:00:0", "00", "Assert_INTA") + Dword("DW2", "0000ABCD") + Dword("DW3", "12345678") + kEnd},
        {"MsgD to the root complex, slot power", 10, kDecoded,
         Tlp(Request(0x70, 1, 0x0100, 0x01, 0x5, 0x0, 0), {0x19}), {},
         TlpTitle("10", "MsgD 2RC") + kRuler16 + Dw0("MsgD 2RC", "0", "0", "0", "None", "001") +
             MessageDw1("Bridge : 00", "01", "SlotPower") + Dword("DW2", "00000000") + Dword("DW3", "00000000") +
             kEnd},
        {"Msg routed by address raw", 11, kRaw, Tlp(Request(0x31, 0, 0x0100, 0x00, 0x7, 0xF, 0x0000ABCD12345678ull)),
         {},
         TlpTitle("11", "Msg Addr") + kRuler16 + Dw0("31", "0", "0", "0", "00", "000") +
             MessageDw1("0100", "00", "7F") + Wide("Address", "0000ABCD", "12345678") + kEnd},
        {"MsgD routed by ID, vendor defined", 12, kDecoded,
         Tlp(Request(0x72, 1, 0x0100, 0x00, 0x7, 0xE, 0x0128ABCD00000055ull), {0x5}), {},
         TlpTitle("12", "MsgD ID") + kRuler16 + Dw0("MsgD ID", "0", "0", "0", "None", "001") +
             MessageDw1("Bridge : 00", "00", "Vendor0") +
             Row({Cell(8, "BusNo", "01"), Cell(5, "DevNo", "05"), Cell(3, "FuncNo", "0"),
                  Cell(16, "VendorID", "0128")}) +
             Dword("DW3", "00000055") + kEnd},
        {"TLP of no known format and type", 13, kDecoded,
         Tlp(Request(0x3F, 0, 0x1234, 0x56, 0x7, 0x8, 0x9ABCDEF001234567ull)), {},
         TlpTitle("13", "3F") + kRuler16 + Dw0("3F", "0", "0", "0", "None", "000") + Dword("DW1", "12345678") +
             Dword("DW2", "9ABCDEF0") + Dword("DW3", "01234567") + kEnd},
        {"DLLP Ack", 14, kDecoded, Dllp(0x00, 0x00, 0x01, 0x23), {},
         DllpTitle("14", "DLLP Ack/Nack") + kRuler16 +
             Row({Cell(8, "Type", "Ack"), Cell(12, "R9", "000"), Cell(12, "Seq#", "123")}) + kEnd},
        {"DLLP Nak", 15, kDecoded, Dllp(0x10, 0x00, 0x0F, 0xFF), {},
         DllpTitle("15", "DLLP Ack/Nack") + kRuler16 +
             Row({Cell(8, "Type", "Nack"), Cell(12, "R9", "000"), Cell(12, "Seq#", "FFF")}) + kEnd},
        {"DLLP power management", 16, kDecoded, Dllp(0x20, 0x00, 0x00, 0x00), {},
         DllpTitle("16", "DLLP Power Management") + kRuler16 +
             Row({Cell(8, "Type", "PM_Enter_L1"), Cell(24, "R8", "000000")}) + kEnd},
        {"DLLP power management raw", 17, kRaw, Dllp(0x20, 0x00, 0x00, 0x00), {},
         DllpTitle("17", "DLLP Power Management") + kRuler16 +
             Row({Cell(8, "Type", "00100000"), Cell(24, "R8", "000000")}) + kEnd},
        {"DLLP flow control update", 18, kDecoded, Dllp(0x91, 0x12, 0x34, 0x56), {},
         DllpTitle("18", "DLLP Flow Control") + kRuler16 +
             Row({Cell(5, "Type", "UpdateFC-NP"), Cell(3, "VC#", "1"), Cell(2, "R10", "0"), Cell(8, "HdrFC", "48"),
                  Cell(2, "R11", "3"), Cell(12, "DataFC", "456")}) +
             kEnd},
        {"DLLP vendor defined", 19, kDecoded, Dllp(0x30, 0xAB, 0xCD, 0xEF), {},
         DllpTitle("19", "DLLP Vendor Defined") + kRuler16 +
             Row({Cell(8, "Type", "Vendor"), Cell(24, "VDData", "ABCDEF")}) + kEnd},
        {"TS1 ordered set on one lane", 20, kDecoded, ts1, {},
         PlpTitle("20", "PLP ") + kRuler18 + four(tsStart, {"COM", "PAD", "PAD", "010"}) +
             four(tsSecond, {"002", "000000000", "TS1", "TS1"}) + four(ts, same("TS1")) + four(ts2, same("TS1")) +
             kEnd},
        {"TS1 ordered set raw", 21, kRaw, ts1, {},
         PlpTitle("21", "PLP ") + kRuler18 + four(tsStart, {"1BC", "1F7", "1F7", "010"}) +
             four(tsSecond, {"002", "000000000", "04A", "04A"}) + four(ts, same("04A")) + four(ts2, same("04A")) +
             kEnd},
        {"skip ordered set", 22, kDecoded, skpSet, {},
         PlpTitle("22", "PLP SKP") + kRuler18 + four(skp, {"COM", "SKP", "SKP", "SKP"}) + kEnd},
        {"skip ordered set raw", 23, kRaw, skpSet, {},
         PlpTitle("23", "PLP SKP") + kRuler18 + four(skp, {"1BC", "11C", "11C", "11C"}) + kEnd},
        {"MRd cut inside its header", 24, kDecoded, Cut(mrd, 12), {},
         TlpTitle("24", "") + kRuler16 +
             Row({Cell(1, "R1", ""), Cell(7, "FmtType", ""), Cell(1, "R2", ""), Cell(3, "TC", ""), Cell(4, "R3", ""),
                  Cell(1, "TD", ""), Cell(1, "EP", ""), Cell(2, "Attr", ""), Cell(2, "R4", ""),
                  Cell(10, "Length", "")}) +
             RequestDw1("", "", "", "") + Wide("Address", "", "") + kEnd},
        {"DLLP cut after its type", 25, kDecoded, Cut(Dllp(0x00, 0x00, 0x01, 0x23), 13), {},
         DllpTitle("25", "DLLP Ack/Nack") + kRuler16 +
             Row({Cell(8, "Type", ""), Cell(12, "R9", ""), Cell(12, "Seq#", "")}) + kEnd},
        // The number before the trigger's packet is -1 (a signed number).
        {"undefined start symbol", 18446744073709551615ull, kDecoded, Words(undefined.Bytes()), {},
         Title(18, "-1", 369, "UDEF") + kEnd},
    };
}

// Compares whole strings, so a changed blank, tag or column span fails. One model formats the
// cases one after the other, and nothing from an earlier packet may show in a later one.
TEST(PcieToolTipGolden, EveryPacketKindByteForByte) {
    CPCIeModelDefinition m;
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToolTip(m, c.number, c.record, c.mode, c.request), c.expected);
    }
}

// ---- The reference: the formatting as printf wrote it. ----

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text has to fit in the buffer with its closing zero, because vsnprintf returns the full
// length even when it cuts the text, and the string is built from that length.
std::string Printed(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer, std::size_t(n));
}

// The first entry in list order wins when ranges overlap, and both ends of a range belong to it. A
// null list and an address without a match both give null. The result points into the caller's
// list.
const CAddrMnemonic* FindMnemonic(const CAddrMnemonicArray* mnemonics, std::uint32_t space, std::uint64_t a) {
    if (mnemonics)
        for (const CAddrMnemonic& m : *mnemonics)
            if (m.GetSpace() == space && m.GetLowAddress() <= a && a <= m.GetHighAddress())
                return &m;
    return nullptr;
}

// The name followed by the offset from the range's start, padded to the number of digits the
// mnemonic asks for. 12345678h in the DRAM range gives "DRAM : 2345678".
std::string MnemonicText(const CAddrMnemonic& m, std::uint64_t a) {
    const int digits = m.GetOffsetDigits();
    // A mnemonic without offset digits, such as the one-address Port, is just its name, returned
    // whole.
    if (digits == 0)
        return m.GetName();
    // The first printf writes the format for the second: with 7 digits it yields a %s, the colon
    // and a hexadecimal conversion with width 07.
    const std::string format = Printed("%%s : %%0%d" PRIX64, digits);
    char buffer[512];
    // The name goes through %s here, so a zero character inside it ends it, unlike in the return
    // without an offset.
    std::snprintf(buffer, sizeof buffer, format.c_str(), m.GetName().c_str(), a - m.GetLowAddress());
    return buffer;
}

// The reference for requester and completer IDs: four hexadecimal digits, or bus, device and
// function, with a mnemonic in place of the number or behind it.
std::string DeviceIdText(CFieldDefinition& f, SampleWords sample, int mode, const CAddrMnemonicArray* mnemonics,
                         const DecodeContext* ctx) {
    const std::uint64_t v = f.ExtractValue(sample, ctx, 0);
    std::string text = Printed("%04X", unsigned(v));
    // Exactly one of the two bits selects the split form; with both or neither the four digits
    // stay. 1A2Bh becomes 1A:05:3, since the low byte 2Bh is device 00101b and function 011b.
    if (bool(mode & 0x01) != bool(mode & 0x10))
        text = Printed("%02X:%02X:%X", unsigned(v >> 8) & 0xFF, unsigned(v >> 3) & 0x1F, unsigned(v) & 7);
    // Either bit asks for a mnemonic, and 3 is the space of the device IDs.
    if (mode & 0x30)
        if (const CAddrMnemonic* m = FindMnemonic(mnemonics, 3, v)) {
            const std::string named = MnemonicText(*m, v);
            // With 0x10 the number stays in front, so 0100h in mode 0x10 reads "01:00:0 = Bridge :
            // 00". With 0x20 alone the name takes its place.
            text = (mode & 0x10) ? text + " = " + named : named;
        }
    return text;
}

// The mnemonic space of a format and type value: 0 memory, 1 I/O, 2 configuration. Messages,
// completions and unknown types give -1, for which no mnemonic is looked up.
int SpaceOf(std::uint64_t f) {
    switch (f) {
    case 0x00: case 0x01: case 0x20: case 0x21: case 0x40: case 0x60: return 0;
    case 0x02: case 0x42: return 1;
    case 0x04: case 0x05: case 0x44: case 0x45: return 2;
    default: return -1;
    }
}

// The reference for the address field. It first decides whose address to show, the packet's own or
// its request's, then prints the digits, and in decoded mode may replace them with the
// configuration form, a dot or a mnemonic.
std::string AddressText(CFieldDefinition& f, SampleWords sample, int mode, const CAddrMnemonicArray* mnemonics,
                        const DecodeContext* ctx, SampleWords related) {
    std::uint64_t x = 0;
    pcie::SubFieldValue(f, 0, sample, ctx, x);
    std::uint64_t offset = 0;
    // These are the completion types, which hold only the low part of an address. Without the
    // request that part is the whole text, in two digits and in any mode.
    if (x == 0x0A || x == 0x0B || x == 0x4A || x == 0x4B) {
        if (related.empty()) {
            std::uint64_t lower = 0;
            if (pcie::SubFieldValue(f, 1, sample, ctx, lower))
                return Printed("%02X", unsigned(lower));
        } else {
            // From here on the request takes the completion's place: its type decides the width,
            // form and space, and its record supplies the address. The context's byte offset moves
            // the address to the part that this completion returns.
            pcie::SubFieldValue(f, 0, related, nullptr, x);
            sample = related;
            offset = ctx ? ctx->ByteOffset : 0;
        }
    }
    const std::uint64_t v = f.ExtractValue(sample, ctx, 0);
    // These types have a 64-bit address: 64-bit memory requests, and messages routed by address.
    // For the others the address is in the upper half of the extracted value.
    const bool wide = x == 0x20 || x == 0x21 || x == 0x60 || x == 0x31 || x == 0x71;
    std::string text = Printed("%016" PRIX64, v);
    // A narrow address sits 32 bits up, so the offset is shifted to meet it. Address 00002000h
    // with offset 8 then starts with the digits 00002008.
    if (offset != 0)
        text = Printed("%016" PRIX64, wide ? v + offset : v + (offset << 32));
    // The upper half comes first in the sixteen digits, so keeping eight leaves just the 32-bit
    // address.
    if (!wide)
        text.resize(std::min<std::size_t>(text.size(), 8));
    if (mode & 0x01) {
        // The low two bits are cleared after the offset is added for wide addresses, but before it
        // for narrow ones. With address 1001h and offset 2 the wide form gives 1000h and the
        // narrow one 1002h.
        const std::uint64_t a = wide ? ((v + offset) & ~std::uint64_t(3)) : (((v >> 32) & ~std::uint64_t(3)) + offset);
        // Configuration addresses are shown as bus, device, function and register: 01280A40h
        // becomes 01:05:0:290.
        if (x == 0x04 || x == 0x44 || x == 0x05 || x == 0x45)
            text = Printed("%02X:%02X:%01X:%03X", unsigned(a >> 24) & 0xFF, unsigned(a >> 19) & 0x1F,
                           unsigned(a >> 16) & 7, unsigned(a >> 2) & 0x3FF);
        else if (((x >= 0x30 && x <= 0x37) || (x >= 0x70 && x <= 0x77)) && x != 0x31 && x != 0x71)
            text = ".";
        // Comes last because a mnemonic replaces whichever text was chosen above. The test for -1
        // must stand before the conversion to the unsigned space number.
        if ((mode & 0x20) && SpaceOf(x) >= 0)
            if (const CAddrMnemonic* m = FindMnemonic(mnemonics, std::uint32_t(SpaceOf(x)), a))
                text = MnemonicText(*m, a);
    }
    return text;
}

// A field's text: the printf forms of the address, device ID and plain
// hexadecimal fields; the others as the field formats them.
std::string FieldText(CFieldDefinition& f, SampleWords sample, int mode, const CAddrMnemonicArray* mnemonics,
                      const DecodeContext* ctx, SampleWords related) {
    // Address and ID fields are recognised by dynamic_cast, which also accepts classes derived
    // from them, and are tested before the plain hexadecimal forms.
    if (dynamic_cast<CPCIeAdrFieldDefinition*>(&f))
        return AddressText(f, sample, mode, mnemonics, ctx, related);
    if (dynamic_cast<CPCIeDeviceIDFieldDefinition*>(&f))
        return DeviceIdText(f, sample, mode, mnemonics, ctx);
    // typeid matches these two classes exactly, so a class derived from them with a text of its
    // own goes to FormatValue below.
    if (typeid(f) == typeid(CHexFieldDefinition) || typeid(f) == typeid(CPCIePlpHexFieldDefinition)) {
        // One digit for every four bits, rounded up, so the 10-bit Length field gets three digits,
        // as in "001".
        const int digits = (f.GetBitCount() + 3) / 4;
        const std::uint64_t v = f.ExtractValue(sample, ctx, 0);
        // Up to eight digits the value is limited to 32 bits, while wider fields keep all 64. The
        // width is a minimum only and would not shorten a larger number.
        return Printed("%0*llX", digits, static_cast<unsigned long long>(digits <= 8 ? v & 0xFFFFFFFFull : v));
    }
    std::string text;
    // These fields use the formatter under test themselves, so here the comparison covers their
    // place in the table; their wording is held by the golden cases.
    f.FormatValue(text, sample, mode, 0, mnemonics, ctx, related);
    return text;
}

// Field counts of rows 0 to 3 and the first field, per packet type.
struct Layout {
    // Counts fields, not table rows: a 64-bit address is one field but fills two rows.
    int rows[4];
    // Index of the first field shown; those before it in the list are left out of the table.
    int first;
};
// Maps the model's packet type to its table layout. Null means a title without rows, as for the
// undefined packet, type 40.
const Layout* LayoutOf(int type) {
    // The counts match the golden helpers: {10, 4, 6, 0} is Dw0, RequestDw1 and ConfigDw2, and
    // {10, 4, 4, 0} is Dw0 with the two completion rows. The first field is 8 for TLPs, 7 for
    // DLLPs and 6 for ordered sets.
    static const Layout kLayouts[] = {
        {{0, 0, 0, 0}, 0},    {{10, 4, 1, 0}, 8}, {{10, 4, 6, 0}, 8}, {{10, 3, 1, 1}, 8}, {{10, 3, 4, 1}, 8},
        {{10, 4, 4, 0}, 8},   {{10, 1, 1, 1}, 8}, {{3, 0, 0, 0}, 7},  {{2, 0, 0, 0}, 7},  {{6, 0, 0, 0}, 7},
        {{4, 4, 4, 4}, 6},    {{4, 0, 0, 0}, 6}};
    switch (type) {
    case 2: case 3: return &kLayouts[1];
    case 4: case 5: return &kLayouts[2];
    // One layout serves messages with two plain DWORDs and those with a 64-bit address. For the
    // latter the loop in ReferenceToolTip skips the fourth count.
    case 6: case 7: case 8: case 9: return &kLayouts[3];
    case 10: case 11: return &kLayouts[4];
    case 12: case 13: return &kLayouts[5];
    case 14: case 15: return &kLayouts[6];
    case 17: return &kLayouts[7];
    case 18: case 20: return &kLayouts[8];
    case 19: return &kLayouts[9];
    case 22: return &kLayouts[10];
    case 23: return &kLayouts[11];
    default: return nullptr;
    }
}

// The tooltip table as it was written with printf, cell by cell.
std::string ReferenceToolTip(const CPCIeModelDefinition& model, std::uint64_t number, const DecodeContext& ctx,
                             SampleWords record, SampleWords request, int mode, const CAddrMnemonicArray* mnemonics) {
    // The type and the field lists come from the model itself, so the comparison concerns the text
    // and table built from them, not the classification.
    const int type = model.ClassifyPacket(1, 0, ctx.LinkWidth, record, int(ctx.PacketLength), nullptr);
    // Symbols start at bit 80 and take ten bits each. A DLLP of 8 symbols needs 160 bits; cut to
    // 13 bytes it has 4 words or 128 bits, so its cells stay empty.
    const bool holds = 80 + 10 * std::uint64_t(ctx.PacketLength) <= 32 * std::uint64_t(record.size());
    // Stands in for a missing list, so that the loops below simply find no fields.
    static const CFieldDefinitionArray kNone;
    const CFieldDefinitionArray* list = model.GetFieldDefinitions(1, 0, type);
    const CFieldDefinitionArray& fields = list ? *list : kNone;
    // Takes its own mode because the title and the cells ask for different ones, and gives an
    // empty text for a record that is cut short.
    auto text = [&](CFieldDefinition& f, int m) {
        return holds ? FieldText(f, record, m, mnemonics, &ctx, request) : std::string();
    };
    // Finds a field by its name from index 6 on, passing over null entries, and gives null when
    // there is none.
    auto first = [&](auto test) -> CFieldDefinition* {
        for (std::size_t i = 6; i < fields.size(); ++i)
            if (fields[i] && test(fields[i]->GetName()))
                return fields[i];
        return nullptr;
    };
    std::string kind;
    // The values for a link change, the last branch; the other branches replace what differs.
    int icon = 366, columns = 18;
    if (type >= 0 && type <= 15) {
        CFieldDefinition* f = first([](const std::string& n) { return n == "FmtType"; });
        // The title uses mode 0x21 whatever the caller asked for, so it names the type even above
        // a raw table.
        kind = "TLP " + (f ? text(*f, 0x21) : std::string());
        icon = 361;
        columns = 16;
    } else if (type >= 16 && type <= 20) {
        // Blanks around the model's type name are removed. The name must hold at least one other
        // character, or substr would be given a position past the end and throw.
        std::string name = model.GetPacketTypeName(type, 0);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        kind = name.substr(name.find_first_not_of(' '));
        icon = 362;
        columns = 16;
    } else if (type >= 21 && type <= 23) {
        // Only the skip set has a field with Symbol in its name. A training set finds none, and
        // its title keeps the blank after PLP, as in the TS1 golden cases.
        CFieldDefinition* f = first([](const std::string& n) { return n.find("Symbol") != std::string::npos; });
        kind = "PLP " + (f ? text(*f, 0x21) : std::string());
        icon = 363;
    } else if (type == 40) {
        kind = "UDEF";
        icon = 369;
    } else {
        kind = "LnkChg";
    }
    std::string h = "<table align=center valign=middle border=1>";
    // The number is printed as signed, so the largest unsigned value appears as -1.
    h += Printed("<tr><td colspan=%d><center><h2>Packet #%s</h2></center></td><td colspan=%d><center>"
                 "<bmp idres=%d mask=#00FFFF><h2> %s</h2></center></td></tr>",
                 columns, std::to_string(static_cast<std::int64_t>(number)).c_str(), columns, icon, kind.c_str());
    const Layout* layout = LayoutOf(type);
    // The ruler belongs to packets with rows; without a layout the title is followed directly by
    // the end of the table.
    if (layout && layout->rows[0] > 0) {
        // Columns for each byte: 8 for TLPs and DLLPs, 9 where the K bit is shown.
        const int half = columns / 2;
        h += Printed("<tr><td colspan=%d><center>+0</center></td><td colspan=%d><center>+1</center></td>"
                     "<td colspan=%d><center>+2</center></td><td colspan=%d><center>+3</center></td></tr>",
                     half, half, half, half);
        h += "<tr>";
        for (int b = 0; b < 4; ++b) {
            if (columns == 18)
                h += "<td><center>K</center></td>";
            for (int bit = 7; bit >= 0; --bit)
                h += Printed("<td><center>%d</center></td>", bit);
        }
        h += "</tr>";
    }
    if (layout) {
        // Runs on from row to row, so each row takes up the list where the one before stopped.
        std::size_t next = std::size_t(layout->first);
        for (int r = 0; r < 4; ++r) {
            const int n = layout->rows[r];
            // An unused row writes nothing at all, not even an empty pair of row tags.
            if (n <= 0)
                continue;
            h += "<tr>";
            for (int i = 0; i < n && next < fields.size(); ++i, ++next) {
                CFieldDefinition* f = fields[next];
                // A null entry uses up its place in the row's count but gets no cell.
                if (!f)
                    continue;
                const std::string t = text(*f, mode);
                int w = f->GetBitCount();
                // In flow control packets the first field has eight bits, but the virtual channel
                // is shown in a cell of its own. The type cell gives up those three columns, 8 - 3
                // = 5, and the row stays 32 wide.
                if (type == 19 && r == 0 && i == 0)
                    w -= 3;
                if (w > 32) {
                    // The last eight characters go to the second row. "Port" is shorter than that,
                    // so the cut is at 0 and the first row is empty.
                    const std::size_t cut = t.size() > 8 ? t.size() - 8 : 0;
                    // Closes the current row and opens the next, because a 64-bit field needs
                    // twice the table's width.
                    h += Printed("<td colspan=32><center>%s\n%s</center></td></tr><tr>", f->GetName().c_str(),
                                 t.substr(0, cut).c_str());
                    h += Printed("<td colspan=32><center>%s\n%s</center></td>", f->GetName().c_str(),
                                 t.substr(cut).c_str());
                    // The field has filled two rows, so the next count is passed over. Without
                    // this, a message routed by address would get an extra row from the fourth
                    // count of its layout.
                    ++r;
                } else {
                    h += Printed("<td colspan=%d><center>%s\n%s</center></td>", w, f->GetName().c_str(), t.c_str());
                }
            }
            h += "</tr>";
        }
    }
    return h + "</table>";
}

// A random packet record: TLPs of every format and type (known ones more
// often) with random header bytes and payload, DLLPs, ordered sets, link
// changes, undefined symbols, and any of them cut short now and then.
std::vector<std::uint32_t> RandomRecord(std::mt19937& rng, std::uint8_t width) {
    static const std::uint8_t kFmtTypes[] = {0x00, 0x01, 0x02, 0x20, 0x21, 0x40, 0x42, 0x60, 0x04, 0x05, 0x44, 0x45,
                                             0x0A, 0x0B, 0x4A, 0x4B, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
                                             0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77};
    std::vector<std::uint32_t> record;
    // Of ten values, six give TLPs, two DLLPs, one ordered sets and one other start symbols.
    switch (rng() % 10) {
    case 0: case 1: case 2: case 3: case 4: case 5: {
        // Three times in four a type from the list, otherwise any seven-bit value, so that unknown
        // types occur too.
        const std::uint8_t fmtType = rng() % 4 ? kFmtTypes[rng() % std::size(kFmtTypes)] : std::uint8_t(rng() & 0x7F);
        std::vector<std::uint8_t> header((fmtType & 0x20) ? 16 : 12);
        for (auto& b : header)
            b = std::uint8_t(rng());
        // Written after the random fill. Byte 2 stays random, so the digest bit may be set and the
        // builder then adds an ECRC.
        header[0] = fmtType;
        std::vector<std::uint32_t> payload;
        // Bit 0x40 marks a TLP with data. Length is then set to the real count of 1 to 8 DWORDs,
        // its upper bits cleared in byte 2, so that header and payload agree. Without data it
        // stays random.
        if (fmtType & 0x40) {
            const std::uint16_t length = std::uint16_t(1 + rng() % 8);
            header[2] = std::uint8_t(header[2] & ~3);
            header[3] = std::uint8_t(length);
            for (int k = 0; k < length; ++k)
                payload.push_back(std::uint32_t(rng()));
        }
        record = Words(RecordBuilder::Tlp(header, payload, std::uint16_t(rng() & 0xFFF)).Bytes());
        break;
    }
    case 6: case 7:
        // One time in three the mask 0x31 limits the first byte to eight values, among them 00h,
        // 10h, 20h and 30h from the golden DLLP cases, which would otherwise be rare.
        record = Dllp(std::uint8_t(rng() % 3 ? (rng() & 0xF8) | (rng() & 7) : rng() & 0x31), std::uint8_t(rng()),
                      std::uint8_t(rng()), std::uint8_t(rng()));
        break;
    case 8:
        record = Words(qbtest::GoldenSerialRecordBytes(qbtest::GoldenPacket(
            rng() % 2 ? qbtest::GoldenTs(rng() % 2 != 0, width) : qbtest::GoldenSkp(width), 0, rng() % 1000)));
        break;
    default: {
        RecordBuilder r;
        // Four fixed start symbols besides the usual framing ones, and one that may be any
        // nine-bit value.
        const std::uint32_t starts[] = {0x101, 0x102, 0x0AA, 0x1FE, std::uint32_t(rng() & 0x1FF)};
        r.Symbol(0, starts[rng() % 5]);
        for (int k = 1; k < 8; ++k)
            r.Symbol(std::uint64_t(k), rng() & 0x1FF);
        record = Words(r.Bytes());
        break;
    }
    }
    // One record in eight is cut at a random byte, from nothing at all up to its full length.
    if (rng() % 8 == 0)
        record = Cut(record, rng() % (4 * record.size() + 1));
    return record;
}

// Mnemonics of random ranges in every space, around the addresses and IDs
// that the random packets carry.
CAddrMnemonicArray RandomMnemonics(std::mt19937& rng) {
    CAddrMnemonicArray m;
    // Up to four entries, so an empty list is tried as well.
    const int n = int(rng() % 5);
    for (int i = 0; i < n; ++i) {
        const std::uint32_t space = std::uint32_t(rng() % 4);
        // IDs have 16 bits. Other ranges start either in the low or in the high 32 bits, to reach
        // both narrow and wide addresses.
        const std::uint64_t low = space == 3 ? rng() & 0xFFFF : (std::uint64_t(rng()) << (rng() % 2 ? 32 : 0));
        // A third of the ranges hold a single address, the form without an offset; the shift
        // varies the size of the others. The sum with the start cannot overflow, as even
        // FFFFFFFF00000000h plus FFFFFFFFh still fits.
        const std::uint64_t span = rng() % 3 == 0 ? 0 : (std::uint64_t(rng()) >> (rng() % 32));
        // The explicit length 8 keeps the zero character inside the name; without it the string
        // would end at "Nul". Such names try the difference between a name returned whole and one
        // printed with %s.
        m.push_back(CAddrMnemonic(rng() % 8 ? "M" + std::to_string(i) : std::string("Nul\0Name", 8), space, low,
                                  low + span));
    }
    // A range over all addresses, added last so that the narrower ones before it are found first.
    if (rng() % 2)
        m.push_back(CAddrMnemonic("All", std::uint32_t(rng() % 4), 0, ~std::uint64_t(0)));
    return m;
}

// Mostly modes from the list, which combine the bits the formatters test. The rest are random, and
// the mask leaves out 0x04.
int RandomMode(std::mt19937& rng) {
    const int modes[] = {0x00, 0x01, 0x10, 0x11, 0x20, 0x21, 0x23, 0x2B, 0x31};
    return rng() % 4 ? modes[rng() % std::size(modes)] : int(rng() & 0x3B);
}

TEST(PcieToolTipGolden, SameTextAsThePrintfFormattingOverRandomPackets) {
    CPCIeModelDefinition m;
    // The fixed seed repeats the same generator sequence, so a failing packet can be found again
    // by its number.
    std::mt19937 rng(56);
    int compared = 0, fields = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::uint8_t width = std::uint8_t(rng() % 3 ? 1 : 4);
        const auto record = RandomRecord(rng, width);
        // One packet in three gets a related record of any kind, not only a fitting request, so
        // completions also meet unrelated ones.
        const auto request = rng() % 3 ? std::vector<std::uint32_t>{} : RandomRecord(rng, width);
        const CAddrMnemonicArray mnemonics = RandomMnemonics(rng);
        const int mode = RandomMode(rng);
        // The shift of up to 32 spreads the numbers over the 64-bit range, including those that
        // print as negative.
        const std::uint64_t number = std::uint64_t(rng()) << (rng() % 33);
        DecodeContext ctx;
        ctx.LinkWidth = width;
        m.InitDecodeContext(ctx, SampleWords(record));
        // Set after InitDecodeContext, so that preparing the context cannot replace it. Half of
        // the packets with a related record get an offset of 0 to 63.
        if (!request.empty() && rng() % 2)
            ctx.ByteOffset = std::uint16_t(rng() % 64);

        std::string html;
        std::uint64_t address = 0;
        std::vector<std::uint8_t> payload;
        int dwords = 0, first = 0, last = 0;
        m.GetPacketToolTip(number, ctx, SampleWords(record), SampleWords(request), mode, &mnemonics, html, address,
                           payload, dwords, first, last);
        // Stops at the first difference, since both texts come from the same context, record and
        // mnemonics and further packets would add little.
        ASSERT_EQ(html, ReferenceToolTip(m, number, ctx, SampleWords(record), SampleWords(request), mode, &mnemonics))
            << "packet " << i << " mode " << mode;
        ++compared;

        // The address and ID fields in every mode, also in the forms the
        // table does not show (configuration address, completion offsets),
        // from the packet's own list and the list of every packet.
        const int type = m.ClassifyPacket(1, 0, width, SampleWords(record), int(ctx.PacketLength), nullptr);
        // A missing list is replaced by an empty one. The array made by the conditional lives
        // until the loop ends.
        for (const CFieldDefinitionArray* list : {m.GetFieldDefinitions(1, 0, type), m.GetFieldDefinitions(3, 0, 0)})
            for (CFieldDefinition* f : list ? *list : CFieldDefinitionArray{}) {
                // dynamic_cast of a null pointer gives null, so the cast may stand before the null
                // test below.
                const bool addressOrId =
                    dynamic_cast<CPCIeAdrFieldDefinition*>(f) || dynamic_cast<CPCIeDeviceIDFieldDefinition*>(f);
                if (!f || !addressOrId)
                    continue;
                // Eight fixed modes and the packet's own, so each combination of 0x01, 0x10 and
                // 0x20 is tried on each field.
                for (int fieldMode : {0x00, 0x01, 0x10, 0x11, 0x20, 0x21, 0x30, 0x31, mode}) {
                    std::string text;
                    // Called directly, without the length test of the table, so records that were
                    // cut short reach the formatters too.
                    f->FormatValue(text, SampleWords(record), fieldMode, 0, &mnemonics, &ctx, SampleWords(request));
                    ASSERT_EQ(text, FieldText(*f, SampleWords(record), fieldMode, &mnemonics, &ctx,
                                              SampleWords(request)))
                        << f->GetName() << " packet " << i << " mode " << fieldMode;
                    ++fields;
                }
            }
    }
    // Shows that the loop ran to its end, and the next line that the field loop found enough
    // address and ID fields for the comparison to mean something.
    EXPECT_EQ(compared, 4000);
    EXPECT_GT(fields, 10000);
}

} // namespace pcie_tooltip_golden
