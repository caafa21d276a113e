// Searching and comparing serial traces through the trace object: the kind
// search by direction and code masks, find next and find all with the wrap
// index in both directions, pattern searches over TLP headers and payloads,
// the refusals of a request (nine patterns, cut patterns), a failed read,
// progress and a cancel that still posts what was found, and the compare
// with itself, with a changed copy and with a second trace that is still
// loading, fails or is closed while the compare runs; pattern searches over
// a trace of several record groups against a plain scan of what it holds,
// header patterns about each record's end against the records as written,
// each percent of the progress once, and damaged records at a group's
// edges and inside one.

#include "SerialSearchSupport.h"
#include "SerialUploadSupport.h"

#include "comm/DeviceCommands.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "trace/CTraceField.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceSearch.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>

using namespace tracetest;
using namespace serialsearchtest;

namespace {

// Last entry of a result list when no second pass was made. Otherwise that entry tells how many
// results came before the second pass, so a real wrap index can be 0.
constexpr std::uint32_t kNoWrap = CSerialTraceSearch::kNoWrap;
// Requests name their start by packet number while results are indices from 0, so a start index s
// is sent as kFirst + s. A number other than 0 keeps the two from being mixed up unnoticed.
constexpr std::uint32_t kFirst = 1000;   // first saved packet of the small traces

// Payload DWORD k of a TestTlp (its bytes 4k..4k+3 as 10-bit symbols).
std::uint64_t GoldenDword(std::uint32_t k)
{
    // Symbol m lands at bit 10 * m, first byte lowest: DWORD 1 is 4 | 5 << 10 | 6 << 20 | 7 << 30.
    // The bytes wrap at 256, so DWORDs 64 apart are equal: DWORD 209 holds 68 to 71, just as DWORD
    // 17 does.
    std::uint64_t v = 0;
    for (std::uint32_t m = 0; m < 4; ++m)
        v |= std::uint64_t((4 * k + m) & 0xFF) << (10 * m);
    return v;
}

// A TLP with a whole 3-DWORD header (the support's builder).
std::vector<std::uint16_t> TestTlp(std::uint8_t fmtType, std::uint32_t dwords = 0)
{
    return qbtest::GoldenWholeTlp(fmtType, dwords);
}

// Writes to the big test trace (DLLPs, direction = index & 1) are slow
// enough to be seen running.
constexpr std::uint32_t kBigPackets = 600000;

} // namespace

// Fixture with one trace that posts its messages to the recorder's bus. A test opens a file into
// the trace, runs searches on it and judges them by the recorded notes. The recorder keeps the
// notes of all searches in a test, so code that runs more than one has to look at counts and
// positions relative to where it began.
struct SerialSearch : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    std::shared_ptr<CSerialTrace> trace;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        trace = std::make_shared<CSerialTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
    }
    // Runs before the members are destroyed, so the trace goes while the recorder's bus and the
    // folder with its file still exist.
    void TearDown() override { trace.reset(); }

    // Writes the described trace to a file in the test's folder and opens it. A null `into` means
    // the fixture's own trace. A test with two traces open must give the second another name, or
    // it would overwrite the file the first one reads.
    std::string Open(const qbtest::GoldenSerialTrace& t, std::shared_ptr<CSerialTrace> into = nullptr,
                     const std::string& name = "source.str")
    {
        const std::string path = folder.path + name;
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        return OpenPath(path, into);
    }
    std::string OpenBig(std::shared_ptr<CSerialTrace> into = nullptr, const std::string& name = "big.str")
    {
        const std::string path = folder.path + name;
        EXPECT_TRUE(qbtest::WriteBigSerialTraceFile(path, kBigPackets));
        return OpenPath(path, into);
    }
    // Returns with the load complete, since searches here are judged against the whole trace. The
    // checks are EXPECT and not ASSERT because ASSERT needs a function returning void, so a failed
    // open is reported and the test goes on.
    std::string OpenPath(const std::string& path, std::shared_ptr<CSerialTrace> into)
    {
        CSerialTrace& target = into ? *into : *trace;
        EXPECT_TRUE(target.OpenFile(path));
        EXPECT_TRUE(WaitFor(rec, [&] { return target.IsComplete(); }, 60000));
        // The model's packet view columns for every packet type.
        target.ResetPacketFields();
        return path;
    }
    // Counts the messages that can end a search or compare. WM_TRACE_SEARCH_RESULT ends a find
    // next and also carries the posted list, so one search can raise the sum by more than one.
    // Callers therefore test for "more than before" and not for an exact step.
    int Ends()
    {
        return rec.Count(WM_TRACE_SEARCH_RESULT) + rec.Count(WM_TRACE_SEARCH_DONE) +
               rec.Count(WM_TRACE_COMPARE_RESULT) + rec.Count(WM_TRACE_SEARCH_FAILED) +
               rec.Count(WM_TRACE_SEARCH_ABORTED);
    }
    // What one search posted. A message of 0 and a count of -1 mean that no end message was seen,
    // which differs from a search that ended with a count of 0.
    struct Outcome {
        std::uint32_t message = 0;
        std::intptr_t count = -1;
        bool hasText = false;
        std::string text;
        std::vector<std::uint32_t> results;   // the list, wrap index last
        bool listPosted = false;
    };
    // `other` and `offset` matter to a compare: packet i is set against packet i + offset of the
    // other trace, and a null `other` compares the trace with itself.
    CSerialTraceSearchRequest Request(int kind, const std::vector<std::uint8_t>& bytes,
                                      std::shared_ptr<CSerialTrace> other = nullptr, std::int64_t offset = 0)
    {
        CSerialTraceSearchRequest request;
        request.receiver = this;
        request.kind = kind;
        request.request = bytes;
        request.other = std::move(other);
        request.offset = offset;
        return request;
    }
    // Runs one search to its end: the job's message and the list the worker posts.
    Outcome Run(int kind, const std::vector<std::uint8_t>& bytes, std::shared_ptr<CSerialTrace> other = nullptr,
                std::int64_t offset = 0)
    {
        Outcome out;
        // Notes from here on belong to this search; earlier ones stay in the recorder and must not
        // be read as its outcome.
        const std::size_t notesBefore = rec.notes.size();
        const int before = Ends();
        EXPECT_TRUE(trace->StartSearch(Request(kind, bytes, std::move(other), offset)));
        EXPECT_TRUE(WaitFor(rec, [&] { return Ends() > before; }, 60000));
        // The end message and the list are separate notes, so seeing an end is not enough. Once
        // the job is gone the worker has nothing more to post, and the last Pump brings in what is
        // still queued.
        EXPECT_TRUE(WaitFor(rec, [&] { return !trace->GetCache().HasSearchJob(); }, 60000));
        rec.Pump();
        for (std::size_t i = notesBefore; i < rec.notes.size(); ++i) {
            const Note& n = rec.notes[i];
            // (an opened file's load posts its end just after it is complete:
            // that note can come in after the open's wait, during a search)
            if (n.id == WM_TRACE_SEARCH_PROGRESS || n.id == WM_TRACE_LOADED || n.id == WM_TRACE_LOAD_PROGRESS)
                continue;
            // Two notes share this id. The one with a trace id carries the list; the one without
            // is the end message of a find next and falls to the branch below.
            if (n.id == WM_TRACE_SEARCH_RESULT && n.traceId != 0) {
                out.results = n.results;
                out.listPosted = true;
            } else if (out.message == 0) {
                // The first end message is kept, so a later one cannot replace the message, count
                // or text the checks look at.
                out.message = n.id;
                out.count = n.lParam;
                out.hasText = n.hasText;
                out.text = n.text;
            }
        }
        return out;
    }
};

