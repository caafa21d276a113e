// The packet tooltip: the header table of each packet kind, the address,
// payload and byte enables handed to the details pane.
#include "model/pcie/CPCIeModelDefinition.h"

#include "model/DecodeContext.h"
#include "model/pcie/PcieRecordBuilder.h"
#include "support/GoldenSerialTraceFile.h"
#include "ToolTipCells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using pcie::test::Cell;
using pcie::test::RecordBuilder;
using pcie::test::RequestHeader;
using pcie::test::Row;

// Packs record bytes into 32-bit words, byte 0 in the low byte on a little-endian host. The word
// count rounds up and the vector starts zeroed, so an uneven length ends in zero bytes: 30 bytes
// give 8 words, the last two bytes being zero.
std::vector<std::uint32_t> Words(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint32_t> w((bytes.size() + 3) / 4);
    std::memcpy(w.data(), bytes.data(), bytes.size());
    return w;
}

// A completion header: Fmt/Type, Length, completer, status 0, byte count,
// requester, tag, lower address.
std::vector<std::uint8_t> CompletionHeader(std::uint8_t fmtType, std::uint16_t length, std::uint16_t byteCount,
                                           std::uint8_t lowerAddress) {
    // Fields wider than a byte go out high byte first. Length keeps 10 bits, the byte count 12 and
    // the lower address 7; higher bits of the arguments are dropped. The fixed bytes make
    // completer 0200, requester 0100 and tag 07, the texts expected in the CplID, ReqID and Tag
    // cells.
    return {fmtType, 0x00, std::uint8_t((length >> 8) & 3), std::uint8_t(length & 0xFF), 0x02, 0x00,
            std::uint8_t((byteCount >> 8) & 0xF), std::uint8_t(byteCount & 0xFF), 0x01, 0x00, 0x07,
            std::uint8_t(lowerAddress & 0x7F)};
}

// Outputs of one GetPacketToolTip call. The numbers start at values no test here expects back, so
// an output the call leaves unwritten shows as 0xDEAD or -1 instead of passing for 0.
struct Tip {
    std::string html;
    std::uint64_t address = 0xDEAD;
    std::vector<std::uint8_t> payload;
    int dwords = -1, first = -1, last = -1;
};

// Decodes one record with a fresh context and collects what the call hands back. An empty request
// stands for a packet whose request is not known; width must fit the number of lanes the record
// was built for.
Tip ToolTip(CPCIeModelDefinition& m, std::uint64_t number, const std::vector<std::uint32_t>& record,
            const std::vector<std::uint32_t>& request = {}, std::uint8_t width = 1) {
    DecodeContext ctx;
    ctx.LinkWidth = width;
    // The context is prepared from the same record that is then shown, and after LinkWidth is set,
    // so the preparation can already see the lane count.
    m.InitDecodeContext(ctx, SampleWords(record));
    Tip t;
    m.GetPacketToolTip(number, ctx, SampleWords(record), SampleWords(request), 0, nullptr, t.html, t.address,
                       t.payload, t.dwords, t.first, t.last);
    return t;
}

// The pieces of the table as the tooltip control reads them.
std::string Title(int columns, int number, int icon, const std::string& kind) {
    // columns is half the table width, since the title row has two cells of that span: 16 gives a
    // 32-column table, 18 gives 36.
    return "<table align=center valign=middle border=1><tr><td colspan=" + std::to_string(columns) +
           "><center><h2>Packet #" + std::to_string(number) + "</h2></center></td><td colspan=" +
           std::to_string(columns) + "><center><bmp idres=" + std::to_string(icon) + " mask=#00FFFF><h2> " + kind +
           "</h2></center></td></tr>";
}

