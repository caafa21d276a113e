// The packet checker of the verification and of the trace check dialog.
#include "trace/serial/SerialPacketChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using Style = SerialPacketChecker::Style;
// The two TLP values differ in bit 0x1000 alone, which stands for the upstream direction in these
// tests, so a pair of them can drive the two sequence counters separately.
constexpr std::uint16_t kTlpDown = 0x0200;
constexpr std::uint16_t kTlpUp = 0x1200;
constexpr std::uint16_t kDllp = 0x0100;

// A packet list in memory that can also act out two troubles: one index whose read fails, for good
// or for a while, and a stop flag that gets set in the middle of a run.
struct FakeSource : ISerialCheckSource {
    std::vector<SerialCheckPacket> packets;
    std::int64_t failAt = -1;   // this index cannot be read
    int pendingReads = 0;       // failAt reads that fail while "uploading"
    std::atomic<bool>* stopOnRead = nullptr;
    std::uint32_t stopIndex = 0;
    // The stop flag is set before the packet is handed out, so the checker gets a good packet and
    // a raised stop from the same call.
    bool ReadCheckPacket(std::uint32_t index, SerialCheckPacket& out) override
    {
        if (stopOnRead && index == stopIndex)
            stopOnRead->store(true);
        if (std::int64_t(index) == failAt) {
            if (pendingReads <= 0)
                return false;
            --pendingReads;
            return false;
        }
        // at() throws when the index is past the list, so a checker that runs over its range fails
        // the test instead of reading stray memory.
        out = packets.at(index);
        return true;
    }
    // Asked after a failed read. With reads and questions alternating, pendingReads 3 goes: read
    // fails (2), true; read fails (1), failAt is cleared, true; the next read succeeds. With
    // pendingReads 0 the answer is false at once, which makes the failure final.
    bool MayArrive(std::uint32_t index) override
    {
        if (std::int64_t(index) != failAt || pendingReads <= 0)
            return false;
        // The last failing read is followed by an arrival.
        if (pendingReads == 1)
            failAt = -1;
        return true;
    }
};

// What one run reported, in call order. The entries of lines and colours at the same index belong
// to one message.
struct CheckRun {
    std::vector<std::string> lines;
    std::vector<int> colours;
    std::vector<int> progress;
    SerialPacketChecker::Result result;
};

// Runs one check and records its callbacks. The count in range is overwritten with the size of the
// source, so callers set just the trigger, the ends and the switches.
CheckRun Check(Style style, FakeSource& source, SerialPacketChecker::Range range, std::atomic<bool>* stop = nullptr)
{
    CheckRun run;
    range.count = std::uint32_t(source.packets.size());
    run.result = SerialPacketChecker(style).Run(
        source, range,
        [&](int colour, const std::string& text) {
            run.colours.push_back(colour);
            run.lines.push_back(text);
        },
        [&](int p) { run.progress.push_back(p); }, stop);
    return run;
}

SerialCheckPacket Tlp(std::uint16_t flags, std::uint16_t sequence, bool bad = false) { return {flags, sequence, bad}; }

TEST(SerialPacketChecker, CrcErrorsLimitLinesButCountAll)
{
    for (Style style : {Style::View, Style::Dialog}) {
        FakeSource source;
        // Packets 0 to 149 are bad and 10 good ones follow, so the total in the summary can be
        // told apart from the packet count as well as from the line limit.
        for (int i = 0; i < 160; ++i)
            source.packets.push_back({kDllp, 0, i < 150});
        SerialPacketChecker::Range range;
        range.trigger = 10;
        range.checkSequence = false;
        const CheckRun run = Check(style, source, range);
        // 100 error lines and one summary. Packets are numbered from the trigger: index 0 gives 0
        // - 10 = -10, and index 99, the last one listed, gives 89.
        ASSERT_EQ(run.lines.size(), 101u);
        EXPECT_EQ(run.lines[0], "CRC error in packet -10");
        EXPECT_EQ(run.lines[99], "CRC error in packet 89");
        EXPECT_EQ(run.lines[100], "--- 150 CRC errors in trace ---");
        EXPECT_EQ(run.colours[100], 2);
        EXPECT_EQ(run.result.crcErrors, 150);
        EXPECT_TRUE(run.result.errors);
    }
}

