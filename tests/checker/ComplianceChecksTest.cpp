// The check functions of the check list (FUNC_CO0, FUNC_CO6, FUNC_CO10,
// FUNC_CO15C, FUNC_DC0, FUNC_DS0): the answers they write into the run's
// report and the texts they leave. Expected rows are written out by hand.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceReport.h"

#include "ComplianceTestHost.h"
#include "ScriptTempFolder.h"
#include "model/pcie/CPCIePayloadFieldDefinition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace compliance;
using checker_test::FakeFrame;
using checker_test::TestHost;

namespace checks_test {

// Short forms keep the expected rows below readable as tables. N is a real No, while A says that
// the question does not apply.
constexpr int Y = kYes, N = kNo, A = kNotApplicable;

// Gives each test an executer of its own with an empty report. A test sets the register through
// Values, calls one check function and then compares the rows which that function wrote into the
// report.
class Checks : public ::testing::Test {
protected:
    Checks() : executer_(host_)
    {
        // The rows start at -1, a value that none of the expected answers uses, so a test can tell
        // an answered row from an untouched one. The executer takes over the report, and tests
        // reach it only through Report().
        auto report = std::make_unique<CompCheckReport>();
        report->configHeader.fill(-1);
        executer_.SetReport(std::move(report));
    }
    // Needs a report in the executer: after SetReport(nullptr) this would dereference a null
    // pointer.
    CompCheckReport& Report() { return *executer_.GetReport(); }
    // Collects the answers in the order asked for, so several rows can be compared with one
    // literal.
    std::vector<int> Header(std::initializer_list<int> rows)
    {
        std::vector<int> out;
        for (int r : rows)
            out.push_back(Report().configHeader[static_cast<std::size_t>(r)]);
        return out;
    }
    // Each row comes out as combined, target, master. The table holds 12 rows, so n must not be
    // larger than that.
    std::vector<std::vector<int>> Rows(const std::array<CompCheckRegisterRow, 12>& t, int n) const
    {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < n; ++i)
            out.push_back({t[static_cast<std::size_t>(i)].combined, t[static_cast<std::size_t>(i)].target,
                           t[static_cast<std::size_t>(i)].master});
        return out;
    }
    // Takes the number of rows from the report itself, so a wrong row count fails the comparison
    // just as a wrong answer does.
    std::vector<std::vector<int>> StatusRows() const
    {
        std::vector<std::vector<int>> out;
        const CompCheckReport& r = *executer_.GetReport();
        for (int i = 0; i < r.statusRows; ++i)
            out.push_back({r.status[static_cast<std::size_t>(i)].combined, r.status[static_cast<std::size_t>(i)].target,
                           r.status[static_cast<std::size_t>(i)].master});
        return out;
    }
    // Sets three consecutive script variables, the input of the check functions. For
    // CheckConfigHeader they are the register's value, whether it is present (0 is absent) and its
    // offset. All three are written each time, so nothing is left over from an earlier case.
    void Values(std::uint64_t v1, std::uint64_t v2, std::uint64_t v3 = 0)
    {
        executer_.SetVariable(kValue1, v1);
        executer_.SetVariable(kValue1 + 1, v2);
        executer_.SetVariable(kValue1 + 2, v3);
    }

    // The order of these members matters: host_ must be built before executer_, whose constructor
    // receives it.
    FakeFrame frame_;
    TestHost host_;
    CComplianceTestExecuter executer_;
};

} // namespace checks_test

using checks_test::A;
using checks_test::Checks;
using checks_test::N;
using checks_test::Y;

// One configuration register of 32 bits can hold several fields, so one absent register must
// answer No on every row that belongs to its offset and on no other row.
TEST_F(Checks, AnAbsentRegisterAnswersNoOnEveryRowOfItsOffset)
{
    struct Row {
        std::uint32_t offset;
        std::vector<int> rows;
    };
    const std::vector<Row> table = {
        {0x00, {kRowVendorId, kRowDeviceId}},
        {0x04, {kRowCommand, kRowStatus}},
        {0x08, {kRowRevisionId, kRowClassCode}},
        {0x0C, {kRowCacheLineSize, kRowLatencyTimer, kRowHeaderType, kRowBist}},
        {0x18, {kRowBars}},
        {0x28, {kRowCardbusCis}},
        {0x2C, {kRowSubsystemVendorId, kRowSubsystemId}},
        {0x30, {kRowExpansionRom}},
        {0x34, {kRowCapabilitiesPointer, kRowReserved}},
        {0x3C, {kRowInterruptLine, kRowInterruptPin, kRowMinGnt, kRowMaxLat}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.offset);
        // Cleared again for each offset, as the count below would otherwise include the rows of
        // the previous one.
        Report().configHeader.fill(-1);
        // The value is not zero, so the No can only come from the second argument, which marks the
        // register as absent.
        Values(0x12345678, 0, row.offset);
        EXPECT_EQ(executer_.CheckConfigHeader(), 1);
        for (int r : row.rows)
            EXPECT_EQ(Report().configHeader[static_cast<std::size_t>(r)], N) << r;
        // Counts the rows that no longer hold -1. At 0x3C this must be exactly 4, which shows that
        // no foreign row was written.
        int touched = 0;
        for (int a : Report().configHeader)
            touched += a != -1;
        EXPECT_EQ(touched, static_cast<int>(row.rows.size()));
    }
}

