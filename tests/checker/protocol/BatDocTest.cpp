// The protocol checker document against a fake main frame: its arrays by
// bus, the selection payload, the checker's replies and the statuses it
// reports.

#include "checker/protocol/CBatDoc.h"

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "model/ProtocolRuleRecord.h"
#include "model/pcie/PcieProtocolRules.h"
#include "model/services/ProtocolRuleTree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// One recorded frame call, with its fields used differently for each `what`: a pane call keeps its
// position as text, a log call leaves `b` at 0, and a status call puts its kind in `b`. The
// defaulted equality lets a test compare whole lists, so the order and the number of calls are
// checked too.
struct Call {
    std::string what;
    int a;
    unsigned b;
    std::string text;
    bool operator==(const Call&) const = default;
};

// A frame that installs itself as the global frame services while it lives. Declare it before the
// document: the document takes its bus from the frame when built, and locals are destroyed in
// reverse order, so the document goes first.
class CheckerFrame : public appbase::IFrameServices {
public:
    explicit CheckerFrame(int busType, bool debug = false) : debug_(debug)
    {
        hw_ = MakeInitialHwInfo();
        hw_.busType = busType;
        appbase::SetFrameServices(this);
    }
    ~CheckerFrame() override { appbase::SetFrameServices(nullptr); }
    HwInfo_T GetHwInfo() override { return hw_; }
    bool AreDebugCommandsEnabled() override { return debug_; }
    void SetStatusPaneColor(int pane, unsigned bitmap, int position) override
    {
        // Call has room for two numbers only, so the position travels as text: 4 is recorded as
        // "4".
        calls.push_back({"pane", pane, bitmap, std::to_string(position)});
    }
    void AddStatusLog(int kind, const std::string& text) override { calls.push_back({"log", kind, 0, text}); }
    void SetStatusBitmap(int line, unsigned bitmap) override { calls.push_back({"bitmap", line, bitmap, ""}); }
    void SetCurrentStatus(int line, int kind, const std::string& text) override
    {
        calls.push_back({"status", line, static_cast<unsigned>(kind), text});
    }

    HwInfo_T hw_{};
    bool debug_;
    std::vector<Call> calls;
};

// Keeps the last modified flag and counts the view updates. A test that expects a second marking
// has to reset `modified` by hand first.
struct Owner : pchk::IBatDocOwner {
    void SetModifiedFlag(bool m) override { modified = m; }
    void UpdateAllViews() override { ++updates; }
    bool modified = false;
    int updates = 0;
};

// The enable bits of a tree, walked here on its own.
std::set<int> TreeBits(const ProtocolRuleRecord* node)
{
    // Goes along the siblings and recurses into each child list; a null node gives the empty set,
    // which ends the recursion. A negative id2 means a node without an enable bit, and a bit used
    // by several nodes counts once.
    std::set<int> bits;
    for (; node; node = node->next) {
        if (node->id2 >= 0) bits.insert(node->id2);
        const std::set<int> below = TreeBits(node->child);
        bits.insert(below.begin(), below.end());
    }
    return bits;
}

// Turns a bit array into bit numbers, lowest bit of each byte first: bit 9 is byte 9 / 8 = 1, mask
// 1 << 1 = 0x02.
std::set<int> SetBits(const std::vector<std::uint8_t>& bytes)
{
    std::set<int> bits;
    for (std::size_t i = 0; i < bytes.size() * 8; ++i)
        if (bytes[i / 8] & (1u << (i % 8))) bits.insert(static_cast<int>(i));
    return bits;
}

// The caller gets a heap message. The tests delete it only when OnDeviceMessage returns false;
// after true it is no longer theirs.
CMessage* Reply(std::uint16_t command, std::vector<std::uint8_t> payload)
{
    return new CMessage(command, 0, static_cast<std::uint32_t>(payload.size()), payload.empty() ? nullptr : payload.data());
}

// Each case pairs the board's bus type with the document's bus mode and array size, for example
// board bus 2 with mode 3 and 8 bytes. The expected bits come from the rule tables themselves, so
// a row added there is expected here without a change to the test.
TEST(BatDoc, ANewDocumentEnablesEveryCheckOfItsBus)
{
    struct Case {
        int boardBus;
        int busMode;
        std::size_t bytes;
        bool debug;
    };
    for (const Case c : {Case{0, 0, 6, false}, Case{1, 1, 9, false}, Case{2, 3, 8, false}, Case{4, 100, 96, false},
                         Case{4, 100, 96, true}}) {
        CheckerFrame frame(c.boardBus, c.debug);
        pchk::CBatDoc doc;
        EXPECT_EQ(doc.GetBusMode(), c.busMode);
        EXPECT_EQ(doc.GetOperatingMode(), 4u);
        ASSERT_EQ(doc.CheckMask().size(), c.bytes) << c.boardBus;
        EXPECT_EQ(doc.GetViolationFlags(), std::vector<std::uint8_t>(c.bytes, 0));
        std::set<int> expected;
        switch (c.boardBus) {
        // Rows with a negative bit have no check to enable and are left out of the expected set.
        case 0: for (std::size_t i = 0; i < services::kPciRuleRowCount; ++i) if (services::kPciRuleRows[i].bit >= 0) expected.insert(services::kPciRuleRows[i].bit); break;
        case 1: for (std::size_t i = 0; i < services::kPcixRuleRowCount; ++i) if (services::kPcixRuleRows[i].bit >= 0) expected.insert(services::kPcixRuleRows[i].bit); break;
        case 2: for (std::size_t i = 0; i < services::kVmeRuleRowCount; ++i) if (services::kVmeRuleRows[i].bit >= 0) expected.insert(services::kVmeRuleRows[i].bit); break;
        default: {
            const std::set<int> first = TreeBits(pcie::GetProtocolRules(c.debug ? 1 : 0));
            // With an empty tree the expected set would be empty as well, and a mask of zeros
            // would pass.
            ASSERT_FALSE(first.empty());
            for (int b : first) {
                expected.insert(b);
                // PCI Express holds every check twice, once per direction. The second copy starts
                // at bit 384, byte 48, which is the middle of the 96-byte array.
                expected.insert(b + 384);
            }
        }
        }
        EXPECT_EQ(SetBits(doc.CheckMask()), expected) << c.boardBus;
    }
}

