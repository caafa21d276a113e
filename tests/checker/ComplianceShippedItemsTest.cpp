// Every implemented configuration item of the shipped scripts against a
// device under test whose configuration space is the simulator's own model:
// a device that follows the configuration header rules passes each item, and
// the same device with the one fault that item looks for fails it. The
// instrument answers the executer's requests as the simulated exerciser does
// (configuration cycles reach the function, memory and I/O move nothing);
// the device list entry is made from the scan entry as the program makes it.

#include "checker/compliance/CComplianceTestExecuter.h"

#include "ComplianceTestHost.h"
#include "ScriptTempFolder.h"
#include "checker/compliance/ComplianceDeviceScan.h"
#include "checker/compliance/ComplianceScript.h"
#include "model/pcie/CPCIePayloadFieldDefinition.h"
#include "plugins/pontalis/ScanEntry.h"
#include "plugins/simulator/SimConfigTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace compliance;
using checker_test::FakeFrame;
using checker_test::Le32s;
using checker_test::MakeReply;
using checker_test::TestHost;
using sim::CSimConfigFunction;

namespace shipped_test {

using Bytes = std::vector<std::uint8_t>;

using checker_test::U32;
using checker_test::U64;

// A network controller that keeps the header rules: 8086h/1234h, six 32-bit
// BARs (memory 4 KiB, I/O 32 bytes, memory 1 MiB, memory 8 KiB, prefetchable
// memory 64 KiB, I/O 256 bytes), a 64 KiB expansion ROM, a power management
// and an MSI capability, interrupt pin A.
struct Device {
    std::array<std::uint8_t, 256> config{};
    std::array<std::uint32_t, 6> sizes{};
    std::uint32_t romSize = 0x10000;
    void Put32(unsigned at, std::uint32_t v) { std::memcpy(config.data() + at, &v, 4); }
};

Device GoodDevice()
{
    Device d;
    d.Put32(0x00, 0x12348086);
    d.Put32(0x04, 0x02100000);
    d.Put32(0x08, 0x02000003);
    d.Put32(0x0C, 0x00004010);
    const std::uint32_t bars[6][2] = {{0x0, 0x1000}, {0x1, 0x20}, {0x0, 0x100000},
                                      {0x0, 0x2000}, {0x8, 0x10000}, {0x1, 0x100}};
    for (unsigned i = 0; i < 6; ++i) {
        d.Put32(0x10 + 4 * i, bars[i][0]);
        d.sizes[i] = bars[i][1];
    }
    d.Put32(0x2C, 0x00018086);
    d.config[0x34] = 0x40;
    d.Put32(0x3C, 0x10020100);   // pin A, Min_Gnt 2, Max_Lat 10h
    d.Put32(0x40, 0x00025001);   // power management, next 50h
    d.Put32(0x50, 0x00800005);   // MSI, last
    return d;
}

// The one fault each item looks for, planted into the good device.
using Fault = std::function<void(CSimConfigFunction&)>;

const std::map<std::string, Fault>& Faults()
{
    static const std::map<std::string, Fault> faults = {
        {"CO0", [](CSimConfigFunction& f) { f.bytes[0] = f.bytes[1] = 0xFF; }},
        {"CO1", [](CSimConfigFunction& f) { f.writable[0] = 0xFF; }},
        {"CO2", [](CSimConfigFunction& f) { f.writable[3] = 0x80; }},
        {"CO3", [](CSimConfigFunction& f) { f.writable[5] |= 0x08; }},
        {"CO4", [](CSimConfigFunction& f) { f.bytes[6] |= 0x01; }},
        {"CO5", [](CSimConfigFunction& f) { f.writable[8] = 0x0F; }},
        {"CO6", [](CSimConfigFunction& f) { f.bytes[0] = 0x5A; f.bytes[1] = 0x1D; }},
        {"CO7", [](CSimConfigFunction& f) { f.cacheLineSizes = CSimConfigFunction::kAnyCacheLine; }},
        {"CO8", [](CSimConfigFunction& f) { f.writable[0x0D] = 0; f.bytes[0x0D] = 0; }},
        {"CO9", [](CSimConfigFunction& f) { f.writable[0x0E] = 0x7F; }},
        {"CO10", [](CSimConfigFunction& f) { f.writable[0x0B] = 0xFF; }},
        {"CO11", [](CSimConfigFunction& f) { f.bytes[0x0F] = 0x05; }},
        {"CO12", [](CSimConfigFunction& f) { f.bytes[0x2C] = 0x5A; f.bytes[0x2D] = 0x1D; }},
        {"CO13", [](CSimConfigFunction& f) { f.writable[0x2E] = 0xFF; }},
        {"CO14A", [](CSimConfigFunction& f) { f.bytes[0x30] |= 0x02; }},   // reserved bit reads 1
        {"CO14B", [](CSimConfigFunction& f) { f.romIgnoresEnable = true; }},
        {"CO15A", [](CSimConfigFunction& f) { f.bytes[0x06] &= 0xEF; }},
        {"CO15B", [](CSimConfigFunction& f) { f.bytes[0x34] = 0x42; }},
        {"CO15C", [](CSimConfigFunction& f) { f.bytes[0x51] = 0x40; }},   // the list loops
        {"CO16A", [](CSimConfigFunction& f) { f.writable[0x3C] = 0; }},
        {"CO16B", [](CSimConfigFunction& f) { f.bytes[0x3D] = 0x05; }},
        {"CO16C", [](CSimConfigFunction& f) { f.writable[0x3F] = 0xFF; }},
        {"CO17", [](CSimConfigFunction& f) { f.writable[0x05] &= 0xFB; }},
        {"DC0", [](CSimConfigFunction& f) { f.writable[0x04] &= 0xFD; f.bytes[0x04] |= 0x02; }},
        {"DS0", [](CSimConfigFunction& f) { f.clearOnOne[0x07] = 0; f.writable[0x07] = 0xF9; }},
        {"BA1", [](CSimConfigFunction& f) { f.writable[0x11] = 0xD0; }},   // a hole in the size mask
        {"BA2", [](CSimConfigFunction& f) { f.writable[0x14] |= 0x02; }},  // I/O reserved bit
        {"BA3", [](CSimConfigFunction& f) { f.writable[0x18] |= 0x06; }},  // type bits writable
        {"BA4", [](CSimConfigFunction& f) { f.bytes[0x1C] |= 0x02; }},     // reserved memory type 01b
        {"BA5", [](CSimConfigFunction& f) { f.writable[0x22] = 0xFD; }},
        {"BA6", [](CSimConfigFunction& f) { f.writable[0x25] = 0xFD; }},
    };
    return faults;
}

class ShippedItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(names_.Root() + "pcivendors.ini") << "[PCIVendors]\n8086=Intel Corporation\n";
        CPCIePayloadFieldDefinition::SetNameFileFolder(names_.Root());
    }
    void TearDown() override { CPCIePayloadFieldDefinition::SetNameFileFolder(""); }

    // The result kind of one item of the shipped scripts run on the device.
    int RunItem(const std::string& id, const Device& device, bool pcix, int revision, const Fault& fault = {},
                std::string* text = nullptr)
    {
        FakeFrame frame(pcix ? 1 : 0);
        TestHost host;
        std::vector<CCompTestItem> items;
        std::string error;
        EXPECT_TRUE(LoadTests(std::string(QB_TEST_PROGRAM_DIR) + "/", pcix, revision,
                              [](const std::string&) { return std::string(); }, items, error))
            << error;
        int index = -1;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].Type == 3)
                host.catalogue_[items[i].Name] = static_cast<int>(i);
            if (items[i].Name == id)
                index = static_cast<int>(i);
        }
        EXPECT_GE(index, 0) << id;
        EXPECT_EQ(items[static_cast<std::size_t>(index)].Implemented, 1) << id;
        host.items_ = items;
        host.selected_ = std::vector<int>{index};

        // The device as the scan reports it, and its space as the simulator builds it.
        Bytes scan = Le32s({1});
        const Bytes entry = pontalis::BuildPciScanEntry(device.config.data(), 0, 4, 0, device.sizes.data());
        scan.insert(scan.end(), entry.begin(), entry.end());
        Bytes romPair = Le32s({0, device.romSize});
        std::memcpy(scan.data() + 4 + entry.size() - 8, romPair.data(), 8);
        sim::CSimConfigBus bus;
        EXPECT_TRUE(bus.Load(scan.data(), scan.size()));
        // A device of revision 2.2 has no Interrupt Disable bit.
        if (revision == 0)
            bus.Slots().at(0).space.writable[0x05] &= 0xFB;
        if (fault)
            fault(bus.Slots().at(0).space);
        std::vector<CompCheckDeviceInfo> devices;
        ExerciserPosition own;
        EXPECT_TRUE(BuildComplianceDeviceList(scan.data(), scan.size(), pcix, {}, {}, devices, own));
        EXPECT_EQ(devices.size(), 1u);

        CompCheckRunSettings settings;
        settings.ioStart = 0x1000;
        settings.memoryStart = 0xA0000000;
        settings.memory64Start = 0x100000000ull;
        CComplianceTestExecuter executer(host);
        executer.StartRun(devices.at(0), revision, settings);
        std::size_t answered = 0;
        for (int n = 0; n < 200000; ++n) {
            if (answered < frame.sent_.size()) {
                Answer(frame.sent_[answered++], executer, host, bus, pcix ? 1u : 0u);
                continue;
            }
            if (host.posts_.empty())
                break;
            host.Drain(executer, 1);
        }
        for (const auto& r : host.results_) {
            if (r.test == id && (r.kind == kResultPassed || r.kind == kResultPassedNa || r.kind == kResultFailed)) {
                if (text)
                    *text = r.text;
                return r.kind;
            }
        }
        std::string all;
        for (const auto& r : host.results_)
            all += std::to_string(r.kind) + " " + r.test + ": " + r.text + "\n";
        ADD_FAILURE() << id << " gave no result:\n" << all;
        return -1;
    }

    // The instrument: configuration cycles reach the function; memory and
    // I/O read 0 and take writes; the analyzer and options answer as the
    // frame and the exerciser do.
    static void Answer(const checker_test::SentMessage& m, CComplianceTestExecuter& executer, TestHost& host,
                       sim::CSimConfigBus& bus, std::uint32_t busMode)
    {
        const Bytes& p = m.payload;
        auto reply = [&](std::uint16_t command, const Bytes& payload) {
            CMessage* r = MakeReply(command, payload);
            if (!executer.OnDeviceMessage(r))
                delete r;
        };
        auto cycle = [&](std::uint64_t address, std::uint32_t command, bool write, std::uint8_t* data) {
            if (command != 10 && command != 11)
                return 0u;
            return bus.ConfigCycle(busMode, static_cast<std::uint32_t>(address), write, data, 0xF);
        };
        switch (m.command) {
        case 101:
        case 102:
            if (U32(p, 0) == 1)
                host.PostMessage(kMsgNextStep, 0);
            break;
        case 514: reply(514, Bytes(36)); break;
        case 564: reply(564, Bytes(50)); break;
        case 512:
        case 568: reply(m.command, Le32s({0})); break;
        case 555: {
            std::uint8_t data[4] = {};
            const std::uint32_t r = cycle(U64(p, 0), U32(p, 8), false, data);
            if (U32(p, 8) == 6)
                bus.MemoryRead(U64(p, 0), data);
            Bytes out = Le32s({r});
            out.insert(out.end(), data, data + 4);
            reply(555, out);
            break;
        }
        case 556: {
            std::uint8_t data[4];
            std::memcpy(data, p.data() + 12, 4);
            reply(556, Le32s({cycle(U64(p, 0), U32(p, 8), true, data)}));
            break;
        }
        case 554: {
            std::uint8_t data[4] = {};
            const std::uint32_t r = cycle(U64(p, 0), U32(p, 8), false, data);
            if (U32(p, 8) == 6)
                bus.MemoryRead(U64(p, 0), data);
            std::uint32_t v = 0;
            std::memcpy(&v, data, 4);
            reply(554, Le32s({r, (v & U32(p, 16)) == (U32(p, 12) & U32(p, 16)) ? 1u : 0u}));
            break;
        }
        case 557: {
            const std::uint32_t length = U32(p, 12) & ~3u;
            Bytes out = Le32s({0, length});
            out.resize(8 + length);
            std::uint32_t r = 0;
            for (std::uint32_t at = 0; at < length && r == 0; at += 4)
                r = cycle(U64(p, 0) + at, U32(p, 8), false, out.data() + 8 + at);
            std::memcpy(out.data(), &r, 4);
            reply(557, out);
            break;
        }
        case 558: {
            const std::uint32_t length = U32(p, 12) & ~3u;
            std::uint32_t r = 0;
            Bytes data(p.begin() + 20, p.end());
            for (std::uint32_t at = 0; at + 4 <= length && at + 4 <= data.size() && r == 0; at += 4)
                r = cycle(U64(p, 0) + at, U32(p, 8), true, data.data() + at);
            reply(558, Le32s({r}));
            break;
        }
        default: break;
        }
    }

    checker_test::ScriptTempFolder names_;
};