// The cases share one report, and each call overwrites only the rows of its own offset. The fields
// are read from the low byte up.
TEST_F(Checks, PresentRegistersAnswerByTheirValues)
{
    Values(0x00800000, 1, 0x0C);   // only bit 23: the multi-function bit of the header type
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowCacheLineSize, kRowLatencyTimer, kRowHeaderType, kRowBist}), (std::vector<int>{A, A, Y, N}));
    Values(0x00030000 | 0x8010, 1, 0x0C);   // header type 3, latency 0x80, cache line 0x10
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowCacheLineSize, kRowLatencyTimer, kRowHeaderType, kRowBist}), (std::vector<int>{Y, Y, N, N}));
    Values(0x00000500, 1, 0x3C);
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowInterruptLine, kRowInterruptPin, kRowMinGnt, kRowMaxLat}), (std::vector<int>{Y, N, A, N}));
    Values(0x010200FF, 1, 0x3C);
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowInterruptLine, kRowInterruptPin, kRowMinGnt, kRowMaxLat}), (std::vector<int>{A, A, Y, Y}));
    // The vendor ID is the low half, and 0xFFFF is invalid there. The device ID 0x1234 is judged
    // separately.
    Values(0x1234FFFF, 1, 0x00);
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowVendorId, kRowDeviceId}), (std::vector<int>{N, Y}));
    // A present register that reads zero is answered as not applicable here, unlike an absent one,
    // which gives No.
    Values(0, 1, 0x30);
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowExpansionRom}), (std::vector<int>{A}));
    // The same zero is a No for the pointer but a Yes for the reserved part, which has to read as
    // zero.
    Values(0, 1, 0x34);
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowCapabilitiesPointer, kRowReserved}), (std::vector<int>{N, Y}));
    // 0x14 is the second base address register; it answers on the same single row as 0x18 above.
    Values(1, 1, 0x14);
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowBars}), (std::vector<int>{A}));
    // The register values stay as they were, so the change from not applicable to Yes comes from
    // the flags alone.
    executer_.SetIutFlags(false, true, false);
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowBars}), (std::vector<int>{Y}));
    // Without a report the table functions only answer 1.
    executer_.SetReport(nullptr);
    // From here on only return values can be checked, since Report() and Header() need a report.
    EXPECT_EQ(executer_.CheckConfigHeader(), 1);
    EXPECT_EQ(executer_.CheckCommandRegister(), 1);
    EXPECT_EQ(executer_.CheckStatusRegister(), 1);
}

TEST_F(Checks, VendorIdsAreLookedUpInTheNameFile)
{
    checker_test::ScriptTempFolder folder;
    {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the first lookup.
        std::ofstream(folder.Root() + "pcivendors.ini") << "[PCIVendors]\n8086=Acme\n";
    }
    CPCIePayloadFieldDefinition::SetNameFileFolder(folder.Root());
    // Only the low half, 0x8086, is looked up; the device ID above it plays no part.
    Values(0x12348086, 0);
    EXPECT_EQ(executer_.CheckVendorId(), 1);
    Values(0x0ABC, 0);
    EXPECT_EQ(executer_.CheckVendorId(), 0);
    EXPECT_EQ(executer_.GetFailText(), "Vendor ID 0xABC is not a number allocated by the PCI SIG");
    // 0xFFFF gets a message of its own instead of the one for an unlisted number.
    Values(0xFFFF, 0);
    EXPECT_EQ(executer_.CheckVendorId(), 0);
    EXPECT_EQ(executer_.GetFailText(), "Vendor ID 0xFFFF is an invalid value for Vendor ID");
    // The folder is set for the whole class, not for one object, so it is reset for tests that run
    // later in the same process.
    CPCIePayloadFieldDefinition::SetNameFileFolder("");
}

