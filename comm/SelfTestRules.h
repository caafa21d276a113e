#pragma once
// The rules of the memory self test: the test tree's fixed table, the tests
// chosen for a board in normal mode and the areas greyed in debug mode, the
// start payload, the reader of a result reply and its texts, the answer to a
// failure and the progress text. No widgets here; the dialog applies them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selftest {

inline constexpr int kRoots = 2;
inline constexpr int kTests = 5;
inline constexpr int kAreasPerRoot[kRoots] = {2, 8};

struct Area {
    const char* label;
    std::uint32_t kind;
    std::uint32_t subKind;
};

const char* RootLabel(int root);                    // "Flash Tests", "RAM Tests  "
const Area* AreaOf(int root, int area);             // null outside the table
const char* TestLabel(int test);                    // "Walking Zero   " ...; null outside 0-4
inline std::uint32_t TestCode(int test) { return static_cast<std::uint32_t>(test + 1); }

// What the tree rules read of the board record.
struct Board {
    std::int32_t product = 0;
    std::uint32_t flags = 0;
    std::int32_t bus = 0;
    std::uint32_t periodPs = 0;
    std::int32_t carrierId = 0;
    bool exerciserEnabled = true;
};

// Normal mode: whether the test starts checked.
bool NormalModeChecked(const Board& board, int root, int area, int test);
// Debug mode: whether the area is unavailable.
bool DebugAreaGreyed(const Board& board, int root, int area);

struct Entry {
    std::uint32_t kind, subKind, code;
    bool operator==(const Entry&) const = default;
};
// The HOST_CMD_MEM_SELF_TEST_START payload: n, repeat, 1, verify only, then the entries.
std::vector<std::uint8_t> BuildStartPayload(const std::vector<Entry>& entries, std::uint32_t repeat, bool verifyOnly);
// The entries of normal mode for a board, in tree order.
std::vector<Entry> NormalModeEntries(const Board& board);

struct Result {
    std::uint32_t kind, subKind, code, result, count, address, read, written;
};
// nullopt for a payload shorter than 32 bytes.
std::optional<Result> ReadResult(const std::uint8_t* payload, std::size_t length);

// Root, area and test of a result: Flash for kinds 2 and 5, the area from the
// table read backwards (0 when unknown), the test from code - 1 (outside
// 0-4 for code 0 and codes past the tests; such a test is named "Test <code>").
struct Place { int root, area, test; };
Place Locate(const Result& result);
// "<root> / <area> / <test>" parts of a place.
std::array<std::string, 3> PlaceNames(const Place& place);

struct Outcome {
    int logKind = 0;          // 1 information, 2 error, 0 none
    std::string logText;
    std::string boxText;      // a failure to answer; empty for none
    bool failure = false;     // codes 5-9 and invalid codes
    bool startsTest = false;  // codes 2 and 3
    bool finish = false;      // codes 4 and 10
};
Outcome Describe(const Result& result, bool errorsSeen);

// Error handling choices (radio order) and the stop instructions of HOST_CMD_MEM_SELF_TEST_STOP.
enum ErrorHandling { kStopOnErrors = 0, kContinueOnErrors = 1, kSkipOnErrors = 2 };
enum Instruction : std::uint32_t { kStop = 0, kContinue = 1, kContinueAll = 2, kSkip = 3, kSkipAll = 4 };
// The instruction sent at once for a failure; nullopt when the box asks (or,
// after an all-errors answer under "Stop on errors", nothing is sent).
std::optional<std::uint32_t> AutomaticAnswer(int errorHandling);

// A HOST_CMD_PROGRESS payload: kind, done, total.
struct Progress { std::uint32_t kind, done, total; };
std::optional<Progress> ReadProgress(const std::uint8_t* payload, std::size_t length);   // exactly 12 bytes
// done * 100 / total, 100 for a total of 0, at most 100.
int ProgressPercent(const Progress& progress);

} // namespace selftest
