// The memory self test's rules: tests chosen per board, debug greying, the
// start payload, the result reader and texts, the answers and the progress.
#include "comm/SelfTestRules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using selftest::Board;
using selftest::Entry;

// Baseline board for the tests below. Each case copies it and changes only the fields it is about,
// so a difference in the expected list can be traced to those fields.
Board Pci() {
    Board b;
    b.product = 0;
    b.bus = 0;
    b.periodPs = 30000;
    b.carrierId = 3;
    return b;
}

// Vector equality also checks the order and the number of entries. An entry holds the same three
// numbers that open a result payload: {6, 4, 3} is the test that ResultTextsOfEveryCode names
// Analyzer Trace 1 with Random data.
TEST(SelfTestRules, NormalModeEntriesPerBoard) {
    struct Case { const char* name; Board board; std::vector<Entry> entries; };
    // The expected list for this board has none of the entries of kind 3 or 8. Sub number 5
    // appears right after 4, and 3 is gone.
    Board xmc = Pci();
    xmc.product = 6;
    xmc.bus = 4;
    xmc.periodPs = 4000;
    // A period of 0 and one of 1000001 ps, just over a microsecond, must both give the analyzer
    // list alone, while the baseline's 30000 ps keeps the three entries before it.
    Board noClock = Pci();
    noClock.periodPs = 0;
    Board slowClock = Pci();
    slowClock.periodPs = 1000001;
    Board e2 = Pci();
    e2.carrierId = 5;
    // Unlike a missing clock, which removes all three leading entries, this switch removes {3, 6,
    // 3} and {3, 7, 3} but leaves {8, 0, 3} in place.
    Board noExerciser = Pci();
    noExerciser.exerciserEnabled = false;
    Board vme = Pci();
    vme.product = 3;
    vme.bus = 2;
    const std::vector<Entry> analyzer = {{6, 4, 3}, {6, 2, 3}, {6, 3, 3}, {6, 1, 3}};
    const Case cases[] = {
        {"PCI", Pci(), {{3, 6, 3}, {8, 0, 3}, {3, 7, 3}, {6, 4, 3}, {6, 2, 3}, {6, 3, 3}, {6, 1, 3}}},
        {"XMC", xmc, {{6, 4, 3}, {6, 5, 3}, {6, 2, 3}, {6, 1, 3}}},
        {"no clock", noClock, analyzer},
        {"slow clock", slowClock, analyzer},
        {"E2 image", e2, analyzer},
        {"no exerciser", noExerciser, {{8, 0, 3}, {6, 4, 3}, {6, 2, 3}, {6, 3, 3}, {6, 1, 3}}},
        {"VME", vme, {{3, 6, 3}, {6, 4, 3}, {6, 2, 3}, {6, 3, 3}, {6, 1, 3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(selftest::NormalModeEntries(c.board), c.entries) << c.name;
}

TEST(SelfTestRules, DebugGreying) {
    // Greyed areas (root, area) per board, every other area available.
    struct Case { const char* name; Board board; std::vector<std::pair<int, int>> greyed; };
    // Here the exerciser is taken away through flags, with exerciserEnabled left as the baseline
    // has it, so the greying has to follow from flags and bus.
    Board vmeNoExer = Pci();
    vmeNoExer.bus = 2;
    vmeNoExer.flags = 4;
    Board pcie = Pci();
    pcie.bus = 4;
    pcie.product = 6;
    Board e2 = Pci();
    e2.carrierId = 5;
    Board noClock = Pci();
    noClock.periodPs = 0;
    const Case cases[] = {
        {"PCI", Pci(), {{1, 4}}},
        {"VME without exerciser", vmeNoExer, {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 4}}},
        {"PCIe", pcie, {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 6}}},
        {"E2", e2, {{1, 2}, {1, 4}}},
        {"no clock", noClock, {{1, 0}, {1, 1}, {1, 2}, {1, 4}}},
    };
    // Every area of every root is asked, so an area greyed by mistake fails the case just as a
    // missing one does. The loops run by root and then by area, so the expected pairs must be
    // listed in that order.
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> greyed;
        for (int t = 0; t < selftest::kRoots; ++t)
            for (int a = 0; a < selftest::kAreasPerRoot[t]; ++a)
                if (selftest::DebugAreaGreyed(c.board, t, a)) greyed.emplace_back(t, a);
        EXPECT_EQ(greyed, c.greyed) << c.name;
    }
}

// The payload is a run of 32-bit words: a header of four, then three per entry. Two entries give 4
// + 2 * 3 = 10 words, or 40 bytes. The header starts with the entry count, then the second
// argument, and ends with the flag as 1 or 0. An empty list still yields the 16 header bytes.
TEST(SelfTestRules, StartPayloadHeaderThenEntries) {
    const auto p = selftest::BuildStartPayload({{3, 6, 3}, {8, 0, 1}}, 7, true);
    const std::uint32_t expected[] = {2, 7, 1, 1, 3, 6, 3, 8, 0, 1};
    ASSERT_EQ(p.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(p.data(), expected, sizeof expected), 0);
    const auto empty = selftest::BuildStartPayload({}, 1, false);
    const std::uint32_t header[] = {0, 1, 1, 0};
    ASSERT_EQ(empty.size(), sizeof header);
    EXPECT_EQ(std::memcmp(empty.data(), header, sizeof header), 0);
}

// Packs eight words into the 32 bytes ReadResult needs. Callers choose the first four. The rest
// are fixed: count 5, address 1000ABCD, read value 000000FF and written value 12345678, all
// different so that a mixed-up field shows in the texts.
std::vector<std::uint8_t> ResultPayload(std::uint32_t kind, std::uint32_t sub, std::uint32_t code, std::uint32_t result) {
    const std::uint32_t w[8] = {kind, sub, code, result, 5, 0x1000ABCD, 0x000000FF, 0x12345678};
    std::vector<std::uint8_t> p(sizeof w);
    std::memcpy(p.data(), w, sizeof w);
    return p;
}

TEST(SelfTestRules, ResultReaderNeeds32Bytes) {
    const auto p = ResultPayload(6, 4, 3, 1);
    // 31 is one byte short of a full result, so a reader that checked only for the leading words
    // would fail here.
    for (std::size_t length : {std::size_t(0), std::size_t(12), std::size_t(31)})
        EXPECT_FALSE(selftest::ReadResult(p.data(), length)) << length;
    const auto r = selftest::ReadResult(p.data(), 32);
    ASSERT_TRUE(r);
    // The written value is the last word, so checking it shows that the fields are read up to the
    // end of the payload.
    EXPECT_EQ(r->count, 5u);
    EXPECT_EQ(r->written, 0x12345678u);
    EXPECT_FALSE(selftest::ReadResult(nullptr, 32));
}

// Result 1 logs a pass, 2 and 3 are silent, and 4 logs the end with a text that depends on
// errorsSeen. Results 5 to 9 are failures with their own wording, 10 ends silently, and 11 stands
// for a value outside the known range.
TEST(SelfTestRules, ResultTextsOfEveryCode) {
    struct Case { std::uint32_t kind, sub, code, result; bool errorsSeen; int logKind; const char* log; const char* box; };
    const Case cases[] = {
        {6, 4, 3, 1, false, 1, "The RAM Tests   / Analyzer Trace 1       / Random          passed", ""},
        {6, 4, 3, 2, false, 0, "", ""},
        {6, 4, 3, 3, false, 0, "", ""},
        {6, 4, 3, 4, false, 1, "All tests completed successfully", ""},
        {6, 4, 3, 4, true, 1, "All tests completed , errors occured", ""},
        {2, 0, 1, 5, false, 2,
         "The Flash Tests / Exerciser / Walking Zero    failed in Address: 1000ABCD Written Value: 12345678 Read Value: 000000FF",
         "The Flash Tests / Exerciser / Walking Zero    failed\nAddress: 1000ABCD\nWritten Value: 12345678\nRead Value: 000000FF\n"},
        {5, 0, 2, 6, false, 2, "The Flash Tests / Analyzer / Walking One     failed writing 12345678 to Address: 1000ABCD",
         "The Flash Tests / Analyzer / Walking One     failed when writing:\nAddress: 1000ABCD\nWritten Value: 12345678\n"},
        {3, 7, 4, 7, false, 2,
         "The RAM Tests   / Exerciser DMA Desriptors : FPGA (verify only) / Address as Data failed reading Address: 1000ABCD",
         "The RAM Tests   / Exerciser DMA Desriptors : FPGA (verify only) / Address as Data failed when reading:\nAddress: 1000ABCD\n"},
        {8, 0, 5, 8, false, 2, "The RAM Tests   / Exerciser DMA Desriptors : CPU / Pattern         general fail",
         "The RAM Tests   / Exerciser DMA Desriptors : CPU / Pattern         general fail"},
        {6, 1, 3, 9, false, 2, "The RAM Tests   / Analyzer Event Counter / Random          failed during initialization",
         "The RAM Tests   / Analyzer Event Counter / Random          failed during initialization"},
        {6, 1, 3, 10, false, 0, "", ""},
        {99, 9, 3, 11, false, 2,   // unknown pair: area 0 of RAM
         "The RAM Tests   / Exerciser Target / Random          returned message HOST_CMD_MEM_SELF_TEST_RESULT with invalid result",
         "The RAM Tests   / Exerciser Target / Random          returned message HOST_CMD_MEM_SELF_TEST_RESULT with invalid result"},
    };
    for (const Case& c : cases) {
        const auto p = ResultPayload(c.kind, c.sub, c.code, c.result);
        // The optional is dereferenced unchecked because ResultPayload builds a full 32 bytes.
        const selftest::Outcome o = selftest::Describe(*selftest::ReadResult(p.data(), p.size()), c.errorsSeen);
        EXPECT_EQ(o.logKind, c.logKind) << c.result;
        EXPECT_EQ(o.logText, c.log) << c.result;
        EXPECT_EQ(o.boxText, c.box) << c.result;
        // The flags are worked out from the result number instead of being listed per case: 5 to 9
        // and 11 are failures, 4 and 10 finish the run, 2 and 3 start a test.
        EXPECT_EQ(o.failure, c.result >= 5 && c.result != 10) << c.result;
        EXPECT_EQ(o.finish, c.result == 4 || c.result == 10) << c.result;
        EXPECT_EQ(o.startsTest, c.result == 2 || c.result == 3) << c.result;
    }
    // A test code outside the table reads nothing outside it and is named
    // by its code, the largest codes included (found by fuzzing: code
    // 80000000h overflowed the test index).
    struct Unknown { std::uint32_t code; const char* name; };
    // The cases above cover codes 1 to 5, so 0 and 6 are the nearest neighbours on either side.
    // Result 8 is used because its text has no address or values after the test name.
    for (const Unknown& u : {Unknown{0, "Test 0"}, Unknown{6, "Test 6"}, Unknown{0x80000000u, "Test 2147483648"},
                             Unknown{0x80000001u, "Test 2147483649"}, Unknown{0xFFFFFFFFu, "Test 4294967295"}}) {
        const auto p = ResultPayload(6, 4, u.code, 8);
        const selftest::Result r = *selftest::ReadResult(p.data(), p.size());
        EXPECT_EQ(selftest::Describe(r, false).logText,
                  std::string("The RAM Tests   / Analyzer Trace 1       / ") + u.name + " general fail")
            << u.code;
        // The located index must have no label either, which is why the text falls back to the
        // number.
        EXPECT_EQ(selftest::TestLabel(selftest::Locate(r).test), nullptr) << u.code;
    }
}

// Only continue and skip have an automatic answer; stop yields an empty optional.
TEST(SelfTestRules, AnswersAndProgress) {
    EXPECT_EQ(selftest::AutomaticAnswer(selftest::kContinueOnErrors), 2u);
    EXPECT_EQ(selftest::AutomaticAnswer(selftest::kSkipOnErrors), 4u);
    EXPECT_FALSE(selftest::AutomaticAnswer(selftest::kStopOnErrors));
    const std::uint32_t w[3] = {2, 30, 60};
    const auto* b = reinterpret_cast<const std::uint8_t*>(w);
    // The length must be exactly 12 bytes, three words: 8 is too short and 16 too long. The
    // refusal of 16 has to rest on the length alone, as the array ends at 12.
    EXPECT_FALSE(selftest::ReadProgress(b, 8));
    EXPECT_FALSE(selftest::ReadProgress(b, 16));
    const auto progress = selftest::ReadProgress(b, 12);
    ASSERT_TRUE(progress);
    struct Case { std::uint32_t done, total; int percent; };
    // A total of 0 counts as finished, which avoids a division by zero, and 7 of 3 is capped at
    // 100. For the largest values, done * 100 would wrap in 32 bits and give 0 percent, so the
    // product needs a wider type.
    for (const Case& c : {Case{30, 60, 50}, Case{0, 0, 100}, Case{5, 0, 100}, Case{0xFFFFFFFF, 0xFFFFFFFF, 100},
                          Case{7, 3, 100}, Case{1, 3, 33}})
        EXPECT_EQ(selftest::ProgressPercent({2, c.done, c.total}), c.percent) << c.done << "/" << c.total;
}

} // namespace