TEST_F(SerialSearch, KindSearchByDirectionAndCodeMasks)
{
    // 0 TS1 (down), 1 TS2 (up), 2 MRd32, 3 Ack (up), 4 CplD (up), 5 Ack, 6 MWr32, 7 SKP, 8 InitFC1-P (up).
    Open(qbtest::MakeGoldenSerialTrace(kFirst));
    // All 32 bits set, so a case with four of these leaves the choice to the direction filter
    // alone.
    const std::uint32_t all = ~0u;
    const struct {
        const char* name;
        std::uint32_t filter;
        // One word of code bits for TLPs, one for DLLPs and one for ordered sets come first. Bit n
        // stands for code n: 1 << 1 | 1 << 5 is 0x22 and takes MRd32 (code 1) and MWr32 (code 5),
        // and 0x30 takes codes 4 and 5, TS1 and TS2. A packet must pass both filter and mask, so
        // "Acks going up" finds 3 but not the Ack at 5.
        std::array<std::uint32_t, 4> masks;
        std::vector<std::uint32_t> found;
    } cases[] = {
        {"filter 0: the Up packets", 0, {all, all, all, all}, {1, 3, 4, 8}},
        {"filter 1: the others", 1, {all, all, all, all}, {0, 2, 5, 6, 7}},
        {"filter 2: both", 2, {all, all, all, all}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"filter 3: nothing", 3, {all, all, all, all}, {}},
        {"TLP codes 1 and 5", 2, {1u << 1 | 1u << 5, 0, 0, 0}, {2, 6}},
        {"DLLP code 8", 2, {0, 1u << 8, 0, 0}, {8}},
        {"TS1 and TS2", 2, {0, 0, 0x30, 0}, {0, 1}},
        {"TS1 and TS2, down only", 1, {0, 0, 0x30, 0}, {0}},
        {"Acks going up", 0, {0, 1u << 1, 0, 0}, {3}},
        {"no mask", 2, {0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        RequestBytes b(kFirst, false, false, c.filter);
        b.Masks(c.masks[0], c.masks[1], c.masks[2], c.masks[3]);
        const Outcome o = Run(CSerialTraceSearch::kFindAll, b.bytes);
        EXPECT_EQ(o.message, WM_TRACE_SEARCH_DONE) << c.name;
        // The count leaves out the wrap entry: four packets found give a count of 4 and a list of
        // five. With filter 3 the count is 0 and the list still comes, holding just kNoWrap.
        EXPECT_EQ(o.count, std::intptr_t(c.found.size())) << c.name;
        std::vector<std::uint32_t> expected = c.found;
        expected.push_back(kNoWrap);
        EXPECT_EQ(o.results, expected) << c.name;
    }
}

// The wrap index is the number of results from the first pass. From index 4 with mask 0x102 (codes
// 1 and 8), forward gives 5 and 8, then 3 from the second pass, so the list ends in 2. Backward
// gives 3, then 8 and 5 from the far end, so it ends in 1.
TEST_F(SerialSearch, FindNextAndFindAllWithTheWrapIndex)
{
    Open(qbtest::MakeGoldenSerialTrace(kFirst));
    // The DLLPs: 3 and 5 (Ack), 8 (InitFC1-P).
    const struct {
        const char* name;
        // Kind 1 is find next, which stops at its first match. Kinds 0, 2 and 3 are all expected
        // to act as find all and to end with WM_TRACE_SEARCH_DONE.
        int kind;
        std::uint32_t start;   // index
        // A find next with wrap makes the second pass just when the first found nothing: from 6,
        // mask 0x2 gives 3 with wrap index 0, but mask 0x100 meets 8 in the first pass and leaves
        // kNoWrap. A find all from packet 0 still reports its wrap index, 3, though no packet lies
        // before the start.
        bool wrap, backward;
        std::uint32_t dllpMask;
        std::vector<std::uint32_t> results;   // with the wrap index
    } cases[] = {
        {"next at a matching start", 1, 3, false, false, 0x2, {3, kNoWrap}},
        {"next after the start", 1, 4, false, false, 0x2, {5, kNoWrap}},
        {"next: none before the end", 1, 6, false, false, 0x2, {kNoWrap}},
        {"next wraps to the start", 1, 6, true, false, 0x2, {3, 0}},
        {"next in the last packet: no wrap pass", 1, 6, true, false, 0x100, {8, kNoWrap}},
        {"next backward", 1, 4, false, true, 0x2, {3, kNoWrap}},
        {"next backward: none", 1, 2, false, true, 0x2, {kNoWrap}},
        {"next backward wraps to the end", 1, 2, true, true, 0x2, {5, 0}},
        {"all forward, wrapping", 0, 4, true, false, 0x102, {5, 8, 3, 2}},
        {"all backward, wrapping", 0, 4, true, true, 0x102, {3, 8, 5, 1}},
        {"all forward", 3, 4, false, false, 0x102, {5, 8, kNoWrap}},
        {"all from the first packet, wrapping: no second pass", 2, 0, true, false, 0x102, {3, 5, 8, 3}},
        {"a start beyond the trace is its last packet", 1, 500, false, true, 0x102, {8, kNoWrap}},
    };
    for (const auto& c : cases) {
        // Start 500 gives packet number 1500, far beyond the nine packets; the search takes it as
        // index 8, so a backward find next matches there at once.
        RequestBytes b(kFirst + c.start, c.wrap, c.backward);
        b.Masks(0, c.dllpMask, 0, 0);
        const Outcome o = Run(c.kind, b.bytes);
        EXPECT_EQ(o.message, c.kind == 1 ? WM_TRACE_SEARCH_RESULT : WM_TRACE_SEARCH_DONE) << c.name;
        EXPECT_EQ(o.count, std::intptr_t(c.results.size() - 1)) << c.name;
        EXPECT_TRUE(o.listPosted) << c.name;
        EXPECT_EQ(o.results, c.results) << c.name;
    }
}

TEST_F(SerialSearch, PatternsOverHeadersAndPayloads)
{
    // Built by hand so that the payload lengths 0, 1, 2 and 4 DWORDs each occur once among the
    // reads and writes; that lets a payload rule be told from its neighbours by which packets it
    // finds.
    qbtest::GoldenSerialTrace t;
    t.linkWidth = 1;
    t.firstSaved = kFirst;
    std::uint64_t time = 100;
    // Times step by 50, so the packets stay in time order however many are added.
    auto add = [&](std::vector<std::uint16_t> s, std::uint16_t kind) {
        t.packets.push_back(qbtest::GoldenPacket(std::move(s), kind, time));
        time += 50;
    };
    // The last argument of GoldenKind is the direction, 1 for up. It belongs to the packet's kind
    // and not to its symbols, so two packets with equal bytes can still differ for a direction
    // search.
    add(TestTlp(0x00), qbtest::GoldenKind(0x200, 1, 0));      // 0 MRd32
    add(TestTlp(0x40, 1), qbtest::GoldenKind(0x200, 5, 0));   // 1 MWr32, 1 DWORD
    add(TestTlp(0x40, 2), qbtest::GoldenKind(0x200, 5, 0));   // 2 MWr32, 2 DWORDs
    add(TestTlp(0x40, 4), qbtest::GoldenKind(0x200, 5, 1));   // 3 MWr32, 4 DWORDs, up
    add(TestTlp(0x4A, 1), qbtest::GoldenKind(0x200, 16, 1));  // 4 CplD
    add(qbtest::GoldenDllp(0x00), qbtest::GoldenKind(0x300, 1, 0));     // 5 Ack
    // A block entry holds the number of the last packet in its block, so one entry covers all six
    // packets here.
    t.blocks.push_back({kFirst + 5});
    t.origTracePackets = 6;
    t.triggerPosition = kFirst;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    Open(t);
    // First bit of a TLP's payload. Symbols are 10 bits wide and start at bit 80, so symbol 15 is
    // at 80 + 150 = 230, behind the start symbol, two sequence symbols and the 12 header bytes.
    // Symbol 3, the first header byte, is at 110.
    constexpr std::uint32_t kS = 230;
    constexpr std::uint32_t kFmtTypeBit = 110;   // symbol 3
    const struct {
        const char* name;
        // TypeWord takes the packet type, the payload rule and the direction. As the cases show,
        // direction 0 is either way, 1 up and 2 down. Payload rule 0 ignores the payload, 1 looks
        // at the last DWORD, 2 at any DWORD, 3 asks for more than one, and 5 wants two in a row,
        // the second 40 bits after the first.
        std::vector<Pattern> patterns;
        // DWORD 1 is the last one in packet 2 alone, while "any" also takes packet 3, which holds
        // DWORDs 0 to 3. In the last case CplD packet 4 fits both the first and the third pattern
        // and must still be listed once.
        std::vector<std::uint32_t> found;
    } cases[] = {
        {"writes by their Fmt/Type symbol", {Pattern(TypeWord(1, 0, 0)).SetBits(kFmtTypeBit, 10, 0x40)}, {1, 2, 3}},
        {"type 3 takes the writes only", {Pattern(TypeWord(3, 0, 0))}, {1, 2, 3}},
        {"type 2 takes the read", {Pattern(TypeWord(2, 0, 0))}, {0}},
        {"writes going up", {Pattern(TypeWord(3, 0, 1))}, {3}},
        {"writes going down", {Pattern(TypeWord(3, 0, 2))}, {1, 2}},
        {"last DWORD is DWORD 1", {Pattern(TypeWord(3, 1, 0)).SetBits(kS, 40, GoldenDword(1))}, {2}},
        {"any DWORD is DWORD 1", {Pattern(TypeWord(3, 2, 0)).SetBits(kS, 40, GoldenDword(1))}, {2, 3}},
        {"DWORDs 2 and 3 in a row", {Pattern(TypeWord(3, 5, 0)).SetBits(kS, 40, GoldenDword(2)).SetBits(kS + 40, 40, GoldenDword(3))}, {3}},
        {"more than one DWORD", {Pattern(TypeWord(1, 3, 0))}, {2, 3}},
        {"either pattern, each packet once",
         {Pattern(TypeWord(13, 0, 0)), Pattern(TypeWord(17, 0, 0)), Pattern(TypeWord(1, 0, 1))},
         {3, 4, 5}},
    };
    for (const auto& c : cases) {
        RequestBytes b(kFirst, false, false);
        for (const Pattern& p : c.patterns)
            b.Add(p);
        const Outcome o = Run(CSerialTraceSearch::kFindAll, b.bytes);
        EXPECT_EQ(o.message, WM_TRACE_SEARCH_DONE) << c.name << " " << o.text;
        std::vector<std::uint32_t> expected = c.found;
        expected.push_back(kNoWrap);
        EXPECT_EQ(o.results, expected) << c.name;
    }
}

// One trace is opened once and searched with every pair of pattern and walk. What is expected
// comes from the notes made while building it, so it does not depend on any of the search's own
// code.
TEST_F(SerialSearch, PatternSearchesFindWhatAPlainScanOfThePacketsFinds)
{
    // 9,000 packets (records are read in groups of 4,096: two whole groups
    // and a part), each noted as written: reads, writes and completions
    // with 1 to 5 payload DWORDs, Acks, both directions; a Nak is the first
    // and the last packet and each packet on either side of a group's end,
    // and nowhere else.
    enum Made { kRead, kWrite, kCompletion, kAck, kNak };
    // The length is drawn for reads, Acks and Naks too, but it counts just for writes and
    // completions, so the predicates below that look at it also ask for the type.
    struct Packet {
        Made made;
        std::uint32_t dwords;
        int up;
    };
    constexpr std::uint32_t kCount = 9000;
    constexpr std::uint32_t kGroup = 4096;
    // Indices 0, 4095, 4096, 8191, 8192 and 8999. A search for Naks that skips or repeats a packet
    // where one group meets the next gives a wrong list at once.
    const std::vector<std::uint32_t> naks = {0, kGroup - 1, kGroup, 2 * kGroup - 1, 2 * kGroup, kCount - 1};
    std::vector<Packet> made;
    qbtest::GoldenSerialTrace t;
    t.linkWidth = 1;
    t.firstSaved = kFirst;
    // A fixed seed gives the same packets on every run, so a failure can be repeated.
    std::mt19937 rng(56);
    std::uint64_t time = 100;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        // The remainder by 4 yields kRead to kAck and so never a Nak; Naks come from the list
        // alone. The braces evaluate their three draws from left to right, which keeps the
        // sequence the same everywhere. A Nak keeps the direction drawn for it.
        Packet p{Made(rng() % 4), 1 + std::uint32_t(rng() % 5), int(rng() & 1)};
        if (std::find(naks.begin(), naks.end(), i) != naks.end())
            p.made = kNak;
        made.push_back(p);
        std::vector<std::uint16_t> symbols;
        std::uint16_t kind = 0;
        switch (p.made) {
        case kRead: symbols = TestTlp(0x00); kind = qbtest::GoldenKind(0x200, 1, p.up); break;
        case kWrite: symbols = TestTlp(0x40, p.dwords); kind = qbtest::GoldenKind(0x200, 5, p.up); break;
        case kCompletion: symbols = TestTlp(0x4A, p.dwords); kind = qbtest::GoldenKind(0x200, 16, p.up); break;
        case kAck: symbols = qbtest::GoldenDllp(0x00); kind = qbtest::GoldenKind(0x300, 1, p.up); break;
        case kNak: symbols = qbtest::GoldenDllp(0x10); kind = qbtest::GoldenKind(0x300, 2, p.up); break;
        }
        t.packets.push_back(qbtest::GoldenPacket(std::move(symbols), kind, time));
        time += 40 + rng() % 20;
        // Closes a block after every 500 packets. The second condition would close a shorter last
        // block, since the final packet must belong to one.
        if ((i + 1) % 500 == 0 || i + 1 == kCount)
            t.blocks.push_back({kFirst + i});
    }
    t.origTracePackets = kCount;
    t.triggerPosition = kFirst;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    Open(t);

    constexpr std::uint32_t kS = 230;            // the payload's first bit
    constexpr std::uint32_t kFmtTypeBit = 110;   // symbol 3
    constexpr std::uint32_t kDllpTypeBit = 90;   // symbol 1
    using Test = std::function<bool(const Packet&)>;
    const struct {
        const char* name;
        std::vector<Pattern> patterns;
        // Says for a noted packet whether the request must find it. A write's payload counts up
        // from DWORD 0, so "last is DWORD 1" means exactly 2 DWORDs and "holds DWORD 3" means at
        // least 4. The pattern no packet has forces complete passes with an empty result, and put
        // first in a pair it must not keep the second pattern from being tried.
        Test found;
    } patterns[] = {
        {"writes by their Fmt/Type symbol", {Pattern(TypeWord(1, 0, 0)).SetBits(kFmtTypeBit, 10, 0x40)},
         [](const Packet& p) { return p.made == kWrite; }},
        {"writes going up", {Pattern(TypeWord(3, 0, 1))}, [](const Packet& p) { return p.made == kWrite && p.up; }},
        {"TLPs going down", {Pattern(TypeWord(1, 0, 2))},
         [](const Packet& p) { return p.made != kAck && p.made != kNak && !p.up; }},
        {"a write's last DWORD is DWORD 1", {Pattern(TypeWord(3, 1, 0)).SetBits(kS, 40, GoldenDword(1))},
         [](const Packet& p) { return p.made == kWrite && p.dwords == 2; }},
        {"a write's DWORD 3 anywhere", {Pattern(TypeWord(3, 2, 0)).SetBits(kS, 40, GoldenDword(3))},
         [](const Packet& p) { return p.made == kWrite && p.dwords >= 4; }},
        {"completions, Acks or Naks", {Pattern(TypeWord(13, 0, 0)), Pattern(TypeWord(17, 0, 0))},
         [](const Packet& p) { return p.made == kCompletion || p.made == kAck || p.made == kNak; }},
        {"a Fmt/Type no packet has", {Pattern(TypeWord(1, 0, 0)).SetBits(kFmtTypeBit, 10, 0x7F)},
         [](const Packet&) { return false; }},
        {"Naks by their DLLP type symbol", {Pattern(TypeWord(16, 0, 0)).SetBits(kDllpTypeBit, 10, 0x10)},
         [](const Packet& p) { return p.made == kNak; }},
        {"Naks going up, after a pattern none has",
         {Pattern(TypeWord(1, 0, 0)).SetBits(kFmtTypeBit, 10, 0x7F),
          Pattern(TypeWord(17, 0, 1)).SetBits(kDllpTypeBit, 10, 0x10)},
         [](const Packet& p) { return p.made == kNak && p.up; }},
    };
    // The starts lie on and beside the group edges and at both ends of the trace. With the Nak
    // pattern the distances become long: backward from 4094 the next Nak is packet 0, and forward
    // from 8193 it is 8999, so the walk crosses a group's whole rest without a match.
    const struct {
        const char* name;
        int kind;
        std::uint32_t start;   // index
        bool wrap, backward;
    } walks[] = {
        {"all forward", CSerialTraceSearch::kFindAll, 0, false, false},
        {"all forward from a group's last packet, wrapping", CSerialTraceSearch::kFindAll, kGroup - 1, true, false},
        {"all forward from a group's first packet, wrapping", CSerialTraceSearch::kFindAll, kGroup, true, false},
        {"all forward from the last packet, wrapping", CSerialTraceSearch::kFindAll, kCount - 1, true, false},
        {"all backward from the middle, wrapping", CSerialTraceSearch::kFindAll, 6000, true, true},
        {"all backward from a group's first packet, wrapping", CSerialTraceSearch::kFindAll, 2 * kGroup, true, true},
        {"all backward from the last packet", CSerialTraceSearch::kFindAll, kCount - 1, false, true},
        {"all backward from the first packet, wrapping", CSerialTraceSearch::kFindAll, 0, true, true},
        {"next forward across a group's end", CSerialTraceSearch::kFindNext, kGroup - 6, false, false},
        {"next forward from a group's first packet", CSerialTraceSearch::kFindNext, 2 * kGroup, false, false},
        {"next forward towards the last packet", CSerialTraceSearch::kFindNext, 2 * kGroup + 1, false, false},
        {"next forward near the end, wrapping", CSerialTraceSearch::kFindNext, kCount - 2, true, false},
        {"next forward from the last packet, wrapping", CSerialTraceSearch::kFindNext, kCount - 1, true, false},
        {"next backward across a group's start", CSerialTraceSearch::kFindNext, kGroup + 5, false, true},
        {"next backward towards the first packet", CSerialTraceSearch::kFindNext, kGroup - 2, false, true},
        {"next backward from the first packet, wrapping", CSerialTraceSearch::kFindNext, 0, true, true},
        {"next backward, wrapping", CSerialTraceSearch::kFindNext, 2100, true, true},
    };
    for (const auto& p : patterns) {
        for (const auto& w : walks) {
            SCOPED_TRACE(std::string(p.name) + ", " + w.name);
            // The plain scan: the packets as written, in the walk's order.
            const bool next = w.kind == CSerialTraceSearch::kFindNext;
            std::vector<std::uint32_t> expected;
            std::uint32_t wrapIndex = kNoWrap;
            // Both bounds belong to the pass. The index is signed because a backward pass to 0
            // ends by stepping to -1, and because a start of 0 makes the second pass run from 0 to
            // -1, which must be empty.
            auto pass = [&](std::int64_t from, std::int64_t to) {
                const std::int64_t step = w.backward ? -1 : 1;
                for (std::int64_t i = from; w.backward ? i >= to : i <= to; i += step)
                    if (p.found(made[std::size_t(i)])) {
                        expected.push_back(std::uint32_t(i));
                        if (next)
                            return;
                    }
            };
            pass(w.start, w.backward ? 0 : kCount - 1);
            // Find next goes round when the first pass found nothing; find all goes round in any
            // case. The size is taken before the second pass, as it marks where that pass's
            // results begin.
            if (w.wrap && (!next || expected.empty())) {
                wrapIndex = std::uint32_t(expected.size());
                // The second pass stops one packet short of the start, which the first pass has
                // already looked at, so no packet is listed twice.
                if (w.backward)
                    pass(kCount - 1, std::int64_t(w.start) + 1);
                else
                    pass(0, std::int64_t(w.start) - 1);
            }
            expected.push_back(wrapIndex);

            RequestBytes b(kFirst + w.start, w.wrap, w.backward);
            for (const Pattern& pattern : p.patterns)
                b.Add(pattern);
            const Outcome o = Run(w.kind, b.bytes);
            EXPECT_EQ(o.message, next ? WM_TRACE_SEARCH_RESULT : WM_TRACE_SEARCH_DONE) << o.text;
            EXPECT_EQ(o.count, std::intptr_t(expected.size() - 1));
            EXPECT_EQ(o.results, expected);
        }
    }
}

// At 10 bits a symbol, 210 DWORDs are 1,050 bytes and 200 are 1,000. Their mean of 1,025 times
// 4,096 is 4,198,400 bytes, just above 4 MB (4,194,304) before any record head is counted.
TEST_F(SerialSearch, LongRecordsFindWhatAPlainScanFinds)
{
    // 4,200 writes of 210 and 200 payload DWORDs in turn, about 1 KB a
    // record: more than 4 MB a group of 4,096, read in smaller groups.
    qbtest::GoldenSerialTrace t;
    t.linkWidth = 1;
    t.firstSaved = kFirst;
    constexpr std::uint32_t kCount = 4200;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        // The direction changes every three packets and the length every packet, so a search by
        // one cannot come out right by following the other.
        t.packets.push_back(qbtest::GoldenPacket(TestTlp(0x40, i % 2 ? 200 : 210),
                                                 qbtest::GoldenKind(0x200, 5, int(i / 3 % 2)), 100 + 900ull * i));
        if ((i + 1) % 1000 == 0 || i + 1 == kCount)
            t.blocks.push_back({kFirst + i});
    }
    t.origTracePackets = kCount;
    t.triggerPosition = kFirst;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    Open(t);
    constexpr std::uint32_t kS = 230;
    const struct {
        const char* name;
        Pattern pattern;
        bool (*found)(std::uint32_t);
        // DWORD 209 has the same bytes as DWORD 17, which every record here holds, so the first
        // case passes only if the last DWORD alone is compared. It then takes the 210-DWORD
        // writes, those with an even index.
        bool backward;
    } cases[] = {
        {"the last DWORD is DWORD 209", Pattern(TypeWord(3, 1, 0)).SetBits(kS, 40, GoldenDword(209)),
         [](std::uint32_t i) { return i % 2 == 0; }, false},
        {"writes going up, backward", Pattern(TypeWord(3, 0, 1)), [](std::uint32_t i) { return i / 3 % 2 == 1; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t k = 0; k < kCount; ++k) {
            // k counts up in both directions; for a backward walk i mirrors it, so k = 0 is packet
            // 4199, where the request starts.
            const std::uint32_t i = c.backward ? kCount - 1 - k : k;
            if (c.found(i))
                expected.push_back(i);
        }
        expected.push_back(kNoWrap);
        RequestBytes b(kFirst + (c.backward ? kCount - 1 : 0), false, c.backward);
        b.Add(c.pattern);
        const Outcome o = Run(CSerialTraceSearch::kFindAll, b.bytes);
        EXPECT_EQ(o.message, WM_TRACE_SEARCH_DONE) << o.text;
        EXPECT_EQ(o.results, expected);
    }
}

// The walks of a search over `count` packets and what a plain scan gives
// for each: the packets `found` takes in the walk's order, the wrap index
// last (find next: the first one only).
struct Walk {
    const char* name;
    int kind;
    std::uint32_t start;   // index
    bool wrap, backward;
};

// With 5 packets, start 2, wrap, and the even ones found, a forward find all passes 2 to 4 and
// then 0 to 1, giving {2, 4, 0, 2}; the last 2 is the wrap index. Backward it passes 2 to 0 and
// then 4 to 3, giving {2, 0, 4, 2}.
std::vector<std::uint32_t> PlainScan(const Walk& w, std::uint32_t count, const std::function<bool(std::uint32_t)>& found)
{
    const bool next = w.kind == CSerialTraceSearch::kFindNext;
    std::vector<std::uint32_t> expected;
    std::uint32_t wrapIndex = kNoWrap;
    // Signed bounds let a pass be empty: start 0 going forward makes the second pass 0 to -1, and
    // a backward start at the last packet makes it count - 1 to count.
    auto pass = [&](std::int64_t from, std::int64_t to) {
        const std::int64_t step = w.backward ? -1 : 1;
        for (std::int64_t i = from; w.backward ? i >= to : i <= to; i += step)
            if (found(std::uint32_t(i))) {
                expected.push_back(std::uint32_t(i));
                if (next)
                    return;
            }
    };
    pass(w.start, w.backward ? 0 : std::int64_t(count) - 1);
    // A find next that already has its packet must not go round, and its wrap index then stays
    // kNoWrap.
    if (w.wrap && (!next || expected.empty())) {
        wrapIndex = std::uint32_t(expected.size());
        if (w.backward)
            pass(std::int64_t(count) - 1, std::int64_t(w.start) + 1);
        else
            pass(0, std::int64_t(w.start) - 1);
    }
    expected.push_back(wrapIndex);
    return expected;
}

TEST_F(SerialSearch, HeaderPatternsAtARecordsEndFindWhatTheRecordsAsWrittenHold)
{
    // 9,000 packets of 20 to 55 bytes (Acks, Naks, reads, writes of 1 to 5
    // DWORDs), matched where they lie in their group's bytes: a pattern's
    // bytes beyond a record's end must read as zeros, not as the next
    // record. What each finds comes from the records as written (zeros
    // after each up to the 48 bytes of the layout) and a byte compare here.
    constexpr std::uint32_t kCount = 9000;
    constexpr std::uint32_t kGroup = 4096;
    constexpr std::size_t kLayoutBytes = 4 * kWords;
    qbtest::GoldenSerialTrace t;
    t.linkWidth = 1;
    t.firstSaved = kFirst;
    std::mt19937 rng(5656);
    std::uint64_t time = 100;
    std::vector<std::vector<std::uint8_t>> written;   // each record, zeros after it
    std::vector<std::uint32_t> lengths;
    std::vector<bool> tlp;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        // 0 is an Ack, 1 a Nak, 2 a read, and 3 to 7 are writes of made - 2, so 1 to 5 DWORDs.
        // Short and long records thus lie next to each other in changing order, and what follows a
        // record's end differs from place to place.
        const std::uint32_t made = rng() % 8;
        const int up = int(rng() & 1);
        if (made < 2)
            t.packets.push_back(qbtest::GoldenPacket(qbtest::GoldenDllp(made ? 0x10 : 0x00),
                                                     qbtest::GoldenKind(0x300, made ? 2 : 1, up), time));
        else if (made == 2)
            t.packets.push_back(qbtest::GoldenPacket(TestTlp(0x00), qbtest::GoldenKind(0x200, 1, up), time));
        else
            t.packets.push_back(qbtest::GoldenPacket(TestTlp(0x40, made - 2), qbtest::GoldenKind(0x200, 5, up), time));
        tlp.push_back(made >= 2);
        std::vector<std::uint8_t> record = qbtest::GoldenSerialRecordBytes(t.packets.back());
        // The length is noted before the padding below, which would hide where the record really
        // ends. The resize takes the larger size, so the 50 and 55 byte records are not cut to the
        // layout.
        lengths.push_back(std::uint32_t(record.size()));
        record.resize(std::max(record.size(), kLayoutBytes), 0);
        written.push_back(std::move(record));
        time += 40 + rng() % 20;
        if ((i + 1) % 500 == 0 || i + 1 == kCount)
            t.blocks.push_back({kFirst + i});
    }
    t.origTracePackets = kCount;
    t.triggerPosition = kFirst;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    Open(t);

    // Patterns from the first packet of each length: the bytes about its
    // end (from 5 before it to 7 after it), the same with a bit set just
    // after its end, and all its bytes after the time stamp.
    struct Case {
        std::string name;
        Pattern pattern;
        bool tlps;
    };
    std::vector<Case> cases;
    std::vector<std::uint32_t> seen;
    // Takes the first packet of each record length as the model for that length's patterns; later
    // packets of the same length add no cases.
    for (std::uint32_t i = 0; i < kCount; ++i) {
        const std::uint32_t length = lengths[i];
        if (std::find(seen.begin(), seen.end(), length) != seen.end())
            continue;
        seen.push_back(length);
        const std::uint32_t type = tlp[i] ? 1 : 16;   // any TLP, any DLLP
        // Asks for whole bytes as they stand in the padded record, up to byte 48. For a 20-byte
        // record, from 15 to 27 means its last 5 bytes and then 7 zeros. For a 55-byte record the
        // range starts at 50, beyond the layout, so no byte is asked for and the pattern takes any
        // TLP.
        auto bytes = [&](std::size_t from, std::size_t to) {
            Pattern p(TypeWord(type, 0, 0));
            for (std::size_t b = from; b < std::min(to, kLayoutBytes); ++b) {
                p.mask[b] = 0xFF;
                p.value[b] = written[i][b];
            }
            return p;
        };
        const std::string of = " of a " + std::to_string(length) + "-byte record";
        cases.push_back({"the bytes about the end" + of, bytes(length - 5, length + 7), tlp[i]});
        // Just lengths below 48 have a byte after the end inside the layout: 20, 30, 35, 40 and
        // 45.
        if (length < kLayoutBytes) {
            Pattern p = bytes(length - 5, length + 7);
            // The mask covers this byte, so a record of this length, which reads as zero there,
            // cannot match. A longer record with these bytes still may, and the byte compare below
            // decides that for each packet.
            p.value[length] = 0x01;
            cases.push_back({"a bit just after the end" + of, p, tlp[i]});
        }
        // Starts behind the time stamp because the times rise from packet to packet; with them a
        // pattern could fit no packet but its own model.
        cases.push_back({"all bytes after the time stamp" + of, bytes(6, kLayoutBytes), tlp[i]});
    }
    ASSERT_EQ(seen.size(), 7u);   // 20 (DLLPs), 30 (reads) and 35 to 55 (writes)

    const Walk walks[] = {
        {"all forward", CSerialTraceSearch::kFindAll, 0, false, false},
        {"all forward from a group's first packet, wrapping", CSerialTraceSearch::kFindAll, kGroup, true, false},
        {"all backward from the last packet, wrapping", CSerialTraceSearch::kFindAll, kCount - 1, true, true},
        {"next forward from a group's last packet", CSerialTraceSearch::kFindNext, kGroup - 1, false, false},
        {"next forward from the last packet, wrapping", CSerialTraceSearch::kFindNext, kCount - 1, true, false},
        {"next backward from the first packet, wrapping", CSerialTraceSearch::kFindNext, 0, true, true},
    };
    for (const Case& c : cases) {
        // The type is checked first, as the search does not take a DLLP for a TLP pattern even
        // when the bytes agree. The value is compared without masking it, which works because
        // value bytes are set only where the mask is 0xFF.
        auto found = [&](std::uint32_t i) {
            if (tlp[i] != c.tlps)
                return false;
            for (std::size_t b = 0; b < kLayoutBytes; ++b)
                if ((written[i][b] & c.pattern.mask[b]) != c.pattern.value[b])
                    return false;
            return true;
        };
        for (const Walk& w : walks) {
            SCOPED_TRACE(c.name + ", " + w.name);
            const std::vector<std::uint32_t> expected = PlainScan(w, kCount, found);
            RequestBytes b(kFirst + w.start, w.wrap, w.backward);
            b.Add(c.pattern);
            const Outcome o = Run(w.kind, b.bytes);
            EXPECT_EQ(o.message, w.kind == CSerialTraceSearch::kFindNext ? WM_TRACE_SEARCH_RESULT
                                                                          : WM_TRACE_SEARCH_DONE)
                << o.text;
            EXPECT_EQ(o.results, expected);
        }
    }
}