TEST_F(ShippedItems, EachImplementedItemPassesTheGoodDeviceAndFailsItsFault)
{
    // Every implemented item of every main file has a fault here, and no other.
    for (bool pcix : {false, true}) {
        for (int revision : {0, 1, 2}) {
            std::vector<CCompTestItem> items;
            std::string error;
            ASSERT_TRUE(LoadTests(std::string(QB_TEST_PROGRAM_DIR) + "/", pcix, revision,
                                  [](const std::string&) { return std::string(); }, items, error));
            std::vector<std::string> implemented, expected;
            for (const CCompTestItem& item : items)
                if (item.Type == 3 && item.Implemented == 1)
                    implemented.push_back(item.Name);
            for (const auto& [id, fault] : Faults())
                expected.push_back(id);
            std::sort(implemented.begin(), implemented.end());
            EXPECT_EQ(implemented, expected) << (pcix ? "PCI-X " : "PCI ") << revision;
        }
    }
    const Device good = GoodDevice();
    for (bool pcix : {false, true}) {
        for (int revision : {0, 1, 2}) {
            for (const auto& [id, fault] : Faults()) {
                SCOPED_TRACE(testing::Message() << id << (pcix ? " PCI-X " : " PCI ") << "revision " << revision);
                std::string passText, failText;
                const int pass = RunItem(id, good, pcix, revision, {}, &passText);
                EXPECT_TRUE(pass == kResultPassed || (id == "CO17" && revision == 0 && pass == kResultPassedNa))
                    << pass << " " << passText;
                // Before revision 2.3 there is no Interrupt Disable bit to check.
                const int expected = id == "CO17" && revision == 0 ? kResultPassedNa : kResultFailed;
                EXPECT_EQ(RunItem(id, good, pcix, revision, fault, &failText), expected) << failText;
                EXPECT_EQ(passText.find("reads 0x"), std::string::npos) << passText;
            }
        }
    }
}

