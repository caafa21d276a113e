/*
 * Checks how the PCIe field definitions turn a captured record into column text and tooltips, and
 * how they turn edited or searched patterns into related settings and search bits. Request,
 * Completion and Message assemble packet headers and pass them through Make, which yields the
 * record's words and its decode context; lane and time tests fill a Rec by hand instead. The
 * PcieFields fixture looks definitions up by name in a model and calls them through Text and Tip.
 * The last tests encode search fields into bit planes and compare the set bits with positions
 * computed separately. The configuration name tests also write name files and set a folder on the
 * payload class, which has to be reset afterwards.
 */
#include "model/pcie/CPCIeAdrFieldDefinition.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcie/CPCIePayloadFieldDefinition.h"

#include "model/DecodeContext.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieRecord.h"
#include "model/pcie/PcieRecordBuilder.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "model/CAddrMnemonic.h"
#include "model/CSearchField.h"
#include "model/CField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace pcie;
using pcie::test::RecordBuilder;
using pcie::test::RequestHeader;

namespace {

// A record as the model reads it: 32-bit words, with its context.
struct Rec {
    std::vector<std::uint32_t> words;
    DecodeContext ctx;
    SampleWords Words() const { return SampleWords(words.data(), words.size()); }
};

// Turns the builder's bytes into words and lets InitDecodeContext fill in the context. The link
// width is stored first, so that it is already in the context when that call runs.
Rec Make(const RecordBuilder& r, unsigned width = 1) {
    Rec rec;
    // Rounds up to whole words and adds one spare zero word: 41 bytes give 11 + 1 = 12 words. The
    // copy below therefore always fits, and a partial last word is padded with zeros.
    rec.words.assign((r.Bytes().size() + 3) / 4 + 1, 0);
    std::memcpy(rec.words.data(), r.Bytes().data(), r.Bytes().size());
    rec.ctx.LinkWidth = std::uint8_t(width);
    InitDecodeContext(rec.ctx, r.Bytes().data(), r.Bytes().size());
    return rec;
}

Rec Request(std::uint8_t fmtType, std::uint64_t address, std::vector<std::uint32_t> payload = {},
            std::uint8_t firstBe = 0xF, std::uint16_t length = 0) {
    RequestHeader h;
    h.fmtType = fmtType;
    h.address = address;
    h.firstBe = firstBe;
    // An explicit length wins. Otherwise it follows the payload: none counts as one DWORD, as for
    // a plain read, and 1024 DWORDs become 0, which is how the ten-bit PCIe Length field writes
    // 1024.
    h.length = length ? length : std::uint16_t(payload.empty() ? 1 : payload.size() & 0x3FF);
    // PCIe requires the last byte enables to be zero when a request covers a single DWORD.
    h.lastBe = h.length > 1 ? 0xF : 0;
    return Make(RecordBuilder::Tlp(h.Bytes(), payload));
}

// A completion: status, lower address, byte count, payload.
Rec Completion(std::uint8_t status, std::uint8_t lowerAddr, std::uint16_t byteCount,
               std::vector<std::uint32_t> payload = {}) {
    std::vector<std::uint8_t> h(12, 0);
    // 0x0A is a completion without data, 0x4A one with data, so the payload alone decides the
    // type.
    h[0] = payload.empty() ? 0x0A : 0x4A;
    h[3] = std::uint8_t(payload.size());
    // Status takes the top three bits and the upper four bits of the byte count the low nibble;
    // status 4 with a count of 4 gives 0x80 here and 0x04 in the next byte.
    h[6] = std::uint8_t(status << 5 | ((byteCount >> 8) & 0xF));
    h[7] = std::uint8_t(byteCount);
    h[11] = lowerAddr;
    return Make(RecordBuilder::Tlp(h, payload));
}

Rec Message(std::uint8_t fmtType, std::uint8_t code, std::vector<std::uint32_t> payload = {}) {
    // Messages use a 4DW header, hence 16 bytes where a completion has 12. Byte 7 carries the
    // message code.
    std::vector<std::uint8_t> h(16, 0);
    h[0] = fmtType;
    h[3] = std::uint8_t(payload.size());
    h[7] = code;
    return Make(RecordBuilder::Tlp(h, payload));
}

class PcieFields : public ::testing::Test {
protected:
    CPCIeModelDefinition model;
    // The argument order differs from FindFieldDefinition: name and type come first, and the set
    // defaults to 1. A missing name is reported, but the null still goes back to the caller, since
    // a fatal assertion cannot be used in a function that returns a value.
    CFieldDefinition* Def(const char* name, int type, int set = 1) {
        CFieldDefinition* d = model.FindFieldDefinition(set, 0, name, type);
        EXPECT_NE(d, nullptr) << name;
        return d;
    }
    // `related` carries the words of the partner record, such as the request of a completion or
    // the previous packet for a time difference. `factor` is the clock period in picoseconds and
    // matters to the time columns.
    std::string Text(CFieldDefinition* d, const Rec& r, int mode, SampleWords related = {},
                     const CAddrMnemonicArray* mnemonics = nullptr, std::uint32_t factor = 0) {
        std::string t;
        d->FormatValue(t, r.Words(), mode, factor, mnemonics, &r.ctx, related);
        return t;
    }
    std::string Tip(CFieldDefinition* d, const Rec& r, int mode, SampleWords related = {}) {
        std::string t;
        d->GetValueToolTip(t, r.Words(), mode, 0, nullptr, &r.ctx, related);
        return t;
    }
};

TEST_F(PcieFields, AddressForms) {
    CFieldDefinition* adr = Def("Address", 3);
    // The bus form splits a configuration address: 0x12FD03FC is bus 12, then 0xFD = 11111 101 for
    // device 1F and function 5, and 0x3FC / 4 = register 0FF. A message gives a dot unless it is
    // routed by address, and a completion on its own has just its lower address.
    struct Case { Rec rec; int mode; const char* text; } cases[] = {
        {Request(0x00, 0x12345678), 0, "12345678"},
        {Request(0x20, 0x123456789ABCDEF0ull), 0, "123456789ABCDEF0"},
        {Request(0x04, 0x12FD03FCull), 1, "12:1F:5:0FF"},
        {Request(0x44, 0x00080004ull, {1}), 1, "00:01:0:001"},
        {Message(0x32, 0x7E), 1, "."},
        {Message(0x31, 0x20), 1, "0000000000000000"},
        {Completion(0, 0x45, 4), 1, "45"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(adr, c.rec, c.mode), c.text);

    // A completion with its request shows the request's address plus the offset.
    Rec cpl = Completion(0, 0x08, 4, {1});
    // The expected address is 0x1000 + 0x10; the completion's own lower address, 0x08, does not
    // enter into it.
    cpl.ctx.ByteOffset = 0x10;
    const Rec request = Request(0x00, 0x1000);
    EXPECT_EQ(Text(adr, cpl, 0, request.Words()), "00001010");

    // The tooltip prints the register number in decimal, 255, where the column text shows 0FF. A
    // memory request has no such table and gets the bare address.
    const std::string tip = Tip(adr, cases[2].rec, 0);
    EXPECT_NE(tip.find("Config Address"), std::string::npos);
    EXPECT_NE(tip.find("<tr><td>Register Number</td><td>255</td></tr>"), std::string::npos);
    EXPECT_EQ(Tip(adr, cases[0].rec, 0), "12345678");
}

TEST_F(PcieFields, AddressMnemonics) {
    CFieldDefinition* adr = Def("Address", 3);
    // 0x1234 lies in both Regs and Other, and the expected text takes Regs, the first and narrower
    // one.
    CAddrMnemonicArray names = {CAddrMnemonic::WithKind("Regs", 2, 0x1000, 0x1FFF),
                                CAddrMnemonic::WithKind("Other", 2, 0x1000, 0x2FFF),
                                CAddrMnemonic::WithKind("Port", 2, 0x12345678, 0x12345678)};
    names[0].SetSpace(0);
    names[1].SetSpace(0);
    names[2].SetSpace(0);
    // The mode flag has to be set for the names to be used at all in these checks.
    const int mode = 1 | CPCIeAdrFieldDefinition::kModeMnemonics;
    // A range prints its name and the hex offset from its start, 0x1234 - 0x1000 = 234. Port
    // covers a single address, so its name stands alone.
    EXPECT_EQ(Text(adr, Request(0x00, 0x1234), mode, {}, &names), "Regs : 234");
    EXPECT_EQ(Text(adr, Request(0x00, 0x12345678), mode, {}, &names), "Port");
    EXPECT_EQ(Text(adr, Request(0x02, 0x1234), mode, {}, &names), "00001234");   // I/O space has none
}

TEST_F(PcieFields, CompletionStatusAndMessageCode) {
    CFieldDefinition* status = Def("CplStatus", 12);
    EXPECT_EQ(Text(status, Completion(4, 0, 4), 1), "CA");
    EXPECT_NE(Tip(status, Completion(4, 0, 4), 0).find("Completor Abort"), std::string::npos);
    // Status 3 has no meaning in PCIe, so it must come out as reserved and not borrow a
    // neighbour's text.
    EXPECT_NE(Tip(status, Completion(3, 0, 4), 0).find("Reserved"), std::string::npos);
    // A read request carries neither a completion status nor a message code. The column shows a
    // dot for both, but the tooltips differ: "0" for the status and a dot for the code.
    const Rec read = Request(0x00, 0x1000);
    EXPECT_EQ(Text(status, read, 1), ".");
    EXPECT_EQ(Tip(status, read, 0), "0");

    CFieldDefinition* code = Def("MsgCode", 6);
    EXPECT_EQ(Text(code, Message(0x34, 0x20), 1), "Assert_INTA");
    EXPECT_NE(Tip(code, Message(0x34, 0x24), 0).find("Deassert INTA virtual wire."), std::string::npos);
    EXPECT_EQ(Text(code, read, 1), ".");
    EXPECT_EQ(Tip(code, read, 0), ".");
}

TEST_F(PcieFields, FmtTypeTooltips) {
    CFieldDefinition* fmt = Def("FmtType", 2);
    std::string t;
    // Value and mask are both 0x20, so only the bit that tells 4DW from 3DW is compared. The data
    // bit is open, hence "with or without data", and the type counts as masked.
    fmt->GetPatternToolTip(t, 0x20, 0x20, 0, 0, 0, 1, nullptr, nullptr);
    EXPECT_NE(t.find("4DW header with or without data"), std::string::npos);
    EXPECT_NE(t.find("Type masked"), std::string::npos);
    fmt->GetPatternToolTip(t, 0x30, 0x7F, 0, 0, 0, 1, nullptr, nullptr);
    EXPECT_NE(t.find("Message Request (Routed to Root Complex)"), std::string::npos);
    // 0x40 splits into format bits 10, a 3DW header with data, and type bits 00000, a memory
    // request; together they are MWr.
    const std::string tip = Tip(fmt, Request(0x40, 0x1000, {1}), 0);
    EXPECT_NE(tip.find("<tr><td>FmtType</td><td>MWr</td><td>0x40</td></tr>"), std::string::npos);
    EXPECT_NE(tip.find("<tr><td>Format</td><td>10</td><td>3DW header with data</td></tr>"), std::string::npos);

    // The FmtType column of set 3 joins a request with its completion. With the request passed as
    // the related record both names appear, and without it only the completion's own.
    CFieldDefinition* joined = Def("FmtType", 0, 3);
    const Rec request = Request(0x00, 0x1000);
    EXPECT_EQ(Text(joined, Completion(0, 0, 4, {1}), 1, request.Words()), "MRd/CplD");
    EXPECT_EQ(Text(joined, Completion(0, 0, 4, {1}), 1), "CplD");
}

TEST_F(PcieFields, PayloadMasksAndDumps) {
    CFieldDefinition* payload = Def("Payload", 3);
    // Disabled bytes print as dots. Byte enables 0x3 keep the two low bytes, 3344. The completion
    // starts at lower address 1 and counts 2 bytes, so bytes 1 and 2 remain: ..2233... A message
    // has no enables and shows the whole DWORD.
    struct Case { Rec rec; const char* text; } cases[] = {
        {Request(0x40, 0x1000, {0x11223344}, 0x3), "....3344  "},
        {Request(0x40, 0x1000, {0x11223344}, 0xF), "11223344  "},
        {Completion(0, 1, 2, {0x11223344}), "..2233..  "},
        {Message(0x70, 0x50, {0x11223344}), "11223344  "},
        {Request(0x00, 0x1000), "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(payload, c.rec, 1), c.text);

    // Request masks the size to ten bits, so 1024 DWORDs travel as Length 0; the definition must
    // read that as a full payload and not as an empty one. The column shows the first DWORD and
    // marks the rest with an arrow.
    std::vector<std::uint32_t> big(1024, 0xCAFEF00D);
    const Rec large = Request(0x40, 0x0, big, 0xF, 0);   // Length field 0: 1024 DWORDs
    EXPECT_EQ(Text(payload, large, 1), "CAFEF00D->");
    const std::string dump = Tip(payload, large, kModeToolTip);
    EXPECT_NE(dump.find("<td> ..... </td>"), std::string::npos);
    EXPECT_EQ(dump.find("<td> CAFEF00D </td><td> ..... </td>") != std::string::npos, true);
    // Line labels are byte offsets in hex: eight DWORDs are 32 bytes, so the second line starts at
    // 020.
    EXPECT_NE(dump.find("<td>020 : </td>"), std::string::npos);   // 8 DWORDs a line
    const std::string three = Tip(payload, Request(0x40, 0x1000, {1, 2, 3}), kModeToolTip);
    EXPECT_EQ(three, "<table border=1><tr><td>000 : </td><td> 00000001 </td><td> 00000002 </td>"
                     "<td> 00000003 </td></tr></table>");

    // Message 0x50 sets a slot's power limit. The low byte is the value, 25, and the bits from 8
    // up the scale, where 1 means tenths of a watt: 2.5 W, shown as 2500mW.
    const std::string power = Tip(payload, Message(0x74, 0x50, {25 | 1 << 8}), kModeToolTip);
    EXPECT_NE(power.find("<h2>2500mW</h2>"), std::string::npos);
}

TEST_F(PcieFields, ConfigurationPayloadNames) {
    // The process id in the folder name keeps test runs that overlap from sharing name files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qb_pcie_names_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Vendors are keyed by id in one section; devices sit in a section named after their vendor.
    // These fatal checks come before SetNameFileFolder, so a failed write leaves the folder
    // setting untouched.
    ASSERT_TRUE(plat::WritePrivateProfileString("PCIVendors", "1234", "Acme Devices", (folder / "pcivendors.ini").string()));
    ASSERT_TRUE(plat::WritePrivateProfileString("1234", "5678", "Widget", (folder / "pcidevices.ini").string()));
    CPCIePayloadFieldDefinition::SetNameFileFolder(folder.string());

    CFieldDefinition* payload = Def("Payload", 3);
    CFieldDefinition* cplPayload = Def("Payload", 13);
    // The completion has no register number or byte enables of its own, so its tooltip depends on
    // this read passed as the related record. Enables 0x3 select only the vendor half of register
    // 0.
    const Rec read = Request(0x04, 0x00000000, {}, 0x3);   // register 0, bytes 0 and 1
    // The low half of the DWORD is the vendor, 0x1234, and the high half the device, 0x5678. The
    // device half was not read, so it must not be listed.
    const Rec known = Completion(0, 0, 4, {0x56781234});
    const std::string vendorOnly = Tip(cplPayload, known, kModeToolTip, read.Words());
    EXPECT_NE(vendorOnly.find("<tr><td>Acme Devices</td><td>0x1234</td></tr>"), std::string::npos);
    EXPECT_EQ(vendorOnly.find("Device ID"), std::string::npos);
    const Rec unknown = Completion(0, 0, 4, {0x56784321});
    EXPECT_NE(Tip(cplPayload, unknown, kModeToolTip, read.Words()).find("Unknown Vendor"), std::string::npos);
    // A write holds register, enables and data in one record and needs no partner. With all four
    // bytes enabled, the device name appears too.
    const Rec write = Request(0x44, 0x00000000, {0x56781234}, 0xF);
    const std::string both = Tip(payload, write, kModeToolTip);
    EXPECT_NE(both.find("Widget"), std::string::npos);
    // Register 8 holds the class code above the revision byte. Enables 0xE leave out the revision,
    // and the top byte, 0xFF, is the base class for devices that fit no defined class.
    const Rec classCode = Request(0x44, 0x00000008, {0xFF000001}, 0xE);
    EXPECT_NE(Tip(payload, classCode, kModeToolTip).find("Device Does Not Fit in a Defined Class"),
              std::string::npos);

    // The folder is set on the class, not on one definition, so it would outlast this test. It is
    // cleared before the files go.
    CPCIePayloadFieldDefinition::SetNameFileFolder("");
    std::filesystem::remove_all(folder);
}

// Names from the name files go into the markup escaped and cut at 1023
// characters, as in the PCI and PCI-X configuration tooltips.
TEST_F(PcieFields, ConfigurationPayloadNamesAreEscapedAndCut) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qb_pcie_marked_names_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(plat::WritePrivateProfileString("PCIVendors", "1234", "Acme & <Sons>", (folder / "pcivendors.ini").string()));
    // 1500 characters are well past the limit, so the cut must take place. The two checks at the
    // end fix it exactly: a cell of 1023 is found, and a run of 1024 is not.
    ASSERT_TRUE(plat::WritePrivateProfileString("PCIVendors", "4321", std::string(1500, 'n'),
                                                (folder / "pcivendors.ini").string()));
    ASSERT_TRUE(plat::WritePrivateProfileString("1234", "5678", "Widget \"X\" 'Y'", (folder / "pcidevices.ini").string()));
    CPCIePayloadFieldDefinition::SetNameFileFolder(folder.string());

    CFieldDefinition* payload = Def("Payload", 3);
    const std::string both = Tip(payload, Request(0x44, 0x00000000, {0x56781234}, 0xF), kModeToolTip);
    EXPECT_NE(both.find("<tr><td>Acme &amp; &lt;Sons&gt;</td><td>0x1234</td></tr>"), std::string::npos) << both;
    EXPECT_NE(both.find("<tr><td>Widget &quot;X&quot; &#39;Y&#39;</td><td>0x5678</td></tr>"), std::string::npos)
        << both;
    // Enables 0x3 limit the tooltip to the vendor, the only name written for 0x4321.
    const std::string longName = Tip(payload, Request(0x44, 0x00000000, {0x56784321}, 0x3), kModeToolTip);
    EXPECT_NE(longName.find("<tr><td>" + std::string(1023, 'n') + "</td><td>0x4321</td></tr>"), std::string::npos);
    EXPECT_EQ(longName.find(std::string(1024, 'n')), std::string::npos);

    CPCIePayloadFieldDefinition::SetNameFileFolder("");
    std::filesystem::remove_all(folder);
}

TEST_F(PcieFields, LaneSymbols) {
    CFieldDefinition* ln0 = Def("Ln0", 0, 4);
    // Builds a record holding a single lane symbol and sets the context by hand, without Make, so
    // that scrambler state and start symbol can be chosen freely. Symbols are ten bits apart and
    // the first one starts at bit 80.
    auto laneRec = [](std::uint32_t symbol, std::uint16_t start, std::uint16_t position = 1) {
        Rec r;
        r.words = {symbol, 0, 0};
        r.ctx.LinkWidth = 1;
        r.ctx.SymbolBits = 10;
        r.ctx.FirstSymbolBit = 80;
        r.ctx.StartSymbol = start;
        r.ctx.ScramblerKind = 1;
        r.ctx.ScramblerPosition = position;
        return r;
    };
    // The two symbols differ only in bit 0x200, which selects the running disparity shown in
    // brackets. The name COM, two lines down, drops it.
    EXPECT_EQ(Text(ln0, laneRec(0x1BC, kSymCOM), 0x201), "K28.5(-)");
    EXPECT_EQ(Text(ln0, laneRec(0x3BC, kSymCOM), 0x201), "K28.5(+)");
    EXPECT_EQ(Text(ln0, laneRec(0x3BC, kSymCOM), 0x801), "COM");
    EXPECT_EQ(Text(ln0, laneRec(0x04A, kSymCOM), 0x81), "4A");           // inside COM: not descrambled
    EXPECT_EQ(Text(ln0, laneRec(0x04A, kSymSTP), 0x81), "B5");           // 0x4A ^ 0xFF
    EXPECT_EQ(Text(ln0, laneRec(0x04A, kSymSTP, 5662), 0x81), "4A");     // past the table: byte 0
    EXPECT_EQ(Text(ln0, laneRec(0x04A, kSymCOM), 0x41), "4A");
    // The ten-bit code sent on the wire for K28.5 with negative disparity, split into its six-bit
    // and four-bit parts.
    EXPECT_EQ(Text(ln0, laneRec(0x1BC, kSymCOM), 0x101), "001111 1010");

    Rec r = laneRec(0x012, kSymSTP);
    r.ctx.HeaderEndBit = 230;
    r.ctx.PayloadBits = 40;
    r.ctx.Digest = 1;
    // Symbol i of this one-lane link starts at bit 80 + 10 * i. The header ends at 230, so index
    // 15 begins the payload; its 40 bits put ECRC at index 19, and the digest's four symbols put
    // LCRC at 23. Index 27 lies past the LCRC and index 0 is the start symbol, so both print plain
    // hex.
    const std::pair<int, const char*> positions[] = {
        {0, "012"}, {1, "Sequence No"}, {2, "Sequence No"}, {3, "Header"}, {14, "Header"},
        {15, "Payload"}, {19, "ECRC"}, {23, "LCRC"}, {27, "012"}};
    for (auto [index, text] : positions) {
        r.ctx.SymbolIndex = std::uint16_t(index);
        EXPECT_EQ(Text(ln0, r, 0x401), text) << index;
    }
    r.ctx.SymbolIndex = 0;
    EXPECT_NE(Tip(ln0, r, 0).find("<tr><td>Mnemonic</td><td>Sequence No</td></tr>"), std::string::npos);
}

TEST_F(PcieFields, TimeColumns) {
    CFieldDefinition* rel = Def("RelTime", 2);
    CFieldDefinition* abs = Def("AbsTime", 2);
    // A time tag is 64 bits wide, low word first.
    auto timeRec = [](std::uint64_t t) {
        Rec r;
        r.words = {std::uint32_t(t), std::uint32_t(t >> 32), 0, 0};
        return r;
    };
    const Rec previous = timeRec(100), current = timeRec(103);
    // The difference is 3 ticks, and at 4000 ps a tick that makes 12ns. Without the unit
    // conversion the same difference appears as a symbol count.
    EXPECT_EQ(Text(rel, current, 3, previous.Words(), nullptr, 4000), "12ns");
    EXPECT_EQ(Text(rel, current, 3 | 8, previous.Words(), nullptr, 4000), ".");
    EXPECT_EQ(Text(rel, current, 1, previous.Words(), nullptr, 4000), "3 sym");
    EXPECT_EQ(Text(rel, current, 0, previous.Words(), nullptr, 4000), "           3");

    Rec big = timeRec(12345000000001ull);
    // One tick is 1000 ps, so the tag counts nanoseconds: 12345000000001 is 12345 s and 1 ns, with
    // digits grouped in threes.
    EXPECT_EQ(Text(abs, big, 3, {}, nullptr, 1000), " 12 345.000 000 001s");
    Rec before = timeRec(0);
    // TimeZero is subtracted from the tag, so a tag before it must give a signed result and not
    // wrap around: 0 - 5 is five nanoseconds below zero.
    before.ctx.TimeZero = 5;
    EXPECT_EQ(Text(abs, before, 3, {}, nullptr, 1000), "-0.000 000 005s");
    before.ctx.TimeZero = 345000000000ll;
    EXPECT_EQ(Text(abs, before, 3, {}, nullptr, 1000), "-345.000 000 000s");
    EXPECT_EQ(Text(abs, before, 1, {}, nullptr, 1000), "-345000000000 sym");
    // Without a clock period there is no time to show, so a factor of 0 gives a dot.
    EXPECT_EQ(Text(abs, before, 3, {}, nullptr, 0), ".");

    // Spans whose picoseconds pass 64 bits: exact while the nanoseconds fit,
    // the limit beyond (a time tag of any value times any clock period).
    const struct { std::uint64_t now, then; std::uint32_t factor; const char* text; } spans[] = {
        {1ull << 40, 0, 1u << 31, "2361183241434822606ns"},
        {0xFFFFFFFFFFFFull, 0, 0xFFFFFFFFu, "9223372036854775807ns"},
        {0, 0xFFFFFFFFFFFFull, 0xFFFFFFFFu, "-9223372036854775808ns"},
    };
    // In the first case 2^40 ticks of 2^31 ps are 2^71 ps, too large for 64 bits, yet the
    // nanoseconds still fit and the remainder is dropped. The other two pass the signed 64-bit
    // range and stop at its ends.
    for (const auto& c : spans)
        EXPECT_EQ(Text(rel, timeRec(c.now), 3, timeRec(c.then).Words(), nullptr, c.factor), c.text) << c.now;
}

TEST_F(PcieFields, PacketNameColumns) {
    CFieldDefinition* packet = Def("Packet", 2);
    CFieldDefinition* dir = Def("  Dir  ", 2);
    Rec r;
    r.words = {2, 0};
    EXPECT_EQ(Text(packet, r, 1), "");
    EXPECT_EQ(Text(dir, r, 1), "10");
    EXPECT_EQ(dir->GetKind(), 7);
}

TEST_F(PcieFields, FmtTypeEditSetsAddressWidthAndPayloadSeq) {
    CFieldDefinition* fmt = Def("FmtType", 3, 0);
    CField fmtField, address, payload;
    fmtField.SetDefinition(fmt, 0);
    address.SetDefinition(Def("Address", 3, 0), 0);
    payload.SetDefinition(Def("Payload", 3, 0), 0);
    CFieldArray fields = {&fmtField, &address, &payload};
    // The 64-bit form and the fully masked "xx" need the wide address. I/O and configuration
    // writes carry a single DWORD, and for them the payload's sequence code goes from 5 to 2.
    struct Case { const char* text; int fullWidth; int seq; } cases[] = {
        {"MWr64", 1, 5}, {"MWr", 0, 5}, {"IOWr", 0, 2}, {"xx", 1, 5}, {"CfgWr1", 0, 2}};
    for (const Case& c : cases) {
        // 7 and 5 are set afresh for each case, so no result carries over from the previous one.
        // As 7 is not an expected width, an update that did nothing would fail.
        address.SetWidthFlag(7);
        payload.SetPattern(0, 0, 0, 0, 0, 0, 5);
        ASSERT_EQ(fmtField.ParseText(c.text), 0) << c.text;
        EXPECT_EQ(fmt->UpdateRelatedField(fmtField, fields), 1);
        EXPECT_EQ(address.GetWidthFlag(), c.fullWidth) << c.text;
        EXPECT_EQ(payload.Pattern().seqCode, c.seq) << c.text;
    }
}

TEST_F(PcieFields, FmtTypeSearchEditSetsAddressWidthOnly) {
    CFieldDefinition* fmt = Def("FmtType", 3, 0);
    CSearchField fmtField(fmt, nullptr), address(Def("Address", 3, 0), nullptr), payload(Def("Payload", 3, 0), nullptr);
    CSearchFieldArray fields = {&fmtField, &address, &payload};
    // Messages routed by address also carry a 64-bit address, so they ask for the wide form
    // although their names do not contain 64.
    struct Case { const char* text; int fullWidth; } cases[] = {
        {"MWr64", 1}, {"MWr", 0}, {"IOWr", 0}, {"xx", 1}, {"CfgWr1", 0}, {"MRdLk64", 1}, {"Msg Addr", 1},
        {"MsgD Addr", 1}, {"MRd", 0}};
    for (const Case& c : cases) {
        address.SetWidthFlag(7);
        payload.SetPattern(0, 0, 0, 0, 0, 0, 5);
        ASSERT_EQ(fmtField.ParseText(c.text), 0) << c.text;
        EXPECT_EQ(fmt->UpdateRelatedSearchField(fmtField, fields), 1);
        EXPECT_EQ(address.GetWidthFlag(), c.fullWidth) << c.text;
        EXPECT_EQ(payload.Pattern().seqCode, 5) << c.text;   // no payload rule in a search
    }
    // A pattern without an address field: nothing to set, still 1.
    CSearchFieldArray alone = {&fmtField};
    EXPECT_EQ(fmt->UpdateRelatedSearchField(fmtField, alone), 1);
}

constexpr int kWords = 20, kPlanes = 5;

// Planes lie one after another, kWords words each. Position 230 of plane 1 is word 20 + 7, bit 6.
bool PlaneBit(const std::vector<std::uint32_t>& planes, int plane, int pos) {
    return (planes[std::size_t(plane * kWords + pos / 32)] >> (pos % 32)) & 1;
}

// The positions of every set bit of a plane.
std::vector<int> SetBits(const std::vector<std::uint32_t>& planes, int plane) {
    // Positions come out in rising order, so the lists can be compared directly with expected ones
    // that are sorted.
    std::vector<int> bits;
    for (int pos = 0; pos < kWords * 32; ++pos)
        if (PlaneBit(planes, plane, pos))
            bits.push_back(pos);
    return bits;
}

// Bits of `v`, byte b of DWORD d at base + d * dwordStride + b * byteStride.
std::vector<int> Spread(std::uint64_t v, int base, int dwordStride, int byteStride) {
    // With base 230 and strides 40 and 10, 0xAB has bits 0, 1, 3, 5 and 7 set and gives 230, 231,
    // 233, 235 and 237; bit 8 would go to 240 and bit 32 to 270.
    std::vector<int> bits;
    for (int i = 0; i < 64; ++i)
        if ((v >> i) & 1)
            bits.push_back(base + (i / 32) * dwordStride + ((i % 32) / 8) * byteStride + i % 8);
    std::sort(bits.begin(), bits.end());
    return bits;
}

TEST_F(PcieFields, TracePayloadSearchSitsAfterTheHeaderInWireOrder) {
    CFieldDefinition* payload = Def("Payload", 3);
    CFieldDefinition* fmt = Def("FmtType", 3);
    // The header length used below comes from the pattern's FmtType field, so the payload's link
    // to that same definition is checked first.
    ASSERT_EQ(payload->GetSubField(3), fmt);
    // The header begins at bit 110, and each of its bytes takes a ten-bit symbol: 12 bytes end at
    // 230, 16 bytes at 270.
    struct Case { std::uint64_t fmtType; std::uint64_t value, mask; int negate; int headerEnd; } cases[] = {
        {0x40, 0x000000AB, 0x000000FF, 0, 230},           // 3DW: the first byte on the wire sits first
        {0x60, 0x000000AB, 0x000000FF, 0, 270},           // 4DW (bit 5)
        {0x20, 0x12345678, 0xFFFF0000, 1, 270},
        {0x00, 0xCAFEF00D12345678, ~0ull, 0, 230},        // the second DWORD 40 bits on
    };
    for (const Case& c : cases) {
        CSearchField f(payload, nullptr), type(fmt, nullptr);
        f.SetPattern(c.value, c.mask, 0, c.negate, 0, 0, 2);
        // SetPattern clips to the 32-bit field: reach the second DWORD by text.
        if (c.value >> 32) {
            ASSERT_EQ(f.ParseText("CAFEF00D12345678"), 0);
        }
        type.SetPattern(c.fmtType, 0x7F, 0, 0, 0, 0, 2);
        CSearchFieldArray fields = {&type, &f};
        std::vector<std::uint32_t> planes(kWords * kPlanes, 0);
        payload->EncodeSearchPattern(planes, f, fields, kWords, kPlanes);
        // The expected bits come from the field's stored pattern and not from the case, because
        // SetPattern or ParseText may have changed it. Plane 0 holds the mask and plane 1 the
        // value.
        EXPECT_EQ(SetBits(planes, 0), Spread(f.Pattern().mask, c.headerEnd, 40, 10)) << std::hex << c.value;
        EXPECT_EQ(SetBits(planes, 1), Spread(f.Pattern().value, c.headerEnd, 40, 10)) << std::hex << c.value;
        EXPECT_TRUE(SetBits(planes, 2).empty());
        // The negation at the field's first position, as the base puts it.
        const int negatePos = c.headerEnd + payload->GetBitPosition(0);
        EXPECT_EQ(SetBits(planes, 3), c.negate ? std::vector<int>{negatePos} : std::vector<int>{});
        // Two planes: no negation plane.
        std::vector<std::uint32_t> two(kWords * 2, 0);
        payload->EncodeSearchPattern(two, f, fields, kWords, 2);
        // Only the 40 words of the short buffer are compared, that is, planes 0 and 1 of the full
        // result.
        EXPECT_TRUE(std::equal(two.begin(), two.end(), planes.begin())) << std::hex << c.value;
    }
    // Without a FmtType field in the pattern the header counts as 3DW.
    CSearchField f(payload, nullptr);
    f.SetPattern(1, 1, 0, 0, 0, 0, 2);
    std::vector<std::uint32_t> planes(kWords * kPlanes, 0);
    CSearchFieldArray fields = {&f};
    payload->EncodeSearchPattern(planes, f, fields, kWords, kPlanes);
    EXPECT_EQ(SetBits(planes, 0), std::vector<int>{230});
}

TEST_F(PcieFields, EventPayloadSearchEncodesWireOrderThroughTheBase) {
    CFieldDefinition* payload = Def("Payload", 3, 0);
    // The second case has value bits outside its mask, and plane 1 is still expected to hold the
    // whole value.
    struct Case { std::uint64_t value, mask; } cases[] = {
        {0x000000AB, 0x000000FF},
        {0x1122334455667788, 0xFF00FF00FF00FF00},
    };
    for (const Case& c : cases) {
        CSearchField f(payload, nullptr);
        f.SetPattern(c.value, c.mask, 0, 0, 0, 0, 2);
        // Encoding swaps the byte order, so this copy is kept to show that the swap does not reach
        // the caller's field.
        const FieldPattern before = f.Pattern();
        CSearchFieldArray fields = {&f};
        std::vector<std::uint32_t> planes(kWords * kPlanes, 0);
        payload->EncodeSearchPattern(planes, f, fields, kWords, kPlanes);
        // Byte b of a DWORD lands where byte 3 - b would: bit 384 + 8 (3 - b).
        auto reversed = [](std::uint64_t v) {
            std::vector<int> bits;
            for (int i = 0; i < 64; ++i)
                if ((v >> i) & 1)
                    bits.push_back(384 + (i / 32) * 32 + (3 - (i % 32) / 8) * 8 + i % 8);
            std::sort(bits.begin(), bits.end());
            return bits;
        };
        EXPECT_EQ(SetBits(planes, 0), reversed(c.mask)) << std::hex << c.value;
        EXPECT_EQ(SetBits(planes, 1), reversed(c.value)) << std::hex << c.value;
        // The field's own pattern stays as it was.
        EXPECT_EQ(f.Pattern().value, before.value);
        EXPECT_EQ(f.Pattern().mask, before.mask);
    }
}

} // namespace
