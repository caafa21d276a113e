// The XMC board's statistics counter hardware in-process: the chart file's
// data start found by its start text, the replay of the FPGA-1 reader, the
// pattern records in the FPGAs' pattern units and the sample timer bits.

#include "AnalyzerTestSupport.h"

#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/board27x/XmcSampleReader.h"
#include "plugins/simulator/board27x/XmcStatisticsHw.h"

#include "tools/simdata/SimDataFiles.h"

#include "comm/DeviceCommands.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace sim;

// Each value carries a marker in its upper 32 bits and the counter's value in the lower 32, so a
// test can tell that only the low half reaches a counter. For j = 1, k = 5 the low half is 2 *
// 1000 + 5 = 2005 and the high half is 0xAB01.
simdata::ChartScript XmcChart(std::uint32_t samples)
{
    simdata::ChartScript chart;
    chart.counters = 84;
    for (std::uint32_t j = 0; j < samples; ++j) {
        std::vector<std::uint64_t> values(84);
        for (std::uint32_t k = 0; k < 84; ++k)
            values[k] = (std::uint64_t{0xAB00u + j} << 32) | ((j + 1) * 1000u + k);
        chart.samples.push_back(values);
    }
    return chart;
}

// One chart file and what the reader should make of it. The image is written to disk anew for
// every case.
struct ChartCase {
    const char* name;
    std::vector<std::uint8_t> image;
    std::uint64_t dataStart;
    // The count the reader reports, which can exceed what the file really holds: the cut file
    // still reports 2.
    std::uint32_t sampleCount;
    bool replays;   // sample 1 replays (else the counters keep sample 0's values)
};

// The start text begins one byte after lengthAt and takes 27 bytes, so the data starts at lengthAt
// + 28: 99 gives 127, 0 gives 28.
std::vector<std::uint8_t> Image(std::size_t lengthAt, std::uint32_t samples)
{
    return simdata::ChartImageAt(lengthAt, XmcChart(samples));
}

// size zeros with text at textAt.
std::vector<std::uint8_t> WithText(const char* text, std::size_t textAt, std::size_t size)
{
    std::vector<std::uint8_t> out(size, 0);
    std::memcpy(out.data() + textAt, text, std::strlen(text));
    return out;
}

TEST(XmcStatisticsChart, DataStartAndReplay)
{
    const std::string folder = simtest::MakeDataFolder();
    auto noText = Image(214, 2);
    // Offset 215 is the first character of the text. The length position 214 was picked so that
    // the real data start, 214 + 28, equals the fallback 242; the chart therefore still replays
    // although its text is not found.
    noText[215] = 'X';   // no start text: the chart's data from 242 on
    auto lateText = Image(99, 2);
    lateText[100 + 26] = '!';   // only the first 26 characters count
    auto zeroSamples = Image(99, 2);
    // Two words precede the samples. The data starts at 127, so the sample count is the second
    // word, at 131, and the samples begin at 135.
    qb::comm::WriteLe32(zeroSamples.data() + 131, 0);
    auto cut = Image(99, 2);
    // A sample is 84 values of 8 bytes, 672 in all. Sample 0 stays whole and sample 1 ends one
    // byte early, so the count is still 2 but replaying sample 1 must fail.
    cut.resize(135 + 84 * 8 + 84 * 8 - 1);   // sample 1 lacks a byte
    // The two texts at the end of the file mark the search limit. With 26 bytes there is no room
    // for the 27th, so the text is not found and the fallback 242 points at zeros, giving no
    // samples. With 27 bytes it is found and the data starts at 427, exactly the end of the file.
    const ChartCase cases[] = {
        {"text at 100", Image(99, 2), 127, 2, true},
        {"text at 1", Image(0, 3), 28, 3, true},
        {"27th byte differs", lateText, 127, 2, true},
        {"no text", noText, 242, 2, true},
        {"text of 26 bytes at the end", WithText("STATISTICS CHART DATA STAR", 400, 426), 242, 0, false},
        {"text of 27 bytes at the end", WithText("STATISTICS CHART DATA STARX", 400, 427), 427, 0, false},
        {"M = 0", zeroSamples, 127, 0, false},
        {"sample past the end", cut, 127, 2, false},
    };
    for (const ChartCase& c : cases) {
        SCOPED_TRACE(c.name);
        simtest::WriteBytes(folder, "PCIe/PCIe.sch", c.image);
        CXmcFpga fpga1(1), fpga0(0);
        CXmcStatisticsHw hw(&fpga1, &fpga0);
        ASSERT_TRUE(hw.OpenReplay(folder, 2));
        EXPECT_EQ(hw.Reader(1).DataStart(), c.dataStart);
        EXPECT_EQ(hw.Reader(1).SampleCount(), c.sampleCount);
        EXPECT_FALSE(hw.Reader(0).HasChart());   // only the FPGA-1 reader replays
        // Without samples there is no sample 0 to load, so the counters keep their initial zeros
        // for the checks below.
        if (c.sampleCount != 0) {
            EXPECT_EQ(hw.Reader(1).SamplesAt(), c.dataStart + 8);
            ASSERT_TRUE(hw.ReplaySample(c.sampleCount, 0));   // index M is sample 0 again
            for (int k : {0, 1, 83})
                EXPECT_EQ(hw.Counter(k), 1000u + static_cast<std::uint32_t>(k));
        }
        EXPECT_EQ(hw.ReplaySample(1, 84), c.replays);
        // A failed replay must leave the counters alone: 2005 is sample 1, 1005 is what remains of
        // sample 0, and 0 means nothing was ever loaded.
        const std::uint32_t expected5 = c.replays ? 2005u : c.sampleCount ? 1005u : 0u;
        EXPECT_EQ(hw.Counter(5), expected5);
        // Index 84 is one past the last counter and reads as zero.
        EXPECT_EQ(hw.Counter(84), 0u);
    }
}

