// The generator's 25x sample traces against the program's own trace file
// reader.

#include "support/BusModels.h"
#include "tools/simdata/BigTraceFiles.h"
#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceField.h"
#include "trace/CTraceFileReader.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/CSerialTraceLayers.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string GeneratedFilesFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qb-simdata-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

// Every trace the generator writes opens in the program's own trace file
// reader, with the script's samples, times, trigger and sampling mode.
TEST(GeneratedTraceFiles, EveryOneOpensInTheProgramsReader)
{
    qbtest::RegisterBusModels();   // as the program does at start
    const std::string folder = GeneratedFilesFolder();
    ASSERT_FALSE(folder.empty());
    simdata::Options options;
    options.traceSamples = 300;
    options.chartSamples = 2;
    options.pciePackets = 200;
    std::string error;
    ASSERT_TRUE(simdata::WriteSimulatorFiles(folder, options, &error)) << error;
    int opened = 0;
    for (int bus = simdata::kPci; bus <= simdata::kVme; ++bus)
        for (int mode = 0; mode < simdata::SamplingModeCount(bus); ++mode)
            for (int trigger : {simdata::kTriggerStart, simdata::kTriggerMiddle, simdata::kTriggerEnd}) {
                const std::string name = simdata::TraceFileName(bus, mode, trigger);
                SCOPED_TRACE(name);
                const simdata::TraceScript script = simdata::BuildTraceScript(bus, mode, trigger, 300);
                CTraceFileReader reader;
                ASSERT_TRUE(reader.Open(folder + name)) << "\"" << reader.GetErrorText() << "\"";
                ++opened;
                const CTraceFileHeader& h = reader.GetHeader();
                EXPECT_EQ(h.GetMainVersion(), 0u);
                EXPECT_EQ(h.GetSubVersion(), 5u);
                EXPECT_EQ(h.GetBusType(), static_cast<std::uint32_t>(bus));
                EXPECT_EQ(h.GetSampleCount(), 300u);
                EXPECT_EQ(h.GetTriggerPosition(), script.trigger);
                EXPECT_EQ(h.GetSamplingMode(), static_cast<std::uint32_t>(mode));
                EXPECT_EQ(h.GetClockPeriod(), script.timeBase);
                EXPECT_EQ(reader.GetTail().runValue1, static_cast<std::uint32_t>(mode));
                EXPECT_GT(reader.GetTail().setup.GetSubSetupCount(), mode);
                std::string tables;
                EXPECT_TRUE(reader.CheckTables(tables)) << tables;
                for (std::uint32_t i : {0u, script.trigger, 299u}) {
                    std::uint8_t record[40];
                    ASSERT_TRUE(reader.ReadRecord(i, record)) << i;
                    EXPECT_EQ(0, std::memcmp(record, script.samples[i].data(), 32)) << i;
                    std::uint64_t time = 0;
                    for (int b = 7; b >= 0; --b)
                        time = (time << 8) | record[32 + b];
                    EXPECT_EQ(time, script.times[i]) << i;
                }
            }
    EXPECT_EQ(opened, 24);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// The bytes of a file, read without the program's code.
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
std::uint64_t Le(const std::vector<std::uint8_t>& b, std::uint64_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b.at(at + std::uint64_t(i));
    return v;
}

// A parallel trace over several runs of recorded traffic: the program's
// reader opens it; a plain reading of the bytes (242-byte header, 40-byte
// records, the record's count at 114, the trigger at 118) finds the
// count, the trigger, each run's samples and times that go on from run to run.
TEST(BigTraceFiles, AParallelTraceOfManyRunsOpensAndItsTimesGoOn)
{
    qbtest::RegisterBusModels();
    const std::string folder = GeneratedFilesFolder();
    ASSERT_FALSE(folder.empty());
    const std::uint32_t n = 2 * simdata::kParallelRun + 1000;
    const std::string path = folder + "big.trc";
    std::string error;
    ASSERT_TRUE(simdata::WriteBigParallelTrace(path, simdata::kPcix, 1, n, &error)) << error;

    CTraceFileReader reader;
    ASSERT_TRUE(reader.Open(path)) << "\"" << reader.GetErrorText() << "\"";
    EXPECT_EQ(reader.GetHeader().GetSampleCount(), n);
    EXPECT_EQ(reader.GetHeader().GetBusType(), 1u);
    std::string tables;
    EXPECT_TRUE(reader.CheckTables(tables)) << tables;

    const std::vector<std::uint8_t> b = FileBytes(path);
    ASSERT_EQ(Le(b, 58, 4), 242u);
    EXPECT_EQ(Le(b, 98 + 16, 4), n);
    EXPECT_EQ(Le(b, 98 + 20, 4), n / 2);
    EXPECT_EQ(Le(b, 54, 4) - Le(b, 50, 4) + 1, n);
    ASSERT_GE(b.size(), 242ull + 40ull * n);
    const simdata::TraceScript first = simdata::BuildTraceScript(simdata::kPcix, 1, simdata::kTriggerMiddle, simdata::kParallelRun);
    const simdata::TraceScript second = simdata::BuildTraceScript(simdata::kPcix, 1, simdata::kTriggerStart, simdata::kParallelRun);
    auto sample = [&b](std::uint64_t i) { return b.data() + 242 + 40 * i; };
    auto time = [&](std::uint64_t i) { return Le(b, 242 + 40 * i + 32, 8); };
    EXPECT_EQ(0, std::memcmp(sample(0), first.samples[0].data(), 32));
    EXPECT_EQ(time(0), 0u);
    EXPECT_EQ(time(100), first.times[100]);
    EXPECT_EQ(0, std::memcmp(sample(simdata::kParallelRun + 7), second.samples[7].data(), 32));
    // One clock from the last sample of a run to the first of the next.
    const std::uint64_t runEnd = first.times[simdata::kParallelRun - 1];
    EXPECT_EQ(time(simdata::kParallelRun - 1), runEnd);
    EXPECT_EQ(time(simdata::kParallelRun), runEnd + first.timeBase);
    EXPECT_EQ(time(simdata::kParallelRun + 7), runEnd + first.timeBase + second.times[7]);
    for (std::uint64_t i = 1; i < n; i += 97)
        ASSERT_GE(time(i), time(i - 1)) << i;
    for (std::uint32_t i : {0u, n / 2, n - 1}) {
        std::uint8_t record[40];
        ASSERT_TRUE(reader.ReadRecord(i, record)) << i;
        EXPECT_EQ(0, std::memcmp(record, sample(i), 40)) << i;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A big PCI STANDARD trace shows what a capture shows: the mode's default
// columns and waveform rows, and the groups and filters of its traffic.
// Read from the bytes: the counts at 62 (groups), 66 (wait), 70 (idle),
// the groups (first, count, value) after the records, then the idle and
// the wait filters (first, count).
TEST(GeneratedTraceFiles, ABigParallelTraceHasTheColumnsAndGroupsOfACapture)
{
    qbtest::RegisterBusModels();
    const std::string folder = GeneratedFilesFolder();
    ASSERT_FALSE(folder.empty());
    const std::uint32_t n = simdata::kParallelRun + 500;
    const std::string path = folder + "pci.trc";
    std::string error;
    ASSERT_TRUE(simdata::WriteBigParallelTrace(path, simdata::kPci, 1, n, &error)) << error;
    CTraceFileReader reader;
    ASSERT_TRUE(reader.Open(path)) << "\"" << reader.GetErrorText() << "\"";
    std::string tables;
    EXPECT_TRUE(reader.CheckTables(tables)) << tables;
    const auto names = [](const CTraceColumnSet& set) {
        std::vector<std::string> v;
        for (std::size_t i = 0; i < set.GetCount(); ++i)
            v.push_back(set.GetAt(i)->GetName());
        return v;
    };
    EXPECT_EQ(names(reader.GetTail().primary),
              (std::vector<std::string>{"State", "AbsTime", "Address", "Data", "Command", "BE#", "REQ64#", "ACK64#",
                                        "FRAME#", "IRDY#", "DEVSEL#", "TRDY#", "STOP#"}));
    EXPECT_EQ(names(reader.GetTail().secondary),
              (std::vector<std::string>{"State", "AD[63:0]", "C/BE[7:0]#", "REQ64#", "ACK64#", "FRAME#", "IRDY#",
                                        "DEVSEL#", "TRDY#", "STOP#"}));

    const std::vector<std::uint8_t> b = FileBytes(path);
    const std::uint64_t groupsAt = 242ull + 40ull * n;
    const auto groups = static_cast<std::uint32_t>(Le(b, 62, 4));
    const auto waits = static_cast<std::uint32_t>(Le(b, 66, 4));
    const auto idles = static_cast<std::uint32_t>(Le(b, 70, 4));
    ASSERT_GT(groups, 0u);
    ASSERT_GT(idles, 0u);
    ASSERT_GT(waits, 0u);
    ASSERT_GE(b.size(), groupsAt + 12ull * groups + 8ull * (idles + waits));
    // The first run is the middle-trigger script: its transactions are the
    // first groups, each reaching to the next one's start.
    const simdata::TraceScript first = simdata::BuildTraceScript(simdata::kPci, 1, simdata::kTriggerMiddle, simdata::kParallelRun);
    ASSERT_GT(first.transactions.size(), 2u);
    for (std::size_t i = 0; i + 1 < first.transactions.size() && i < 50; ++i) {
        const std::uint64_t at = groupsAt + 12 * i;
        EXPECT_EQ(Le(b, at, 4), first.transactions[i].first) << i;
        EXPECT_EQ(Le(b, at + 4, 4), first.transactions[i + 1].first - first.transactions[i].first) << i;
        EXPECT_EQ(Le(b, at + 8, 4), first.transactions[i].length) << i;
    }
    // The groups reach the end of the trace; the idle filter starts with the script's first idle run.
    const std::uint64_t last = groupsAt + 12ull * (groups - 1);
    EXPECT_EQ(Le(b, last, 4) + Le(b, last + 4, 4), n);
    const std::uint64_t idleAt = groupsAt + 12ull * groups;
    ASSERT_FALSE(first.idles.empty());
    EXPECT_EQ(Le(b, idleAt, 4), first.idles[0].first);
    EXPECT_EQ(Le(b, idleAt + 4, 4), first.idles[0].length);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A serial trace over several runs of the 27x board's traffic: the
// program's reader opens it and its layers build; a plain reading of the
// bytes (511-byte header, the data size at 29, the packet count at 185, the
// packet table after the data, 10 bytes a packet) finds every packet's
// record where the table says, of the generator's class and direction,
// each run's records as the board uploads them with the times going on,
// and the header's TLP and DLLP counters.
TEST(BigTraceFiles, ASerialTraceOfManyRunsOpensAndHoldsTheBoardsPackets)
{
    qbtest::RegisterBusModels();
    const std::string folder = GeneratedFilesFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "big.str";
    const std::uint32_t n = simdata::kSerialRun + 5000;
    std::string error;
    ASSERT_TRUE(simdata::WriteBigSerialTrace(path, n, &error)) << error;

    const std::vector<std::uint8_t> b = FileBytes(path);
    ASSERT_GT(b.size(), 511u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 16), "Veltramond 5.X V");
    EXPECT_EQ(Le(b, 177, 4), 4u);   // PCI Express
    EXPECT_EQ(Le(b, 185, 4), n);
    EXPECT_EQ(Le(b, 221, 4), 4u);   // x4
    const std::uint64_t dataSize = Le(b, 29, 4);
    const std::uint64_t table = 511 + dataSize;

    // The generator's runs, as the board uploads them.
    simdata::PcieTrafficOptions options;
    options.width = 4;
    options.trigger = simdata::kPcieTriggerMiddle;
    options.packets = simdata::kSerialRun;
    options.seed = 1;
    const simdata::PcieTrace run1 = simdata::BuildPcieTrace(options);
    options.seed = 2;
    options.packets = std::max<std::uint32_t>(n - std::uint32_t(run1.packets.size()), 200);
    const simdata::PcieTrace run2 = simdata::BuildPcieTrace(options);
    ASSERT_LT(run1.packets.size(), n);
    std::uint64_t tlps = 0, dllps = 0, runEnd = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const bool inFirst = i < run1.packets.size();
        const simdata::PciePacket& p = inFirst ? run1.packets[i] : run2.packets.at(i - run1.packets.size());
        if (inFirst)
            runEnd = std::max(runEnd, p.end);
        const std::uint64_t kind = Le(b, table + 10ull * i, 2);
        const std::uint64_t offset = Le(b, table + 10ull * i + 2, 4);
        const std::uint64_t next = i + 1 < n ? Le(b, table + 10ull * (i + 1) + 2, 4) : 511 + dataSize;
        ASSERT_EQ((kind >> 8) & 0xF, std::uint64_t(p.packetClass) + 1) << i;
        ASSERT_EQ((kind >> 12) & 1, std::uint64_t(p.link)) << i;
        tlps += p.packetClass == 1;
        dllps += p.packetClass == 2;
        std::vector<std::uint8_t> expected = p.UploadRecord();
        ASSERT_EQ(next - offset, expected.size()) << i;
        if (!inFirst) {
            const std::uint64_t e = p.end + runEnd + 64;
            for (int k = 0; k < 7; ++k)
                expected[std::size_t(k)] = std::uint8_t(e >> (8 * k));
        }
        ASSERT_EQ(0, std::memcmp(b.data() + offset, expected.data(), expected.size())) << i;
    }
    EXPECT_EQ(Le(b, 225 + 4 * 0, 4), tlps);
    EXPECT_EQ(Le(b, 225 + 4 * 20, 4), dllps);
    EXPECT_GT(tlps, n / 10);
    EXPECT_GT(dllps, n / 10);

    CSerialTraceFileReader reader;
    ASSERT_TRUE(reader.Open(path)) << "\"" << reader.GetErrorText() << "\"";
    EXPECT_EQ(reader.GetPacketCount(), n);
    EXPECT_EQ(reader.GetHeader().GetTriggerPosition(), n / 2);
    EXPECT_EQ(reader.GetBlocks().size(), (n + simdata::kSerialBlock - 1) / simdata::kSerialBlock);
    for (std::uint32_t i : {0u, std::uint32_t(run1.packets.size()), n - 1}) {
        std::vector<std::uint8_t> record;
        ASSERT_TRUE(reader.ReadPacketRecord(i, record, &error)) << i << " " << error;
        const std::uint64_t offset = Le(b, table + 10ull * i + 2, 4);
        EXPECT_EQ(0, std::memcmp(record.data(), b.data() + offset, record.size())) << i;
    }
    // The layers built block by block in any order equal the whole-file
    // build, which holds only where the block tables' line counts are right.
    CSerialTraceLayers whole, blocks;
    whole.Reset(reader.GetHeader(), reader.GetBlocks());
    ASSERT_TRUE(whole.RebuildLayers(reader, nullptr, error)) << error;
    blocks.Reset(reader.GetHeader(), reader.GetBlocks());
    for (std::uint32_t k = blocks.GetBlockCount(); k-- > 0;)
        ASSERT_TRUE(blocks.BuildBlock(reader, k, nullptr, error)) << error;
    auto same = [](const auto& a, const auto& c) {
        if (a.size() != c.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == c[i]))
                return false;
        return true;
    };
    EXPECT_GT(whole.GetLinkLayer().size(), std::size_t(n));
    EXPECT_TRUE(same(whole.GetLinkLayer(), blocks.GetLinkLayer()));
    EXPECT_TRUE(same(whole.GetSplitLayer(), blocks.GetSplitLayer()));
    EXPECT_TRUE(same(whole.GetDataView(), blocks.GetDataView()));
    EXPECT_EQ(whole.GetPayLoad(), reader.GetHeader().GetCounter(48));
    reader.Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A count beyond what the format numbers, or none, is refused and writes nothing.
TEST(BigTraceFiles, CountsOutsideTheFormatAreRefused)
{
    const std::string folder = GeneratedFilesFolder();
    ASSERT_FALSE(folder.empty());
    std::string error;
    EXPECT_FALSE(simdata::WriteBigSerialTrace(folder + "none.str", 0, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(simdata::WriteBigParallelTrace(folder + "few.trc", simdata::kPci, 0, 10, &error));
    EXPECT_FALSE(simdata::WriteBigParallelTrace(folder + "mode.trc", simdata::kVme, 2, 1000, &error));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// The PCI sample traces of the standard and clock modes obey the 64-bit
// signal rules of the bus: REQ64# only with FRAME# on a memory command,
// ACK64# only with DEVSEL# and REQ64#, C/BE[7:4]# high on a 32-bit
// transfer. The bits are those of the trace sample (FRAME# 178, REQ64# 179,
// DEVSEL# 181, ACK64# 182, C/BE[7:0]# 170-177, the latched command 164-167).
TEST(GeneratedTraceFiles, PciSixtyFourBitSignalsFollowTheBusRules)
{
    qbtest::RegisterBusModels();
    const auto bit = [](const simdata::Sample& s, int b) { return (s[std::size_t(b / 8)] >> (b % 8)) & 1; };
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const simdata::TraceScript script = simdata::BuildTraceScript(simdata::kPci, mode, simdata::kTriggerMiddle, 4000);
        int idle = 0, bursts = 0;
        for (std::size_t i = 0; i < script.samples.size(); ++i) {
            const simdata::Sample& s = script.samples[i];
            const int frame = bit(s, 178), req64 = bit(s, 179), devsel = bit(s, 181), ack64 = bit(s, 182);
            int command = 0;
            for (int b = 0; b < 4; ++b)
                command |= bit(s, 164 + b) << b;
            const bool memory = command == 6 || command == 7 || command == 12 || command == 14 || command == 15;
            if (req64 == 0) {
                EXPECT_EQ(frame, 0) << "REQ64# without FRAME# at " << i;
                EXPECT_TRUE(memory) << "REQ64# on command " << command << " at " << i;
            } else {
                for (int b = 174; b <= 177; ++b)
                    EXPECT_EQ(bit(s, b), 1) << "upper byte enable of a 32-bit transfer at " << i;
            }
            if (ack64 == 0) {
                EXPECT_EQ(devsel, 0) << "ACK64# without DEVSEL# at " << i;
                EXPECT_EQ(req64, 0) << "ACK64# without REQ64# at " << i;
            }
            idle += script.tags[i].idle;
            bursts += script.tags[i].start;
        }
        EXPECT_GT(idle, 0);
        EXPECT_GT(bursts, 0);
    }
}

// The VME sample traces are bus cycles as the bus and the statistics rules
// read them (trace bits: AS* 134, DTACK* 137, BERR* 138, RETRY* 139, RESP*
// 140, WRITE* 141, IACK* 160, _D32 169, DataValid 170, AM 128-133): no
// interrupt acknowledge, a standard A32 address modifier in every cycle,
// every acknowledged transfer valid 32-bit data without retry.
TEST(GeneratedTraceFiles, VmeCyclesCarryTheirAddressModifierAndValidData)
{
    qbtest::RegisterBusModels();
    const auto bit = [](const simdata::Sample& s, int b) { return (s[std::size_t(b / 8)] >> (b % 8)) & 1; };
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const simdata::TraceScript script = simdata::BuildTraceScript(simdata::kVme, mode, simdata::kTriggerMiddle, 4000);
        int transfers = 0, writes = 0;
        for (std::size_t i = 0; i < script.samples.size(); ++i) {
            const simdata::Sample& s = script.samples[i];
            ASSERT_EQ(bit(s, 160), 1) << "IACK* asserted at " << i;
            int am = 0;
            for (int b = 0; b < 6; ++b)
                am |= bit(s, 128 + b) << b;
            if (bit(s, 134) == 0)
                EXPECT_TRUE(am == 0x09 || am == 0x0B) << "address modifier " << am << " at " << i;
            else
                EXPECT_EQ(bit(s, 141), 1) << "WRITE* without AS* at " << i;
            const bool acknowledged = bit(s, 137) == 0 && bit(s, 138) == 1;
            if (acknowledged) {
                EXPECT_EQ(bit(s, 170), 1) << "DataValid at " << i;
                EXPECT_EQ(bit(s, 169), 1) << "_D32 at " << i;
                EXPECT_EQ(bit(s, 139), 1) << "RETRY* at " << i;
                EXPECT_EQ(bit(s, 140), 1) << "RESP* at " << i;
                ++transfers;
                writes += bit(s, 141) == 0;
            } else {
                EXPECT_EQ(bit(s, 170), 0) << "DataValid without DTACK* at " << i;
            }
        }
        EXPECT_GT(transfers, 100);
        EXPECT_GT(writes, 10);
    }
}

} // namespace
