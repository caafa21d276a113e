/*
 * Tests the protocol rules in two ways: as checks on single packets and as the tree that lists
 * them. Small builders make a record, Make derives its context and type, and Violates passes all
 * of it to EvaluatePacketCheck. The large table pairs a packet that keeps a rule with one that
 * breaks it, and the edge cases cover unknown rules, wrong packet kinds and short records. The
 * tree tests then follow the next and child links to compare order, ids and texts.
 */
#include "model/pcie/PcieProtocolRules.h"
#include "model/DecodeContext.h"
#include "model/pcie/PcieRecord.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieRecordBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace pcie;
using pcie::test::RecordBuilder;
using pcie::test::RequestHeader;

namespace {

// A record together with the type and context worked out from it. Both are computed once, so a
// later change to the record leaves them describing the packet as it was built.
struct Packet {
    RecordBuilder record;
    int type;
    DecodeContext ctx;
};

// Order matters: the width goes in first, InitDecodeContext then finds the packet length, and
// ClassifyRecord needs that length to choose the type.
Packet Make(RecordBuilder r) {
    Packet p{std::move(r), 0, {}};
    p.ctx.LinkWidth = 1;
    InitDecodeContext(p.ctx, p.record.Bytes().data(), p.record.Bytes().size());
    p.type = ClassifyRecord(0, 1, p.record.Bytes().data(), p.record.Bytes().size(), p.ctx.PacketLength);
    return p;
}

// Starts from the default header, lets the caller change single fields, and derives the payload
// from the result. A test therefore names just the fields it is about, and the payload still fits
// Fmt/Type and length, with length 0 giving 1024 words.
Packet Req(const std::function<void(RequestHeader&)>& edit) {
    RequestHeader h;
    edit(h);
    std::vector<std::uint32_t> payload;
    if (h.fmtType & 0x40)
        payload.assign(h.length == 0 ? 1024 : h.length, 0x01020304);
    return Make(RecordBuilder::Tlp(h.Bytes(), payload));
}

// A message without data: Fmt/Type 0x30 | routing, message code, TC.
Packet Msg(std::uint8_t routing, std::uint8_t code, std::uint8_t tc = 0) {
    // Sixteen bytes make a 4DW header. The traffic class goes into bits 6..4 of byte 1, so tc 1 is
    // stored as 0x10.
    std::vector<std::uint8_t> h(16, 0);
    h[0] = std::uint8_t(0x30 | routing);
    h[1] = std::uint8_t(tc << 4);
    h[7] = code;
    return Make(RecordBuilder::Tlp(h, {}));
}

// Builds a completion without data. The status fills the top three bits of byte 6, so status 4 is
// stored as 0x80. lowerAddr is written as a whole byte, which lets a test set its top bit as well.
Packet Cpl(std::uint8_t status, std::uint8_t lowerAddr = 0) {
    std::vector<std::uint8_t> h(12, 0);
    h[0] = 0x0A;
    h[6] = std::uint8_t(status << 5);
    h[11] = lowerAddr;
    return Make(RecordBuilder::Tlp(h, {}));
}

// True means the rule is broken. The type and context are the stored ones, while the bytes are
// read from the record as it is now.
bool Violates(int rule, const Packet& p, unsigned flags = 0) {
    return EvaluatePacketCheck(rule, p.type, flags, p.ctx, p.record.Bytes().data(), p.record.Bytes().size());
}

// The packets are given as functions, so each one is built when its case runs. failingFlags
// applies to the failing packet; the flags for the passing one are chosen in the loop.
struct RuleCase {
    int rule;
    const char* what;
    std::function<Packet()> passing, failing;
    unsigned failingFlags = 0;
};

} // namespace