// Builds the two rows under the title: byte offsets +0 to +3, then the bit numbers. With the
// control flag a byte takes 9 columns, a K and 8 bits, so the rows span 36 columns instead of 32.
// Title must be given 18 or 16 to match.
std::string Ruler(bool controlFlag) {
    const std::string half = controlFlag ? "9" : "8";
    std::string s;
    for (int b = 0; b < 4; ++b)
        s += "<td colspan=" + half + "><center>+" + std::to_string(b) + "</center></td>";
    // Closes the offset row and opens the bit row in the same string; the loop below appends to
    // the open row.
    s = "<tr>" + s + "</tr><tr>";
    for (int b = 0; b < 4; ++b) {
        if (controlFlag)
            s += "<td><center>K</center></td>";
        s += "<td><center>7</center></td><td><center>6</center></td><td><center>5</center></td><td><center>4</center>"
             "</td><td><center>3</center></td><td><center>2</center></td><td><center>1</center></td><td><center>0"
             "</center></td>";
    }
    return s + "</tr>";
}


// The first header DWORD of a TLP.
std::string TlpRow0(const std::string& fmtType, const std::string& length, const std::string& td = "0") {
    // The spans are the bit widths of the fields and add up to the 32 columns of the ruler:
    // 1+7+1+3+4+1+1+2+2+10. Fields without a parameter are expected to be zero.
    return Row({Cell(1, "R1", "0"), Cell(7, "FmtType", fmtType), Cell(1, "R2", "0"), Cell(3, "TC", "0"),
                Cell(4, "R3", "0"), Cell(1, "TD", td), Cell(1, "EP", "0"), Cell(2, "Attr", "00"),
                Cell(2, "R4", "0"), Cell(10, "Length", length)});
}

} // namespace

TEST(PcieToolTip, DllpAckHasRulerAndOneRowOfThreeCells) {
    CPCIeModelDefinition m;
    const Tip t = ToolTip(m, 7, Words(RecordBuilder::Dllp(0x00, 0x00, 0x01, 0x23).Bytes()));
    // The three bytes after the type, 00 01 23, are read as one 24-bit number and cut into two
    // 12-bit halves: 000 for R9 and 123 for the sequence number.
    EXPECT_EQ(t.html, Title(16, 7, 362, "DLLP Ack/Nack") + Ruler(false) +
                          Row({Cell(8, "Type", "00000000"), Cell(12, "R9", "000"), Cell(12, "Seq#", "123")}) +
                          "</table>");
    // A DLLP has no address or payload, yet the outputs are still written: zero, an empty vector,
    // and both byte enables fully on.
    EXPECT_EQ(t.address, 0u);
    EXPECT_EQ(t.dwords, 0);
    EXPECT_TRUE(t.payload.empty());
    EXPECT_EQ(t.first, 0x0F);
    EXPECT_EQ(t.last, 0x0F);
}

