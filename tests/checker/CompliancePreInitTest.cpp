// The preparation of a run on a fake device under test: a test exerciser
// answers every request from the IUT's configuration space (BAR writes, the
// Command register, compares, the expansion ROM's first bytes), and the
// analyzer's start and halt are answered as the frame does.
#include "checker/compliance/CComplianceTestExecuter.h"

#include "ComplianceTestHost.h"
#include "ScriptTempFolder.h"
#include "checker/compliance/ComplianceCatalogue.h"
#include "checker/compliance/ComplianceReport.h"
#include "checker/compliance/ComplianceScript.h"
#include "comm/Message.h"
#include "model/pcie/CPCIePayloadFieldDefinition.h"
#include "trace/CQBTrace.h"
#include "trace/TraceRunLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace compliance;
using checker_test::FakeFrame;
using checker_test::Le32s;
using checker_test::MakeReply;
using checker_test::MakeTest;
using checker_test::TestHost;

namespace preinit_test {

using Bytes = std::vector<std::uint8_t>;

using checker_test::U32;
using checker_test::U64;

// One configuration write as the IUT saw it.
struct Write {
    // The byte offset in the IUT's configuration space, or 0xFFFFFFFF for a write that landed
    // elsewhere. In that case value holds the low 32 bits of the address instead of the data.
    std::uint32_t offset;
    std::uint32_t value;
    // Lets the tests compare whole vectors of writes in one check.
    bool operator==(const Write&) const = default;
};

// The device under test behind the instrument's exerciser.
struct FakeIut {
    // The fixture copies this into device_.configAddress. The two must agree, or the executer's
    // writes would be recorded as going to another device.
    std::uint32_t configAddress = 0x80000800;
    std::array<std::uint8_t, 256> config{};
    // A test sets this to 0 to make every enable bit read back as clear.
    std::uint16_t commandMask = 0x7;       // the Command bits that stick
    // Stands in for memory outside the configuration space: any compare there is answered from
    // this value.
    std::uint16_t romSignature = 0xAA55;
    std::vector<Write> writes;
    // Holds "rb" for a block read, "wd" with the preparation state for a write, and the bare
    // number for commands 568 and 512. Single reads and compares leave no entry.
    std::vector<std::string> trail;        // the states as the requests show them

    // The offset is not checked, so it may be at most 252 for the four bytes to fit. The copy uses
    // the host's byte order, as Get32 does.
    void Put32(std::uint32_t offset, std::uint32_t v) { std::memcpy(config.data() + offset, &v, 4); }
    std::uint32_t Get32(std::uint32_t offset) const
    {
        std::uint32_t v = 0;
        std::memcpy(&v, config.data() + offset, 4);
        return v;
    }
};

class PreInit : public ::testing::Test {
protected:
    // A test changes device_, settings_ and host_ after this and before Run, since StartRun takes
    // them as they then are. The defaults are one test that passes with a single text line and
    // separate start addresses for IO, 32-bit and 64-bit memory.
    explicit PreInit(int busType = 0) : frame_(busType)
    {
        device_.configAddress = iut_.configAddress;
        executer_ = std::make_unique<CComplianceTestExecuter>(host_);
        host_.items_ = {MakeTest("T1", {{kTextOutPassed, "first test"}})};
        host_.catalogue_ = {{"T1", 0}};
        settings_.ioStart = 0x1000;
        settings_.memoryStart = 0xA0000000;
        settings_.memory64Start = 0x100000000ull;
    }

