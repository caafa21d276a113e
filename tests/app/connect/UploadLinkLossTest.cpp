// The link to the board ends while a capture is being uploaded: the status
// log says once that the upload ended and why (the link was lost, or the
// board was disconnected), not a bare "Trace load failed".
#include "SimulatorSessionFixture.h"

#include <cstdlib>

namespace {

class UploadLinkLossTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override {
        // A slow board: the upload is still under way when the link goes.
        ::setenv("QB_SIM_WAIT_PERCENT", "100", 1);
        SimulatorSessionFixture::SetUp();
    }
    void TearDown() override {
        SimulatorSessionFixture::TearDown();
        ::unsetenv("QB_SIM_WAIT_PERCENT");
    }
    // A capture is run and, while its upload is under way, end ends the
    // link; the load's end is told once, with cause.
    void EndTheLinkDuringTheUpload(const std::function<void()>& end, const std::string& cause) {
        ASSERT_TRUE(StartConnected()) << Log();
        ASSERT_TRUE(ChooseMenu({"Control", "Run", "Analyzer"})) << Frame()->DisabledReason(res::ID_RUN_ANALYZER);
        ASSERT_TRUE(WaitFor([&] { return Log().find("Loading trace...") != std::string::npos; })) << Log();
        ASSERT_EQ(LogCount("Trace load"), 0u) << Log();   // neither loaded nor ended: still under way
        end();
        AnswerMessageBoxes();
        ASSERT_TRUE(WaitFor([&] { return LogCount("Trace load") > 0; })) << Log();
        // Whatever else comes while the board reconnects adds no second line.
        qbtest::PumpUntil([] { return false; }, std::chrono::milliseconds(1500));
        // The load ends once. Either the link's end reached the program
        // first and the windows closed (the load aborted with that cause),
        // or the requests still on their way failed first (the load failed
        // because a request could not be sent: told once, not once each).
        EXPECT_EQ(LogCount("Trace load aborted") + LogCount("Trace load failed"), 1u) << Log();
        EXPECT_EQ(LogCount("Trace load aborted: " + cause) +
                      LogCount("Trace load failed: The request could not be sent to the instrument"),
                  1u)
            << Log();
    }
};

TEST_F(UploadLinkLossTest, ALinkLostDuringTheUploadIsToldOnceWithItsCause) {
    EndTheLinkDuringTheUpload([this] { ASSERT_GE(BreakTheLink(), 1); }, "the link to the board was lost");
}

TEST_F(UploadLinkLossTest, ADisconnectDuringTheUploadIsToldOnceWithItsCause) {
    EndTheLinkDuringTheUpload([this] { ASSERT_TRUE(ChooseMenu({"Tools", "Hardware Disconnect"})); },
                              "the board was disconnected");
}

} // namespace