// Sequence numbers: packets, style, store-qualified -> the lines written.
TEST(SerialPacketChecker, SequenceNumberTable)
{
    struct Case {
        const char* name;
        std::vector<SerialCheckPacket> packets;
        Style style;
        bool storeQualified;
        std::vector<std::string> lines;
    };
    // Numbers wrap at 4096, so 0 follows 4095, and each direction counts for itself. After a
    // mismatch the count goes on from the number received: 5, 7, 8 is one error, not two. The
    // dialog words a downstream error differently from an upstream one but shares the summary.
    // Store-qualified traces get no sequence lines, not even a summary, while CRC errors are still
    // reported.
    const std::vector<Case> cases = {
        {"4095 then 0", {Tlp(kTlpDown, 4095), Tlp(kTlpDown, 0)}, Style::View, false,
         {"No CRC errors in trace.", "No Sequence Number errors in trace."}},
        {"5 then 7", {Tlp(kTlpDown, 5), Tlp(kTlpDown, 7)}, Style::View, false,
         {"Sequence Number error in packet 1", "No CRC errors in trace.", "--- 1 Sequence Number errors in trace ---"}},
        {"first of each direction", {Tlp(kTlpDown, 5), Tlp(kTlpUp, 900), Tlp(kTlpDown, 6), Tlp(kTlpUp, 901)},
         Style::View, false, {"No CRC errors in trace.", "No Sequence Number errors in trace."}},
        {"DLLPs between", {Tlp(kTlpUp, 1), Tlp(kDllp, 77), Tlp(kTlpUp, 2)}, Style::View, false,
         {"No CRC errors in trace.", "No Sequence Number errors in trace."}},
        {"store-qualified", {Tlp(kTlpDown, 5), Tlp(kTlpDown, 9)}, Style::View, true, {"No CRC errors in trace."}},
        {"dialog downstream", {Tlp(kTlpDown, 5), Tlp(kTlpDown, 7)}, Style::Dialog, false,
         {"Sequence Number out of order in packet 1", "No CRC errors in trace.",
          "--- 1 Sequence Numbers out of order in trace ---"}},
        {"dialog upstream", {Tlp(kTlpUp, 5), Tlp(kTlpUp, 7), Tlp(kTlpUp, 8)}, Style::Dialog, false,
         {"Sequence Number error in packet 1", "No CRC errors in trace.",
          "--- 1 Sequence Numbers out of order in trace ---"}},
        {"dialog fine", {Tlp(kTlpUp, 4095), Tlp(kTlpUp, 0)}, Style::Dialog, false,
         {"No CRC errors in trace.", "No Sequence Numbers out of order in trace."}},
        {"dialog store-qualified", {Tlp(kTlpUp, 3), Tlp(kTlpUp, 3, true)}, Style::Dialog, true,
         {"CRC error in packet 1", "--- 1 CRC errors in trace ---"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource source;
        source.packets = c.packets;
        // The trigger and the ends keep their defaults, with which both packets are checked and
        // index 1 is reported as packet 1.
        SerialPacketChecker::Range range;
        range.storeQualified = c.storeQualified;
        EXPECT_EQ(Check(c.style, source, range).lines, c.lines);
    }
}

TEST(SerialPacketChecker, RangesAndProgress)
{
    FakeSource source;
    for (int i = 0; i < 11; ++i)
        source.packets.push_back(Tlp(kTlpDown, std::uint16_t(i)));
    SerialPacketChecker::Range range;
    range.trigger = 5;
    range.first = 2;   // packet 7
    range.last = 2;
    // A single packet is 100 % (view) and checks one packet.
    CheckRun run = Check(Style::View, source, range);
    EXPECT_EQ(run.progress, std::vector<int>{100});
    EXPECT_EQ(run.result.packetsRead, 1u);
    // Last below first: the whole trace; view progress from 0, dialog counting the packet read.
    range.first = 3;
    range.last = -1;
    run = Check(Style::View, source, range);
    EXPECT_EQ(run.result.packetsRead, 11u);
    EXPECT_EQ(run.progress.front(), 0);
    EXPECT_EQ(run.progress.back(), 100);
    run = Check(Style::Dialog, source, range);
    // The dialog counts the packet just read: 1 of 11 is 100 / 11 = 9 percent, where the view
    // starts at 0.
    EXPECT_EQ(run.progress.front(), 9);
    EXPECT_EQ(run.progress.back(), 100);
    // Past the end stops at the last packet.
    range.first = -5;
    range.last = 40;
    EXPECT_EQ(Check(Style::View, source, range).result.packetsRead, 11u);
    // Lines clamp to -trigger .. count - trigger - 1.
    EXPECT_EQ(SerialPacketChecker::ClampLine(99, 5, 11), 5);
    EXPECT_EQ(SerialPacketChecker::ClampLine(-99, 5, 11), -5);
    // An empty trace has the limits 0 and -1, which cross; the result must still be 0.
    EXPECT_EQ(SerialPacketChecker::ClampLine(3, 0, 0), 0);
}

TEST(SerialPacketChecker, FailedReadsAndStop)
{
    FakeSource source;
    for (int i = 0; i < 6; ++i)
        source.packets.push_back({kDllp, 0, i == 1});
    SerialPacketChecker::Range range;
    // Without the sequence check the CRC messages are the whole output, so the line lists below
    // can be compared exactly.
    range.checkSequence = false;
    // A packet that cannot be read ends the check without a summary; errors before it count.
    source.failAt = 3;
    CheckRun run = Check(Style::View, source, range);
    EXPECT_EQ(run.lines, std::vector<std::string>{"CRC error in packet 1"});
    EXPECT_TRUE(run.result.errors);
    // The caller tells an incomplete check from a finished one by this flag, since the errors
    // found before the failure are still reported.
    EXPECT_FALSE(run.result.summary);
    // The dialog reads again while the packet may still arrive.
    source.pendingReads = 3;
    run = Check(Style::Dialog, source, range);
    EXPECT_EQ(run.result.packetsRead, 6u);
    EXPECT_EQ(run.lines.back(), "--- 1 CRC errors in trace ---");
    // A stop ends the check at the next packet: nothing more, no summary.
    std::atomic<bool> stop{false};
    source.failAt = -1;
    source.stopOnRead = &stop;
    source.stopIndex = 2;
    run = Check(Style::Dialog, source, range, &stop);
    EXPECT_TRUE(run.result.stopped);
    // Packets 0 and 1 count. Packet 2, during whose read the stop was raised, does not, although
    // its read succeeded.
    EXPECT_EQ(run.result.packetsRead, 2u);
    EXPECT_EQ(run.lines, std::vector<std::string>{"CRC error in packet 1"});
}

}  // namespace