    // Answers every request until nothing more is asked, as the instrument,
    // the frame and the sheet do.
    void Pump(int limit = 10000)
    {
        // Counting starts at 0 on each call, so messages left in sent_ from an earlier run would
        // be answered again. A test that runs twice therefore clears sent_ in between.
        std::size_t answered = 0;
        // The limit ends an exchange that would never settle, so that the test fails in its checks
        // instead of hanging.
        for (int n = 0; n < limit; ++n) {
            if (answered < frame_.sent_.size()) {
                // A copy, because answering can make the executer send more and so change sent_
                // while the message is still in use.
                const checker_test::SentMessage m = frame_.sent_[answered++];
                Answer(m);
                continue;
            }
            // Posted messages have their turn only when every request has its answer, and then one
            // at a time. The run has settled when neither is left.
            if (host_.posts_.empty())
                return;
            host_.Drain(*executer_, 1);
        }
    }
    void Reply(std::uint16_t command, const Bytes& payload)
    {
        CMessage* reply = MakeReply(command, payload);
        // A true return means that the executer has taken the message over. Otherwise it still
        // belongs to this function and is deleted here.
        if (!executer_->OnDeviceMessage(reply))
            delete reply;
    }
    // Plays the instrument for one request: it decodes the payload, changes iut_ where needed and
    // replies at once. The reply can make the executer send its next request before this returns,
    // and Pump then finds it in sent_.
    void Answer(const checker_test::SentMessage& m)
    {
        const Bytes& p = m.payload;
        switch (m.command) {
        case 101:   // the analyzer samples: the frame posts the next step
            // Only a first word of 1 leads to a next step; other uses of this command pass without
            // an effect.
            if (U32(p, 0) == 1)
                host_.PostMessage(kMsgNextStep, 0);
            break;
        case 102:   // halted: the trace is saved and the sheet posts the next step
            if (U32(p, 0) == 1)
                host_.PostMessage(kMsgNextStep, 0);
            break;
        // These two get replies of the given length filled with zeros.
        case 514: Reply(514, Bytes(36)); break;
        case 564: Reply(564, Bytes(50)); break;
        case 557: {   // read block of the configuration space
            // The reply is a zero status, the size, then that many bytes from the start of the
            // space. The size asked for must not exceed 256, the length of the array.
            const std::uint32_t size = U32(p, 12);
            Bytes r = Le32s({0, size});
            r.insert(r.end(), iut_.config.begin(), iut_.config.begin() + size);
            iut_.trail.push_back("rb");
            Reply(557, r);
            break;
        }
        case 556: {
            // The write has its 64-bit address at byte 0 and its data at byte 12.
            const std::uint64_t address = U64(p, 0);
            const std::uint32_t value = U32(p, 12);
            if (address >= iut_.configAddress && address < iut_.configAddress + 256) {
                const auto offset = static_cast<std::uint32_t>(address - iut_.configAddress);
                iut_.writes.push_back({offset, value});
                // Offset 4 is the Command register. Only the masked bits are stored, so a later
                // read shows which enable bits did not take. Other registers store the value
                // whole, read-only ones included.
                if (offset == 4)
                    iut_.Put32(4, value & iut_.commandMask);
                else
                    iut_.Put32(offset, value);
            } else {
                // Keeps the address rather than the data, which is enough to tell which other
                // device was written to.
                iut_.writes.push_back({0xFFFFFFFFu, static_cast<std::uint32_t>(address)});
            }
            // The state has to be noted before the reply goes out, since the reply can move the
            // executer on to the next state.
            iut_.trail.push_back("wd " + std::to_string(executer_->GetPreInitState()));
            Reply(556, Le32s({0}));
            break;
        }
        case 555: {
            // Expects an address inside the IUT's space, as the offset is used without a range
            // check.
            const auto offset = static_cast<std::uint32_t>(U64(p, 0) - iut_.configAddress);
            Reply(555, Le32s({0, iut_.Get32(offset)}));
            break;
        }
        case 554: {   // compare: data word 1 when equal under the mask
            const std::uint64_t address = U64(p, 0);
            // The expected value is at byte 12 and the mask at byte 16. With a mask of 0xFFFF, a
            // signature of 0x1234 against 0xAA55 gives 0 in the second reply word. The first word
            // stays 0 in either case, so a mismatch is not an error status.
            const std::uint32_t expected = U32(p, 12), mask = U32(p, 16);
            std::uint32_t actual = 0;
            if (address >= iut_.configAddress && address < iut_.configAddress + 256)
                actual = iut_.Get32(static_cast<std::uint32_t>(address - iut_.configAddress));
            else
                actual = iut_.romSignature;   // the ROM's first bytes
            Reply(554, Le32s({0, (actual & mask) == (expected & mask) ? 1u : 0u}));
            break;
        }
        case 568:
        case 512:
            iut_.trail.push_back(std::to_string(m.command));
            Reply(m.command, Le32s({0}));
            break;
        // Other commands get no reply, and the executer has to go on without one.
        default: break;
        }
    }
    // The result texts in the order they were shown, for checks on sequence and for printing when
    // a check fails.
    std::vector<std::string> Results() const
    {
        std::vector<std::string> out;
        for (const auto& r : host_.results_)
            out.push_back(r.text);
        return out;
    }
    // Compares the whole line, so a text that is merely part of a longer line does not count.
    bool HasResult(const std::string& text) const
    {
        for (const auto& r : host_.results_)
            if (r.text == text)
                return true;
        return false;
    }
    // StartRun only begins the work; Pump carries it through the preparation and the tests until
    // nothing is pending. A script that waits for an event is therefore still running when this
    // returns.
    void Run()
    {
        executer_->StartRun(device_, 0, settings_);
        Pump();
    }
    std::uint64_t Attribute(const char* name) const
    {
        std::uint64_t v = 0;
        // An unknown name is recorded as a failure and yields 0. A fatal assertion cannot be used
        // here, as those need a function returning void.
        EXPECT_TRUE(executer_->GetAttribute(name, v)) << name;
        return v;
    }
    // Describes a BAR as the device scan would. Kind 1 is IO and sets bit 0 of raw; any other kind
    // counts as memory. This changes only the description: the fake device's registers stay as
    // they are.
    void AddBar(int index, std::uint32_t kind, std::uint32_t size)
    {
        CompCheckBar& bar = device_.bars[static_cast<std::size_t>(index)];
        bar.kind = kind;
        bar.size = size;
        bar.raw = kind == 1 ? 1 : 0;
        // Takes the highest index in use plus one, so the BARs may be added in any order.
        device_.barCount = std::max<std::uint32_t>(device_.barCount, static_cast<std::uint32_t>(index + 1));
        device_.barKinds |= kind;
        (kind == 1 ? device_.ioBars : device_.memBars)++;
    }
    // A 64-bit BAR fills two entries, so index + 1 must also be a valid entry and stay free. The
    // first has the kind and the low half of the size, the second the full size.
    void Add64Bar(int index, std::uint64_t size)
    {
        CompCheckBar& bar = device_.bars[static_cast<std::size_t>(index)];
        bar.kind = 4;
        bar.raw = 4;
        bar.is64 = 1;
        // Keeps the low 32 bits only: a size of 4G would be 0 here and show up just in size64 of
        // the upper entry.
        bar.size = static_cast<std::uint32_t>(size);
        CompCheckBar& upper = device_.bars[static_cast<std::size_t>(index + 1)];
        upper.valid = 1;
        upper.size64 = size;
        upper.raw = 1;   // used
        device_.barCount = std::max<std::uint32_t>(device_.barCount, static_cast<std::uint32_t>(index + 2));
        device_.barKinds |= 4;
        device_.mem64Bars += 2;   // the device list counts both entries
    }