// The 101 percents must come in order with none left out or repeated, also when a wrap splits the
// walk in two: a search from 1700 backward goes on counting in its second pass and does not begin
// again.
TEST_F(SerialSearch, APatternSearchPostsEachPercentOnceInOrder)
{
    // 3,000 writes: the progress is looked at every third packet, so each
    // percent from 0 to 100 comes once, whether a packet is decoded or not.
    qbtest::GoldenSerialTrace t;
    t.linkWidth = 1;
    t.firstSaved = kFirst;
    constexpr std::uint32_t kCount = 3000;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        t.packets.push_back(qbtest::GoldenPacket(TestTlp(0x40, 1 + i % 3), qbtest::GoldenKind(0x200, 5, 0),
                                                 100 + 50ull * i));
        if ((i + 1) % 1000 == 0)
            t.blocks.push_back({kFirst + i});
    }
    t.origTracePackets = kCount;
    t.triggerPosition = kFirst;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    Open(t);
    constexpr std::uint32_t kS = 230;
    const struct {
        const char* name;
        Pattern pattern;
        std::uint32_t start;
        bool wrap, backward;
    } cases[] = {
        {"header bits, forward", Pattern(TypeWord(3, 0, 0)).SetBits(110, 10, 0x40), 0, false, false},
        {"header bits, backward, wrapping", Pattern(TypeWord(3, 0, 0)).SetBits(110, 10, 0x40), 1700, true, true},
        {"the last DWORD, forward, wrapping", Pattern(TypeWord(3, 1, 0)).SetBits(kS, 40, GoldenDword(0)), 900, true,
         false},
    };
    std::vector<std::uintptr_t> every(101);
    for (std::uintptr_t p = 0; p <= 100; ++p)
        every[p] = p;
    // A percent is posted when it is not the last one posted (by any
    // search): a whole search first, which ends at 100.
    RequestBytes all(kFirst, false, false);
    all.Masks(~0u, 0, 0, 0);
    // An ASSERT, since the cases below rest on it: with 100 as the last percent posted, the 0 of
    // the first case counts as new. Every case ends at 100 in turn and so prepares the next.
    ASSERT_EQ(Run(CSerialTraceSearch::kFindAll, all.bytes).message, WM_TRACE_SEARCH_DONE);
    for (const auto& c : cases) {
        RequestBytes b(kFirst + c.start, c.wrap, c.backward);
        b.Add(c.pattern);
        // Taken before the search starts, so that its very first percent is among the notes looked
        // at.
        const std::size_t before = rec.notes.size();
        const Outcome o = Run(CSerialTraceSearch::kFindAll, b.bytes);
        EXPECT_EQ(o.message, WM_TRACE_SEARCH_DONE) << c.name;
        std::vector<std::uintptr_t> percents;
        for (std::size_t i = before; i < rec.notes.size(); ++i)
            if (rec.notes[i].id == WM_TRACE_SEARCH_PROGRESS)
                percents.push_back(rec.notes[i].wParam);
        EXPECT_EQ(percents, every) << c.name;
    }
}

