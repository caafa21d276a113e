// The recorded trace reader, the sample field extractors, the time-stamp
// deltas and the index lists of the simulated trace memory, against the
// traces and lists of the data generator.

#include "plugins/simulator/AnalyzerHW.h"
#include "plugins/simulator/Kvt715Channels.h"
#include "plugins/simulator/Kvt715Trace.h"
#include "plugins/simulator/TraceMemory.h"

#include "tools/simdata/SimDataFiles.h"

#include "comm/DeviceCommands.h"
#include "platform/Files.h"

#include "AnalyzerTestSupport.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using simdata::IndexEntry;

std::string WriteImage(const std::vector<std::uint8_t>& image, const std::string& name = "trace.trc")
{
    const std::string path = plat::JoinPath(simtest::MakeTempFolder(), name);
    EXPECT_TRUE(plat::WriteFileAtomic(path, image.data(), image.size()));
    return path;
}

std::vector<IndexEntry> ListOf(const sim::CTraceMemory& memory, int list)
{
    std::uint32_t length = 0;
    const std::uint8_t* data = memory.ListReply(list, &length);
    std::vector<IndexEntry> out;
    if (!data)
        return out;
    const std::uint32_t n = qb::comm::ReadLe32(data);
    EXPECT_EQ(length, 4 + 8 * n);
    for (std::uint32_t i = 0; i < n; ++i)
        out.push_back(IndexEntry{qb::comm::ReadLe32(data + 4 + 8 * i), qb::comm::ReadLe32(data + 8 + 8 * i)});
    return out;
}