    checker_test::ScriptTempFolder temp_;
    FakeFrame frame_;
    TestHost host_;
    FakeIut iut_;
    CompCheckDeviceInfo device_{};
    CompCheckRunSettings settings_;
    // Declared last so that it is destroyed first, while the host and the frame still exist.
    std::unique_ptr<CComplianceTestExecuter> executer_;
};

// The same fixture with the board in PCI-X mode, which is bus type 1.
class PreInitPcix : public PreInit {
protected:
    PreInitPcix() : PreInit(1) {}
};

} // namespace preinit_test

using preinit_test::PreInit;
using preinit_test::PreInitPcix;
using preinit_test::Write;
using preinit_test::Bytes;

TEST_F(PreInit, IoBarsArePlacedInTurnAndTheInstrumentsWindowsFollow)
{
    AddBar(0, 1, 0x100);
    AddBar(1, 1, 0x40);
    // The start is not a multiple of the first BAR's size, so it is rounded up from 0x1004 to
    // 0x1100. The second BAR follows at 0x1100 + 0x100 = 0x1200.
    settings_.ioStart = 0x1004;
    Run();
    EXPECT_TRUE(HasResult("Compliance Checker Initialization done!")) << ::testing::PrintToString(Results());
    // A run begins with an empty line, ahead of the initialization text.
    EXPECT_EQ(Results().front(), "");
    EXPECT_EQ(Results().at(1), "Compliance Checker Initialization...");
    // The Command register gets IO enable, then each BAR its address.
    const std::vector<Write> expected = {{4, 1}, {0x10, 0x1100}, {0x14, 0x1200}};
    ASSERT_GE(iut_.writes.size(), 3u);
    // Compares only the first three writes, so later ones by the run do not matter here.
    EXPECT_EQ(std::vector<Write>(iut_.writes.begin(), iut_.writes.begin() + 3), expected);
    EXPECT_EQ(Attribute("IUT_IO_SPACE_BASE_ADDR"), 0x1100u);
    EXPECT_EQ(Attribute("IUT_IO_SPACE_SIZE"), 0x100u);
    // Of the two IO BARs the one of 0x100 bytes is chosen, and the IUT_IO attributes above
    // describe it.
    EXPECT_EQ(executer_->GetChosenIoBar(), 0);
    // PCI mode: the instrument's IO window of 256 after the IUT's (0x1240 rounded up),
    // its memory window of 0x800000 at the memory start.
    EXPECT_EQ(Attribute("HALVAREX_IO_SPACE_BASE_ADDR"), 0x1300u);
    EXPECT_EQ(Attribute("HALVAREX_MEMORY_SPACE_BASE_ADDR"), 0xA0000000u);
    // The first test starts once the recording analyzer has been halted.
    EXPECT_TRUE(HasResult("first test"));
    EXPECT_TRUE(HasResult("Total: 1,  Passed: 1,  N/A: 0,  Failed: 0"));
}

TEST_F(PreInit, TheStatesRunInOrderAsTheRequestsShow)
{
    AddBar(0, 1, 0x100);
    AddBar(1, 2, 0x1000);
    Add64Bar(2, 0x10000);
    Run();
    ASSERT_TRUE(HasResult("Compliance Checker Initialization done!")) << ::testing::PrintToString(Results());
    // State 6 writes the Command register, 10 the IO BAR and 11 the 32-bit memory BAR. State 12
    // appears twice because a 64-bit BAR needs a write for each half. After the two 512 requests
    // the configuration space is read a second time.
    const std::vector<std::string> trail = {"rb",    "wd 6",  "wd 10", "wd 11", "wd 12", "wd 12",
                                            "512",   "512",   "rb"};
    EXPECT_EQ(iut_.trail, trail);
    // The 64-bit BAR: its lower half at 0x18, its upper half at 0x1C.
    const std::vector<Write> bars = {{0x10, 0x1000}, {0x14, 0xA0000000}, {0x18, 0}, {0x1C, 1}};
    ASSERT_GE(iut_.writes.size(), 5u);
    // Skips the first write, which is the one to the Command register. The start 0x100000000
    // splits into 0 for the lower half and 1 for the upper.
    EXPECT_EQ(std::vector<Write>(iut_.writes.begin() + 1, iut_.writes.begin() + 5), bars);
    EXPECT_EQ(Attribute("IUT_MEMORY_SPACE_BASE_ADDR"), 0xA0000000u);
    EXPECT_EQ(Attribute("IUT_MEMORY_SPACE_BASE_ADDR_64"), 0x100000000u);
    EXPECT_EQ(Attribute("IUT_MEMORY_SPACE_SIZE_64"), 0x10000u);
    // The instrument's memory window after the IUT's 32-bit BAR.
    EXPECT_EQ(Attribute("HALVAREX_MEMORY_SPACE_BASE_ADDR"), 0xA0800000u);
}

TEST_F(PreInit, AnIoStartWithoutRoomBelow4GFails)
{
    AddBar(0, 1, 0x1000);
    // Rounded up to the BAR's size of 0x1000, this start would be 0x100000000. That is already
    // past the 32-bit range, so the space is reported as 0x0 although 0x100 bytes lie above the
    // start itself.
    settings_.ioStart = 0xFFFFFF00u;
    Run();
    const std::vector<std::string> tail = {
        "IUT IO start address set in Compliance Checker settings cannot be used!", "Empty space under 4G: 0x0",
        "IUT requires: 0x1000", "Halvarex requires: 0x100", "Compliance Checker Initialization failed!"};
    const std::vector<std::string> all = Results();
    ASSERT_GE(all.size(), tail.size());
    // The last five lines are compared together, because their order matters and HasResult would
    // not show it.
    EXPECT_EQ(std::vector<std::string>(all.end() - 5, all.end()), tail);
    // A failed preparation ends the whole run, so both flags are clear and the script's text never
    // appears.
    EXPECT_FALSE(executer_->IsRunning());
    EXPECT_FALSE(executer_->IsInitializing());
    EXPECT_FALSE(HasResult("first test"));
}