TEST(XmcStatisticsChart, FolderTextAndMissingFile)
{
    const std::string folder = simtest::MakeDataFolder();
    EXPECT_EQ(CXmcStatisticsHw::ChartPath(folder), folder + "PCIe/PCIe.sch");
    // A path that already names a .sch file is taken as it is; only a bare folder gets the default
    // name appended.
    EXPECT_EQ(CXmcStatisticsHw::ChartPath(folder + "mine.sch"), folder + "mine.sch");
    CXmcFpga fpga1(1), fpga0(0);
    CXmcStatisticsHw hw(&fpga1, &fpga0);
    EXPECT_FALSE(hw.OpenReplay(folder, 0));
    EXPECT_FALSE(hw.ReplaySample(0, 84));
    simtest::WriteBytes(folder, "PCIe/PCIe.sch", {});
    EXPECT_FALSE(hw.OpenReplay(folder, 0));   // an empty file: nothing to replay
    EXPECT_FALSE(hw.ReplaySample(0, 84));
    simtest::WriteBytes(folder, "other.sch", Image(99, 1));
    // The same object opens a good file after two failed attempts, so a failure must not leave it
    // unusable.
    ASSERT_TRUE(hw.OpenReplay(folder + "other.sch", 0));
    ASSERT_TRUE(hw.ReplaySample(0, 84));
    EXPECT_EQ(hw.Counter(7), 1007u);
}

// A record is 120 bytes: two enable words, 56 bytes for patternSecond and 56 bytes for
// patternFirst. Each half fills words 1 to 14 of its unit, while word 0 of patternFirst takes the
// enable.
TEST(XmcStatisticsHardware, PatternRecordsGoToUnitsFromSevenDown)
{
    CXmcFpga fpga1(1), fpga0(0);
    CXmcStatisticsHw hw(&fpga1, &fpga0);
    std::vector<std::uint8_t> records(9 * 120);
    for (std::uint32_t i = 0; i < 9; ++i) {
        std::uint8_t* r = records.data() + 120 * i;
        qb::comm::WriteLe32(r, 0x100 + i);       // enable of FPGA id 0
        qb::comm::WriteLe32(r + 4, 0x200 + i);   // enable of FPGA id 1
        // The fill differs by record and by half, so a swapped half or a wrong unit shows. Record
        // 2 has 0x21 in bytes 8 to 63 and 0x22 from byte 64 on.
        for (int b = 8; b < 120; ++b)
            r[b] = static_cast<std::uint8_t>(i * 16 + (b < 64 ? 1 : 2));
    }
    hw.ProgramPatterns(records.data(), 9);   // the ninth has no unit
    for (std::uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t unit = 7 - i;
        EXPECT_EQ(fpga0.patternFirst[unit][0], 0x100 + i);
        EXPECT_EQ(fpga1.patternFirst[unit][0], 0x200 + i);
        // The multiplication repeats the fill byte in all four bytes of a word: 0x21 becomes
        // 0x21212121.
        const std::uint32_t second = (i * 16 + 1) * 0x01010101u, first = (i * 16 + 2) * 0x01010101u;
        for (CXmcFpga* f : {&fpga0, &fpga1}) {
            EXPECT_EQ(f->patternSecond[unit][1], second);
            EXPECT_EQ(f->patternSecond[unit][14], second);
            EXPECT_EQ(f->patternFirst[unit][1], first);
            EXPECT_EQ(f->patternFirst[unit][14], first);
        }
    }
}

TEST(XmcStatisticsHardware, SetupRegisterAndSampleTimer)
{
    CXmcFpga fpga1(1), fpga0(0);
    CXmcStatisticsHw hw(&fpga1, &fpga0);
    std::vector<std::uint8_t> setup(hw.SetupBytes(), 0);
    qb::comm::WriteLe32(setup.data() + 24, 0xC0FFEE);
    std::uint32_t status = 0;
    // The setup is zero apart from one word and ApplySetup reports false, yet the word at byte 24
    // must still arrive in register 0.
    EXPECT_FALSE(hw.ApplySetup(setup.data(), &status));
    EXPECT_EQ(hw.Register0(), 0xC0FFEEu);
    // Other bits are set beforehand to show that arming changes bit 0 alone: 0x700 becomes 0x701
    // and returns to 0x700 when disarmed.
    fpga0.control[1] = 0x700;
    hw.ArmSampleTimer(true);
    for (CXmcFpga* f : {&fpga0, &fpga1}) {
        EXPECT_TRUE(f->InterruptEnable() & CXmcStatisticsHw::kSampleTimerIrq);
        EXPECT_TRUE(f->control[1] & 1u);
    }
    EXPECT_EQ(fpga0.control[1], 0x701u);
    hw.ArmSampleTimer(false);
    for (CXmcFpga* f : {&fpga0, &fpga1}) {
        EXPECT_FALSE(f->InterruptEnable() & CXmcStatisticsHw::kSampleTimerIrq);
        EXPECT_FALSE(f->control[1] & 1u);
    }
    EXPECT_EQ(fpga0.control[1], 0x700u);
}

} // namespace