// A record ends where the next one's offset says, so moving the offset of packet at + 1 changes
// the length of packet `at`. The moved packet starts earlier and runs longer, and a backward walk
// is still expected to take it as a write before it fails at `at`.
TEST_F(SerialSearch, ADamagedRecordAnywhereEndsAPatternSearchWhereTheRecordIs)
{
    // 5,000 writes; one record made damaged through the table Offsets
    // (the offsets still do not go back, so the trace opens): the search
    // finds the writes before it and fails there with the record's text.
    constexpr std::uint32_t kCount = 5000;
    const struct {
        const char* name;
        std::uint32_t at;      // the damaged record
        std::uint32_t shift;   // bytes after its start where the next begins (0: no record)
        bool big;              // it and the next are writes of 1,100 DWORDs, the next empty
        const char* text;
        // Differs from `at` in the long case alone. There packet 3000 swallows 3001, which is left
        // empty; a forward walk meets the long record first, a backward walk the empty one, so the
        // two fail at different packets with different texts.
        std::uint32_t backwardAt;   // where a backward walk fails
        const char* backwardText;
    } cases[] = {
        {"the first record empty", 0, 0, false, serialfile::kPacketOffsetText, 0, serialfile::kPacketOffsetText},
        {"a record shorter than its head", 2500, 5, false, serialfile::kPacketOffsetText, 2500,
         serialfile::kPacketOffsetText},
        {"a group's last record empty", 4095, 0, false, serialfile::kPacketOffsetText, 4095,
         serialfile::kPacketOffsetText},
        {"a group's first record shorter than its head", 4096, 9, false, serialfile::kPacketOffsetText, 4096,
         serialfile::kPacketOffsetText},
        {"a record longer than any (the next one empty)", 3000, 0, true, serialfile::kPacketLengthText, 3001,
         serialfile::kPacketOffsetText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qbtest::GoldenSerialTrace t;
        t.linkWidth = 1;
        t.firstSaved = kFirst;
        std::uint32_t position = t.firstSavedOffset;
        std::vector<std::uint32_t> starts;
        for (std::uint32_t i = 0; i < kCount; ++i) {
            const bool big = c.big && (i == c.at || i == c.at + 1);
            t.packets.push_back(qbtest::GoldenPacket(TestTlp(0x40, big ? 1100 : 1 + i % 4),
                                                     qbtest::GoldenKind(0x200, 5, 0), 100 + 50ull * i));
            // Noted before the record's size is added, so this is where the record starts in the
            // file. The damage is done after the loop because the long case needs the start of
            // packet at + 2.
            starts.push_back(position);
            position += std::uint32_t(qbtest::GoldenSerialRecordBytes(t.packets.back()).size());
            if ((i + 1) % 1000 == 0)
                t.blocks.push_back({kFirst + i});
        }
        // Both writes have 1,100 DWORDs, about 5,500 bytes each, so the joined record is about
        // 11,000 bytes long. The next packet starts where the one after it does and has length 0.
        if (c.big)
            t.packets[c.at + 1].offset = starts[c.at + 2];
        else
            t.packets[c.at + 1].offset = starts[c.at] + c.shift;
        t.origTracePackets = kCount;
        t.triggerPosition = kFirst;
        t.setupBytes = qbtest::GoldenSerialSetupBytes();
        // Every case gets a trace of its own, since the one before has already opened a file. They
        // share the recorder, and Run looks just at the notes its own search adds.
        trace = std::make_shared<CSerialTrace>(&rec.bus);
        Open(t, nullptr, std::string("damaged-") + std::to_string(c.at) + ".str");
        ASSERT_FALSE(trace->IsFailed());
        for (const bool backward : {false, true}) {
            RequestBytes b(kFirst + (backward ? kCount - 1 : 0), false, backward);
            b.Add(Pattern(TypeWord(3, 0, 0)));
            const Outcome o = Run(CSerialTraceSearch::kFindAll, b.bytes);
            EXPECT_EQ(o.message, WM_TRACE_SEARCH_FAILED) << backward;
            EXPECT_EQ(o.text, backward ? c.backwardText : c.text) << backward;
            // What was found before the failure must still be posted. Forward, that is 0 to at -
            // 1; for the damaged first record nothing is left and the list is kNoWrap alone.
            // Backward it is 4999 down to backwardAt + 1.
            std::vector<std::uint32_t> expected;
            if (backward)
                for (std::uint32_t i = kCount - 1; i > c.backwardAt; --i)
                    expected.push_back(i);
            else
                for (std::uint32_t i = 0; i < c.at; ++i)
                    expected.push_back(i);
            expected.push_back(kNoWrap);
            EXPECT_EQ(o.results, expected) << backward;
        }
    }
}

TEST_F(SerialSearch, ADamagedRecordInAGroupEndsAPatternSearchWithItsText)
{
    // 1,500 writes; the last one's table Offset leaves it less than a
    // record head before the end of the data.
    qbtest::GoldenSerialTrace t;
    t.linkWidth = 1;
    t.firstSaved = kFirst;
    constexpr std::uint32_t kCount = 1500;
    std::uint32_t position = t.firstSavedOffset;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        t.packets.push_back(qbtest::GoldenPacket(TestTlp(0x40, 1), qbtest::GoldenKind(0x200, 5, 0), 100 + 50ull * i));
        const auto size = std::uint32_t(qbtest::GoldenSerialRecordBytes(t.packets.back()).size());
        // The last record has no next offset, so its end is the end of the data at position +
        // size. Starting 5 bytes before that leaves it 5 bytes, and the record before it grows by
        // the rest but is still found.
        if (i + 1 == kCount)
            t.packets.back().offset = position + size - 5;
        position += size;
    }
    t.blocks.push_back({kFirst + 999});
    t.blocks.push_back({kFirst + kCount - 1});
    t.origTracePackets = kCount;
    t.triggerPosition = kFirst;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    Open(t);
    RequestBytes b(kFirst, false, false);
    b.Add(Pattern(TypeWord(3, 0, 0)));
    const Outcome o = Run(CSerialTraceSearch::kFindAll, b.bytes);
    EXPECT_EQ(o.message, WM_TRACE_SEARCH_FAILED);
    EXPECT_EQ(o.text, serialfile::kPacketOffsetText);
    std::vector<std::uint32_t> before(kCount - 1);
    for (std::uint32_t i = 0; i < kCount - 1; ++i)
        before[i] = i;
    EXPECT_TRUE(o.listPosted);
    // Checks that the 1,499 writes before the damaged one head the list, and leaves open what
    // follows them.
    ASSERT_GE(o.results.size(), before.size());
    EXPECT_EQ(std::vector<std::uint32_t>(o.results.begin(), o.results.begin() + std::ptrdiff_t(before.size())), before);
}

