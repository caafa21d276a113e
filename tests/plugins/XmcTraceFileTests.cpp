// The XMC simulator's trace files and link trace memories: the generated
// traces load and decode back into the generator's packets (both file
// forms), and the decoder's and loader's edge cases.

#include "plugins/simulator/xmc/XmcLinkTrace.h"
#include "plugins/simulator/xmc/XmcSimPath.h"
#include "plugins/simulator/xmc/XmcTraceFile.h"
#include "plugins/simulator/xmc/XmcTraceLoader.h"
#include "platform/Files.h"
#include "tests/support/ScratchFolder.h"
#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

using simdata::PciePacket;
using simdata::PcieTrace;

std::string XmcTempFolder() {
    const std::string made = qbtest::ScratchFolder("qb-xmc-test");
    return made.empty() ? made : made + "/";
}

std::string WriteFile(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder + name;
    EXPECT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    return path;
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The packets of one link in link order.
std::vector<const PciePacket*> LinkPackets(const PcieTrace& t, int link) {
    std::vector<const PciePacket*> ps;
    for (const PciePacket& p : t.packets)
        if (p.link == link)
            ps.push_back(&p);
    std::stable_sort(ps.begin(), ps.end(), [](const PciePacket* a, const PciePacket* b) {
        return a->start != b->start ? a->start < b->start : a->startLane < b->startLane;
    });
    return ps;
}

// Decodes a whole link and compares every packet with the generator's,
// including the time the trace index derives from the entry times.
// checkTimes: the file's first packet lies at time 0, so the entry times
// give back every packet's start.
void ExpectLinkDecodesAs(CXmcLinkTrace& link, const std::vector<const PciePacket*>& expected,
                         bool checkTimes = true) {
    SCOPED_TRACE(link.GetLinkId());
    std::uint32_t pos = link.GetStartWord();
    const bool wholeRange = link.GetStartWord() != 0 || link.GetWrapped();
    const std::uint64_t startTime =
        wholeRange ? link.GetNewestStamp() - link.SumTime(link.GetStartWord(), link.GetEndWord()) : 0;
    std::uint64_t raw = startTime + link.SumTime(link.GetStartWord(), link.GetStartWord()) * 0;
    std::uint32_t previousEntry = 0xFFFFFFFF;
    std::uint64_t previousEnd = 0;
    bool first = true;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const PciePacket& p = *expected[i];
        const XmcPacketInfo info = link.DecodeNext(pos);
        ASSERT_TRUE(info.found);
        EXPECT_EQ(info.packetClass, p.packetClass);
        EXPECT_EQ(info.kind, p.kind);
        ASSERT_EQ(info.length, p.Length());
        EXPECT_EQ(info.pad, false);
        EXPECT_EQ(info.symbolTimes, p.symbolTimes);
        EXPECT_EQ(info.status, p.Status());
        EXPECT_EQ(info.startWord & 1, p.startLane == 4 ? 1u : 0u);
        if (p.packetClass == 1) {
            EXPECT_EQ(info.sequence, p.sequence);
            EXPECT_EQ(info.fmtType, p.fmtType);
        }
        if (p.kind >= 1 && p.kind <= 6) {
            EXPECT_EQ(info.transactionId, p.transactionId);
        }
        if (p.packetClass == 2) {
            EXPECT_EQ(info.sequence, p.sequence);
        }
        std::vector<std::uint8_t> packed;
        simdata::PackSymbols(p.symbols, packed);
        ASSERT_EQ(info.packedBytes, p.PackedBytes());
        ASSERT_EQ(0, std::memcmp(link.PacketBytes(), packed.data(), info.packedBytes));
        // Time: start time plus the entry times up to the packet's entry.
        const std::uint32_t entry = info.startWord / 2;
        if (first)
            raw += link.SumTime(link.GetStartWord(), info.startWord);
        else if (entry != previousEntry)
            raw += link.SumTime((previousEntry + 1) * 2, info.startWord);
        std::uint64_t S = (raw * 125 + 66) / 133;
        if (!first && S <= previousEnd)
            S = (info.startWord & 1) && link.GetWidth() == 8 && link.GetLinkId() == 0 ? previousEnd : previousEnd + 1;
        if (checkTimes) {
            EXPECT_EQ(S, p.start);
        }
        previousEnd = info.symbolTimes ? S + info.symbolTimes - 1 : S;
        previousEntry = entry;
        first = false;
        pos = info.nextWord;
    }
    const XmcPacketInfo after = link.DecodeNext(pos);
    EXPECT_FALSE(after.found);
    EXPECT_TRUE(link.GetEndReached());
}

class XmcGeneratedFileTest : public testing::TestWithParam<int> {};