TEST_F(Checks, ClassCodesAreNamedFromTheTable)
{
    // The class code is the upper three bytes, here base 0x01, sub-class 0x06 and interface 0x01.
    // The lowest byte is the revision ID.
    Values(0x01060100, 0);
    EXPECT_EQ(executer_.CheckClassCode(), 0);   // no configuration space read yet
    EXPECT_EQ(executer_.GetFailText(), "Illegal Class Code, Base Class: 0xFF, Sub-Class: 0x0, Prog. I/F: 0x0");
    // The bytes are all zero, yet the next call passes with base class 1: the space has to be
    // there, but the code comes from the variable.
    executer_.SetConfigSpaceSaved(std::vector<std::uint8_t>(256));
    EXPECT_EQ(executer_.CheckClassCode(), 1);
    EXPECT_EQ(executer_.GetPassText(),
              "Base Class: 0x1 (Mass Storage Controller), Sub-Class: 0x6 (Serial ATA), Prog. I/F: 0x1 (AHCI 1.0 "
              "interface)");
    // Interface 0 has no name here, so the text ends after the number without brackets.
    Values(0x11800000, 0);
    EXPECT_EQ(executer_.CheckClassCode(), 1);
    EXPECT_EQ(executer_.GetPassText(), "Base Class: 0x11 (Signal Processing), Sub-Class: 0x80 (Other), Prog. I/F: 0x0");
    Values(0x12345600, 0);
    EXPECT_EQ(executer_.CheckClassCode(), 0);
    EXPECT_EQ(executer_.GetFailText(), "Illegal Class Code, Base Class: 0x12, Sub-Class: 0x34, Prog. I/F: 0x56");
    // Through FUNC_CO0 at 0x08 the texts are emptied afterwards.
    Values(0x01060100, 1, 0x08);
    executer_.CheckConfigHeader();
    EXPECT_EQ(Header({kRowRevisionId, kRowClassCode}), (std::vector<int>{Y, Y}));
    EXPECT_EQ(executer_.GetPassText(), "");
}

TEST_F(Checks, CapabilityListsAreNamedByRevision)
{
    // Each capability is an ID byte followed by the offset of the next one. Two chains are laid
    // out: 0x40 to 0x50, ended by a zero pointer, and 0x60 to 0x70 to 0x80, which leads back to
    // 0x60.
    std::vector<std::uint8_t> space(256);
    space[0x40] = 0x01;
    space[0x41] = 0x50;
    space[0x50] = 0x05;
    space[0x51] = 0x00;
    space[0x60] = 19;
    space[0x61] = 0x70;
    space[0x70] = 14;
    space[0x71] = 0x80;
    space[0x80] = 17;
    space[0x81] = 0x60;   // back to the first: the walk ends
    executer_.SetConfigSpaceSaved(space);
    Values(0, 0);
    EXPECT_EQ(executer_.CheckCapabilityList(), 0);
    Values(0x43, 0);   // the low bits are cleared
    EXPECT_EQ(executer_.CheckCapabilityList(), 1);
    EXPECT_EQ(executer_.GetPassText(), "0x1 (PCI Power Management Interface), 0x5 (Message Signaled Interrupts)");
    // The IDs 19, 14 and 17 appear as 0x13, 0xE and 0x11. The last two have names only under
    // revision 2, and the first is reserved under all three.
    const std::vector<std::pair<int, std::string>> revisions = {
        {2, "0x13 (Reserved), 0xE (AGP 8x), 0x11 (MSI-X)"},
        {1, "0x13 (Reserved), 0xE (Reserved), 0x11 (Reserved)"},
        {0, "0x13 (Reserved), 0xE (Reserved), 0x11 (Reserved)"}};
    for (const auto& [revision, text] : revisions) {
        executer_.SetSpecRevision(revision);
        Values(0x60, 0);
        EXPECT_EQ(executer_.CheckCapabilityList(), 1);
        EXPECT_EQ(executer_.GetPassText(), text) << revision;
    }
}

// The rows stand in bit order. For this target a set bit gives No, Yes, No and a clear one gives
// not applicable, not applicable, No. 0x0141 sets bits 0, 6 and 8, so exactly those rows hold a
// Yes.
TEST_F(Checks, CommandRegisterRowsOfATarget)
{
    executer_.SetIutFlags(true, false, false);
    Values(0x0141, 0);   // IO space, parity error response, SERR# enable
    EXPECT_EQ(executer_.CheckCommandRegister(), 1);
    const std::vector<std::vector<int>> rows22 = {
        {N, Y, N}, {A, A, N}, {A, A, N}, {A, A, N}, {A, A, N}, {A, A, N},
        {N, Y, N}, {A, A, N}, {N, Y, N}, {A, A, N}, {A, A, N}};
    EXPECT_EQ(Report().commandRows, 11);
    EXPECT_EQ(Rows(Report().command, 11), rows22);
    // 2.3: wait cycle control is No, and Interrupt Disable is a row of its own.
    executer_.SetSpecRevision(1);
    executer_.CheckCommandRegister();
    EXPECT_EQ(Report().commandRows, 12);
    const std::vector<std::vector<int>> rows23 = {
        {N, Y, N}, {A, A, N}, {A, A, N}, {A, A, N}, {A, A, N}, {A, A, N},
        {N, Y, N}, {N, N, N}, {N, Y, N}, {A, A, N}, {A, A, N}, {A, A, N}};
    EXPECT_EQ(Rows(Report().command, 12), rows23);
    executer_.SetSpecRevision(2);
    executer_.CheckCommandRegister();
    EXPECT_EQ(Report().commandRows, 12);
}