TEST_F(SerialSearch, RequestsItCannotTakeFailWithTheirText)
{
    Open(qbtest::MakeGoldenSerialTrace(kFirst));
    RequestBytes nine(kFirst, false, false);
    for (int j = 0; j < 9; ++j)
        nine.Add(Pattern(TypeWord(1, 0, 0)));
    RequestBytes cut(kFirst, false, false);
    cut.Add(Pattern(TypeWord(1, 0, 0))).Add(Pattern(TypeWord(1, 0, 0)));
    // The request still announces two patterns but the second lacks its last 4 bytes, so a reader
    // that trusted the number would run past the end.
    cut.bytes.erase(cut.bytes.end() - 4, cut.bytes.end());
    const struct {
        const char* name;
        int kind;
        std::vector<std::uint8_t> bytes;
        const char* text;
    } cases[] = {
        {"nine patterns", CSerialTraceSearch::kFindAll, nine.bytes, serialsearch::kTooManyPatternsText},
        {"nine patterns, find next", CSerialTraceSearch::kFindNext, nine.bytes, serialsearch::kTooManyPatternsText},
        {"a request shorter than its patterns", CSerialTraceSearch::kFindAll, cut.bytes,
         serialsearch::kShortRequestText},
        {"a compare without its head", CSerialTraceSearch::kCompare, std::vector<std::uint8_t>(20, 0),
         serialsearch::kShortRequestText},
    };
    for (const auto& c : cases) {
        // Run expects StartSearch to accept these requests as well: a refusal reaches the receiver
        // as a failed message with a text and not as a false return.
        const Outcome o = Run(c.kind, c.bytes);
        EXPECT_EQ(o.message, WM_TRACE_SEARCH_FAILED) << c.name;
        EXPECT_TRUE(o.hasText) << c.name;
        EXPECT_EQ(o.text, c.text) << c.name;
    }
}