// The two packets of a case differ as little as possible, so a result can be traced to the field
// named in the text. Damage to flags, CRCs or the end symbol is applied after Make, because it
// must not change the type or context.
TEST(PcieProtocolRules, EachRulePassesAndFails) {
    // Header byte n starts at bit 110 + 10 * n, so bit 127 is the top bit of byte 1, and bit 227
    // is the top bit of byte 11, set by 0x80 in Cpl. Counted from the packet's end, the last
    // symbol is the end mark, the four before it are the LCRC, and a digest takes the four before
    // those. For 0x106, 8 bytes from 0x12FF8 end exactly at the page limit 0x13000, while from
    // 0x12FFC they cross it.
    const RuleCase cases[] = {
        {0x03, "disparity flag", [] { return Req([](auto&) {}); },
         [] { Packet p = Req([](auto&) {}); p.record.SetBits(56, 1, 1); return p; }},
        {0x25, "invalid symbol flag", [] { return Req([](auto&) {}); },
         [] { Packet p = Req([](auto&) {}); p.record.SetBits(57, 1, 1); return p; }},
        {0x41, "EDB at the end", [] { return Req([](auto&) {}); },
         [] { Packet p = Req([](auto&) {}); p.record.Symbol(p.ctx.PacketLength - 1, kSymEDB); return p; }},
        {0x86, "DLLP CRC", [] { return Make(RecordBuilder::Dllp(0x40, 1, 2, 3)); },
         [] { Packet p = Make(RecordBuilder::Dllp(0x40, 1, 2, 3)); p.record.Symbol(2, 0x77); return p; }},
        {0x87, "LCRC", [] { return Req([](auto&) {}); },
         [] { Packet p = Req([](auto&) {}); p.record.Symbol(p.ctx.PacketLength - 2, 0); p.record.Symbol(p.ctx.PacketLength - 3, 0); return p; }},
        {0x123, "ECRC", [] { return Req([](auto& h) { h.td = true; }); },
         [] { Packet p = Req([](auto& h) { h.td = true; }); p.record.Symbol(p.ctx.PacketLength - 9, 0x5A); return p; }},
        {0x100, "reserved bit 127", [] { return Req([](auto&) {}); },
         [] { Packet p = Req([](auto&) {}); p.record.SetBits(127, 1, 1); return p; }},
        {0x100, "address bits 1..0 of a 3DW request", [] { return Req([](auto&) {}); },
         [] { return Req([](auto& h) { h.address = 0x1001; }); }},
        {0x100, "reserved bits of a configuration request",
         [] { return Req([](auto& h) { h.fmtType = 0x04; h.address = 0x01080F04; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x04; h.address = 0x01081004; }); }},
        {0x100, "completion bit 227", [] { return Cpl(0, 0x7F); }, [] { return Cpl(0, 0x80); }},
        {0x101, "reserved Fmt/Type", [] { return Req([](auto&) {}); }, [] { return Req([](auto& h) { h.fmtType = 0x41; }); }},
        {0x102, "4DW write below 4 GB", [] { return Req([](auto& h) { h.fmtType = 0x60; h.address = 0x100000000ull; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x60; h.address = 0xFFFF0000ull; }); }},
        {0x103, "read L = 1 with last BE 0 / L = 2 first BE 0",
         [] { return Req([](auto& h) { h.fmtType = 0; h.length = 1; h.lastBe = 0; }); },
         [] { return Req([](auto& h) { h.fmtType = 0; h.length = 2; h.firstBe = 0; h.lastBe = 0xF; }); }},
        {0x103, "L = 1 with last BE set", [] { return Req([](auto& h) { h.length = 2; h.lastBe = 0xF; }); },
         [] { return Req([](auto& h) { h.length = 1; h.lastBe = 0x1; }); }},
        {0x104, "relaxed ordering on I/O", [] { return Req([](auto& h) { h.attr = 2; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x42; h.attr = 2; }); }},
        {0x105, "no snoop on configuration", [] { return Req([](auto& h) { h.attr = 1; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x44; h.attr = 1; }); }},
        {0x106, "read of 2 DW at page offset 0xFF8 / 0xFFC",
         [] { return Req([](auto& h) { h.fmtType = 0; h.length = 2; h.lastBe = 0xF; h.address = 0x12FF8; }); },
         [] { return Req([](auto& h) { h.fmtType = 0; h.length = 2; h.lastBe = 0xF; h.address = 0x12FFC; }); }},
        {0x107, "I/O TC", [] { return Req([](auto& h) { h.tc = 1; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x02; h.tc = 1; }); }},
        {0x108, "I/O Attr", [] { return Req([](auto& h) { h.fmtType = 0x02; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x02; h.attr = 1; }); }},
        {0x109, "I/O length", [] { return Req([](auto& h) { h.fmtType = 0x02; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x42; h.length = 0; }); }},
        {0x10A, "I/O last BE", [] { return Req([](auto& h) { h.fmtType = 0x02; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x02; h.lastBe = 1; }); }},
        {0x10B, "configuration TC", [] { return Req([](auto& h) { h.fmtType = 0x04; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x04; h.tc = 7; }); }},
        {0x10C, "configuration Attr", [] { return Req([](auto& h) { h.fmtType = 0x05; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x05; h.attr = 3; }); }},
        {0x10D, "configuration length", [] { return Req([](auto& h) { h.fmtType = 0x44; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x44; h.length = 0; }); }},
        {0x10E, "configuration last BE", [] { return Req([](auto& h) { h.fmtType = 0x44; }); },
         [] { return Req([](auto& h) { h.fmtType = 0x44; h.lastBe = 8; }); }},
        {0x10F, "message code", [] { return Msg(4, 0x50); }, [] { return Msg(4, 0x51); }},
        {0x110, "INTx routing", [] { return Msg(4, 0x20); }, [] { return Msg(0, 0x24); }},
        {0x111, "PME routing", [] { return Msg(0, 0x18); }, [] { return Msg(2, 0x18); }},
        {0x111, "PME_Turn_Off routing", [] { return Msg(3, 0x19); }, [] { return Msg(4, 0x19); }},
        {0x112, "error routing", [] { return Msg(0, 0x31); }, [] { return Msg(3, 0x31); }},
        {0x113, "unlock routing", [] { return Msg(3, 0x00); }, [] { return Msg(4, 0x00); }},
        {0x114, "slot power routing", [] { return Msg(4, 0x50); }, [] { return Msg(3, 0x50); }},
        {0x115, "vendor routing", [] { return Msg(2, 0x7E); }, [] { return Msg(5, 0x7F); }},
        {0x116, "INTx TC", [] { return Msg(4, 0x20); }, [] { return Msg(4, 0x27, 1); }},
        {0x117, "PM TC", [] { return Msg(0, 0x18); }, [] { return Msg(0, 0x18, 2); }},
        {0x118, "error TC", [] { return Msg(0, 0x30); }, [] { return Msg(0, 0x33, 3); }},
        {0x119, "unlock TC", [] { return Msg(3, 0x00); }, [] { return Msg(3, 0x00, 1); }},
        {0x11A, "slot power TC", [] { return Msg(4, 0x50); }, [] { return Msg(4, 0x50, 1); }},
        {0x11D, "completion status 4 / 3", [] { return Cpl(4); }, [] { return Cpl(3); }},
        {0x11D, "completion status 5", [] { return Cpl(2); }, [] { return Cpl(5); }},
        {0x11E, "error message routed to root, away from root", [] { return Msg(0, 0x30); },
         [] { return Msg(0, 0x30); }, 0},
        {0x11F, "error message broadcast, towards root", [] { return Msg(3, 0x30); },
         [] { return Msg(3, 0x30); }, kFlagTowardsRoot},
        {0x120, "ignored message", [] { return Msg(4, 0x42); }, [] { return Msg(4, 0x41); }},
        {0x121, "PM message", [] { return Msg(4, 0x20); }, [] { return Msg(0, 0x18); }},
        {0x122, "error message", [] { return Msg(0, 0x18); }, [] { return Msg(0, 0x33); }},
    };
    for (const RuleCase& c : cases) {
        const Packet pass = c.passing();
        const Packet fail = c.failing();
        // Rules 0x11E and 0x11F use one packet for both outcomes and depend on direction alone.
        // 0x11E passes towards the root and fails without the flag; 0x11F is the reverse.
        const unsigned passFlags = c.rule == 0x11E ? kFlagTowardsRoot : 0;
        EXPECT_FALSE(Violates(c.rule, pass, passFlags)) << std::hex << c.rule << " " << c.what;
        EXPECT_TRUE(Violates(c.rule, fail, c.failingFlags)) << std::hex << c.rule << " " << c.what;
    }
}