// The three generated recorded packet traces load into both memories and
// decode back into the generator's packets, link by link.
TEST_P(XmcGeneratedFileTest, RecordedTraceDecodesIntoTheGeneratedPackets) {
    const int trigger = GetParam();
    simdata::PcieTrafficOptions o;
    o.trigger = trigger;
    o.width = simdata::PcieTraceFileWidth(trigger);
    const PcieTrace trace = simdata::BuildPcieTrace(o);
    const std::string folder = XmcTempFolder();
    const std::string path = WriteFile(folder, "t.trc", simdata::PcieTraceFileImage(trace));
    CXmcTraceSize size1, size0;
    CXmcLinkTrace link1(1, &size1), link0(0, &size0);
    const XmcLoadResult r = XmcLoadTraceFile(path, link1, link0);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.raw);
    EXPECT_EQ(r.width, o.width);
    EXPECT_EQ(r.headerImage[0], 4);
    EXPECT_EQ(std::memcmp(r.headerImage.data() + 48, trace.census.data(), 240), 0);
    EXPECT_EQ(link0.GetLinkOption(), 1);
    EXPECT_FALSE(link0.GetRegistersFromFile());
    // The trigger bit goes to the trigger packet's link, at its word.
    const PciePacket& tp = trace.packets[trace.triggerPacket];
    CXmcLinkTrace& tl = tp.link ? link1 : link0;
    CXmcLinkTrace& other = tp.link ? link0 : link1;
    EXPECT_TRUE(tl.GetTriggerBit());
    EXPECT_FALSE(other.GetTriggerBit());
    EXPECT_EQ(size0.GetTraceSize(), link0.GetMemorySize());
    EXPECT_EQ(size0.GetUsableTraceSize(), link0.GetMemorySize() - 32);
    for (CXmcLinkTrace* link : {&link1, &link0}) {
        EXPECT_EQ(link->GetWritePointer(), link->GetMemorySize() / 32);
        EXPECT_LE(link->GetStartWord(), 2u);   // the first entry is empty
        ExpectLinkDecodesAs(*link, LinkPackets(trace, link->GetLinkId()));
    }
    // The trigger word lies in the trigger packet's first entry.
    std::uint32_t pos = tl.GetStartWord();
    for (;;) {
        const XmcPacketInfo info = tl.DecodeNext(pos);
        ASSERT_TRUE(info.found);
        if (info.startWord <= tl.GetTriggerWord() && tl.GetTriggerWord() < info.startWord + info.length / 4) {
            EXPECT_EQ(info.status, tp.Status());
            EXPECT_EQ(info.length, tp.Length());
            break;
        }
        pos = info.nextWord;
    }
}

// The raw trace memory form (version 3, x8 with odd-word starts of link 0)
// loads the same packets, its blocks give the registers, and the memories
// are the generator's byte for byte.
TEST_P(XmcGeneratedFileTest, RawTraceMemoryDecodesIntoTheGeneratedPackets) {
    simdata::PcieTrafficOptions o;
    o.trigger = GetParam();
    o.width = GetParam() == 50 ? 8 : simdata::PcieTraceFileWidth(GetParam());
    o.oddStarts = true;
    const PcieTrace trace = simdata::BuildPcieTrace(o);
    const std::string folder = XmcTempFolder();
    const std::string path = WriteFile(folder, "raw.trc", simdata::PcieRawTraceImage(trace));
    CXmcLinkTrace link1(1), link0(0);
    const XmcLoadResult r = XmcLoadTraceFile(path, link1, link0);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.raw);
    EXPECT_EQ(r.version, 3);
    EXPECT_TRUE(link0.GetRegistersFromFile());
    EXPECT_EQ(link0.GetLinkWidth(), o.width);
    EXPECT_EQ(link1.GetLinkWidth(), o.width);
    EXPECT_EQ(link0.GetLinkOption(), 1);
    for (int l : {0, 1}) {
        CXmcLinkTrace& link = l ? link1 : link0;
        const simdata::PcieLinkMemory m = simdata::PcieRawLinkMemory(trace, l);
        ASSERT_EQ(link.GetMemorySize(), m.bytes.size());
        EXPECT_EQ(std::memcmp(link.Memory(), m.bytes.data(), m.bytes.size()), 0);
        EXPECT_EQ(link.GetTriggerBit(), m.triggered);
        if (m.triggered) {
            EXPECT_EQ(link.GetTriggerWord(), m.triggerWord);
        }
        ExpectLinkDecodesAs(link, LinkPackets(trace, l));
    }
}

INSTANTIATE_TEST_SUITE_P(Triggers, XmcGeneratedFileTest, testing::Values(0, 50, 100));

// --- Decoder edge cases on hand-made memories ---

// Memory of entries written half by half.
class XmcMemoryBuilder {
public:
    explicit XmcMemoryBuilder(int width) : width_(width) {}
    // Appends symbols from a new entry on, four per half; both halves
    // unless first-only.
    void Packet(const std::vector<std::uint16_t>& symbols, bool firstHalfOnly = false, std::uint32_t status = 0) {
        std::vector<std::uint8_t> packed;
        simdata::PackSymbols(symbols, packed);
        packed.resize((symbols.size() + 3) / 4 * 5, 0);
        bool start = true;
        for (std::size_t at = 0; at < packed.size();) {
            std::vector<std::uint8_t> e(16, 0);
            if (start) {
                e[0] = 1;
                e[3] = std::uint8_t(status);
                e[4] = std::uint8_t(status >> 8);
                e[5] = std::uint8_t((status >> 16) & 0x3F);
            }
            start = false;
            std::memcpy(&e[6], &packed[at], 5);
            e[5] |= 0x40;
            at += 5;
            if (!firstHalfOnly && at < packed.size()) {
                std::memcpy(&e[11], &packed[at], 5);
                e[5] |= 0x80;
                at += 5;
            }
            entries_.insert(entries_.end(), e.begin(), e.end());
        }
    }
    void Raw(const std::vector<std::uint8_t>& entry) { entries_.insert(entries_.end(), entry.begin(), entry.end()); }
    // Loads into a link: memory = entries + 32 bytes, everything recorded.
    void Into(CXmcLinkTrace& link) const {
        ASSERT_TRUE(link.SetMemorySize(entries_.size() + 32));
        std::memcpy(link.Memory(), entries_.data(), entries_.size());
        link.SetWidth(width_);
        link.SetRegistersFromFile(false);
        link.SetPointers(std::uint32_t((entries_.size() + 32) / 32), false, 0, false, 0);
        link.Sizes().SetUsableTraceSize(link.GetMemorySize() + 1);   // all of it
        link.Refresh();
    }

private:
    int width_;
    std::vector<std::uint8_t> entries_;
};