TEST_F(PreInit, AMemoryOnlyIn64BitsGetsA32BitAddressToo)
{
    Add64Bar(0, 0x2000);
    Run();
    ASSERT_TRUE(HasResult("Compliance Checker Initialization done!")) << ::testing::PrintToString(Results());
    // Lower half 0xA0000000 (the 32-bit address); the upper half stays 0.
    const std::vector<Write> bars = {{0x10, 0xA0000000}, {0x14, 0}};
    ASSERT_GE(iut_.writes.size(), 3u);
    // The first write is left out, as it is not to a BAR.
    EXPECT_EQ(std::vector<Write>(iut_.writes.begin() + 1, iut_.writes.begin() + 3), bars);
    EXPECT_EQ(Attribute("IUT_MEMORY_SPACE_BASE_ADDR"), 0xA0000000u);
    // The attribute still gives the configured 64-bit start, although the BAR was written with the
    // 32-bit address.
    EXPECT_EQ(Attribute("IUT_MEMORY_SPACE_BASE_ADDR_64"), 0x100000000u);
    // One BAR serves both address ranges, so both choices are the same.
    EXPECT_EQ(executer_->GetChosenMemoryBar(), executer_->GetChosenMemory64Bar());
}

TEST_F(PreInit, A64BitStartOfZeroIsRefused)
{
    Add64Bar(0, 0x2000);
    // With a start of 0 no room is counted, and the preparation fails even though the BAR is only
    // 0x2000 bytes long.
    settings_.memory64Start = 0;
    Run();
    EXPECT_TRUE(HasResult("Empty space: 0x0")) << ::testing::PrintToString(Results());
    EXPECT_TRUE(HasResult("Compliance Checker Initialization failed!"));
}

TEST_F(PreInit, ARomWithoutItsSignatureIsAWarningAndTheRunGoesOn)
{
    device_.expansionRomSize = 0x8000;
    // The compare of the ROM's first bytes is answered from this value, so it reports a mismatch.
    iut_.romSignature = 0x1234;
    // The script's text appears only if the attribute is 0. Seeing "no ROM" thus shows that a ROM
    // without its signature is treated as absent by the scripts, although the device description
    // gives it a size.
    host_.items_ = {MakeTest("T1", {{kIf, "IS_IUT_EXPANSION_ROM_DEFINED == 0"}, {kTextOutPassed, "no ROM"},
                                    {kEndIf, ""}})};
    Run();
    EXPECT_TRUE(HasResult("The two first locations of the Expansion ROM do not contain the ROM signature (0xAA55)."))
        << ::testing::PrintToString(Results());
    EXPECT_TRUE(HasResult("Compliance Checker Initialization done!"));
    EXPECT_TRUE(HasResult("no ROM"));
    // The ROM BAR: address with the enable bit, then without it.
    const std::vector<Write> rom = {{0x30, 0xA0000001}, {0x30, 0xA0000000}};
    ASSERT_GE(iut_.writes.size(), 3u);
    EXPECT_EQ(std::vector<Write>(iut_.writes.begin() + 1, iut_.writes.begin() + 3), rom);
    // The instrument's memory window after the ROM.
    EXPECT_EQ(Attribute("HALVAREX_MEMORY_SPACE_BASE_ADDR"), 0xA0800000u);
}

TEST_F(PreInit, AHeaderType2WithARomStops)
{
    device_.expansionRomSize = 0x8000;
    device_.ulHeaderType = 2;
    Run();
    const std::vector<std::string> all = Results();
    ASSERT_GE(all.size(), 2u);
    // The reason comes just before the closing failure line, so the last two lines are checked by
    // position.
    EXPECT_EQ(all[all.size() - 2], "Illegal header type for Expansion ROM");
    EXPECT_EQ(all.back(), "Compliance Checker Initialization failed!");
    EXPECT_FALSE(executer_->IsRunning());
}

TEST_F(PreInit, EnableBitsThatDoNotStickAreWarnings)
{
    AddBar(0, 1, 0x100);
    // Both master settings are switched on so that the zeros checked below must come from the
    // failed enable, not from the defaults.
    settings_.iutCanMaster = true;
    settings_.masterCycleCapability = 3;
    iut_.commandMask = 0;   // nothing sticks
    Run();
    EXPECT_TRUE(HasResult(
        "Failed to enable IO Space bit in Command Register, even if scan showed that IUT has IO Space BAR"));
    EXPECT_TRUE(HasResult("Failed to enable Bus Master bit in Command Register. The IUT cannot act as a Master device."));
    // The attributes follow what the device accepted and not the settings, so scripts that ask for
    // a master see that there is none.
    EXPECT_EQ(Attribute("IS_IUT_MASTER"), 0u);
    EXPECT_EQ(Attribute("IUT_MASTER_CYCLE_CAP"), 0u);
    EXPECT_TRUE(HasResult("Compliance Checker Initialization done!"));
}

TEST_F(PreInit, OtherDevicesAreSwitchedOffAndAFailedCommandEndsThePreparation)
{
    CompCheckDeviceInfo other;
    other.configAddress = 0x80001000;
    // The list has the device under test in it as well. It is passed over when the others are
    // switched off.
    host_.devices_ = {device_, other};
    Run();
    ASSERT_GE(iut_.writes.size(), 1u);
    // 0x80001004 is the other device's Command register, its configuration address plus 4. It is
    // the very first write, ahead of any to the IUT.
    EXPECT_EQ(iut_.writes[0], (Write{0xFFFFFFFFu, 0x80001004u}));
    EXPECT_TRUE(HasResult("Compliance Checker Initialization done!"));

    // A device list that cannot be read ends it.
    host_.results_.clear();
    // Needed before the second run, since Pump would otherwise answer the first run's requests
    // again.
    frame_.sent_.clear();
    host_.missingDevices_ = 1;
    host_.devices_.clear();
    Run();
    const std::vector<std::string> all = Results();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "Failed to disable devices not under test");
    EXPECT_EQ(all.back(), "Compliance Checker Initialization failed!");
}

