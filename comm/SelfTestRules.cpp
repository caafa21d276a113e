/*
 * Holds the rules of the memory self-test: which tests a board gets, how the start request is laid
 * out, and what each reply means. On the way out, NormalModeEntries filters the area tables
 * through NormalModeChecked, and BuildStartPayload packs the chosen entries. On the way back,
 * ReadResult unpacks a reply and Describe turns it into log and box text, using Locate and
 * PlaceNames to find the labels. The functions keep no state between calls; what they share are
 * the constant tables, whose order defines the area and test indexes.
 */
#include "comm/SelfTestRules.h"

#include "platform/Text.h"

#include <cstring>

namespace selftest {
namespace {

constexpr const char* kRootLabels[kRoots] = {"Flash Tests", "RAM Tests  "};
// Kinds 2 and 5 appear only in this table, which Locate relies on to pick the root.
constexpr Area kFlashAreas[] = {{"Exerciser", 2, 0}, {"Analyzer", 5, 0}};
// The position here is the area number tested in NormalModeChecked and DebugAreaGreyed, so
// reordering rows would apply their rules to the wrong areas. Kinds repeat, so only kind and
// subKind together identify a row.
constexpr Area kRamAreas[] = {{"Exerciser Target", 3, 6},
                              {"Exerciser DMA Desriptors : CPU", 8, 0},
                              {"Exerciser DMA Desriptors : FPGA (verify only)", 3, 7},
                              {"Analyzer Trace 1      ", 6, 4},
                              {"Analyzer Trace 2      ", 6, 5},
                              {"Analyzer Sequencer    ", 6, 2},
                              {"Analyzer Trigger      ", 6, 3},
                              {"Analyzer Event Counter", 6, 1}};
constexpr const char* kTestLabels[kTests] = {"Walking Zero   ", "Walking One    ", "Random         ",
                                             "Address as Data", "Pattern        "};

bool NoExerciserBoard(const Board& b) {
    return b.bus == 3 || (b.bus == 2 && (b.flags & 4u)) || b.product > 5;
}
// A period of 1000000 still counts as a clock; 0 and 1000001 do not.
bool NoClock(const Board& b) { return b.periodPs == 0 || b.periodPs > 1000000; }

// Copies the value in the host's byte order, as GetU32 does when reading. memcpy also works at
// unaligned positions.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, 4);
}
std::uint32_t GetU32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

const char* RootLabel(int root) { return root >= 0 && root < kRoots ? kRootLabels[root] : nullptr; }

const Area* AreaOf(int root, int area) {
    if (root == 0 && area >= 0 && area < kAreasPerRoot[0]) return &kFlashAreas[area];
    if (root == 1 && area >= 0 && area < kAreasPerRoot[1]) return &kRamAreas[area];
    return nullptr;
}

const char* TestLabel(int test) { return test >= 0 && test < kTests ? kTestLabels[test] : nullptr; }

// Normal mode runs just the "Random" test on RAM areas, and the board then removes areas. Bus 3
// drops 0 to 2 as lacking an exerciser and 4 because the bus is not 4, which leaves 3, 5, 6 and 7.
bool NormalModeChecked(const Board& b, int root, int c, int test) {
    if (root != 1 || test != 2) return false;
    if (!b.exerciserEnabled && (c == 0 || c == 2)) return false;
    if (c <= 2 && NoExerciserBoard(b)) return false;
    if (b.bus == 2 && (c == 1 || c == 2)) return false;
    if (b.bus == 4 && c == 6) return false;
    if (b.carrierId == 5 && c <= 2) return false;
    if (NoClock(b) && c <= 2) return false;
    if (b.bus != 4 && c == 4) return false;
    return true;
}

// Works on whole areas, so no test index is needed, and exerciserEnabled plays no part here.
bool DebugAreaGreyed(const Board& b, int t, int c) {
    if (NoExerciserBoard(b) && ((t == 0 && c == 0) || (t == 1 && c <= 2))) return true;
    if (b.bus == 2 && t == 1 && (c == 1 || c == 2)) return true;
    if (b.carrierId == 5 && t == 1 && c == 2) return true;
    if (b.bus == 4 && t == 1 && c == 6) return true;
    if (NoClock(b) && t == 1 && c <= 2) return true;
    // Needs no check of t, since the flash root has no area 4.
    if (b.bus != 4 && c == 4) return true;
    return false;
}

std::vector<std::uint8_t> BuildStartPayload(const std::vector<Entry>& entries, std::uint32_t repeat, bool verifyOnly) {
    std::vector<std::uint8_t> out;
    // Four header words and three words per entry: two entries take 16 + 24 = 40 bytes.
    out.reserve(16 + 12 * entries.size());
    PutU32(out, static_cast<std::uint32_t>(entries.size()));
    PutU32(out, repeat);
    PutU32(out, 1);
    PutU32(out, verifyOnly ? 1 : 0);
    for (const Entry& e : entries) {
        PutU32(out, e.kind);
        PutU32(out, e.subKind);
        PutU32(out, e.code);
    }
    return out;
}

std::vector<Entry> NormalModeEntries(const Board& board) {
    std::vector<Entry> entries;
    for (int t = 0; t < kRoots; ++t)
        for (int c = 0; c < kAreasPerRoot[t]; ++c)
            for (int i = 0; i < kTests; ++i)
                if (NormalModeChecked(board, t, c, i)) {
                    // Cannot be null, because the loops stay within the limits that AreaOf checks.
                    const Area* a = AreaOf(t, c);
                    entries.push_back({a->kind, a->subKind, TestCode(i)});
                }
    return entries;
}

std::optional<Result> ReadResult(const std::uint8_t* p, std::size_t length) {
    // Eight words are needed. A longer reply is accepted and its tail ignored, unlike
    // ReadProgress, which wants the exact length.
    if (!p || length < 32) return std::nullopt;
    return Result{GetU32(p), GetU32(p + 4), GetU32(p + 8), GetU32(p + 12),
                  GetU32(p + 16), GetU32(p + 20), GetU32(p + 24), GetU32(p + 28)};
}

// The result always names an existing root and area, which PlaceNames depends on. Kind 6 with
// subKind 2 gives root 1, area 5; a pair that is in no row falls back to area 0 of its root.
Place Locate(const Result& r) {
    Place place{};
    place.root = r.kind == 2 || r.kind == 5 ? 0 : 1;
    place.area = 0;
    for (int c = kAreasPerRoot[place.root] - 1; c >= 0; --c) {
        const Area* a = AreaOf(place.root, c);
        if (a->kind == r.kind && a->subKind == r.subKind) {
            place.area = c;
            break;
        }
    }
    // Code 0 and codes past the tests name no test; the subtraction wraps
    // as unsigned, so no code overflows.
    place.test = static_cast<int>(r.code - 1u);
    return place;
}

// Root and area must be valid, as Locate guarantees, since their labels are used without a null
// check. The test may be unknown: -1, from code 0, becomes "Test 0".
std::array<std::string, 3> PlaceNames(const Place& p) {
    const char* test = TestLabel(p.test);
    // An unknown test is named by its code (test + 1, taken as unsigned as the reply's word).
    return {RootLabel(p.root), AreaOf(p.root, p.area)->label,
            test ? test : plat::Format("Test %u", static_cast<unsigned>(p.test) + 1u)};
}

Outcome Describe(const Result& r, bool errorsSeen) {
    const std::array<std::string, 3> n = PlaceNames(Locate(r));
    // These pointers refer to the strings in n, so n has to outlive all the formatting below.
    const char *a = n[0].c_str(), *b = n[1].c_str(), *c = n[2].c_str();
    Outcome o;
    switch (r.result) {
    case 1:
        o.logKind = 1;
        o.logText = plat::Format("The %s / %s / %s passed", a, b, c);
        break;
    case 2:
    case 3:
        o.startsTest = true;
        break;
    case 4:
        o.logKind = 1;
        // Earlier failures are not remembered here; the caller has to track them and pass
        // errorsSeen.
        o.logText = plat::Format("All tests completed %s", errorsSeen ? ", errors occured" : "successfully");
        o.finish = true;
        break;
    case 5:
        o.logText = plat::Format("The %s / %s / %s failed in Address: %08X Written Value: %08X Read Value: %08X", a, b,
                                 c, r.address, r.written, r.read);
        o.boxText = plat::Format("The %s / %s / %s failed\nAddress: %08X\nWritten Value: %08X\nRead Value: %08X\n", a,
                                 b, c, r.address, r.written, r.read);
        break;
    case 6:
        o.logText = plat::Format("The %s / %s / %s failed writing %08x to Address: %08X", a, b, c, r.written, r.address);
        o.boxText = plat::Format("The %s / %s / %s failed when writing:\nAddress: %08X\nWritten Value: %08X\n", a, b, c,
                                 r.address, r.written);
        break;
    case 7:
        o.logText = plat::Format("The %s / %s / %s failed reading Address: %08X", a, b, c, r.address);
        o.boxText = plat::Format("The %s / %s / %s failed when reading:\nAddress: %08X\n", a, b, c, r.address);
        break;
    case 8:
        o.logText = o.boxText = plat::Format("The %s / %s / %s general fail", a, b, c);
        break;
    case 9:
        o.logText = o.boxText = plat::Format("The %s / %s / %s failed during initialization", a, b, c);
        break;
    case 10:
        // Ends the run without any text, unlike result 4, which also logs a summary.
        o.finish = true;
        break;
    default:
        o.logText = o.boxText =
            plat::Format("The %s / %s / %s returned message HOST_CMD_MEM_SELF_TEST_RESULT with invalid result", a, b, c);
        break;
    }
    // Box text is what marks a failure, so a new failing case has to set it; with log text alone
    // it would not be counted as one.
    if (!o.boxText.empty()) {
        o.failure = true;
        o.logKind = 2;
    }
    return o;
}

std::optional<std::uint32_t> AutomaticAnswer(int errorHandling) {
    // Only these two settings answer a failure by themselves; any other value returns no answer.
    if (errorHandling == kContinueOnErrors) return kContinueAll;
    if (errorHandling == kSkipOnErrors) return kSkipAll;
    return std::nullopt;
}

std::optional<Progress> ReadProgress(const std::uint8_t* p, std::size_t length) {
    if (!p || length != 12) return std::nullopt;
    return Progress{GetU32(p), GetU32(p + 4), GetU32(p + 8)};
}

int ProgressPercent(const Progress& p) {
    // An empty total counts as complete, which also avoids dividing by zero.
    if (p.total == 0) return 100;
    // Widened first because done * 100 can exceed 32 bits: 50,000,000 gives 5,000,000,000. The
    // division rounds down, so 199 of 200 is 99, and 300 of 200 is capped at 100.
    const std::uint64_t percent = std::uint64_t(p.done) * 100 / p.total;
    return percent > 100 ? 100 : static_cast<int>(percent);
}

} // namespace selftest