TEST(BatDoc, ABoardOfNoCheckerBusHasEveryCheckDisabled)
{
    // Bus type 5 falls back to bus mode 0 and its 6 bytes, but with all bits off, where a real PCI
    // board starts with its checks on.
    CheckerFrame frame(5);
    pchk::CBatDoc doc;
    EXPECT_EQ(doc.GetBusMode(), 0);
    EXPECT_EQ(doc.CheckMask(), std::vector<std::uint8_t>(6, 0));
}

TEST(BatDoc, TheSelectionPayloadIsTheCountThenTheMask)
{
    CheckerFrame frame(0);
    pchk::CBatDoc doc;
    doc.SetCheckEnabled(9, false);
    EXPECT_FALSE(doc.IsCheckEnabled(9));
    const std::vector<std::uint8_t> payload = doc.GetRuleMaskBuffer();
    ASSERT_EQ(payload.size(), 7u);
    EXPECT_EQ(payload[0], 6);
    EXPECT_EQ(std::vector<std::uint8_t>(payload.begin() + 1, payload.end()), doc.CheckMask());
    // Bit 9 lies in mask byte 1, which is payload byte 2 because the count comes first.
    EXPECT_EQ(payload[2] & 0x02, 0);   // bit 9
    // PCI Express: 96 bytes after the count.
    CheckerFrame pcie(4);
    // The PCI Express frame has replaced the first one as the global frame, so this document is
    // sized for the new bus.
    pchk::CBatDoc big;
    EXPECT_EQ(big.GetRuleMaskBuffer().size(), 97u);
    EXPECT_EQ(big.GetRuleMaskBuffer()[0], 96);
}

// The first argument holds the bits to set, the second the bits to clear, and clearing comes
// first. From the initial 4, clearing 4 and setting 0x80000003 gives 0x80000003; clearing 1 then
// leaves 0x80000002, and setting 4 gives 0x80000006.
TEST(BatDoc, OperatingModeUpdateKeepsTheOtherBits)
{
    CheckerFrame frame(0);
    pchk::CBatDoc doc;
    doc.UpdateOperatingMode(0x80000003u, 4);
    EXPECT_EQ(doc.GetOperatingMode(), 0x80000003u);
    doc.UpdateOperatingMode(4, 1);
    EXPECT_EQ(doc.GetOperatingMode(), 0x80000006u);
}

// The scopes drive the destructors. The second document finds slot 2 taken and leaves it alone,
// and its end must not empty a slot it never held; only the end of the first one frees it.
TEST(BatDoc, TakesTheConsumerSlotWhenFreeAndGivesItBack)
{
    CheckerFrame frame(0);
    {
        pchk::CBatDoc first;
        EXPECT_EQ(frame.GetDataConsumer(2), &first);
        {
            pchk::CBatDoc second;
            EXPECT_EQ(frame.GetDataConsumer(2), &first);
            EXPECT_FALSE(second.HoldsConsumerSlot());
        }
        EXPECT_EQ(frame.GetDataConsumer(2), &first);
    }
    EXPECT_EQ(frame.GetDataConsumer(2), nullptr);
}

TEST(BatDoc, EveryStatusIsReportedInItsFourPlaces)
{
    struct Case {
        std::uint32_t status;
        const char* log;
        const char* page;
        unsigned bitmap;
        int kind;
    };
    const Case cases[] = {
        {0, "Protocol Checker enabled...", "Enabled...", 226, 0},
        {1, "Protocol Checker triggered, violations found...", "Triggered, violations found...", 228, 2},
        {2, "Protocol Checker disabled", "Disabled", 225, 0},
        {3, "Protocol Checker cleared...", "Cleared...", 226, 0},
        {7, "Error in Protocol Checker", "Undefined Error", 228, 2},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh frame: a state of 2 is kept once set, so after the "disabled"
        // case a shared frame would still report 2 for the cases that follow.
        CheckerFrame frame(0);
        Owner owner;
        pchk::CBatDoc doc(&owner);
        CMessage* m = Reply(HOST_CMD_PCHK_STATUS, {static_cast<std::uint8_t>(c.status), 0, 0, 0});
        ASSERT_TRUE(doc.OnDeviceMessage(m));
        const std::vector<Call> expected = {
            {"pane", 8, c.bitmap, "4"},
            {"log", c.kind, 0, c.log},
            {"bitmap", 2, c.bitmap, ""},
            {"status", 2, static_cast<unsigned>(c.kind), c.page},
        };
        EXPECT_EQ(frame.calls, expected) << c.status;
        EXPECT_EQ(frame.GetProtocolCheckerState(), static_cast<int>(c.status));
    }
}