TEST_F(PreInit, NoTestsSelected)
{
    // A selection that is set but empty. Tests that leave selected_ alone run what items_ holds.
    host_.selected_ = std::vector<int>{};
    // There is no Pump here: the refusal has to come out of StartRun itself, and its text is the
    // only line.
    executer_->StartRun(device_, 0, settings_);
    EXPECT_EQ(Results(), std::vector<std::string>{"No tests selected!"});
    EXPECT_FALSE(executer_->IsRunning());
}

TEST_F(PreInitPcix, TheCapabilityWalkEndsOnALoopAndFindsTheAdBusWidth)
{
    frame_.hw_.capabilityFlags |= kHwCapBus64;
    // The executer is told of the 64-bit flag through the board information, before the run
    // starts.
    executer_->OnBoardInfoChanged(frame_.hw_);
    // A list that loops: 0x40 -> 0x50 -> 0x40.
    iut_.config[0x34] = 0x40;
    // A capability is its ID byte followed by the offset of the next one, and the byte at 0x34
    // gives the first. With neither ID being 7, only noticing the repeat at 0x40 can end this
    // walk.
    iut_.config[0x40] = 0x01;
    iut_.config[0x41] = 0x50;
    iut_.config[0x50] = 0x05;
    iut_.config[0x51] = 0x40;
    Run();
    EXPECT_TRUE(HasResult("No PCI-X capabillity found, unable to check if IUT has a 64 bit AD bus"));
    // Without the capability the width cannot be read, and the attribute says 0 even though the
    // board has a 64-bit bus.
    EXPECT_EQ(Attribute("IS_SYSTEM_AD_BUS_WIDTH_64_BIT"), 0u);

    // The PCI-X capability with the 64-bit bit of its status.
    host_.results_.clear();
    frame_.sent_.clear();
    // Breaks the loop: the second entry now leads to 0x60, where ID 7 is PCI-X and a next offset
    // of 0 ends the list.
    iut_.config[0x51] = 0x60;
    iut_.config[0x60] = 0x07;
    iut_.config[0x61] = 0x00;
    // The status is the 32-bit word at offset 4 of the capability, so at 0x64. Byte 0x66 holds its
    // bits 16 to 23, and the value 1 sets bit 16.
    iut_.config[0x66] = 0x01;   // status bit 16
    Run();
    EXPECT_FALSE(HasResult("No PCI-X capabillity found, unable to check if IUT has a 64 bit AD bus"));
    EXPECT_EQ(Attribute("IS_SYSTEM_AD_BUS_WIDTH_64_BIT"), 1u);
    // PCI-X: the instrument's three windows through "bar", then both targets.
    const std::vector<std::string> tail = {"568", "512", "512", "rb"};
    ASSERT_GE(iut_.trail.size(), 4u);
    // The trail still has the first run's entries in it, so only its end is compared.
    EXPECT_EQ(std::vector<std::string>(iut_.trail.end() - 4, iut_.trail.end()), tail);
}

// ---- The run around the tests