TEST(PcieToolTip, MemoryReadSplitsItsAddressOverTwoRows) {
    CPCIeModelDefinition m;
    struct Case {
        std::uint8_t fmtType;
        std::uint64_t address;
        const char* kind;
        const char* fmtText;
        const char* upper;   // text of the address's first row
        const char* lower;   // its last 8 digits
        std::uint64_t expected;
    };
    // The 32-bit read still gets two address rows, the upper one with an empty text. The 64-bit
    // read puts the high DWORD in the upper row, so 0xABCDEF0012345678 splits into ABCDEF00 and
    // 12345678.
    const Case cases[] = {
        {0x00, 0x12345678, "MRd", "00", "", "12345678", 0x12345678},
        {0x20, 0xABCDEF0012345678ull, "MRd64", "20", "ABCDEF00", "12345678", 0xABCDEF0012345678ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RequestHeader rd;
        rd.fmtType = c.fmtType;
        rd.address = c.address;
        rd.firstBe = 0xF;
        rd.lastBe = 0x0;
        const Tip t = ToolTip(m, 8, Words(RecordBuilder::Tlp(rd.Bytes(), {}).Bytes()));
        EXPECT_EQ(t.html, Title(16, 8, 361, std::string("TLP ") + c.kind) + Ruler(false) + TlpRow0(c.fmtText, "001") +
                              Row({Cell(16, "ReqID", "0100"), Cell(8, "Tag", "00"), Cell(4, "LastBE", "0000"),
                                   Cell(4, "FirstBE", "1111")}) +
                              "<tr><td colspan=32><center>Address\n" + c.upper +
                              "</center></td></tr><tr><td colspan=32><center>Address\n" + c.lower +
                              "</center></td></tr></table>");
        EXPECT_EQ(t.address, c.expected);
        EXPECT_EQ(t.first, 0xF);
        EXPECT_EQ(t.last, 0x0);
        // The header's Length is 001, but that is the amount asked for. The read itself carries no
        // data, so the count for the details pane is 0.
        EXPECT_EQ(t.dwords, 0);
    }
}

TEST(PcieToolTip, CompletionEnablesFromItsRequestOrItsLowerAddress) {
    CPCIeModelDefinition m;
    // Byte count 1 at lower address 2: a single byte in lane 2, which is why the first enables
    // below are 0x4 (bit 2).
    const auto cpl = Words(RecordBuilder::Tlp(CompletionHeader(0x4A, 1, 1, 2), {0x11223344}).Bytes());
    const Tip alone = ToolTip(m, 9, cpl);
    EXPECT_EQ(alone.html,
              Title(16, 9, 361, "TLP CplD") + Ruler(false) + TlpRow0("4A", "001") +
                  Row({Cell(16, "CplID", "0200"), Cell(3, "CplStatus", "000"), Cell(1, "BCM", "0"),
                       Cell(12, "ByteCount", "001")}) +
                  Row({Cell(16, "ReqID", "0100"), Cell(8, "Tag", "07"), Cell(1, "R7", "0"), Cell(7, "LowerAddr", "02")}) +
                  "</table>");
    EXPECT_EQ(alone.address, 0u);
    EXPECT_EQ(alone.first, 0x4);
    EXPECT_EQ(alone.last, 0xF);

    // Lower address, byte count -> first and last byte enables.
    struct Case {
        std::uint8_t lower;
        std::uint16_t count;
        int first, last;
    };
    // The first enables cover the bytes from the lower address on, within one DWORD: 1+2 covers
    // lanes 1 and 2, so 0x6. The last enables come from where the range ends: 2+5 ends at 7, three
    // bytes into the second DWORD, so 0x7. They are 0xF when the end lies in the first DWORD or on
    // a DWORD boundary, and a count of 0 gives first enables 0.
    const Case cases[] = {{0, 4, 0xF, 0xF}, {1, 2, 0x6, 0xF}, {3, 1, 0x8, 0xF}, {1, 8, 0xE, 0x1},
                          {0, 8, 0xF, 0xF}, {2, 5, 0xC, 0x7}, {0, 0, 0x0, 0xF}};
    for (const Case& c : cases) {
        // Length and data stay the same for the whole table, so the enables can differ through the
        // lower address and byte count alone.
        const Tip t = ToolTip(m, 1, Words(RecordBuilder::Tlp(CompletionHeader(0x4A, 2, c.count, c.lower), {1, 2}).Bytes()));
        EXPECT_EQ(t.first, c.first) << int(c.lower) << "+" << c.count;
        EXPECT_EQ(t.last, c.last) << int(c.lower) << "+" << c.count;
    }

    // With its request: the request's address and enables.
    struct Request {
        std::uint8_t fmtType;
        std::uint64_t address;
        std::uint64_t expected;
    };
    // The low two address bits are expected to be gone: 0x123456789 comes back as 0x123456788 and
    // 0x87654323 as 0x87654320.
    const Request requests[] = {{0x20, 0x123456789ull, 0x123456788ull}, {0x00, 0x87654323, 0x87654320}};
    for (const Request& r : requests) {
        RequestHeader rd;
        rd.fmtType = r.fmtType;
        rd.length = 2;
        rd.address = r.address;
        rd.firstBe = 0x3;
        rd.lastBe = 0xC;
        // Same completion and packet number as alone, so the table must match it exactly. The
        // request changes just the values handed back: enables 0x3 and 0xC replace the 0x4 and 0xF
        // derived from the completion.
        const Tip t = ToolTip(m, 9, cpl, Words(RecordBuilder::Tlp(rd.Bytes(), {}).Bytes()));
        EXPECT_EQ(t.html, alone.html);
        EXPECT_EQ(t.address, r.expected);
        EXPECT_EQ(t.first, 0x3);
        EXPECT_EQ(t.last, 0xC);
    }
}

TEST(PcieToolTip, TrainingSequenceOnFourLanes) {
    CPCIeModelDefinition m;
    const auto ts = qbtest::GoldenSerialRecordBytes(qbtest::GoldenPacket(qbtest::GoldenTs(false, 4), 0, 100));
    // The width passed here has to equal the lane count given to GoldenTs.
    const Tip t = ToolTip(m, 10, Words(ts), {}, 4);
    // Symbols are shown with their control bit as 9-bit values, four to a row of 36 columns: 1BC
    // is BC with K set, 04A is 4A without it. TrainCtl is the exception and is written as nine
    // binary digits.
    EXPECT_EQ(t.html, Title(18, 10, 363, "PLP ") + Ruler(true) +
                          Row({Cell(9, "Start", "1BC"), Cell(9, "Link#", "1F7"), Cell(9, "Lane#", "1F7"),
                               Cell(9, "N_FTS", "010")}) +
                          Row({Cell(9, "RateID", "002"), Cell(9, "TrainCtl", "000000000"), Cell(9, "ID", "04A"),
                               Cell(9, "ID2", "04A")}) +
                          Row({Cell(9, "ID3", "04A"), Cell(9, "ID4", "04A"), Cell(9, "ID5", "04A"), Cell(9, "ID6", "04A")}) +
                          Row({Cell(9, "ID7", "04A"), Cell(9, "ID8", "04A"), Cell(9, "ID9", "04A"),
                               Cell(9, "ID10", "04A")}) +
                          "</table>");
}

TEST(PcieToolTip, FlowControlFirstCellIsThreeNarrower) {
    CPCIeModelDefinition m;
    const Tip t = ToolTip(m, 11, Words(RecordBuilder::Dllp(0x40, 0x12, 0x34, 0x56).Bytes()));
    // Type still prints its eight bits but spans 5 columns, leaving 3 for VC#, so the row keeps
    // its 32 columns. The bytes 12 34 56 are cut into 2+8+2+12 bits: 00, 01001000 (48), 11 (3) and
    // 010001010110 (456).
    EXPECT_EQ(t.html, Title(16, 11, 362, "DLLP Flow Control") + Ruler(false) +
                          Row({Cell(5, "Type", "01000000"), Cell(3, "VC#", "0"), Cell(2, "R10", "0"),
                               Cell(8, "HdrFC", "48"), Cell(2, "R11", "3"), Cell(12, "DataFC", "456")}) +
                          "</table>");
}

TEST(PcieToolTip, LinkChangeAndUndefinedShowOnlyTheTitle) {
    CPCIeModelDefinition m;
    const std::pair<std::uint32_t, std::string> cases[] = {{0x101, Title(18, 12, 366, "LnkChg")},
                                                           {0x102, Title(18, 12, 366, "LnkChg")},
                                                           {0x0AA, Title(18, 12, 369, "UDEF")}};
    for (const auto& [symbol, title] : cases) {
        RecordBuilder r;
        r.Symbol(0, symbol);
        // The second symbol is the same in the three cases, so the title is chosen by the first
        // one. No ruler or field row follows, although the title has the 18-column halves used
        // with control flags.
        r.Symbol(1, 0x55);
        const Tip t = ToolTip(m, 12, Words(r.Bytes()));
        EXPECT_EQ(t.html, title + "</table>") << symbol;
        EXPECT_EQ(t.dwords, 0);
    }
}

TEST(PcieToolTip, PayloadBytesAndCountAndShortRecords) {
    CPCIeModelDefinition m;
    RequestHeader wr;
    wr.fmtType = 0x40;
    wr.length = 2;
    wr.address = 0x2000;
    wr.lastBe = 0x7;
    const RecordBuilder b = RecordBuilder::Tlp(wr.Bytes(), {0x44332211, 0x88776655});
    const Tip t = ToolTip(m, 13, Words(b.Bytes()));
    EXPECT_EQ(t.dwords, 2);
    // Payload words are unpacked low byte first: 0x44332211 becomes 11 22 33 44.
    EXPECT_EQ(t.payload, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(t.address, 0x2000u);
    EXPECT_EQ(t.first, 0xF);
    EXPECT_EQ(t.last, 0x7);
    EXPECT_NE(t.html.find(Cell(10, "Length", "002")), std::string::npos);

    // Cut inside the payload: the same table with empty texts, the bytes
    // that are there, zeros for the rest.
    std::vector<std::uint8_t> cut = b.Bytes();
    cut.resize(30);   // bits up to 240: the header and the first payload byte
    const Tip s = ToolTip(m, 13, Words(cut));
    // The count and the buffer keep the full size of two DWORDs although the record ends early, so
    // a reader can still index 8 bytes.
    EXPECT_EQ(s.dwords, 2);
    ASSERT_EQ(s.payload.size(), 8u);
    EXPECT_EQ(s.payload[0], 0x11);
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_EQ(s.payload[i], 0) << i;
    EXPECT_NE(s.html.find(Cell(10, "Length", "")), std::string::npos);
    EXPECT_EQ(s.html.find("Length\n002"), std::string::npos);
    // Title closes its heading right after the kind, so this also checks that no packet name
    // follows "TLP " in a cut record.
    EXPECT_TRUE(s.html.starts_with(Title(16, 13, 361, "TLP ")));
}

TEST(PcieToolTip, TextIsAppended) {
    CPCIeModelDefinition m;
    const auto record = Words(RecordBuilder::Dllp(0x00, 0x00, 0x01, 0x23).Bytes());
    DecodeContext ctx;
    ctx.LinkWidth = 1;
    m.InitDecodeContext(ctx, SampleWords(record));
    // The outputs start with leftovers of an earlier call. The text must be kept and extended,
    // while the count and the payload must be replaced, not added to.
    std::string html = "before";
    std::uint64_t address = 1;
    std::vector<std::uint8_t> payload(3, 9);
    int dwords = 5, first = 0, last = 0;
    m.GetPacketToolTip(1, ctx, SampleWords(record), {}, 0, nullptr, html, address, payload, dwords, first, last);
    EXPECT_TRUE(html.starts_with("before<table"));
    EXPECT_EQ(dwords, 0);
    EXPECT_TRUE(payload.empty());
}

TEST(PcieToolTip, PacketNumberOfAnyLengthInTheTitle) {
    CPCIeModelDefinition m;
    const auto record = Words(RecordBuilder::Dllp(0x00, 0x00, 0x01, 0x23).Bytes());
    // The number arrives unsigned but is printed as signed 64-bit: 2^64 - 2 reads "-2". 4294967296
    // is 2^32, which a 32-bit conversion would turn into 0.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"}, {9, "9"}, {10, "10"}, {4294967296ull, "4294967296"},
        // Packets before the trigger: the caller's negative numbers.
        {std::uint64_t(-2), "-2"}, {std::uint64_t(-861523), "-861523"}};
    for (const auto& [number, digits] : cases) {
        const Tip t = ToolTip(m, number, record);
        // Written out by hand because Title takes an int. The match runs on into the ruler, so
        // stray characters after the digits or the title would fail it.
        EXPECT_TRUE(t.html.starts_with(std::string("<table align=center valign=middle border=1><tr><td colspan=16>"
                                                   "<center><h2>Packet #") +
                                       digits +
                                       "</h2></center></td><td colspan=16><center><bmp idres=362 mask=#00FFFF>"
                                       "<h2> DLLP Ack/Nack</h2></center></td></tr><tr><td colspan=8><center>+0"))
            << t.html;
    }
}