// The reply is a count and then that many flag bytes. 0x81 sets bits 0 and 7, and 0x40 in the
// second byte sets bit 8 + 6 = 14. The later status 3 must zero all 9 bytes of the PCI-X array.
TEST(BatDoc, ClearedStatusZeroesTheViolationsAndMarksTheDocument)
{
    CheckerFrame frame(1);
    Owner owner;
    pchk::CBatDoc doc(&owner);
    ASSERT_TRUE(doc.OnDeviceMessage(Reply(HOST_CMD_PCHK_406, {2, 0x81, 0x40})));
    EXPECT_TRUE(doc.HasViolation(0));
    EXPECT_TRUE(doc.HasViolation(7));
    EXPECT_TRUE(doc.HasViolation(14));
    EXPECT_TRUE(owner.modified);
    EXPECT_EQ(owner.updates, 1);
    // Reset so that the check below sees the marking made by the cleared status, not the one left
    // by the violations.
    owner.modified = false;
    ASSERT_TRUE(doc.OnDeviceMessage(Reply(HOST_CMD_PCHK_STATUS, {3, 0, 0, 0})));
    EXPECT_EQ(doc.GetViolationFlags(), std::vector<std::uint8_t>(9, 0));
    EXPECT_TRUE(owner.modified);
    EXPECT_EQ(owner.updates, 2);
}

// Once the frame's state is 2, a status reply of 1 does not overwrite it, though the four reports
// still go out.
TEST(BatDoc, AStateOfDisabledInTheFrameIsKept)
{
    CheckerFrame frame(0);
    pchk::CBatDoc doc;
    frame.SetProtocolCheckerState(2);
    ASSERT_TRUE(doc.OnDeviceMessage(Reply(HOST_CMD_PCHK_STATUS, {1, 0, 0, 0})));
    EXPECT_EQ(frame.GetProtocolCheckerState(), 2);
    EXPECT_EQ(frame.calls.size(), 4u);   // still reported
}

// The number of bytes copied is the smallest of the count, the bytes that follow it and the array
// size: min(200, 8, 6) = 6, then min(10, 2, 6) = 2, then min(1, 2, 6) = 1.
TEST(BatDoc, ViolationRepliesAreCutToTheArrayAndThePayload)
{
    CheckerFrame frame(0);   // 6 bytes
    Owner owner;
    pchk::CBatDoc doc(&owner);
    // n = 200 but only 8 bytes follow, and the array holds 6.
    ASSERT_TRUE(doc.OnDeviceMessage(Reply(HOST_CMD_PCHK_406, {200, 1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_EQ(doc.GetViolationFlags(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    // n = 10 with 2 bytes after it.
    doc.SetViolationFlags(std::vector<std::uint8_t>(6, 0));
    ASSERT_TRUE(doc.OnDeviceMessage(Reply(HOST_CMD_PCHK_406, {10, 0xAA, 0xBB})));
    EXPECT_EQ(doc.GetViolationFlags(), (std::vector<std::uint8_t>{0xAA, 0xBB, 0, 0, 0, 0}));
    // n = 1 with more bytes: only one is taken.
    ASSERT_TRUE(doc.OnDeviceMessage(Reply(HOST_CMD_PCHK_406, {1, 0x11, 0x22})));
    // 0xBB is still there from the reply before: a reply overwrites only the bytes it brings and
    // does not clear the rest.
    EXPECT_EQ(doc.GetViolationFlags(), (std::vector<std::uint8_t>{0x11, 0xBB, 0, 0, 0, 0}));
}

// A status needs four bytes and a violation reply its count and at least one byte more. The setup
// command has a long enough payload but is not one the document takes.
TEST(BatDoc, ShortRepliesAndOtherCommandsAreNotTaken)
{
    CheckerFrame frame(0);
    Owner owner;
    pchk::CBatDoc doc(&owner);
    for (CMessage* m : {Reply(HOST_CMD_PCHK_STATUS, {1, 0, 0}), Reply(HOST_CMD_PCHK_406, {1}),
                        Reply(HOST_CMD_PCHK_406, {}), Reply(HOST_CMD_PCHK_SETUP, {4, 0, 0, 0})}) {
        EXPECT_FALSE(doc.OnDeviceMessage(m));
        // A refused message still belongs to the caller.
        delete m;
    }
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_FALSE(owner.modified);
    EXPECT_EQ(doc.GetViolationFlags(), std::vector<std::uint8_t>(6, 0));
}

} // namespace