TEST_F(SerialSearch, AFailedReadEndsTheSearchWithItsText)
{
    const std::string path = OpenBig();
    // The file cut in the middle of its records: the packet table is gone.
    ASSERT_EQ(::truncate(path.c_str(), 511 + 20ll * kBigPackets / 2), 0);
    RequestBytes kinds(0, false, false);
    kinds.Masks(0, ~0u, 0, 0);
    RequestBytes patterns(0, false, false);
    patterns.Add(Pattern(TypeWord(16, 0, 0)));
    // One request chooses by kind masks and the other by a pattern, and both must report the
    // failed read. The wording of the text is not fixed here, just that there is one.
    for (const auto* b : {&kinds, &patterns}) {
        const Outcome o = Run(CSerialTraceSearch::kFindAll, b->bytes);
        EXPECT_EQ(o.message, WM_TRACE_SEARCH_FAILED);
        EXPECT_TRUE(o.hasText);
        EXPECT_FALSE(o.text.empty());
    }
}

TEST_F(SerialSearch, ProgressWhileItRunsAndACancelStillPostsWhatWasFound)
{
    OpenBig();
    // Seven patterns that fail at the first symbol, then every DLLP going
    // up (the odd packets): each record read, a long walk.
    RequestBytes b(0, false, false);
    for (int j = 0; j < 7; ++j)
        b.Add(Pattern(TypeWord(16, 0, 0)).SetBits(80, 10, 0x1FB));
    b.Add(Pattern(TypeWord(16, 0, 1)).SetBits(80, 10, 0x15C));
    ASSERT_TRUE(trace->StartSearch(Request(CSerialTraceSearch::kFindAll, b.bytes)));
    // Waits for a percent of at least 1, so the cancel meets a search that is under way and has
    // already found packets.
    ASSERT_TRUE(WaitFor(rec, [&] {
        const Note* p = rec.Last(WM_TRACE_SEARCH_PROGRESS);
        return p && p->wParam >= 1;
    }, 60000));
    trace->CancelSearch();
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_SEARCH_ABORTED) > 0; }, 60000));
    // The list comes in a note of its own, so the test waits for the job to be gone and pumps once
    // more before it looks for it.
    ASSERT_TRUE(WaitFor(rec, [&] { return !trace->GetCache().HasSearchJob(); }, 60000));
    rec.Pump();
    EXPECT_EQ(rec.Count(WM_TRACE_SEARCH_DONE), 0);
    EXPECT_LT(rec.Last(WM_TRACE_SEARCH_PROGRESS)->wParam, 100u);
    const Note* list = rec.Last(WM_TRACE_SEARCH_RESULT);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->traceId, 0u);
    ASSERT_GE(list->results.size(), 2u);
    EXPECT_EQ(list->results.back(), kNoWrap);
    // Half of the packets go up, 300,000 in all; a shorter list shows that the cancel cut the
    // walk.
    EXPECT_LT(list->results.size() - 1, kBigPackets / 2);
    // Result i must be packet 2 * i + 1, so 1, 3, 5 and on: the list is a part from the front of
    // the full result, with no gap where the cancel came in.
    for (std::size_t i = 0; i + 1 < list->results.size(); ++i)
        ASSERT_EQ(list->results[i], 2 * i + 1) << i;
    // The progress went up as the search ran.
    std::uintptr_t last = 0;
    for (const Note& n : rec.notes)
        if (n.id == WM_TRACE_SEARCH_PROGRESS) {
            EXPECT_GE(n.wParam, last);
            last = n.wParam;
        }
}

