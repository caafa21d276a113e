// The device tree as items: roots, bridges, multi-function parents, the
// root and multi-function pages, the first-scan rule and how extended
// records of a new scan attach.

#include "GoldenSupport.h"
#include "ScanTestSupport.h"

#include "panes/busdevices/BusDeviceTree.h"

#include <gtest/gtest.h>

namespace busdev::test {
namespace {

// Index 0 here is unrelated to the scan; the same context goes into building the tree and into
// showing its pages, so both draw names from the same folder.
ReportContext Context() { return ReportContext{kNameFolder, 0}; }

// A PCI Express capability of this device/port type at 40h.
Config Pcie(Config c, unsigned portType) {
    // The byte at 42h holds the port type in its upper four bits and capability version 2 in the
    // lower four, so type 4 (root port) gives 42h and type 7 gives 72h.
    c.CapPointer(0x40).Cap(0x40, 0x10, 0).Set8(0x42, static_cast<std::uint8_t>(portType << 4 | 2));
    return c;
}
// The base class lives at 0Bh and the subclass at 0Ah, so 06h, 04h makes a PCI-to-PCI bridge. The
// Config is taken by value, so the caller's own copy stays as it was.
Config Class(Config c, std::uint8_t base, std::uint8_t sub) {
    c.Set8(0x0B, base).Set8(0x0A, sub);
    return c;
}

// The tree's items point at records the session owns, so both live and die together. The tree is
// declared last and is therefore destroyed first.
struct Built {
    ScanSession session;
    BusDeviceTree tree;
};

// Puts the configurations through the same scan data path as a real scan, then builds the tree. A
// failed scan is reported with EXPECT, since gtest's ASSERT macros need a function that returns
// void.
std::unique_ptr<Built> Build(const std::vector<Config>& configs) {
    std::vector<std::vector<std::uint8_t>> entries;
    for (const Config& c : configs) entries.push_back(c.Entry());
    auto b = std::make_unique<Built>();
    const auto data = ScanData(entries);
    EXPECT_TRUE(b->session.ShowScanData(data.data(), data.size(), 0, 0));
    b->tree.Build(b->session, Context());
    return b;
}

// Texts of the tree, one line per item, indented by depth, with the image.
void Dump(const DeviceTreeItem& item, int depth, std::string& out) {
    // A child of the root is indented by two spaces and its own child by four, so a wrong parent
    // shows up as a text difference.
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + item.text + " [" + std::to_string(item.image) + "]\n";
    for (const auto& c : item.children) Dump(*c, depth + 1, out);
}
std::string Dump(const BusDeviceTree& tree) {
    std::string out;
    Dump(tree.Root(), 0, out);
    return out;
}

// The root is named after what is found on bus 0 itself: a function on bus 3 alone leaves it as
// not scanned.
TEST(DeviceTree, RootTextFollowsTheFunctionsOnBusZero) {
    struct Case {
        const char* name;
        std::vector<Config> configs;
        const char* root;
    };
    // In the last case 00h:00h is an Express endpoint and 00h:02h a plain function. The later one
    // decides, so the text goes back to plain PCI.
    const std::vector<Case> cases = {
        {"no function on bus 0", {Config(0x8086, 0x10D3).At(3, 0, 0)}, kRootNotScanned},
        {"plain function", {Config(0x8086, 0x10D3)}, "PCI Bus 00h"},
        {"PCI Express endpoint", {Pcie(Config(0x8086, 0x10D3), 0)}, "PCI Express Bus 00h"},
        {"PCI-X to Express bridge type", {Pcie(Config(0x8086, 0x10D3), 7)}, "PCI-X Bus 00h"},
        {"a later function overrides", {Pcie(Config(0x8086, 0x10D3), 0), Config(0x1234, 1).At(0, 2, 0)}, "PCI Bus 00h"},
    };
    for (const Case& c : cases) {
        auto b = Build(c.configs);
        EXPECT_EQ(b->tree.Root().text, c.root) << c.name;
    }
}

TEST(DeviceTree, RootPortHostBridgeAndBusesBehindBridges) {
    Config host = Class(Config(0x8086, 0x00AB), 0x06, 0x00);
    // Header type 81h is a bridge header (1) with the multi-function bit (80h), which is why
    // device 1Ch gets a parent item of its own.
    Config port = Pcie(Class(Config(0x8086, 0x244E, 0x81), 0x06, 0x04), 4).At(0, 0x1C, 0);
    // Register 19h is the secondary bus number. Setting it to 2 is what places the function at
    // 02h:00h below this port.
    port.Set8(0x19, 2);
    Config behind = Config(0x1234, 0x5678).At(2, 0, 0);
    Config second = Config(0x1234, 0x0001, 0x80).At(0, 0x1C, 1);
    auto b = Build({host, port, behind, second});
    // The images of the two plain functions are read back from the tree, so the comparison pins
    // their texts and places but not their image numbers.
    EXPECT_EQ(Dump(b->tree),
              "PCI Bus 00h [1]\n"
              "  00h:00h Intel Corporation - Sample Device 00AB [16]\n"
              "  00h:1Ch Multifunction Device (Intel Corporation) [2]\n"
              "    PCI Express Bus 02h - 00h:1Ch:00h  Intel Corporation - 82801 PCI Bridge [7]\n"
              "      02h:00h Test <Vendor> & \"Sons\" - Widget <5678> & Co [" +
                  std::to_string(b->tree.Root().children[1]->children[0]->children[0]->image) +
                  "]\n"
                  "    00h:1Ch:01h  Test <Vendor> & \"Sons\" - Plain Function [" +
                  std::to_string(b->tree.Root().children[1]->children[1]->image) + "]\n");
    // Children before their parent.
    const auto order = b->tree.FunctionsInTreeOrder();
    // The size has to be asserted first, because the lines below index the list.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], b->session.functions[0].get());
    // The session keeps scan order, in which the port (1) precedes the function behind it (2). The
    // tree order swaps the two.
    EXPECT_EQ(order[1], b->session.functions[2].get());
    EXPECT_EQ(order[2], b->session.functions[1].get());
    EXPECT_EQ(order[3], b->session.functions[3].get());
}

TEST(DeviceTree, AFunctionWithoutFunctionZeroFindsAParent) {
    // Under the bus item's most recent multi-function parent.
    {
        // Function 05h:03h has no function 0 in the scan. Device 02h has the multi-function bit,
        // so its parent item takes the stray as a second child after 02h:00h.
        auto b = Build({Config(0x1234, 1, 0x80).At(0, 2, 0), Config(0x1234, 1).At(0, 5, 3)});
        ASSERT_EQ(b->tree.Root().children.size(), 1u);
        const DeviceTreeItem& mf = *b->tree.Root().children[0];
        EXPECT_EQ(mf.image, kImageMultiFunction);
        ASSERT_EQ(mf.children.size(), 2u);
        EXPECT_EQ(mf.children[1]->text.substr(0, 11), "00h:05h:03h");
    }
    // Without one: under the parent of the previous function (here the root).
    {
        // Without the 80h bit device 02h gets no parent item, so both functions sit side by side
        // under the root.
        auto b = Build({Config(0x1234, 1).At(0, 2, 0), Config(0x1234, 1).At(0, 5, 3)});
        ASSERT_EQ(b->tree.Root().children.size(), 2u);
        EXPECT_EQ(b->tree.Root().children[1]->text.substr(0, 11), "00h:05h:03h");
    }
}

TEST(DeviceTree, RootAndMultiFunctionPages) {
    // Three functions but two devices: 02h:00h and 02h:01h share one item, which is why the root
    // page counts 2.
    auto b = Build({Config(0x1234, 1, 0x80).At(0, 2, 0), Config(0x1234, 0x5678).At(0, 2, 1), Config(0x8086, 0x10D3).At(0, 3, 0)});
    RecordingSink info, layout, vpd;
    RegisterList regs;
    EXPECT_FALSE(ShowItemPages(&b->tree.Root(), b->session, DevicePages{info, layout, vpd, regs}, Context()));
    EXPECT_EQ(info.Dump(), "B|PCI Bus 00h\n  \n  Total number of devices on bus : 2\n");
    EXPECT_TRUE(regs.rows.empty());

    const DeviceTreeItem& mf = *b->tree.Root().children[0];
    // The same sinks are used again without clearing them. The exact comparison below therefore
    // also demands that the root page's lines are gone.
    ShowItemPages(&mf, b->session, DevicePages{info, layout, vpd, regs}, Context());
    RecordingSink expectInfo, expectLayout;
    expectInfo.Append(mf.text);
    expectInfo.Append("");
    expectLayout.Append(mf.text);
    expectLayout.Append("");
    // The expected text comes from the same heading function the page uses, so this checks which
    // children appear and in what order. The search for "Function 01h" further down pins some
    // literal wording.
    for (const auto& child : mf.children) ShowDeviceHeading(expectInfo, expectLayout, *child->record, Context());
    EXPECT_EQ(info.Dump(), expectInfo.Dump());
    EXPECT_EQ(layout.Dump(), expectLayout.Dump());
    EXPECT_NE(info.Dump().find("Bus 00h : Device 02h : Function 01h"), std::string::npos);
}

TEST(DeviceTree, FirstScanRule) {
    struct Case {
        std::uint32_t type;
        bool visible, noScanYet;
        FirstScan expected;
    };
    // Types 1 and 2 start a scan while visible and not otherwise; types 3 and 4 start one even
    // when hidden. Once a scan exists the answer is None, as it is for types 0 and 5.
    const Case cases[] = {
        {0, true, true, FirstScan::None},       {1, true, true, FirstScan::Exerciser}, {1, false, true, FirstScan::None},
        {2, true, true, FirstScan::Host},       {2, false, true, FirstScan::None},     {3, false, true, FirstScan::Exerciser},
        {4, false, true, FirstScan::Host},      {4, true, false, FirstScan::None},     {3, true, false, FirstScan::None},
        {5, true, true, FirstScan::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstScanAction(c.type, c.visible, c.noScanYet), c.expected)
            << c.type << " visible " << c.visible << " unscanned " << c.noScanYet;
    // The request is three little-endian dwords, and the 1 passed first ends up in the last of
    // them, at offset 8.
    const auto request = ScanRequest(1, 0);
    ASSERT_EQ(request.size(), 12u);
    EXPECT_EQ(Le32(request.data()), 0u);
    EXPECT_EQ(Le32(request.data() + 4), 0u);
    EXPECT_EQ(Le32(request.data() + 8), 1u);
}

// A requester whose first extended read gives a record of some other
// function; the second answers with the function's own.
class StrayRequester : public CapabilityRequester {
public:
    explicit StrayRequester(ScanSession& s) : session(s) {}
    void RequestVpd(const PciDeviceRecord&, std::uint32_t, std::uint32_t) override {}
    void RequestExtRecord(const PciDeviceRecord& r) override {
        // The prefix is a copy of the entry's first 16 bytes, so changing the bus number at offset
        // 4 leaves the function's own record untouched.
        std::vector<std::uint8_t> prefix(r.entry.begin(), r.entry.begin() + 16);
        if (++calls == 1) PutLe32(prefix.data() + 4, 0x77);   // a bus nobody is on
        // The answer is added while ShowScanData is still running, so the session has to accept
        // extended records in the middle of a scan.
        session.AddScanRecord(ExtSpace().bytes.data(), kExtRecordSize, prefix.data());
    }
    ScanSession& session;
    int calls = 0;
};

TEST(DeviceTree, ExtendedRecordsOfANewScanAttachByAddress) {
    ScanSession session;
    StrayRequester requester(session);
    const auto data = ScanData({Pcie(Config(0x8086, 0x10D3), 0).Entry(), Pcie(Config(0x8086, 0x10D3).At(0, 1, 0), 0).Entry()});
    ASSERT_TRUE(session.ShowScanData(data.data(), data.size(), 0, 0, &requester));
    ASSERT_EQ(session.extRecords.size(), 2u);
    // The stray record stays in the list as number 0 without an owner. The second function
    // therefore gets index 1, which shows that matching goes by address and not by order of
    // arrival.
    EXPECT_EQ(session.functions[0]->extIndex, -1);   // its record belongs to nobody here
    EXPECT_EQ(session.functions[1]->extIndex, 1);
}

} // namespace
} // namespace busdev::test