TEST(PcieProtocolRules, EdgeCases) {
    // A memory request of 1024 DWORDs (Length field 0) is reported by neither rule.
    const Packet big = Req([](auto& h) { h.length = 0; h.lastBe = 0xF; h.address = 0x10004; });
    // 4096 bytes from 0x10004 would run past 0x11000, so it is not a convenient address that makes
    // 0x106 pass.
    EXPECT_FALSE(Violates(0x103, big));
    EXPECT_FALSE(Violates(0x106, big));
    // A 3DW write never fails 0x102.
    EXPECT_FALSE(Violates(0x102, Req([](auto& h) { h.address = 0; })));
    // Unknown rules and TLP rules asked about a DLLP.
    const Packet dllp = Make(RecordBuilder::Dllp(0, 0, 0, 0));
    // This I/O read breaks rule 0x107 by its traffic class. It serves below as proof that the full
    // record is reported and the shortened copy is not.
    const Packet req = Req([](auto& h) { h.tc = 1; h.fmtType = 0x02; });
    // Some of these ids lie in or next to gaps: 0x11B and 0x11C fall between 0x11A and 0x11D, and
    // 0x124 follows the ECRC rule 0x123.
    for (int rule : {0x08, 0x1F, 0x11B, 0x11C, 0x124, 0x40, 0x80, 9999, -1})
        EXPECT_FALSE(Violates(rule, req)) << rule;
    // The stored DLLP type keeps the TLP rules away, so its bytes are not read as a TLP header.
    for (int rule : {0x100, 0x101, 0x107, 0x110, 0x87, 0x123})
        EXPECT_FALSE(Violates(rule, dllp)) << rule;
    // A TLP truncated inside its header is not checked.
    Packet cut = req;
    // Twenty bytes are 160 bits, but a 3DW header ends at bit 230. The traffic class at bits 120
    // to 129 is still there, yet the rule is skipped because the header as a whole does not fit.
    // Context and type keep their values for the full packet.
    cut.record.Bytes().resize(20);
    EXPECT_TRUE(Violates(0x107, req));
    EXPECT_FALSE(Violates(0x107, cut));
    EXPECT_FALSE(Violates(0x87, cut));
    // A null record with size 0 breaks no rule, even when type and context describe a real packet.
    EXPECT_FALSE(EvaluatePacketCheck(0x100, kTypeMemIoRead, 0, req.ctx, nullptr, 0));
}