TEST_F(PreInit, ThreePassingTestsAndTheReportAnswers)
{
    // The text given to kTestQuitPassed is the answer for the report. NA is counted under N/A,
    // while an empty text and NO both count as passed, which makes 2 and 1 below.
    host_.items_ = {MakeTest("CO1", {{kTestQuitPassed, ""}}), MakeTest("CO2", {{kTextOutPassed, "none here"}, {kTestQuitPassed, "NA"}}),
                    MakeTest("CO3", {{kTestQuitPassed, "NO"}})};
    host_.catalogue_ = {{"CO1", 0}, {"CO2", 1}, {"CO3", 2}};
    settings_.reportFolder = temp_.Root() + "report";
    settings_.showHtmlReport = true;
    Run();
    EXPECT_TRUE(HasResult("Total: 3,  Passed: 2,  N/A: 1,  Failed: 0")) << ::testing::PrintToString(Results());
    // The notice at the start is the only question in a run without failures.
    ASSERT_EQ(host_.boxes_.size(), 1u);
    EXPECT_EQ(host_.boxes_[0].rfind("Compliance Checker: Please note the following when using the Compliance Checker:", 0), 0u);
    // The report line, and the report shown.
    const std::string folder = executer_->GetReportFolder();
    EXPECT_EQ(folder.rfind(temp_.Root() + "report/PCI/", 0), 0u);
    EXPECT_TRUE(HasResult("Compliance Check list will be generated in: " + folder + "CompTestResult.htm"));
    EXPECT_EQ(host_.openedReports_, std::vector<std::string>{folder + "CompTestResult.htm"});
    std::ifstream report(folder + "CompTestResult.htm", std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<TITLE>PCI Compliance Checklist</TITLE>"), std::string::npos);
    EXPECT_NE(html.find(">CO2<"), std::string::npos);
}

// The run's end clears the analyzer's status pane; its traces carry the
// board's two hardware texts as they were at the run's start.
TEST_F(PreInit, TheRunsEndClearsPaneFiveAndItsTracesKeepTheHardwareTexts)
{
    // A sender that accepts every message. It deletes the message and clears the caller's pointer,
    // so that the caller cannot use or delete it again.
    struct Accepting : ITraceSender {
        bool SendMessage(CMessage** message) override
        {
            delete *message;
            *message = nullptr;
            return true;
        }
    } sender;
    host_.items_ = {MakeTest("CO1", {{kTestQuitPassed, ""}})};
    host_.catalogue_ = {{"CO1", 0}};
    // Both texts must be in place before Run, as they are taken when the run starts.
    frame_.hwText_[0] = "Board 25x, serial 17";
    frame_.hwText_[1] = "PCI 33 MHz";
    Run();
    ASSERT_TRUE(HasResult("Total: 1,  Passed: 1,  N/A: 0,  Failed: 0")) << ::testing::PrintToString(Results());
    ASSERT_FALSE(frame_.panes_.empty());
    EXPECT_EQ(frame_.panes_.back(), (std::array<int, 3>{5, 0, 4}));
    // Changed after the run to show that the trace has its own copy and does not ask the frame
    // again.
    frame_.hwText_[0] = "changed later";
    // The trace has to be opened first, and GetTrace is used only once that has succeeded.
    ASSERT_TRUE(executer_->OpenTrace(&sender));
    std::string a, b;
    ASSERT_TRUE(executer_->GetTrace()->GetHardwareInfo(a, b));
    EXPECT_EQ(a, "Board 25x, serial 17");
    EXPECT_EQ(b, "PCI 33 MHz");
}

TEST_F(PreInit, ThreeTestsPassingWithYes)
{
    // CO1 and CO3 have no steps at all. A script that reaches its end without a failure counts as
    // passed, just as one that quits with YES.
    host_.items_ = {MakeTest("CO1", {}), MakeTest("CO2", {{kTestQuitPassed, "YES"}}), MakeTest("CO3", {})};
    host_.catalogue_ = {{"CO1", 0}, {"CO2", 1}, {"CO3", 2}};
    Run();
    int passed = 0;
    // Counts the result lines by kind, so that the lines and the totals are checked against each
    // other.
    for (const auto& line : host_.results_)
        passed += line.kind == kResultPassed;
    EXPECT_EQ(passed, 3);
    EXPECT_TRUE(HasResult("Total: 3,  Passed: 3,  N/A: 0,  Failed: 0")) << ::testing::PrintToString(Results());
}

TEST_F(PreInit, TheReportRecordTakesEachTestsAnswer)
{
    // The wait keeps CO1 as the current test when Pump runs out of messages, so the calls below
    // act on it and CO2 is never reached.
    host_.items_ = {MakeTest("CO1", {{kWaitEvent, "100000"}}), MakeTest("CO2", {})};
    host_.catalogue_ = {{"CO1", 3}, {"CO2", 5}};
    executer_->StartRun(device_, 0, settings_);
    Pump();
    ASSERT_NE(executer_->GetReport(), nullptr);
    // The record has 703 entries though only two tests were selected. A test's entry is found by
    // its catalogue index, here 3 for CO1.
    ASSERT_EQ(executer_->GetReport()->tests.size(), 703u);
    EXPECT_TRUE(executer_->GetReport()->tests[3].InScope);
    // The first test ends with NO (passed, answer 1), then NA, by hand.
    executer_->QuitTest(1);
    // NO is an answer and not a failure: the entry says kNo, while the result line checked below
    // is of the passed kind.
    EXPECT_EQ(executer_->GetReport()->tests[3].Result, kNo);
    executer_->QuitTest(2);
    EXPECT_EQ(executer_->GetReport()->tests[3].Result, kNotApplicable);
    EXPECT_EQ(host_.results_.at(host_.results_.size() - 2).kind, kResultPassed);
    EXPECT_EQ(host_.results_.back().kind, kResultPassedNa);
    executer_->FailTest("broken #COUNT#");
    // A failure is recorded with the same kNo as that answer, and here it replaces the
    // kNotApplicable from before. The comment has the failure text with #COUNT# replaced by its
    // value, 0.
    EXPECT_EQ(executer_->GetReport()->tests[3].Result, kNo);
    EXPECT_EQ(executer_->GetReport()->tests[3].Comment, "broken 0");
}

TEST_F(PreInit, AFailedTestRepeatedCountsEveryFailure)
{
    host_.items_ = {MakeTest("CO1", {{kTestQuitFailed, ""}}), MakeTest("CO2", {})};
    host_.catalogue_ = {{"CO1", 0}, {"CO2", 1}};
    host_.repeat_ = true;
    int asked = 0;
    // Runs while a question is open and can still change the answer it will get. The count goes up
    // only for the repeat question, because the text is compared first. The first time Yes stands
    // and CO1 runs again; the second time it becomes No and the run moves on to CO2.
    host_.whileBoxOpen_ = [&] {
        if (host_.boxes_.back() == "Test Failed: Do you want to repeat the test?" && ++asked == 2)
            host_.boxAnswer_ = kAnswerNo;
    };
    host_.boxAnswer_ = kAnswerYes;
    // The notice takes OK (Yes is 6): answer it first.
    host_.boxAnswer_ = kAnswerOk;
    // The notice is shown inside StartRun, so the answer can be switched to Yes before Pump
    // reaches the first failure.
    executer_->StartRun(device_, 0, settings_);
    host_.boxAnswer_ = kAnswerYes;
    Pump();
    EXPECT_EQ(asked, 2);
    // Each failed attempt counts as a test of its own: CO1 twice and CO2 once make 3, though only
    // two tests were selected.
    EXPECT_TRUE(HasResult("Total: 3,  Passed: 1,  N/A: 0,  Failed: 2")) << ::testing::PrintToString(Results());
}

TEST_F(PreInit, TracesAreNamedByTestAndRun)
{
    settings_.reportFolder = temp_.Root() + "r";
    // The analyzer is started twice, and the wait then holds the test in its second recording. The
    // name asked for at that moment ends in _2.
    host_.items_ = {MakeTest("CO6", {{kCmdAna, "run"}, {kCmdAna, "halt"}, {kCmdAna, "run"}, {kWaitEvent, "100000"}})};
    host_.catalogue_ = {{"CO6", 0}};
    executer_->StartRun(device_, 0, settings_);
    const std::string folder = executer_->GetReportFolder();
    // Before Pump the preparation has not finished, so the trace is named for it and not for a
    // test.
    EXPECT_EQ(executer_->TraceFileName(), folder + "ComplianceTestInit.trc");
    Pump();
    ASSERT_EQ(executer_->GetCurrentTest().Name, "CO6");
    EXPECT_EQ(executer_->TraceFileName(), folder + "ComplianceTestCO6_2.trc");
}

TEST_F(PreInit, ABusModeChangeIdleOnlyRecaptionsAndInARunStopsIt)
{
    // The changed information is a copy, so the frame's own stays in its mode and the later
    // changes start from it.
    HwInfo_T pcix = frame_.hw_;
    pcix.busType = 1;
    pcix.capabilityFlags = kHwCapSimulator;
    executer_->OnBoardInfoChanged(pcix);
    EXPECT_EQ(host_.captions_, std::vector<std::string>{"PCI-X Compliance Checker"});
    EXPECT_TRUE(host_.results_.empty());
    EXPECT_EQ(host_.reloadedTests_, 1);   // the simulator has its image
    // A real board of the other mode loads that mode's exerciser image first.
    HwInfo_T pci = frame_.hw_;
    pci.busType = 0;
    pci.capabilityFlags = 0;
    // With identity 4 in PCI mode the executer sends its two commands and puts off the reload of
    // the tests. Only when the board reports identity 3 does the count go from 1 to 2.
    pci.carrierImageIdentity = 4;
    // Leaves only the commands caused by this one change to be compared.
    frame_.sent_.clear();
    executer_->OnBoardInfoChanged(pci);
    ASSERT_EQ(frame_.Commands(), (std::vector<std::uint16_t>{28, 6}));
    EXPECT_EQ(frame_.sent_[0].payload, Le32s({0}));
    EXPECT_EQ(host_.reloadedTests_, 1);
    pci.carrierImageIdentity = 3;
    executer_->OnBoardInfoChanged(pci);
    EXPECT_EQ(host_.reloadedTests_, 2);

    // The waiting script keeps the run alive after Pump returns, so that the mode change below
    // meets a running test.
    host_.items_ = {MakeTest("T1", {{kWaitEvent, "100000"}})};
    Run();
    ASSERT_TRUE(executer_->IsRunning());
    host_.results_.clear();
    executer_->OnBoardInfoChanged(pcix);
    // The change is announced first and the stop second, and the second line names the mode the
    // run was started in.
    EXPECT_EQ(Results(), (std::vector<std::string>{"Bus mode changed to PCI-X",
                                                   "PCI Compliance Checker stopped since bus mode changed to PCI-X!"}));
    EXPECT_FALSE(executer_->IsRunning());
}

TEST(RunNotice, BothLayoutsByteForByte)
{
    const std::string flowing =
        "Please note the following when using the Compliance Checker:\n\n"
        "1. The Compliance checker will do the tests in accordance with PCI Spec. 2.3.\n\n"
        "2. TRELAX recommends performing the tests in a system where there are no other active PCI/PCI-X devices or "
        "memory regions enabled. This is due to that different tests may fail if other active devices respond to "
        "tests aimed at the IUT. This should preferably be a passive backplane.\n\n"
        "3. There must be NO other traffic on the bus while performing these tests. This will cause the tests to "
        "fail.\n\n"
        "4. Some tests will set the IUT BARs to various IO and memory addresses. If any of these addresses cause a "
        "conflict in your system for example with system memory, please contact TRELAX.\n\n"
        "5. The Compliance checker will test only one PCI/PCI-X function at a time. The other functions will be "
        "disabled during the test.\n\n"
        "6. The Compliance Checker will scan the bus and display all PCI/PCI-X Functions. All devices and functions "
        "other than IUT will be disabled by the test when the test is executed.\n\n"
        "\nPress Ok to start the test";
    // This layout leaves the line breaks inside a paragraph to whatever shows the text; the tabbed
    // one below breaks and indents its lines itself.
    EXPECT_EQ(CComplianceTestExecuter::BuildRunNotice(0, 1, true), flowing);
    const std::string tabbed =
        "Please note the following when using the Compliance Checker:\n\n"
        "1.\tThe Compliance checker will do the tests in accordance with PCI-X Spec. 1.0b.\n\n"
        "2.\tTRELAX recommends performing the tests in a system where there are no\n"
        "\tother active PCI/PCI-X devices or memory regions enabled. This is due to that\n"
        "\tdifferent tests may fail if other active devices respond to tests aimed\n"
        "\tat the IUT. This should preferably be a passive backplane.\n\n"
        "3.\tThere must be NO other traffic on the bus while performing these tests.\n"
        "\tThis will cause the tests to fail.\n\n"
        "4.\tSome tests will set the IUT BARs to various IO and memory addresses.\n"
        "\tIf any of these addresses cause a conflict in your system for example\n"
        "\twith system memory, please contact TRELAX.\n\n"
        "5.\tThe Compliance checker will test only one PCI/PCI-X function at a time.\n"
        "\tThe other functions will be disabled during the test.\n\n"
        "6.\tThe Compliance Checker will scan the bus and display all PCI/PCI-X Functions.\n"
        "\tAll devices and functions other than IUT will be disabled by the test\n"
        "\twhen the test is executed.\n\n"
        "\nPress Ok to start the test";
    EXPECT_EQ(CComplianceTestExecuter::BuildRunNotice(1, 0, false), tabbed);
    // For PCI the second argument selects the revision named in the notice: 1 gives 2.3, 2 gives
    // 3.0 and 7 gives 2.2. For PCI-X, 0 gave 1.0b above.
    EXPECT_NE(CComplianceTestExecuter::BuildRunNotice(0, 7, true).find("PCI Spec. 2.2."), std::string::npos);
    EXPECT_NE(CComplianceTestExecuter::BuildRunNotice(0, 2, true).find("PCI Spec. 3.0."), std::string::npos);
}

TEST_F(PreInit, AConfigurationReadClaimingMoreThanItHoldsFailsThePreparation)
{
    // Master abort with 64 bytes claimed but 8 sent: refused, never copied.
    executer_->StartTests(device_, 0, {0});
    // Puts the preparation straight into the state that waits for the configuration space, so a
    // reply made by hand is taken as the answer to that read.
    executer_->SetPreInitializing(true, 3);
    // The words are the status 1, the claimed size 64 and then 8 bytes of data.
    Reply(557, checker_test::Le32s({1, 64, 0, 0}));
    const std::vector<std::string> all = Results();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "EXERCISER_STATUS_ERROR occured when reading the config space");
    EXPECT_EQ(all.back(), "Compliance Checker Initialization failed!");
    // Nothing of the refused reply may be kept, not even the 8 bytes that did arrive.
    EXPECT_TRUE(executer_->GetConfigSpace().empty());
    // Master abort with at least 64 bytes counts as read.
    host_.results_.clear();
    // The failure ended the preparation, so the run is started and put into the reading state once
    // more.
    executer_->StartTests(device_, 0, {0});
    executer_->SetPreInitializing(true, 3);
    Bytes reply = checker_test::Le32s({1, 64});
    // Adds 64 data bytes behind the 8 of status and size; the resize leaves those first 8 as they
    // are.
    reply.resize(8 + 64, 0x5A);
    Reply(557, reply);
    // The stored space has its full 256 bytes whatever the reply held. Byte 63 is the last one
    // received, and from byte 64 on the rest is 0.
    EXPECT_EQ(executer_->GetConfigSpace().size(), 256u);
    EXPECT_EQ(executer_->GetConfigSpace()[63], 0x5A);
    EXPECT_EQ(executer_->GetConfigSpace()[64], 0);
}