TEST(SampleTraceReader, HeaderAdjustmentAndRecordIndexes)
{
    const simdata::TraceScript script = simdata::BuildTraceScript(simdata::kPci, 2, simdata::kTriggerMiddle, 100);
    struct Case {
        const char* what;
        std::uint32_t first, last;
        std::uint32_t count;
    } cases[] = {
        {"whole file", 0, 99, 100},
        {"first = last", 7, 7, 1},
        {"numbers from 40", 40, 139, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = simdata::TraceFileImage(script);
        qb::comm::WriteLe32(image.data() + 50, c.first);
        qb::comm::WriteLe32(image.data() + 54, c.last);
        qb::comm::WriteLe32(image.data() + 98 + 20, script.trigger + c.first);
        sim::CKvt715Trace trace(WriteImage(image));
        ASSERT_TRUE(trace.Open());
        ASSERT_TRUE(trace.ReadHeader());
        EXPECT_EQ(trace.RecordCount(), c.count);
        EXPECT_EQ(trace.RecordSize(), 32u);
        EXPECT_EQ(trace.Word(20), script.trigger);
        std::uint8_t sample[32];
        ASSERT_TRUE(trace.ReadRecord(c.count - 1, sample));
        EXPECT_EQ(0, std::memcmp(sample, script.samples[c.count - 1].data(), 32));
        // An index equal to the record count reads record 0.
        ASSERT_TRUE(trace.ReadRecord(c.count, sample));
        EXPECT_EQ(0, std::memcmp(sample, script.samples[0].data(), 32));
        EXPECT_EQ(trace.Samples(0, 1), nullptr) << "not loaded yet";

        // Loaded into one buffer: every run of samples in one piece, reads as before.
        ASSERT_TRUE(trace.LoadSamples());
        const std::uint8_t* all = trace.Samples(0, c.count);
        ASSERT_NE(all, nullptr);
        for (std::uint32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(0, std::memcmp(all + 32 * i, script.samples[i].data(), 32)) << i;
        ASSERT_NE(trace.Samples(c.count - 1, 1), nullptr);
        EXPECT_EQ(0, std::memcmp(trace.Samples(c.count - 1, 1), script.samples[c.count - 1].data(), 32));
        EXPECT_EQ(trace.Samples(0, c.count + 1), nullptr);
        EXPECT_EQ(trace.Samples(c.count, 1), nullptr);
        EXPECT_EQ(trace.Samples(1, 0xFFFFFFFF), nullptr);
        ASSERT_TRUE(trace.ReadRecord(c.count - 1, sample));
        EXPECT_EQ(0, std::memcmp(sample, script.samples[c.count - 1].data(), 32));
        ASSERT_TRUE(trace.ReadRecord(c.count, sample));
        EXPECT_EQ(0, std::memcmp(sample, script.samples[0].data(), 32));
        std::vector<std::uint8_t> some(32 * 2);
        ASSERT_TRUE(trace.ReadRecords(some.data(), c.count - 1, c.count));
        EXPECT_EQ(0, std::memcmp(some.data(), script.samples[c.count - 1].data(), 32));
        EXPECT_EQ(0, std::memcmp(some.data() + 32, script.samples[0].data(), 32));
    }
}

TEST(SampleTraceReader, RefusesWhatTheFileDoesNotHold)
{
    const auto image = simdata::TraceFileImage(simdata::BuildTraceScript(simdata::kPci, 2, 50, 100));
    sim::CKvt715Trace shortHeader(WriteImage(std::vector<std::uint8_t>(image.begin(), image.begin() + 241)));
    ASSERT_TRUE(shortHeader.Open());
    EXPECT_FALSE(shortHeader.ReadHeader());
    // A file cut inside its records: the records beyond the end do not read.
    sim::CKvt715Trace cut(WriteImage(std::vector<std::uint8_t>(image.begin(), image.begin() + 242 + 40 * 10 + 31)));
    ASSERT_TRUE(cut.Open());
    ASSERT_TRUE(cut.ReadHeader());
    std::uint8_t sample[32];
    EXPECT_TRUE(cut.ReadRecord(9, sample));
    EXPECT_FALSE(cut.ReadRecord(10, sample));
    std::vector<std::uint8_t> many(32 * 12);
    EXPECT_FALSE(cut.ReadRecords(many.data(), 0, 11));
    EXPECT_TRUE(cut.ReadRecords(many.data(), 0, 9));
    // Its samples do not load: reads stay in the file, with its limits.
    EXPECT_FALSE(cut.LoadSamples());
    EXPECT_EQ(cut.Samples(0, 1), nullptr);
    EXPECT_TRUE(cut.ReadRecord(9, sample));
    EXPECT_FALSE(cut.ReadRecord(10, sample));
    sim::CKvt715Trace missing("/nonexistent/trace.trc");
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.ReadHeader());
}

TEST(SampleFieldExtractors, BitFields)
{
    struct Case {
        const char* what;
        std::vector<int> bits;
        std::uint32_t (sim::CKvt715Channels::*field)() const;
        std::uint32_t expected;
    } cases[] = {
        {"bit 139 alone", {139}, &sim::CKvt715Channels::VmeL139OrL140, 1},
        {"bit 140 alone", {140}, &sim::CKvt715Channels::VmeL139OrL140, 1},
        {"neither", {138}, &sim::CKvt715Channels::VmeL139OrL140, 0},
        {"PCI exponent", {240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255},
         &sim::CKvt715Channels::PciExponent, 15},
        {"VME mantissa", {240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255},
         &sim::CKvt715Channels::VmeMantissa, 4095},
        {"VME exponent", {240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255},
         &sim::CKvt715Channels::VmeExponent, 15},
        {"command", {165, 167}, &sim::CKvt715Channels::Command, 10},
        {"cycle marker", {174}, &sim::CKvt715Channels::VmeCycleMarker, 2},
        {"PCI mantissa", {228, 239}, &sim::CKvt715Channels::PciMantissa, 0x801},
        {"start flag", {207}, &sim::CKvt715Channels::StartFlag, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::CKvt715Channels ch;
        std::memset(ch.Data(), 0, 32);
        for (int b : c.bits)
            ch.Data()[b / 8] |= static_cast<std::uint8_t>(1u << (b % 8));
        EXPECT_EQ((ch.*c.field)(), c.expected);
    }
    // A field that crosses its unit takes its low bits from the lower unit.
    sim::CKvt715Channels ch;
    std::memset(ch.Data(), 0, 32);
    ch.Data()[3] = 0xC0;   // bits 30, 31
    ch.Data()[4] = 0x01;   // bit 32
    EXPECT_EQ(ch.Bits(30, 33), 0x7u);
    EXPECT_EQ(ch.Bits(28, 43), 0x1Cu);
}

TEST(TraceMemoryTime, Deltas)
{
    struct Case {
        std::uint32_t e, m, base;
        std::uint64_t expected;
    } cases[] = {
        {0, 0, 30000, 30000}, {0, 4, 1, 5}, {1, 0, 1, 4098}, {1, 0, 7, 4098 * 7}, {15, 4095, 1000, 0},
        {15, 4094, 1, (std::uint64_t(1) << 31) * 4094 + (std::uint64_t(1) << 30) + 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "e=" << c.e << " m=" << c.m);
        std::uint64_t expected = c.expected;
        if (c.e == 15 && c.m == 4094) {
            std::uint64_t base = 1, step = 1;
            const int shift[16] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 17, 20, 23, 27, 31};
            for (int e = 0; e < 15; ++e) {
                step = std::uint64_t(1) << shift[e];
                base += 4096 * step;
            }
            step = std::uint64_t(1) << 31;
            expected = base + 4094 * step + step / 2;
        }
        EXPECT_EQ(sim::CTraceMemory::Delta(c.e, c.m, c.base), expected);
    }
}

// Every generated trace, in a board trace shorter and one deeper than the
// file: the board's lists from the signals equal the lists derived from the
// tags of the records the trace plays, and so do trigger, gap marks and times.
TEST(TraceMemoryLists, GeneratedTracesGiveTheScriptsLists)
{
    const std::string folder = simtest::MakeTempFolder() + "/";
    sim::CAnalyzerHW hw;
    sim::CTraceMemory memory(&hw);
    ASSERT_TRUE(memory.Reserve());
    struct Setup {
        std::uint32_t depth;
        std::uint32_t after[3];   // trigger word + 1 for the _0, _50 and _100 files
    } setups[] = {{1000, {751, 500, 250}}, {7000, {6000, 3500, 1000}}};
    for (int bus = simdata::kPci; bus <= simdata::kVme; ++bus)
        for (int mode = 0; mode < simdata::SamplingModeCount(bus); ++mode)
            for (int trigger : {0, 50, 100}) {
                const std::string name = simdata::TraceFileName(bus, mode, trigger);
                const simdata::TraceScript script = simdata::BuildTraceScript(bus, mode, trigger, 3000, true);
                const auto image = simdata::TraceFileImage(script);
                ASSERT_TRUE(plat::MakeFolders(plat::FolderOf(folder + name)));
                ASSERT_TRUE(plat::WriteFileAtomic(folder + name, image.data(), image.size()));
                for (const Setup& setup : setups) {
                    SCOPED_TRACE(name + " depth " + std::to_string(setup.depth));
                    const std::uint32_t after = setup.after[trigger / 50];
                    const simdata::TraceScript played = simtest::PlayedTrace(script, setup.depth, setup.depth - after);
                    hw = sim::CAnalyzerHW{};
                    hw.busMode = static_cast<std::uint32_t>(bus);
                    hw.samplingMode = static_cast<std::uint32_t>(mode);
                    hw.depth = setup.depth;
                    hw.registers[12] = after;
                    ASSERT_TRUE(hw.LoadSampleTrace(folder));
                    EXPECT_EQ(hw.reader->Path(), folder + name);
                    EXPECT_EQ(hw.depth, setup.depth);   // the setup's, not the file's 3000
                    EXPECT_EQ(hw.triggerSample, played.trigger);
                    EXPECT_EQ(hw.extraWord, 1u);
                    for (std::uint32_t p : {0u, 1u, played.trigger, setup.depth - 1})
                        EXPECT_EQ(std::memcmp(hw.Sample(p), played.samples[p].data(), 32), 0) << p;
                    memory.BuildIndexLists();
                    EXPECT_EQ(ListOf(memory, sim::CTraceMemory::kTransactions), played.transactions);
                    EXPECT_EQ(ListOf(memory, sim::CTraceMemory::kIdles), played.idles);
                    EXPECT_EQ(ListOf(memory, sim::CTraceMemory::kWaits), played.waits);
                    EXPECT_EQ(ListOf(memory, sim::CTraceMemory::kSplitResponses), played.splitResponses);
                    EXPECT_EQ(ListOf(memory, sim::CTraceMemory::kSplitCompletions), played.splitCompletions);
                    EXPECT_GT(played.transactions.size(), setup.depth / 100);
                    if (bus == simdata::kVme || mode != 0) {
                        // Transfer sampling stores neither idle clocks nor wait states.
                        EXPECT_FALSE(played.idles.empty());
                        if (bus != simdata::kVme) {
                            EXPECT_FALSE(played.waits.empty());
                        }
                    }
                    if (bus == simdata::kPcix) {
                        EXPECT_FALSE(played.splitResponses.empty());
                        EXPECT_FALSE(played.splitCompletions.empty());
                    } else {
                        EXPECT_TRUE(played.splitResponses.empty());
                    }
                    EXPECT_EQ(memory.GapBeforeTrigger(), played.gapBeforeTrigger);
                    EXPECT_EQ(memory.GapAfterTrigger(), played.gapAfterTrigger);
                    EXPECT_NE(played.gapBeforeTrigger, -1);
                    EXPECT_NE(played.gapAfterTrigger, -1);
                    EXPECT_EQ(memory.TriggerTime(), played.times[played.trigger]);
                    ASSERT_EQ(memory.BlockTimes().size(), (setup.depth + 1023) / 1024);
                    EXPECT_EQ(memory.BlockTimes()[0], 0u);
                    for (std::size_t k = 1; k < memory.BlockTimes().size(); ++k)
                        EXPECT_EQ(memory.BlockTimes()[k], played.times[1024 * k - 1]) << k;
                }
            }
}

TEST(TraceMemoryLists, TriggerPositionChoosesTheFile)
{
    struct Case {
        std::uint32_t word, depth;
        const char* file;
    } cases[] = {
        {499, 1000, "PCI/pci_clock_50.trc"}, {249, 1000, "PCI/pci_clock_100.trc"},
        {749, 1000, "PCI/pci_clock_0.trc"}, {1000, 1000, "PCI/pci_clock_100.trc"},
        {0, 1000, "PCI/pci_clock_100.trc"}, {750, 1000, "PCI/pci_clock_0.trc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        sim::CAnalyzerHW hw;
        hw.busMode = 0;
        hw.samplingMode = 2;
        hw.depth = c.depth;
        hw.registers[12] = c.word + 1;
        EXPECT_EQ(hw.SampleTracePath("/data/"), std::string("/data/") + c.file);
    }
    sim::CAnalyzerHW hw;
    hw.depth = 1000;
    EXPECT_EQ(hw.SampleTracePath("/data"), "");   // no separator at the end
    hw.samplingMode = 3;
    EXPECT_EQ(hw.SampleTracePath("/data/"), "");
    hw.busMode = 2;
    hw.samplingMode = 2;
    EXPECT_EQ(hw.SampleTracePath("/data/"), "");   // VME has two sampling modes
}

// The 305 replies written in place, into memory marked beforehand (so a byte
// left unwritten shows), equal the played trace byte for byte: a trace far
// deeper than its file (the records played over and over), for a table of
// ranges: the first sample, ranges across the file's end, the last range
// clipped to the depth, the whole trace cut short by the host link's
// largest reply, and ranges at and beyond the depth or backwards. Each
// reply asks its sink once, for its exact size; a sink without memory
// makes it fail.
TEST(TraceMemorySamples, RepliesWrittenInPlaceEqualThePlayedTrace)
{
    const std::string folder = simtest::MakeDataFolder();
    const simdata::TraceScript recorded = simtest::WriteTrace(folder, simdata::kPci, 2, 50, 3000);
    constexpr std::uint32_t d = 700000, word = d / 2 - 1;
    sim::CAnalyzerHW hw;
    sim::CTraceMemory memory(&hw);
    memory.Reserve();
    hw.busMode = 0;
    hw.samplingMode = 2;
    hw.depth = d;
    hw.registers[12] = word + 1;
    ASSERT_TRUE(hw.LoadSampleTrace(folder));
    memory.BuildIndexLists();
    const simdata::TraceScript played = simtest::PlayedTrace(recorded, d, simtest::SetupTrigger(d, word));
    ASSERT_EQ(played.samples.size(), d);
    const std::uint64_t trigger = played.times[played.trigger];
    // The time of a reply: the running time before its first sample's block.
    auto blockTime = [&](std::uint32_t first) { return first < 1024 ? 0 : played.times[first / 1024 * 1024 - 1]; };
    constexpr std::uint32_t kLongest = (sim::CTraceMemory::kMaxReply - 16) / 32;
    struct Case {
        std::uint32_t first, last;
        std::uint32_t wantFirst, wantLast, count;
    } cases[] = {
        {0, 0, 0, 0, 1},
        {0, 9, 0, 9, 10},
        {2990, 9010, 2990, 9010, 6021},                 // the records twice over their end
        {d / 2 - 40, d / 2 + 40, d / 2 - 40, d / 2 + 40, 81},
        {d - 100, d + 50, d - 100, d - 1, 100},         // the last range, clipped to the depth
        {0, d - 1, 0, kLongest - 1, kLongest},          // cut short by the largest reply
        {d - kLongest, 0xFFFFFFFFu, d - kLongest, d - 1, kLongest},
        {d, d + 5, d, d - 1, 0},
        {d + 1, d + 9, 0, 0, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0},
        {20, 10, 20, 10, 0},
    };
    ASSERT_LT(kLongest, d);
    std::vector<std::uint8_t> out;
    int asked = 0;
    const sim::CTraceMemory::PayloadSink sink = [&](std::size_t size) {
        ++asked;
        out.assign(size, 0xA5);
        return out.data();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        asked = 0;
        ASSERT_TRUE(memory.SampleRange(c.first, c.last, sink));
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(out.size(), 16 + 32ull * c.count);
        EXPECT_EQ(qb::comm::ReadLe32(out.data()) | (std::uint64_t(qb::comm::ReadLe32(out.data() + 4)) << 32),
                  blockTime(c.wantFirst) - trigger);
        EXPECT_EQ(qb::comm::ReadLe32(out.data() + 8), c.wantFirst);
        EXPECT_EQ(qb::comm::ReadLe32(out.data() + 12), c.wantLast);
        for (std::uint32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(0, std::memcmp(out.data() + 16 + 32ull * i, played.samples[c.wantFirst + i].data(), 32))
                << "sample " << c.wantFirst + i;
    }
    const sim::CTraceMemory::PayloadSink none = [](std::size_t) { return static_cast<std::uint8_t*>(nullptr); };
    EXPECT_FALSE(memory.SampleRange(0, 10, none));
    EXPECT_FALSE(memory.SampleRange(d + 1, d + 9, none));
}

} // namespace