std::vector<std::uint16_t> Dllp() { return {0x15C, 0x00, 0x00, 0x01, 0x23, 0xAA, 0xBB, 0x1FD}; }

std::vector<std::uint16_t> Tlp(std::uint8_t fmtType, std::uint32_t length, bool digest,
                               std::vector<std::uint8_t> extra = {}) {
    std::vector<std::uint16_t> s = {0x1FB, 0x01, 0x23};
    const bool four = (fmtType & 0x20) != 0;
    std::vector<std::uint8_t> h(four ? 16 : 12, 0);
    h[0] = fmtType;
    h[2] = std::uint8_t((digest ? 0x80 : 0) | ((length >> 8) & 3));
    h[3] = std::uint8_t(length);
    for (std::size_t i = 0; i < extra.size() && 4 + i < h.size(); ++i)
        h[4 + i] = extra[i];
    for (auto b : h)
        s.push_back(b);
    const std::uint32_t data = (fmtType & 0x40) ? length * 4 : 0;
    s.insert(s.end(), data + (digest ? 4 : 0) + 4, 0x5A);
    s.push_back(0x1FD);
    return s;
}

TEST(XmcLinkTrace, LaneMaskGivesTheWidth) {
    CXmcLinkTrace link(0);
    const struct {
        std::uint32_t at0, at4, at56;
        int width;
    } cases[] = {{0, 0, 0xFFFF, 16}, {0, 0xF, 0xFF, 8}, {1, 0xF, 0xFF, 4}, {5, 0xFFFFFFFF, 0, 32},
                 {0, 0, 0xFFF, 12}, {0, 0, 0x7, 0}, {0, 0, 1, 1}, {0, 0, 3, 2}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> status(1024, 0);
        Put32(status, 0, c.at0);
        Put32(status, 4, c.at4);
        Put32(status, 56, c.at56);
        link.CopyIn(CXmcLinkTrace::Block::Status, status.data(), 0, status.size());
        EXPECT_EQ(link.GetLinkWidth(), c.width) << c.at0 << " " << c.at56;
    }
}

TEST(XmcLinkTrace, HalfValidBitsDecideWhichSymbolsCount) {
    // Both halves: a DLLP of 8 symbols from one entry (10 bytes).
    {
        XmcMemoryBuilder m(4);
        m.Packet(Dllp());
        CXmcLinkTrace link(0);
        m.Into(link);
        const XmcPacketInfo info = link.DecodeNext(0);
        ASSERT_TRUE(info.found);
        EXPECT_EQ(info.length, 8u);
        EXPECT_EQ(info.kind, 7);
        EXPECT_EQ(info.sequence, 0x0123u);
        EXPECT_EQ(info.startWord, 0u);
    }
    // Only bit 7: the link event in bytes 11-15 is found at the odd word;
    // on a x1 link bit 7 is ignored and nothing is found.
    for (int width : {4, 1}) {
        std::vector<std::uint8_t> e(16, 0);
        std::vector<std::uint8_t> packed;
        simdata::PackSymbols({0x101, 0x101, 0x101, 0x101}, packed);
        std::memcpy(&e[11], packed.data(), 5);
        std::memcpy(&e[6], packed.data(), 5);   // not valid: must not count
        e[5] = 0x80;
        XmcMemoryBuilder m(width);
        m.Raw(e);
        CXmcLinkTrace link(1);
        m.Into(link);
        const XmcPacketInfo info = link.DecodeNext(0);
        if (width == 1) {
            EXPECT_FALSE(info.found);
        } else {
            ASSERT_TRUE(info.found);
            EXPECT_EQ(info.kind, 29);
            EXPECT_EQ(info.packetClass, 4);
            EXPECT_EQ(info.startWord, 1u);
            EXPECT_EQ(info.symbolTimes, 1u);
        }
    }
    // On x1 only first halves carry symbols: a DLLP over two entries.
    {
        XmcMemoryBuilder m(1);
        m.Packet(Dllp(), true);
        CXmcLinkTrace link(0);
        m.Into(link);
        const XmcPacketInfo info = link.DecodeNext(0);
        ASSERT_TRUE(info.found);
        EXPECT_EQ(info.length, 8u);
        EXPECT_EQ(info.symbolTimes, 8u);
    }
}