// The PCI 2.2 sample scripts on the fake device: every implemented test
// runs, the check functions fill the report, and the report is written.
// The fake device takes whatever is written into any register, so the
// read-only checks fail it.
TEST_F(PreInit, TheSampleScriptsRunOnTheFakeDevice)
{
    std::vector<CCompTestItem> items;
    std::string error;
    // The loader's error text is printed on failure, and the test stops there, as everything below
    // depends on the items.
    ASSERT_TRUE(LoadTests(std::string(QB_TEST_PROGRAM_DIR) + "/", false, 0,
                          [](const std::string&) { return std::string(); }, items, error))
        << error;
    host_.items_.clear();
    host_.catalogue_.clear();
    std::vector<int> selected;
    for (const CCompTestItem& item : items) {
        // Only items of type 3 are handed to the host; the others are left out of both the list
        // and the catalogue.
        if (item.Type != 3)
            continue;
        host_.catalogue_[item.Name] = FindCatalogueIndex(item.Name);
        if (item.Implemented == 1)
            selected.push_back(static_cast<int>(host_.items_.size()));
        host_.items_.push_back(item);
    }
    host_.selected_ = selected;
    // A device with vendor 8086 (not in the name file), class 01/06/01, one capability.
    iut_.Put32(0x00, 0x12348086);
    iut_.Put32(0x08, 0x01060100);
    iut_.config[0x34] = 0x40;
    // The byte after this ID is 0, so the capability list ends with its first entry.
    iut_.config[0x40] = 0x01;
    // Sets byte 0x3D, the Interrupt Pin, to 1 and leaves the Interrupt Line at 0.
    iut_.Put32(0x3C, 0x00000100);
    AddBar(0, 2, 0x1000);
    settings_.reportFolder = temp_.Root() + "report";
    // This setting is static and so shared by all tests in the program. It is reset right after
    // the run and before the first assertion, which could otherwise leave it pointing at the
    // temporary folder.
    CPCIePayloadFieldDefinition::SetNameFileFolder(temp_.Root());   // no name file: no vendor is listed
    Run();
    CPCIePayloadFieldDefinition::SetNameFileFolder("");
    ASSERT_TRUE(HasResult("Compliance Checker Initialization done!")) << ::testing::PrintToString(Results());
    const std::vector<std::string> all = Results();
    // Looks for the total by its beginning only, as the split into passed and failed is not what
    // is checked. It must appear exactly once.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& r) { return r.rfind("Total: 31,", 0) == 0; }),
              1)
        << ::testing::PrintToString(all);
    // CO6 fails: the vendor is not in the (absent) name file; CO1: the Vendor ID took the write.
    EXPECT_TRUE(HasResult("Vendor ID 0x8086 is not a number allocated by the PCI SIG"));
    // The value written is the Vendor ID with all its bits inverted, 0x8086 to 0x7F79, with the
    // Device ID half unchanged. A real read-only register would have kept 0x8086.
    EXPECT_TRUE(HasResult("Vendor ID changed when written: 0x12348086 read, 0x12347F79 after writing 0x12347F79"));
    std::ifstream report(executer_->GetReportFolder() + "CompTestResult.htm", std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("Table 1: Implementation of Configuration Space Header (CO0)"), std::string::npos);
    // The run is in PCI mode, so the report must not contain the PCI-X section.
    EXPECT_EQ(html.find("General PCI-X Protocol Checklist"), std::string::npos);
}
