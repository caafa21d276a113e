// The compliance start with a trace window opened from a file, with unsaved
// changes: the device never closes a window opened from a file, so it is
// neither asked about nor closed, and the start goes on.
#include "app/ui/MainFrameTestPeer.h"
#include "app/ui/TraceWindowFixture.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "support/BoardRecord.h"

namespace {

using ComplianceTraceRefusalTest = qbtest::TraceWindowFixture;

TEST_F(ComplianceTraceRefusalTest, AFileTraceIsNeitherAskedAboutNorClosed) {
    CTraceView* view = OpenTrace(Trace(0, 100, 0, 0), "kept.trc");
    ASSERT_NE(view, nullptr);
    CMainFrameTestPeer peer(*Frame());
    HwInfo_T r = qbtest::BoardRecord({.kind = kHwInfoKind, .product = kProductPci, .bus = 1, .capabilities = 0});
    r.carrierImageIdentity = 4;   // would ask for the E2 exerciser
    peer.SetHwInfo(r);
    peer.SetConnectionState(1);
    std::vector<std::uint16_t> sent;
    Frame()->SetSendObserver([&](const CMessage& m) { sent.push_back(m.GetCommand()); });
    ASSERT_EQ(TraceDocs().size(), 1u);
    TraceDocs()[0]->SetModifiedFlag(true);
    answer = uikit::IDCANCEL;   // were it asked about, it would be kept
    boxes.clear();
    Frame()->ExecuteCommand(res::ID_TOOLS_COMPLIANCE);
    for (const uikit::MessageBoxRequest& box : boxes)
        EXPECT_NE(box.text.rfind("Save changes to ", 0), 0u) << box.text;
    EXPECT_TRUE(Frame()->IsComplianceStartRequested());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], HOST_CMD_CONTROL_28);
    EXPECT_EQ(TraceDocs().size(), 1u);   // still open
    TraceDocs()[0]->SetModifiedFlag(false);
    Frame()->SetSendObserver({});
}

}  // namespace
