// The frame's capture record without an instrument attached: the meter's
// record that each run state takes as its stamp, and Show Trace handing the
// three times and stamps to the new trace window (analyzer and serial).
#include "app/ui/AppFixture.h"

#include "app/SensorReadings.h"
#include "app/TempVoltRecord.h"
#include "comm/CommDispatcher.h"
#include "comm/Message.h"
#include "resources/ResourceIds.h"
#include "support/BoardRecord.h"
#include "trace/TraceFileFormat.h"
#include "trace/TraceObjectSupport.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/serial/SerialTraceFormat.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "uikit/DocTemplate.h"

#include <cstring>

namespace {

using qbtest::AppFixture;
using Stamp = app::TempVoltRecord::Stamp;

// Each test plays the device by hand: connection event, board record, then sensor readings and
// analyzer states in the order under test. The frame handles each one at once, so no waiting is
// needed.
class CaptureRecordTest : public AppFixture {
protected:
    // The base set-up comes first, so that the box and dialog answers are in place before the
    // program starts. If the start fails, the assertion here keeps the test body from running.
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    // The frame owns a message it takes. One it refuses is still the caller's and is deleted here,
    // so the pointer must not be used after this call.
    bool Reply(std::uint16_t command, const void* payload, std::uint32_t length) {
        auto* m = new CMessage(command, 0, length, payload);
        const bool taken = Frame()->OnDeviceMessage(m);
        if (!taken) delete m;
        return taken;
    }
    void Connect() { Frame()->OnConnectionEvent(kMsgIdentityConfirmed, 0xFFFF); }
    // busType 4: a PCI Express board (its runs give serial traces).
    bool Board(std::uint8_t busType = 0) {
        // Only the bus type differs between boards. With 0 a completed run opens a document of the
        // analyzer template, with 4 one of the serial template.
        return SendBoardRecord(qbtest::SimulatorBoardRecord(busType, kProductPci));
    }
    // A reading whose bytes all differ from the other readings' and from
    // the nominal and empty records.
    static Stamp Reading(std::uint8_t seed) {
        Stamp s{};
        // Byte i is seed + 3 * i. For seed 10 the 28 bytes run from 10 to 91, for seed 90 from 90
        // to 171, so the seeds used here never wrap past 255. Two readings differ at every index
        // by the difference of their seeds, so a mixed-up or shifted stamp shows.
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(seed + 3 * i);
        return s;
    }
    // Expects the frame to take the message even when the meter ignores the reading, as it does
    // before the board record. Whether the reading was used shows only in GetMeterStamp.
    void Sensor(const Stamp& s) { EXPECT_TRUE(Reply(HOST_CMD_SENSOR_DATA, s.data(), kSensorReadingsSize)); }
    void State(std::uint32_t state) { EXPECT_TRUE(Reply(HOST_CMD_ANALYZER_STATUS, &state, sizeof state)); }
    std::vector<CTraceDoc*> Traces() const {
        std::vector<CTraceDoc*> docs;
        for (const auto& d : app->GetDocTemplate(res::IDR_TRACE)->Documents())
            docs.push_back(dynamic_cast<CTraceDoc*>(d.get()));
        return docs;
    }
    // The analyzer trace header stores only the first kStampSize bytes of a stamp, so comparisons
    // with it use this cut.
    static std::vector<std::uint8_t> Head(const Stamp& s) {
        return {s.begin(), s.begin() + tracefile::kStampSize};
    }
};

TEST_F(CaptureRecordTest, TheMeterTakesReadingsOnlyFromASetUpBoard) {
    // Laid out before any connection: the empty record.
    EXPECT_EQ(Frame()->GetMeterStamp(), app::TempVoltRecord::EmptyRecord());
    // A connection alone is not enough: the meter stays on the empty record until the board record
    // has arrived and turned sensor handling on.
    Connect();
    Sensor(Reading(1));   // before the board record: not the meter's
    EXPECT_EQ(Frame()->GetMeterStamp(), app::TempVoltRecord::EmptyRecord());
    ASSERT_TRUE(Board());
    ASSERT_TRUE(Frame()->IsSensorHandlingOn());
    Sensor(Reading(2));
    EXPECT_EQ(Frame()->GetMeterStamp(), Reading(2));
    Stamp cut = Reading(3);
    // One byte short of a full reading. The frame still takes the message, but the meter keeps the
    // previous reading whole instead of mixing in part of the new one.
    EXPECT_TRUE(Reply(HOST_CMD_SENSOR_DATA, cut.data(), kSensorReadingsSize - 1));   // short: not read
    EXPECT_EQ(Frame()->GetMeterStamp(), Reading(2));
    // Disconnecting drops the last reading, so a later run cannot be stamped with values from a
    // board that is gone.
    Frame()->OnConnectionEvent(kMsgDisconnected, 0xFFFF);
    EXPECT_EQ(Frame()->GetMeterStamp(), app::TempVoltRecord::EmptyRecord());
}

TEST_F(CaptureRecordTest, ShowTraceHandsTheTimesAndStampsOfTheRunStatesToTheTrace) {
    Connect();
    ASSERT_TRUE(Board());
    // This must come before the run states, so that state 1 counts as the start of a run and not
    // as the answer to the query.
    State(0);   // answers the state query of the connection
    ASSERT_FALSE(Frame()->IsAnalyzerQueryPending());
    // A different reading goes in before each state: 10 before the start, 50 before the trigger,
    // 90 before the stop. Every reading replaces the meter's record, so the start stamp can still
    // be Reading(10) at the end only if the frame kept a copy when state 1 arrived.
    Sensor(Reading(10));
    State(1);
    Sensor(Reading(50));
    State(2);
    Sensor(Reading(90));
    // Start and trigger alone open no window; only the completed state does.
    EXPECT_TRUE(Traces().empty());
    State(3);   // completed: the trace is shown
    EXPECT_EQ(Frame()->GetCaptureStartStamp(), Reading(10));
    EXPECT_EQ(Frame()->GetCaptureTriggerStamp(), Reading(50));
    EXPECT_EQ(Frame()->GetCaptureStopStamp(), Reading(90));
    // The times come from the clock, so here they are only checked for being set. In a quick run
    // all three may fall in the same second; the stamps, which differ, tell the three moments
    // apart.
    EXPECT_NE(Frame()->GetCaptureStartTime(), 0);
    EXPECT_NE(Frame()->GetCaptureTriggerTime(), 0);
    EXPECT_NE(Frame()->GetCaptureStopTime(), 0);

    ASSERT_EQ(Traces().size(), 1u);
    CTraceDoc* doc = Traces()[0];
    const CTraceFileHeader header = doc->GetTrace().GetCache().GetHeaderCopy();
    // Each row ties one moment of the run to its two places in the header and to the values the
    // frame holds for it.
    const struct {
        std::uint32_t stampOffset, timeOffset;
        Stamp stamp;
        std::int64_t time;
    } cases[] = {
        {tracefile::kOffRunStamp, tracefile::kOffRunTime, Reading(10), Frame()->GetCaptureStartTime()},
        {tracefile::kOffTriggerStamp, tracefile::kOffTriggerTime, Reading(50), Frame()->GetCaptureTriggerTime()},
        {tracefile::kOffFullStamp, tracefile::kOffFullTime, Reading(90), Frame()->GetCaptureStopTime()},
    };
    for (const auto& c : cases) {
        // Sized beforehand because GetStamp writes through a bare pointer.
        std::vector<std::uint8_t> got(tracefile::kStampSize);
        header.GetStamp(c.stampOffset, got.data());
        EXPECT_EQ(got, Head(c.stamp)) << c.stampOffset;
        TraceSystemTime want;
        // The frame holds seconds, the header a broken-down local time, so the expected value is
        // converted the same way before comparing.
        ASSERT_TRUE(traceobject::LocalSystemTime(static_cast<std::time_t>(c.time), want));
        EXPECT_EQ(header.GetTime(c.timeOffset), want) << c.timeOffset;
    }
    // The test closes its document itself, while the program is still running and before tear-down
    // finishes it.
    doc->OnCloseDocument();
}

TEST_F(CaptureRecordTest, ShowTraceHandsTheTimesAndStampsToASerialTrace) {
    Connect();
    // Apart from the bus type, the sequence is that of the analyzer test, so a different result
    // comes from the board.
    ASSERT_TRUE(Board(4));
    State(0);
    Sensor(Reading(10));
    State(1);
    Sensor(Reading(50));
    State(2);
    Sensor(Reading(90));
    State(3);   // completed: the serial trace is shown
    uikit::DocTemplate* serial = app->GetDocTemplate(res::IDR_SERIAL_TRACE);
    ASSERT_NE(serial, nullptr);
    ASSERT_EQ(serial->Documents().size(), 1u);
    // The run must open a serial document in place of an analyzer one, not next to it.
    EXPECT_TRUE(Traces().empty());
    auto* doc = dynamic_cast<CSerialTraceDoc*>(serial->Documents()[0].get());
    ASSERT_NE(doc, nullptr);
    const CSerialTraceFileHeader header = doc->GetTrace().GetCache().GetHeader();
    // The whole 28-byte stamp: 18 bytes in its first part, 10 in its second.
    const struct {
        std::uint32_t part1, part2, timeOffset;
        Stamp stamp;
        std::int64_t time;
    } cases[] = {
        {serialfile::kOffRunStamp1, serialfile::kOffRunStamp2, serialfile::kOffRunTime, Reading(10),
         Frame()->GetCaptureStartTime()},
        {serialfile::kOffTriggerStamp1, serialfile::kOffTriggerStamp2, serialfile::kOffTriggerTime, Reading(50),
         Frame()->GetCaptureTriggerTime()},
        {serialfile::kOffFullStamp1, serialfile::kOffFullStamp2, serialfile::kOffFullTime, Reading(90),
         Frame()->GetCaptureStopTime()},
    };
    for (const auto& c : cases) {
        // Points into the local header copy, which outlives the loop.
        const std::uint8_t* bytes = header.Bytes();
        // For Reading(10) the first part is bytes 0 to 17, values 10 to 61, and the second is
        // bytes 18 to 27, values 64 to 91. A split one byte off would fail in both parts.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes + c.part1, bytes + c.part1 + serialfile::kStampPart1Size),
                  std::vector<std::uint8_t>(c.stamp.begin(), c.stamp.begin() + serialfile::kStampPart1Size))
            << c.part1;
        // The expected bytes run to the end of the stamp, so this also checks that the two parts
        // together cover all of it.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes + c.part2, bytes + c.part2 + serialfile::kStampPart2Size),
                  std::vector<std::uint8_t>(c.stamp.begin() + serialfile::kStampPart1Size, c.stamp.end()))
            << c.part2;
        TraceSystemTime want;
        ASSERT_TRUE(traceobject::LocalSystemTime(static_cast<std::time_t>(c.time), want));
        // Eight 16-bit words in the order of the Windows SYSTEMTIME, with the day of the week
        // before the day of the month. The last word, the milliseconds, is 0 because the frame's
        // time has whole seconds only.
        const std::uint16_t fields[8] = {want.year, want.month, want.dayOfWeek, want.day,
                                         want.hour, want.minute, want.second, 0};
        // Word i lies at timeOffset + 2 * i, so the day, i = 3, is read 6 bytes in.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(serialfile::LoadU16(bytes + c.timeOffset + 2 * i), fields[i]) << c.timeOffset << " field " << i;
    }
    doc->OnCloseDocument();
}

} // namespace