TEST_F(Checks, CommandRegisterRowsOfAMasterAndTarget)
{
    executer_.SetIutFlags(false, true, true);
    Values(0x0416, 0);   // memory space, bus master, MWI, fast back-to-back; bit 10 reserved in 2.2
    executer_.CheckCommandRegister();
    // 0x0416 sets bits 1, 2, 4 and 10, and only those rows differ from not applicable. Bit 1 is a
    // Yes for the target, bits 2 and 4 for the master, and the reserved bit 10 is No in all three
    // columns.
    const std::vector<std::vector<int>> rows = {
        {A, A, A}, {N, Y, A}, {N, A, Y}, {A, A, A}, {N, A, Y}, {A, A, A},
        {A, A, A}, {A, A, A}, {A, A, A}, {A, A, A}, {N, N, N}};
    EXPECT_EQ(Rows(Report().command, 11), rows);
}

TEST_F(Checks, StatusRegisterRowsAndTheReservedDevselTiming)
{
    executer_.SetIutFlags(true, false, false);
    // The status register is the upper half of the value. 0x0610 sets bits 4, 9 and 10; bit 4
    // gives the Yes on row 1, and bits 9 and 10 together form the reserved timing.
    Values((0x0610u << 16) | 0x0001, 0);   // DEVSEL 11b, capabilities list
    // The check fails, but it still fills the whole table, which is compared below.
    EXPECT_EQ(executer_.CheckStatusRegister(), 0);
    EXPECT_EQ(executer_.GetFailText(), "DEVSEL Timing (bit 9..10), are set to reserved value 11b");
    const std::vector<std::vector<int>> rows22 = {
        {A, A, N}, {N, Y, N}, {A, A, N}, {A, A, N}, {A, A, N}, {A, A, N},
        {N, N, N}, {N, N, N}, {A, A, N}, {A, A, N}, {N, N, N}, {N, N, N}};
    EXPECT_EQ(StatusRows(), rows22);
    // Medium DEVSEL, 2.3: thirteen rows, the interrupt status second.
    executer_.SetSpecRevision(1);
    // 0x0200 sets only bit 9, so the timing reads 01b and the check passes.
    Values((0x0200u << 16) | 0x0001, 0);
    EXPECT_EQ(executer_.CheckStatusRegister(), 1);
    EXPECT_EQ(Report().statusRows, 13);
    // A master that saw a master abort answers Yes on that row.
    executer_.SetIutFlags(false, false, true);
    // The status half of the value is zero here, so the Yes on row 10 does not come from a status
    // bit in it.
    Values(0x0004, 1);
    EXPECT_EQ(executer_.CheckStatusRegister(), 1);
    EXPECT_EQ(Report().status[10].master, Y);
    EXPECT_EQ(Report().status[11].master, N);
}

TEST_F(Checks, ScriptsCallTheFunctionsByNameInAConditionOnEitherSide)
{
    // The script puts a bad vendor ID into VALUE1 and fails if the check answers 0.
    // TEST_QUIT_FAILED has no text of its own, so the text expected in the result is the one the
    // check function left behind.
    host_.items_ = {checker_test::MakeTest("CO6", {{kValue1, "= 0xFFFF"},
                                                   {kIf, "FUNC_CO6 == 0"},
                                                   {kTestQuitFailed, ""},
                                                   {kEndIf, ""}})};
    executer_.StartTests(CompCheckDeviceInfo{}, 0, {0});
    host_.Drain(executer_);
    // Stops the test if there is no result, as the next line reads the first one.
    ASSERT_FALSE(host_.results_.empty());
    EXPECT_EQ(host_.results_[0].text, "Vendor ID 0xFFFF is an invalid value for Vendor ID");
    bool result = false;
    // Here the function name stands on the right. The return value and the outcome of the
    // comparison are separate, so both are checked.
    EXPECT_TRUE(executer_.EvaluateCondition("VALUE1", "!=", "FUNC_DC0", result));
    EXPECT_TRUE(result);
}
