// The main frame's side of the dispatcher: consumer slots kept by the
// dispatcher, and the plug-in check with its one warning box.
#include "app/ui/AppFixture.h"

#include "comm/CommDispatcher.h"

namespace {

using qbtest::AppFixture;

// Drives the main frame of a started program through its consumer slots and its plug-in version
// check. One test registers a consumer through the frame and reads it back from both the frame and
// the dispatcher. The other hands altered hardware records to the check and reads the warnings
// that the fixture gathers in boxes. Both call Start before they touch the frame.
class PluginCheckTest : public AppFixture {};

class NullConsumer : public IDeviceMessageConsumer {
public:
    bool OnDeviceMessage(CMessage*) override { return false; }
};

TEST_F(PluginCheckTest, ConsumerSlotsAreTheDispatchers) {
    ASSERT_TRUE(Start({}));
    NullConsumer consumer;
    EXPECT_EQ(Frame()->SetDataConsumer(3, &consumer), 1);
    EXPECT_EQ(Frame()->GetDispatcher()->GetConsumer(3), &consumer);
    EXPECT_EQ(Frame()->GetDataConsumer(3), &consumer);
    // The consumer lives on this test's stack while the frame belongs to the fixture and outlives
    // it, so the slot is emptied first.
    Frame()->SetDataConsumer(3, nullptr);
    EXPECT_THROW(Frame()->SetDataConsumer(10, &consumer), std::invalid_argument);
    EXPECT_TRUE(Frame()->GetDispatcher()->IsInitialised());
}

TEST_F(PluginCheckTest, RefusalShowsOneWarning) {
    ASSERT_TRUE(Start({}));
    const std::string image = app->GetFirmwareFolder() + "PXA25X/Halvarex25x.nb0";   // not shipped next to the tests
    struct Case {
        std::uint32_t kind;
        std::uint32_t flags;
        const char* caption;
        std::string text;
    };
    const Case cases[] = {
        {112, 0, "Halvarex Simulator Warning",
         "An error occurred while verifying the simulator version!\n\nThe following firmware image file is missing:\n\n" + image +
             "\nThe installation of Quorbit is invalid.\nPlease reinstall Quorbit."},
        {111, kHwCapHostExerciser, "Host Exerciser Warning",
         "The host exerciser is not compatible with this version of Quorbit.\n\nPlease reinstall Quorbit."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the size of 1 below counts this case's warning alone.
        boxes.clear();
        HwInfo_T record = MakePluginHwInfo();
        record.kind = c.kind;
        record.capabilityFlags = c.flags;
        record.firmwareVersionMajor = 4;
        record.firmwareVersionMinor = 17;
        EXPECT_EQ(Frame()->CheckPluginVersions(record, 1, 0), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].type, uikit::MB_ICONWARNING);
        // A refusal still leaves the frame with the PCI image table selected.
        EXPECT_EQ(Frame()->GetCurrentImageTable(), &PciImageTable());
    }
}

} // namespace
