// The analyzer's run status: texts, indicator, time stamps and the trace
// shown after a completed run, per state; short payloads are not a status.

#include "setup/analyzer/AnalyzerRunStatus.h"

#include <gtest/gtest.h>

TEST(AnalyzerRunStatus, States)
{
    using namespace setup;
    struct Case { int state; const char* log; const char* shortText; unsigned indicator; unsigned stamps; bool error; bool show; };
    const Case cases[] = {
        {0, "Analyzer trace empty", "Trace empty", 0, kStampNone, false, false},
        {1, "Analyzer sampling...", "Sampling...", 226, kStampStart, false, false},
        {2, "Analyzer triggered, sampling...", "Triggered, sampling...", 230, kStampTrigger, false, false},
        {3, "Analyzer trace completed", "Trace completed", 225, kStampEnd, false, true},
        {4, "Analyzer sampling halted", "Sampling halted", 225, kStampTrigger | kStampEnd, false, false},
        {5, "Error in analyzer setup", "Error in setup", 228, kStampNone, true, false},
        {6, "", "", 0, kStampNone, false, false},
        {-1, "", "", 0, kStampNone, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const AnalyzerRunStatus s = DescribeAnalyzerState(c.state);
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.logText, c.log);
        EXPECT_EQ(s.shortText, c.shortText);
        EXPECT_EQ(s.indicator, c.indicator);
        EXPECT_EQ(s.stamps, c.stamps);
        EXPECT_EQ(s.error, c.error);
        EXPECT_EQ(s.showTrace, c.show);
    }
}

TEST(AnalyzerRunStatus, Payload)
{
    const std::uint8_t bytes[] = {3, 0, 0, 0, 9};
    EXPECT_EQ(setup::AnalyzerStateFromPayload(bytes, 5), 3);
    EXPECT_EQ(setup::AnalyzerStateFromPayload(bytes, 4), 3);
    EXPECT_EQ(setup::AnalyzerStateFromPayload(bytes, 2), std::nullopt);
    EXPECT_EQ(setup::AnalyzerStateFromPayload(nullptr, 4), std::nullopt);
    const std::uint8_t big[] = {0x05, 0x01, 0, 0};
    EXPECT_EQ(setup::AnalyzerStateFromPayload(big, 4), 0x105);
}