TEST_F(SerialSearch, CompareFindsTheFirstDifferingPair)
{
    const qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace(kFirst);
    Open(t);
    qbtest::GoldenSerialTrace changed = t;
    // The one difference between the two files, so every case against the copy can name packet 5
    // or nothing.
    changed.packets[5].idle = 99;   // the second Ack's IdleTime
    auto other = std::make_shared<CSerialTrace>(&rec.bus);
    Open(changed, other, "changed.str");
    // The packet view of the Acks (type 17) shows their IdleTime too.
    CFieldDefinition* idle = trace->GetModelDefinition()->FindFieldDefinition(1, 0, "IdleTime", 17);
    ASSERT_NE(idle, nullptr);
    auto column = std::make_unique<CTraceField>();
    column->Init(idle, 0);
    // release() gives up the unique_ptr's hold, so from here on the column is no longer this
    // test's to delete.
    ASSERT_TRUE(trace->InsertPacketField(0, column.release(), 1, 17));
    const struct {
        const char* name;
        std::uint32_t start;   // index
        bool wrap, backward;
        std::shared_ptr<CSerialTrace> other;
        std::int64_t offset;
        // The index is that of the opened trace's packet. With offset 1 the pair 0 and 1 (TS1,
        // TS2) does not count as different, so the first is 1 against 2. With offset 20 packet 0
        // would need packet 20 of nine, so there is nothing to compare. "Itself, wrapping" ends in
        // 0: a second pass was made and the first had found nothing.
        std::vector<std::uint32_t> results;
    } cases[] = {
        {"itself", 0, false, false, nullptr, 0, {kNoWrap}},
        {"itself, wrapping", 3, true, false, nullptr, 0, {0}},
        {"itself one packet on: TS2 against MRd32", 0, false, false, nullptr, 1, {1, kNoWrap}},
        {"itself one packet back: MRd32 against TS2", 1, false, false, nullptr, -1, {2, kNoWrap}},
        {"the changed copy", 0, false, false, other, 0, {5, kNoWrap}},
        {"the changed copy backward", 8, false, true, other, 0, {5, kNoWrap}},
        {"the changed copy from after it, wrapping", 6, true, false, other, 0, {5, 0}},
        {"the changed copy from after it", 6, false, false, other, 0, {kNoWrap}},
        {"no pair in range", 0, false, false, other, 20, {kNoWrap}},
    };
    for (const auto& c : cases) {
        RequestBytes b(kFirst + c.start, c.wrap, c.backward);
        const Outcome o = Run(CSerialTraceSearch::kCompare, b.bytes, c.other, c.offset);
        EXPECT_EQ(o.message, WM_TRACE_COMPARE_RESULT) << c.name << " " << o.text;
        EXPECT_EQ(o.count, std::intptr_t(c.results.size() - 1)) << c.name;
        EXPECT_EQ(o.results, c.results) << c.name;
    }
}