TEST(XmcLinkTrace, TlpLengthsAndKinds) {
    const struct {
        std::vector<std::uint16_t> symbols;
        std::uint32_t length;
        int kind;
    } cases[] = {
        {Tlp(0x60, 4, true), 44, 2},                                    // fmt 3, length 4, digest
        {Tlp(0x00, 4, false), 20, 1},                                   // read: no data
        {Tlp(0x20, 1, true), 28, 1},                                    // 4DW read with digest
        {Tlp(0x4A, 2, false, {0x01, 0x00, 0x00, 0x08}), 28, 5},         // CplD: byte count 8, length 2
        {Tlp(0x4A, 3, false, {0x01, 0x00, 0x00, 0x08}), 32, 6},         // byte count 8, length 3
        {Tlp(0x4A, 1024 & 0x3FF, false, {0x01, 0x00, 0x00, 0x00}), 20, 6},   // length 0 counts 0, byte count 4096
        {Tlp(0x4B, 1, false, {0x01, 0x00, 0x00, 0x03}), 24, 5},         // byte count 3 rounds to 4
        {Tlp(0x34, 0, false), 24, 4},                                   // message
        {Tlp(0x74, 1, false), 28, 4},                                   // message with data
        {Tlp(0x44, 1, false), 24, 3},                                   // configuration write
        {Tlp(0x0A, 0, false), 20, 5},                                   // completion
        {Tlp(0x1F, 0, false), 20, 0},                                   // unknown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        XmcMemoryBuilder m(4);
        m.Packet(c.symbols);
        m.Packet(Dllp());
        CXmcLinkTrace link(0);
        m.Into(link);
        const XmcPacketInfo info = link.DecodeNext(0);
        ASSERT_TRUE(info.found);
        EXPECT_EQ(info.packetClass, 1);
        EXPECT_EQ(info.length, c.length);   // ends at the DLLP's start symbol
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.sequence, 0x123u);
        // At the end of the data the header's length counts.
        XmcMemoryBuilder alone(4);
        alone.Packet(c.symbols);
        CXmcLinkTrace last(0);
        alone.Into(last);
        EXPECT_EQ(last.DecodeNext(0).length, c.length);
        std::uint32_t needed = 0;
        std::vector<std::uint8_t> packed;
        simdata::PackSymbols(c.symbols, packed);
        EXPECT_EQ(CXmcLinkTrace::ClassifySymbols(packed.data(), 16, 4, &needed).length, c.length);
        EXPECT_EQ(needed, 16u);
    }
}

TEST(XmcLinkTrace, PadEndsAPacketOnAWideLink) {
    auto tlp = Tlp(0x00, 1, false);   // 20 symbols
    auto padded = tlp;
    padded.insert(padded.end(), 4, 0x1F7);
    // Last packet: the header's 20 symbols, then the PAD group is taken in.
    {
        XmcMemoryBuilder m(8);
        m.Packet(padded);
        CXmcLinkTrace link(0);
        m.Into(link);
        const XmcPacketInfo info = link.DecodeNext(0);
        ASSERT_TRUE(info.found);
        EXPECT_EQ(info.length, 24u);
        EXPECT_TRUE(info.pad);
        EXPECT_EQ(info.symbolTimes, 3u);
    }
    // Followed by another packet: the scan takes the PAD symbols in.
    {
        XmcMemoryBuilder m(8);
        m.Packet(padded);
        m.Packet(Dllp());
        CXmcLinkTrace link(0);
        m.Into(link);
        const XmcPacketInfo info = link.DecodeNext(0);
        EXPECT_EQ(info.length, 24u);
        EXPECT_FALSE(info.pad);
        EXPECT_EQ(link.DecodeNext(info.nextWord).kind, 7);
    }
    // On x4 a PAD after the header's length is not looked at.
    {
        XmcMemoryBuilder m(4);
        m.Packet(padded);
        CXmcLinkTrace link(0);
        m.Into(link);
        EXPECT_EQ(link.DecodeNext(0).length, 20u);
        EXPECT_FALSE(link.DecodeNext(0).pad);
    }
}

