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
    int Result = kNotApplicable;
    std::string Comment;
    bool InScope = false;
    bool Run = false;
};

// A row of the command or status register table.
struct CompCheckRegisterRow {
    int combined = kNo;
    int target = kNo;
    int master = kNo;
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
    bool IncludesArbiter = false;
    std::array<int, kConfigHeaderRows> configHeader{kNotApplicable, kNotApplicable, kNotApplicable, kNotApplicable,
                                                    kNotApplicable, kNotApplicable, kNotApplicable, kNotApplicable,
                                                    kNotApplicable, kNotApplicable, kNotApplicable, kNotApplicable,
                                                    kNotApplicable, kNotApplicable, kNotApplicable, kNotApplicable,
                                                    kNotApplicable, kNotApplicable, kNotApplicable, kNotApplicable,
                                                    kNotApplicable};
    bool configHeaderRun = false;   // the header check ran (Table 1)
    std::array<CompCheckRegisterRow, 12> command{};
    int commandRows = 0;
    std::array<CompCheckRegisterRow, 13> status{};
    int statusRows = 0;
    std::vector<CompCheckTestResult> tests = std::vector<CompCheckTestResult>(703);   // by catalogue index
};

// The report as "CompTestResult.htm": the check list of a PCI or PCI-X run
// for a revision (0 2.2, 1 2.3, 2 3.0), generated at the local time given.
std::string BuildHtmlReport(const CompCheckReport& report, bool pcix, int specRevision, std::int64_t generated);
// Writes it as windows-1252 to a temporary name renamed over path when
// complete; false (nothing written) for an empty path or a failed write.
bool WriteHtmlReport(const std::string& path, const CompCheckReport& report, bool pcix, int specRevision,
                     std::int64_t generated);

} // namespace compliance
