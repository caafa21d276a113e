#pragma once
// The report record of a compliance run: the answers of the check list
// that the check functions and the tests fill in, written out as the
// run's HTML report.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace compliance {

// Check-list answers.
enum Answer : int { kYes = 0, kNo = 1, kNotApplicable = 2 };

// One test's entry of the check list.
struct CompCheckTestResult {
    int Result = kYes;
    std::string Comment;
    bool InScope = false;
    bool Run = false;
};

// A row of the command or status register table.
struct CompCheckRegisterRow {
    int combined = kNotApplicable;
    int target = kNotApplicable;
    int master = kNotApplicable;
};

// The rows of the configuration header table, in the order of the header.
enum ConfigHeaderRow : int {
    kRowVendorId, kRowDeviceId, kRowCommand, kRowStatus, kRowRevisionId, kRowClassCode, kRowCacheLineSize,
    kRowLatencyTimer, kRowHeaderType, kRowBist, kRowBars, kRowCardbusCis, kRowSubsystemVendorId, kRowSubsystemId,
    kRowExpansionRom, kRowCapabilitiesPointer, kRowReserved, kRowInterruptLine, kRowInterruptPin, kRowMinGnt,
    kRowMaxLat, kConfigHeaderRows
};

struct CompCheckReport {
    std::string vendor;    // "0x%X %s" of the vendor ID and name
    std::string device;    // the same of the device
    std::uint32_t functionNo = 0;
    bool IsInitiator = false;
    std::array<int, kConfigHeaderRows> configHeader{};
    bool configHeaderRun = false;   // the header check ran (Table 1)
    std::array<CompCheckRegisterRow, 12> command{};
    int commandRows = 0;
    std::array<CompCheckRegisterRow, 13> status{};
    int statusRows = 0;
    std::vector<CompCheckTestResult> tests;   // by catalogue index
};

} // namespace compliance