TEST(XmcLinkTrace, OrderedSetKinds) {
    const int w = 4;
    auto os = [&](std::vector<std::uint16_t> lane) {
        std::vector<std::uint16_t> s;
        for (auto v : lane)
            for (int l = 0; l < w; ++l)
                s.push_back(v);
        return s;
    };
    std::vector<std::uint16_t> ts1 = {0x1BC, 0x1F7, 0x1F7, 0x20, 0x02, 0x00};
    ts1.insert(ts1.end(), 10, 0x4A);
    std::vector<std::uint16_t> other = {0x1BC, 0x1F7, 0x1F7, 0x20, 0x02, 0x00};
    other.insert(other.end(), 10, 0x11);
    const struct {
        std::vector<std::uint16_t> symbols;
        int kind;
        std::uint32_t length;
    } cases[] = {
        {os({0x1BC, 0x11C, 0x11C, 0x11C}), 9, 16}, {os({0x1BC, 0x17C, 0x17C, 0x17C}), 10, 16},
        {os({0x1BC, 0x13C, 0x13C, 0x13C}), 11, 16}, {os({0x1BC, 0x0B5, 0x1BC, 0x050}), 12, 16},
        {os(ts1), 13, 64},  {os(other), 0, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        XmcMemoryBuilder m(w);
        m.Packet(c.symbols);
        m.Packet(Dllp());
        CXmcLinkTrace link(1);
        m.Into(link);
        const XmcPacketInfo info = link.DecodeNext(0);
        ASSERT_TRUE(info.found);
        EXPECT_EQ(info.packetClass, 3);
        EXPECT_EQ(info.kind, c.kind);
        if (c.kind != 0) {
            EXPECT_EQ(info.length, c.length);
        }
    }
}

TEST(XmcLinkTrace, NonStartSymbolsAreSkippedAndTheEndIsReported) {
    XmcMemoryBuilder m(4);
    m.Packet({0x011, 0x022, 0x033, 0x044, 0x055, 0x066, 0x077, 0x088});   // no start symbol
    m.Raw(std::vector<std::uint8_t>(16, 0));                              // an empty entry
    m.Packet(Dllp());
    CXmcLinkTrace link(0);
    m.Into(link);
    const XmcPacketInfo info = link.DecodeNext(0);
    ASSERT_TRUE(info.found);
    EXPECT_EQ(info.startWord, 4u);
    EXPECT_FALSE(link.DecodeNext(info.nextWord).found);
    EXPECT_TRUE(link.GetEndReached());
    // A start symbol whose packet the data cuts short reports no packet.
    XmcMemoryBuilder cut(4);
    cut.Packet({0x1FB, 0x00, 0x01, 0x00});
    CXmcLinkTrace c(0);
    cut.Into(c);
    EXPECT_FALSE(c.DecodeNext(0).found);
}

// A wrapped memory recorded all round: its range ends at the word before
// its start, and decoding ends there instead of going round again (the
// symbols after the end word are the oldest ones, not the packet's).
TEST(XmcLinkTrace, FullRingEndsAfterOneRound) {
    XmcMemoryBuilder m(4);
    const std::vector<std::uint16_t> data = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    m.Packet(data);
    m.Packet(Dllp());
    m.Packet(data);
    m.Packet(data);
    CXmcLinkTrace link(0);
    m.Into(link);
    // The same entries in a memory of exactly their size, wrapped, all recorded.
    std::vector<std::uint8_t> entries(64);
    link.CopyOut(CXmcLinkTrace::Block::Memory, entries.data(), 0, 64);
    ASSERT_TRUE(link.SetMemorySize(64));
    link.CopyIn(CXmcLinkTrace::Block::Memory, entries.data(), 0, 64);
    link.SetPointers(0, true, 0, false, 0);
    link.Sizes().SetUsableTraceSize(65);
    link.Refresh();
    ASSERT_EQ(link.GetStartWord(), 0u);
    ASSERT_EQ(link.GetWordCount() + 1, link.GetMemoryWords());
    std::uint32_t pos = link.GetStartWord();
    int packets = 0;
    for (XmcPacketInfo i = link.DecodeNext(pos); i.found && packets < 10; i = link.DecodeNext(pos)) {
        ++packets;
        EXPECT_EQ(i.startWord, 2u);
        EXPECT_EQ(i.length, 8u);   // the data ends in the scan: the header length
        pos = i.nextWord;
    }
    EXPECT_EQ(packets, 1);
    EXPECT_TRUE(link.GetEndReached());
}

TEST(XmcLinkTrace, RegistersAndRecordedRange) {
    CXmcLinkTrace link(0);
    ASSERT_TRUE(link.SetMemorySize(1024));
    EXPECT_EQ(link.Sizes().GetTraceSize(), 1024u);
    link.Sizes().SetUsableTraceSize(1024);
    EXPECT_EQ(link.Sizes().GetUsableTraceSize(), 992u);
    std::vector<std::uint8_t> control(48, 0);
    // Not wrapped: write pointer 8 (256 bytes) -> end byte 248, all of it recorded.
    Put32(control, 8, 0x80000000u | 5);
    Put32(control, 12, 8);
    Put32(control, 32, 0x11223344);
    Put32(control, 36, 0xFFFF0055);
    link.CopyIn(CXmcLinkTrace::Block::Control, control.data(), 0, 48);
    link.Refresh();
    EXPECT_EQ(link.GetTriggerWord(), 20u);
    EXPECT_TRUE(link.GetTriggerBit());
    EXPECT_EQ(link.GetNewestStamp(), 0x0055'11223344ull);
    EXPECT_EQ(link.GetEndByte(), 248u);
    EXPECT_EQ(link.GetStartWord(), 0u);
    EXPECT_EQ(link.GetEndWord(), 31u);
    EXPECT_EQ(link.GetWordCount(), 31u);
    // Wrapped, full: the oldest data follows the newest.
    Put32(control, 12, 0x80000000u | 8);
    link.CopyIn(CXmcLinkTrace::Block::Control, control.data(), 0, 48);
    link.Sizes().SetUsableTraceSize(2048);
    link.Sizes().SetTraceSize(1024);
    link.Refresh();
    EXPECT_EQ(link.GetStartByte(), 256u);
    EXPECT_EQ(link.GetStartWord(), 32u);
    EXPECT_EQ(link.GetWordCount(), 31u + 128u - 32u);
    // A write pointer past the memory stays inside it.
    Put32(control, 12, 0x7FFFFFFF);
    link.CopyIn(CXmcLinkTrace::Block::Control, control.data(), 0, 48);
    link.Refresh();
    EXPECT_EQ(link.GetEndByte(), 1016u);
    // Link option from the status block.
    std::vector<std::uint8_t> status(1024, 0);
    const struct {
        std::uint32_t at24, at32, at92;
        int option;
    } options[] = {{255, 2, 0, 2}, {0, 1, 4, 1}, {0, 2, 0, 0}, {0, 0, 0, 1}, {0, 0, 4, 0}};
    for (const auto& o : options) {
        Put32(status, 24, o.at24);
        Put32(status, 32, o.at32);
        Put32(status, 92, o.at92);
        link.CopyIn(CXmcLinkTrace::Block::Status, status.data(), 0, status.size());
        link.Refresh();
        EXPECT_EQ(link.GetLinkOption(), o.option);
    }
    // Copies are capped to the block.
    std::vector<std::uint8_t> bufStore(2048, 0);
    std::uint8_t* buf = bufStore.data();
    EXPECT_EQ(link.CopyOut(CXmcLinkTrace::Block::Control, buf, 40, 64), 8u);
    EXPECT_EQ(link.CopyOut(CXmcLinkTrace::Block::Memory, buf, 1024, 4), 0u);
    EXPECT_EQ(link.CopyOut(CXmcLinkTrace::Block::Status, buf, 0, 0xFFFFFFFFu), 1024u);
    EXPECT_EQ(link.CopyIn(CXmcLinkTrace::Block::Memory, buf, 1000, 100), 24u);
    EXPECT_FALSE(link.SetMemorySize(CXmcLinkTrace::kMaxMemorySize + 16));
    EXPECT_EQ(link.GetMemorySize(), 0u);
}

TEST(XmcLinkTrace, SumTimeAndTriggerAdjust) {
    CXmcLinkTrace link(0);
    ASSERT_TRUE(link.SetMemorySize(64));   // four entries
    std::vector<std::uint8_t> m(64, 0);
    for (int e = 0; e < 4; ++e)
        m[std::size_t(e) * 16] = std::uint8_t(1 << e);   // 1, 2, 4, 8
    m[16 * 2 + 3] = 4;                                    // entry 2: status bit 2
    link.CopyIn(CXmcLinkTrace::Block::Memory, m.data(), 0, 64);
    EXPECT_EQ(link.SumTime(0, 7), 15u);
    EXPECT_EQ(link.SumTime(1, 7), 14u);    // odd: from the next entry
    EXPECT_EQ(link.SumTime(3, 3), 0u);
    EXPECT_EQ(link.SumTime(6, 1), 8u + 1u);   // around the ring
    link.SetRegistersFromFile(false);
    link.SetPointers(2, false, 2, true, 0);
    EXPECT_EQ(link.GetAdjustedTriggerWord(), 4u);   // entry 1 clear, entry 2 set
    link.SetPointers(2, false, 4, true, 0);
    EXPECT_EQ(link.GetAdjustedTriggerWord(), 4u);
    std::uint32_t words[4] = {};
    link.ReadWords(4, words, 4);
    EXPECT_EQ(words[0], 0x04000004u);
    EXPECT_EQ(link.GetSelectedPage(), 0u);
    link.ReadWords(3u << 17, words, 2);
    EXPECT_EQ(link.GetSelectedPage(), 3u);
    EXPECT_EQ(words[0], 0u);
}

// --- Loading edge cases ---

std::vector<std::uint8_t> RawHeader(std::uint32_t version, std::uint32_t size1, std::uint32_t size0) {
    std::vector<std::uint8_t> h(2400, 0);
    std::memcpy(h.data(), "Raw Trace Memory", 16);
    Put32(h, 32, version);
    Put32(h, 40, 4);
    if (version >= 3) {
        Put32(h, 124, size1);
        Put32(h, 128, size0);
        Put32(h, 72, size1);
        Put32(h, 100, size0);
    } else {
        Put32(h, 72, size1);
        Put32(h, 100, size0);
    }
    return h;
}

TEST(XmcTraceLoad, BadFilesAreRefusedOrPartial) {
    const std::string folder = XmcTempFolder();
    CXmcLinkTrace link1(1), link0(0);
    ASSERT_TRUE(link1.SetMemorySize(4096));
    ASSERT_TRUE(link0.SetMemorySize(2048));
    // Refused: the memories keep their size.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"size-ffffffff", RawHeader(3, 0xFFFFFFFFu, 64)},
        {"size-over-1g", RawHeader(3, 64, (1u << 30) + 16)},
        {"v2-size-ffffffff", RawHeader(2, 64, 0xFFFFFFFFu)},
        {"raw-truncated", [] {
             auto h = RawHeader(3, 64, 64);
             h.resize(1000);
             return h;
         }()},
        {"short", std::vector<std::uint8_t>(10, 'x')},
        {"packet-truncated", std::vector<std::uint8_t>(300, 0)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const XmcLoadResult r = XmcLoadTraceFile(WriteFile(folder, c.name, c.bytes), link1, link0);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(link1.GetMemorySize(), 4096u);
        EXPECT_EQ(link0.GetMemorySize(), 2048u);
    }
    // Data past the end of the file stays zero.
    {
        std::vector<std::uint8_t> f = RawHeader(3, 256, 256);
        f.resize(2400 + 100, 0xEE);
        const XmcLoadResult r = XmcLoadTraceFile(WriteFile(folder, "raw-short-data", f), link1, link0);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(link0.GetMemorySize(), 256u);
        EXPECT_EQ(link0.Memory()[99], 0xEE);
        EXPECT_EQ(link0.Memory()[100], 0);
        EXPECT_EQ(link1.Memory()[0], 0);
    }
    // A missing file empties both memories.
    {
        const XmcLoadResult r = XmcLoadTraceFile(folder + "missing.trc", link1, link0);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(link1.GetMemorySize(), 0u);
        EXPECT_EQ(link0.GetMemorySize(), 0u);
        EXPECT_EQ(link0.GetWidth(), 0);
        EXPECT_TRUE(link0.GetRegistersFromFile());
        EXPECT_FALSE(link0.DecodeNext(0).found);
    }
}

// Format A round trip: memories from a raw file of version 3 whose blocks
// start in the middle of the ring come back rotated into place.
TEST(XmcTraceLoad, RawVersion3ReadsAroundTheRing) {
    const std::string folder = XmcTempFolder();
    std::vector<std::uint8_t> f = RawHeader(3, 64, 128);
    Put32(f, 120, 96);    // link 0 from byte 96
    Put32(f, 116, 16);    // link 1 from byte 16
    Put32(f, 72, 48);     // link 1: 48 bytes
    for (int i = 0; i < 128; ++i)
        f.push_back(std::uint8_t(i));
    for (int i = 0; i < 48; ++i)
        f.push_back(std::uint8_t(200 + i));
    CXmcLinkTrace link1(1), link0(0);
    const XmcLoadResult r = XmcLoadTraceFile(WriteFile(folder, "ring.trc", f), link1, link0);
    ASSERT_TRUE(r.ok) << r.error;
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(link0.Memory()[(96 + i) % 128], std::uint8_t(i)) << i;
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(link1.Memory()[i], i >= 16 ? std::uint8_t(200 + i - 16) : 0) << i;
    // Versions 0 to 2 place the memories as their headers say.
    for (std::uint32_t version : {0u, 1u, 2u}) {
        std::vector<std::uint8_t> g = RawHeader(version, 32, 48);
        const std::size_t at = version == 0 ? 104 : version == 1 ? 108 : 2260;
        g.resize(at, 0);
        if (version == 2)
            Put32(g, 116 + 96 + 56, 0xFF);   // link 0 status: lane mask x8
        for (int i = 0; i < 80; ++i)
            g.push_back(std::uint8_t(i + 1));
        CXmcLinkTrace a(1), b(0);
        const XmcLoadResult rv = XmcLoadTraceFile(WriteFile(folder, "v" + std::to_string(version), g), a, b);
        ASSERT_TRUE(rv.ok) << version;
        EXPECT_EQ(rv.version, int(version));
        // Link 1 first for versions 0 and 1, link 0 first for version 2.
        EXPECT_EQ(version == 2 ? b.Memory()[0] : a.Memory()[0], 1);
        EXPECT_EQ(version == 2 ? a.Memory()[0] : b.Memory()[0], version == 2 ? 49 : 33);
        EXPECT_EQ(b.GetRegistersFromFile(), version >= 1);
        if (version == 2) {
            EXPECT_EQ(b.GetLinkWidth(), 8);
        }
    }
}

// Format A version 3 as the analyzer reads it out: each amount is rounded up
// to whole blocks and may exceed its memory (the ring coming round again).
// Link 1's bytes follow link 0's whole amount; only one memory's worth loads.
TEST(XmcTraceLoad, RawVersion3AmountsAboveTheMemorySize) {
    const std::string folder = XmcTempFolder();
    std::vector<std::uint8_t> f = RawHeader(3, 48, 80);
    Put32(f, 100, 128);   // link 0: 128 bytes for an 80-byte memory
    Put32(f, 72, 64);     // link 1: 64 bytes for a 48-byte memory
    Put32(f, 120, 32);    // link 0 from byte 32
    for (int i = 0; i < 128; ++i)
        f.push_back(std::uint8_t(i));
    for (int i = 0; i < 64; ++i)
        f.push_back(std::uint8_t(150 + i));
    CXmcLinkTrace link1(1), link0(0);
    const XmcLoadResult r = XmcLoadTraceFile(WriteFile(folder, "rounded.trc", f), link1, link0);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(link0.GetMemorySize(), 80u);
    ASSERT_EQ(link1.GetMemorySize(), 48u);
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(link0.Memory()[(32 + i) % 80], std::uint8_t(i)) << i;
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(link1.Memory()[i], std::uint8_t(150 + i)) << i;
    // An amount far beyond the file: link 1's data lies past the end and stays zero.
    Put32(f, 100, 0xFFFFFFF0u);
    const XmcLoadResult huge = XmcLoadTraceFile(WriteFile(folder, "huge.trc", f), link1, link0);
    ASSERT_TRUE(huge.ok) << huge.error;
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(link0.Memory()[(32 + i) % 80], std::uint8_t(i)) << i;
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(link1.Memory()[i], 0) << i;
}

// Only link 1 recorded: link 0's memory is empty and link 1 holds every packet.
TEST(XmcTraceLoad, OnlyLink1Recorded) {
    simdata::PcieTrafficOptions o;
    o.packets = 300;
    PcieTrace trace = simdata::BuildPcieTrace(o);
    std::erase_if(trace.packets, [](const PciePacket& p) { return p.link == 0; });
    trace.triggerPacket = 10;
    simdata::ComputePcieIndexResults(trace);
    const std::string folder = XmcTempFolder();
    CXmcLinkTrace link1(1), link0(0);
    const XmcLoadResult r = XmcLoadTraceFile(WriteFile(folder, "up.trc", simdata::PcieTraceFileImage(trace)), link1, link0);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(link0.GetMemorySize(), 32u);
    EXPECT_FALSE(link0.DecodeNext(link0.GetStartWord()).found);
    // Times count from the file's first packet, link 1's first.
    ExpectLinkDecodesAs(link1, LinkPackets(trace, 1), false);
}

// A recorded trace cut inside its last record keeps what it holds.
TEST(XmcTraceLoad, CutRecordedTraceLoadsWhatItHolds) {
    simdata::PcieTrafficOptions o;
    o.packets = 300;
    const PcieTrace trace = simdata::BuildPcieTrace(o);
    std::vector<std::uint8_t> image = simdata::PcieTraceFileImage(trace);
    const std::string folder = XmcTempFolder();
    CXmcLinkTrace link1(1), link0(0);
    // Cut after the first 100 records: the direction table is gone, so no packet is read.
    std::uint64_t at = 511;
    for (int i = 0; i < 100; ++i)
        at += 10 + trace.packets[std::size_t(i)].PackedBytes();
    std::vector<std::uint8_t> cut(image.begin(), image.begin() + std::ptrdiff_t(at + 7));
    const XmcLoadResult r = XmcLoadTraceFile(WriteFile(folder, "cut.trc", cut), link1, link0);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(link0.GetMemorySize() + link1.GetMemorySize(), 64u);
    // A packet count beyond the direction table is clipped to it.
    std::vector<std::uint8_t> more = image;
    Put32(more, 69, 0xFFFFFFF0u);
    const XmcLoadResult r2 = XmcLoadTraceFile(WriteFile(folder, "count.trc", more), link1, link0);
    ASSERT_TRUE(r2.ok) << r2.error;
    std::uint32_t packets = 0;
    for (CXmcLinkTrace* l : {&link0, &link1}) {
        std::uint32_t pos = l->GetStartWord();
        for (XmcPacketInfo i = l->DecodeNext(pos); i.found; i = l->DecodeNext(pos)) {
            ++packets;
            pos = i.nextWord;
        }
    }
    EXPECT_GE(packets, trace.packets.size());
}

// A recorded trace played at a setup's depth: a depth beyond what the
// trace memory can have fills the memory (the load does not fail), a
// depth too small for the trigger packet records no trigger bit, and the
// played packets of each link decode in the order the played trace has.
TEST(XmcTraceLoad, PlayedAtADepthWithinTheMemory) {
    // A trace whose trigger packet takes more than one memory entry.
    PcieTrace trace;
    for (int trigger : {simdata::kPcieTriggerMiddle, simdata::kPcieTriggerEarly, simdata::kPcieTriggerLate}) {
        simdata::PcieTrafficOptions o;
        o.packets = 400;
        o.trigger = trigger;
        trace = simdata::BuildPcieTrace(o);
        if (simdata::PcieMemoryEntries(trace.packets[trace.triggerPacket], trace.width) > 1)
            break;
    }
    ASSERT_GT(simdata::PcieMemoryEntries(trace.packets[trace.triggerPacket], trace.width), 1u);
    const std::string folder = XmcTempFolder();
    const std::string path = WriteFile(folder, "played.trc", simdata::PcieTraceFileImage(trace));
    CXmcLinkTrace link1(1), link0(0);
    CXmcTraceFile::SetMemoryLimitForTesting(64 * 1024);
    const XmcLoadResult big = XmcLoadTraceFile(path, link1, link0, 64u << 20, 32u << 20);
    CXmcTraceFile::SetMemoryLimitForTesting(CXmcLinkTrace::kMaxMemorySize);
    ASSERT_TRUE(big.ok) << big.error;
    EXPECT_LE(std::max(link0.GetMemorySize(), link1.GetMemorySize()), 64u * 1024);
    EXPECT_GT(std::max(link0.GetMemorySize(), link1.GetMemorySize()), 60u * 1024);
    // 32 bytes: one entry per direction, the trigger packet takes more, so
    // no link records a trigger.
    const XmcLoadResult tiny = XmcLoadTraceFile(path, link1, link0, 32, 0);
    ASSERT_TRUE(tiny.ok) << tiny.error;
    EXPECT_FALSE(link0.GetTriggerBit() || link1.GetTriggerBit());
    // Three times the file: each link's packets as the played trace has them.
    std::uint64_t entries[2] = {0, 0};
    for (const PciePacket& p : trace.packets)
        entries[p.link] += simdata::PcieMemoryEntries(p, trace.width);
    const std::uint32_t depth = std::uint32_t(3 * 32 * std::max(entries[0], entries[1]));
    const XmcLoadResult r = XmcLoadTraceFile(path, link1, link0, depth, depth / 2);
    ASSERT_TRUE(r.ok) << r.error;
    const PcieTrace played = simdata::PlayPcieTrace(trace, depth, depth / 2);
    EXPECT_GT(played.packets.size(), 2 * trace.packets.size());
    std::uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, r.headerImage.data() + 4, 4);
    EXPECT_EQ(dataBytes, played.PacketDataBytes());
    // Times too: the played trace's begin at the earliest stamp.
    ExpectLinkDecodesAs(link0, LinkPackets(played, 0));
    ExpectLinkDecodesAs(link1, LinkPackets(played, 1));
}

TEST(XmcSimPath, MissingPartsAreLookedUpRegardlessOfCase) {
    const std::string folder = XmcTempFolder();
    ASSERT_TRUE(plat::MakeFolders(folder + "PCIe"));
    ASSERT_TRUE(plat::WriteFileAtomic(folder + "PCIe/PCIe.pcs", std::string_view("UP\n")));
    ASSERT_TRUE(plat::WriteFileAtomic(folder + "PCIe/pcie_transfer_0.trc", std::string_view("x")));
    EXPECT_EQ(XmcResolveSimPath(folder, "PCIE/PCIe.pcs"), folder + "PCIe/PCIe.pcs");
    EXPECT_EQ(XmcResolveSimPath(folder, "PCIe\\PCIE_TRANSFER_0.TRC"), folder + "PCIe/pcie_transfer_0.trc");
    EXPECT_EQ(XmcResolveSimPath(folder, "PCIE/none.trc"), folder + "PCIe/none.trc");
    EXPECT_EQ(XmcResolveSimPath(folder, "Other/x"), folder + "Other/x");
}

// The build's generator run writes the three traces and the checker samples.
TEST(XmcTraceLoad, GeneratorWritesTheBoardsFiles) {
    const std::string folder = XmcTempFolder();
    simdata::Options options;
    options.pciePackets = 400;
    std::string error;
    ASSERT_TRUE(simdata::WritePcieFiles(folder, options, &error)) << error;
    for (int trigger : {0, 50, 100}) {
        CXmcLinkTrace link1(1), link0(0);
        const std::string path = XmcResolveSimPath(folder, simdata::PcieTraceFileName(trigger));
        const XmcLoadResult r = XmcLoadTraceFile(path, link1, link0);
        ASSERT_TRUE(r.ok) << path;
        EXPECT_EQ(r.width, simdata::PcieTraceFileWidth(trigger));
    }
    const auto text = plat::ReadFileText(XmcResolveSimPath(folder, simdata::PcieCheckerFileName()));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, simdata::BuildPcieCheckerScript().text);
}

} // namespace