TEST_F(ShippedItems, TheUpperHalfOfA64BitBarIsNotApplicableAndTheTextsNameWhatWasChecked)
{
    // BAR 2 and 3 one 1 MiB 64-bit BAR.
    Device d = GoodDevice();
    d.Put32(0x18, 0x4);
    d.Put32(0x1C, 0x0);
    d.sizes[3] = 0;
    std::string text;
    EXPECT_EQ(RunItem("BA3", d, false, 1, {}, &text), kResultPassed);
    EXPECT_EQ(text, "Memory BAR of 0x100000 bytes: 0xFFF00004 read back");
    EXPECT_EQ(RunItem("BA4", d, false, 1, {}, &text), kResultPassedNa);
    EXPECT_EQ(text, "Upper half of the 64-bit BAR below");
    EXPECT_EQ(RunItem("CO16B", d, false, 1, Faults().at("CO16B"), &text), kResultFailed);
    EXPECT_EQ(text, "Interrupt Pin 0x5 names no pin (01h to 04h)");
    EXPECT_EQ(RunItem("CO1", d, false, 1, Faults().at("CO1"), &text), kResultFailed);
    EXPECT_EQ(text, "Vendor ID changed when written: 0x12348086 read, 0x12348079 after writing 0x12347F79");
}

} // namespace shipped_test