TEST_F(SerialSearch, TheComparedTraceLivesAsLongAsTheCompare)
{
    Open(qbtest::MakeGoldenSerialTrace(kFirst));
    RecordingSender sender;
    auto other = std::make_shared<CSerialTrace>(&rec.bus);
    ASSERT_TRUE(other->OpenCacheFile(&sender));   // still loading: the compare waits
    ASSERT_TRUE(trace->StartSearch(Request(CSerialTraceSearch::kCompare, RequestBytes(kFirst, false, false).bytes,
                                           other)));
    // A weak pointer sees whether the other trace still exists without keeping it alive, so after
    // the reset below the compare's request is the one holder left.
    std::weak_ptr<CSerialTrace> watch = other;
    other.reset();   // its document closed: the compare still holds it
    // A compare that did not wait for the load would end or let go of the trace within this time,
    // and the two checks after it would show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(Ends(), 0);
    trace->CancelSearch();
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_SEARCH_ABORTED) > 0; }, 30000));
    // Waited for separately, since the worker may drop its hold a little after the abort is
    // posted. It also makes sure the other trace is gone before `sender`, which it was given by
    // address, leaves scope.
    ASSERT_TRUE(WaitFor(rec, [&] { return watch.expired(); }, 30000));
    EXPECT_EQ(rec.Count(WM_TRACE_COMPARE_RESULT), 0);
}

TEST_F(SerialSearch, ACompareWithATraceWhoseLoadFailsEndsWithAText)
{
    Open(qbtest::MakeGoldenSerialTrace(kFirst));
    RecordingSender sender;
    auto other = std::make_shared<CSerialTrace>(&rec.bus);
    ASSERT_TRUE(other->OpenCacheFile(&sender));
    ASSERT_TRUE(trace->StartSearch(Request(CSerialTraceSearch::kCompare, RequestBytes(kFirst, false, false).bytes,
                                           other)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Ends(), 0);   // it waits
    // A header of another bus is refused: the other trace's load fails.
    serialtest::ScriptedSerialTrace bad;
    bad.busType = 3;
    // The call returns true even for a header that is refused: the message was taken, and the
    // refusal shows in the state of the load. The waiting compare must notice that and end by
    // itself, as no cancel is sent here.
    EXPECT_TRUE(other->OnDeviceMessage(serialtest::MakeReply(HOST_CMD_TRACE_301, bad.HeaderReply())));
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_SEARCH_FAILED) > 0; }, 30000));
    EXPECT_TRUE(rec.Last(WM_TRACE_SEARCH_FAILED)->hasText);
    EXPECT_FALSE(rec.Last(WM_TRACE_SEARCH_FAILED)->text.empty());
    EXPECT_EQ(rec.Count(WM_TRACE_COMPARE_RESULT), 0);
}

TEST_F(SerialSearch, ASecondTraceClosedWhileTheCompareRunsEndsIt)
{
    OpenBig();
    auto other = std::make_shared<CSerialTrace>(&rec.bus);
    // Needs its own file name, since the fixture's trace is still reading big.str.
    OpenBig(other, "other.str");
    ASSERT_TRUE(trace->StartSearch(Request(CSerialTraceSearch::kCompare, RequestBytes(0, false, false).bytes,
                                           other)));
    // Progress shows that the compare is reading both traces and no longer waiting for a load, so
    // the close below hits it in the middle of its work.
    ASSERT_TRUE(WaitFor(rec, [&] {
        const Note* p = rec.Last(WM_TRACE_SEARCH_PROGRESS);
        return p && p->wParam >= 1;
    }, 60000));
    // Its document closes it: the worker ends and lets go of its file.
    other->GetCache().Shutdown();
    other.reset();
    ASSERT_TRUE(WaitFor(rec, [&] { return Ends() > 0; }, 60000));
    ASSERT_TRUE(WaitFor(rec, [&] { return !trace->GetCache().HasSearchJob(); }, 60000));
    EXPECT_EQ(rec.Count(WM_TRACE_COMPARE_RESULT), 0);
    // The compare must end as a failure with a text, and once; a compare result here would claim
    // that the traces had been compared to the end.
    ASSERT_EQ(rec.Count(WM_TRACE_SEARCH_FAILED), 1);
    EXPECT_TRUE(rec.Last(WM_TRACE_SEARCH_FAILED)->hasText);
}
