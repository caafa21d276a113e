// The compliance start with an open trace to be saved: keeping it (Cancel
// in the save question) stops the start with its warning, and nothing is sent.
#include "app/ui/MainFrameTestPeer.h"
#include "app/ui/TraceWindowFixture.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "support/BoardRecord.h"

namespace {

using ComplianceTraceRefusalTest = qbtest::TraceWindowFixture;

TEST_F(ComplianceTraceRefusalTest, KeptTraceStopsTheStart) {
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
    answer = uikit::IDCANCEL;   // "Save changes to ...?" cancelled
    boxes.clear();
    Frame()->ExecuteCommand(res::ID_TOOLS_COMPLIANCE);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind("Save changes to ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[1].text, "Unable to start Compliance Checker\r\nSaving currrent trace is in progress");
    EXPECT_EQ(boxes[1].caption, "Compliance Checker");
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(Frame()->IsComplianceStartRequested());
    EXPECT_EQ(TraceDocs().size(), 1u);   // still open
    TraceDocs()[0]->SetModifiedFlag(false);
    Frame()->SetSendObserver({});
}

}  // namespace