namespace {

// Collects one level of the tree by following next and does not go down into child. The names
// become strings, so that comparisons are by text and not by address.
std::vector<std::string> Names(const ProtocolRule* r) {
    std::vector<std::string> names;
    for (; r; r = r->next)
        names.push_back(r->name);
    return names;
}

// Counts the rules that can be checked. A group adds what is below it and not itself, so a group
// of eight lanes counts as 8 and not 9.
int CountRules(const ProtocolRule* r) {
    int n = 0;
    for (; r; r = r->next)
        n += r->child ? CountRules(r->child) : 1;
    return n;
}

} // namespace

TEST(PcieProtocolRules, TreeOrderOfBothVariants) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Names(GetProtocolRules(1)), (V{"Data Integrity", "Packet Header", "Warning/Info"}));
    EXPECT_EQ(Names(GetProtocolRules(0)), (V{"Packet Header", "Warning/Info"}));
    // Variant 7 is answered with the same tree as variant 1.
    EXPECT_EQ(GetProtocolRules(7), GetProtocolRules(1));
    // Both variants share one chain: variant 0 simply enters it at the second node. A change to
    // Packet Header or a later group therefore shows in both.
    EXPECT_EQ(GetProtocolRules(0), GetProtocolRules(1)->next);

    const ProtocolRule* integrity = GetProtocolRules(1);
    EXPECT_EQ(Names(integrity->child), (V{"Invalid Symbol", "Disparity Error"}));
    const ProtocolRule* invalid = integrity->child;
    EXPECT_EQ(Names(invalid->child)[0], "Lane 0 Invalid Symbol");
    EXPECT_EQ(Names(invalid->child)[7], "Lane 7 Invalid Symbol");
    // Lane 0 has id 0x20 here, and the third entry of the disparity group below has id 0x02, so
    // the two groups number their lanes from different bases.
    EXPECT_EQ(invalid->child->id, 0x20);
    EXPECT_STREQ(invalid->child->reference, "See PCI Express specification 1.1 section 4.2.1.2.");
    const ProtocolRule* disparity = invalid->next;
    EXPECT_EQ(disparity->child->next->next->id, 0x02);
    EXPECT_STREQ(disparity->description,
                 "Disparity error, the wrong version of the 8b/10b encoded symbol is used for a symbol. ");
    // Two groups of eight lanes each; the groups themselves are not counted.
    EXPECT_EQ(CountRules(integrity->child), 16);

    const ProtocolRule* header = GetProtocolRules(0);
    std::vector<int> ids;
    for (const ProtocolRule* r = header->child; r; r = r->next)
        ids.push_back(r->id);
    // The two entries of -1 are groups without a check of their own. Their rules 0x110 to 0x11A
    // hang below them, which is why this level jumps from 0x10F to 0x11D.
    EXPECT_EQ(ids, (std::vector<int>{0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109,
                                     0x10A, 0x10B, 0x10C, 0x10D, 0x10E, 0x10F, -1, -1, 0x11D}));
    const ProtocolRule* routing = header->child;
    // The walk has no test for the end of the list and relies on an entry with id -1, as the list
    // above expects. It stops at the first of the two groups.
    while (routing->id != -1)
        routing = routing->next;
    EXPECT_STREQ(routing->name, "Illegal message routing");
    EXPECT_EQ(routing->child->id, 0x110);
    EXPECT_STREQ(routing->child->reference, "See PCI Express specification 1.1 section 2.2.8.1");
    // The second group follows directly and holds the five traffic class rules, 0x116 to 0x11A.
    EXPECT_EQ(Names(routing->next->child).size(), 5u);
    EXPECT_EQ(routing->next->child->id, 0x116);
    // Sixteen single rules 0x100 to 0x10F, six for routing, five for traffic class and the
    // completion status rule make 28.
    EXPECT_EQ(CountRules(header->child), 16 + 6 + 5 + 1);
    // Covers the first level below Packet Header, including the two groups, where both ids are -1.
    for (const ProtocolRule* r = header->child; r; r = r->next)
        EXPECT_EQ(r->id, r->id2);

    const ProtocolRule* warning = header->next;
    EXPECT_STREQ(warning->description, "Warning and Information Group");
    EXPECT_EQ(Names(warning->child), (V{"Ignored Msg", "Power Managemet Msg", "Error Signaling Msg"}));
    // The second entry is the power management message, so this also ties the help topic to its
    // place in the order.
    EXPECT_EQ(warning->child->next->helpTopic, 0x33E9);
}
