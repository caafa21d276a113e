// The device list of the configuration scan: the BAR walk and the records.
#include "checker/compliance/ComplianceDeviceScan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace compliance;

// Walks small sets of base address registers and compares the kind of each slot with the totals. A
// 64-bit register takes two slots, which is where the walk can lose its place.
TEST(ComplianceDeviceScan, BarWalkTable)
{
    // Each entry of words is one slot with two words: the register's content and the result of its
    // size probe. The kinds are the expected result for each slot.
    struct Case {
        const char* what;
        std::vector<std::array<std::uint32_t, 2>> words;
        std::vector<std::uint32_t> kinds;
        std::uint32_t io, mem, mem64, barKinds;
    };
    // barKinds joins the kinds found as bits: I/O 1 and 32-bit 2 give 3, and 2 with the 64-bit
    // kind 4 gives 6. A 64-bit pair adds 2 to mem64, one for each slot. Its upper slot keeps kind
    // 4 even when both words are zero, while a lone zero slot counts as unused.
    const Case cases[] = {
        {"I/O, 32-bit, unused", {{0x1001, 0xFFFFFF01}, {0xA0000000, 0xFFF00000}, {0, 0}}, {1, 2, 0}, 1, 1, 0, 3},
        {"a 64-bit pair with a zero upper half", {{0x0000000C, 0xFFF0000C}, {0, 0}, {0, 0}}, {4, 4, 0}, 0, 0, 2, 4},
        {"a 64-bit pair with an upper half, then a 32-bit BAR",
         {{0x4, 0xFFFF0004}, {0x1, 0xFFFFFFFF}, {0x0, 0xFFFF0000}},
         {4, 4, 2},
         0,
         1,
         2,
         6},
    };
    for (const Case& c : cases) {
        // Slots that a case does not fill stay zero, and the walk is told only the number of slots
        // the case has.
        std::uint32_t words[6][2] = {};
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            words[i][0] = c.words[i][0];
            words[i][1] = c.words[i][1];
        }
        CompCheckDeviceInfo d;
        WalkBars(words, static_cast<int>(c.words.size()), d);
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(d.bars[i].kind, c.kinds[i]) << c.what << " slot " << i;
        EXPECT_EQ(d.ioBars, c.io) << c.what;
        EXPECT_EQ(d.memBars, c.mem) << c.what;
        EXPECT_EQ(d.mem64Bars, c.mem64) << c.what;
        EXPECT_EQ(d.barKinds, c.barKinds) << c.what;
        // The count is the number of slots walked, unused ones and upper halves included.
        EXPECT_EQ(d.barCount, c.words.size()) << c.what;
    }
    // The 64-bit value: low word the lower half's second word, high word the upper's.
    std::uint32_t words[6][2] = {{0x4, 0xFFFF0004}, {0x1, 0xFFFFFFFF}};
    CompCheckDeviceInfo d;
    WalkBars(words, 2, d);
    // The two flags are split over the pair: the lower slot carries is64 and the upper one valid.
    // Code that looks at one slot alone sees only half of this.
    EXPECT_EQ(d.bars[0].is64, 1u);
    EXPECT_EQ(d.bars[0].valid, 0u);
    EXPECT_EQ(d.bars[1].is64, 0u);
    EXPECT_EQ(d.bars[1].valid, 1u);
    // Both slots hold the same joined value, and the type bits of the lower word, here 4, are
    // still in it.
    EXPECT_EQ(d.bars[0].size64, 0xFFFFFFFFFFFF0004ull);
    EXPECT_EQ(d.bars[1].size64, 0xFFFFFFFFFFFF0004ull);
}

// Builds a scan reply in memory: a count of four bytes, then the records one after another. Add
// appends a record and raises the count, so count and data agree until a test overwrites one of
// them with Put.
struct ScanReply {
    std::vector<std::uint8_t> b = std::vector<std::uint8_t>(4, 0);
    // Overwrites four bytes in the machine's own byte order. They must already exist, as the
    // buffer does not grow here.
    void Put(std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
    // One record: position, header (vendor, device, header type) and its block.
    std::size_t Add(std::uint32_t flag, std::uint32_t bus, std::uint32_t dev, std::uint32_t fn, std::uint16_t vendor,
                    std::uint16_t device, std::uint8_t headerType)
    {
        // The block's size depends on the header type without its multi-function bit, so 0x80
        // counts as type 0 and gets 272 bytes.
        const std::size_t block = (headerType & 0x7F) == 1 ? 256 : (headerType & 0x7F) == 2 ? 240 : 272;
        // An offset is kept rather than a pointer, because resize may move the buffer.
        const std::size_t at = b.size();
        b.resize(at + 32 + block, 0);
        Put(at, flag);
        Put(at + 4, bus);
        Put(at + 8, dev);
        Put(at + 12, fn);
        std::memcpy(b.data() + at + 16, &vendor, 2);
        std::memcpy(b.data() + at + 18, &device, 2);
        // The configuration header starts at byte 16 of the record, and the header type is its
        // byte 14, hence 30.
        b[at + 30] = headerType;
        std::uint32_t count = 0;
        std::memcpy(&count, b.data(), 4);
        Put(0, count + 1);
        return at + 32;   // the block
    }
};

// Five records go in and three devices come out: the exerciser is reported through own, and the
// device on bus 1 is dropped.
TEST(ComplianceDeviceScan, RecordsOfBusZeroTheExerciserAndOthersSkipped)
{
    ScanReply r;
    std::size_t body = r.Add(0, 0, 3, 1, 0x8086, 0x1234, 0x80);   // multi-function bit cleared
    r.Put(body, 0x1001);
    r.Put(body + 4, 0xFFFFFF01);
    r.Put(body + 268, 0xFFFF0000);   // the expansion ROM's size word
    r.Add(1, 0, 5, 0, 0x10EE, 0x0001, 0);   // the exerciser
    r.Add(0, 1, 2, 0, 0x1111, 0x2222, 0);   // another bus: skipped
    body = r.Add(0, 0, 4, 0, 0x1000, 0x0002, 1);
    r.Put(body, 0xA0000000);
    r.Put(body + 4, 0xFFF00000);
    r.Add(0, 0, 6, 0, 0x1000, 0x0003, 2);
    std::vector<CompCheckDeviceInfo> devices;
    ExerciserPosition own;
    auto vendor = [](std::uint32_t v) { return v == 0x8086 ? std::string("Acme") : std::string("Unknown Vendor"); };
    auto device = [](std::uint32_t, std::uint32_t) { return std::string("Unknown Device"); };
    ASSERT_TRUE(BuildComplianceDeviceList(r.b.data(), r.b.size(), false, vendor, device, devices, own));
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].configAddress, (1u << 14) | (1u << 8));   // IDSEL bit device + 11, function 1
    EXPECT_EQ(devices[0].vendorName, "Acme");
    EXPECT_EQ(devices[0].ulHeaderType, 0u);
    // The number of slots follows the header type: six for type 0, two for type 1 and none for
    // type 2.
    EXPECT_EQ(devices[0].barCount, 6u);
    EXPECT_EQ(devices[0].ioBars, 1u);
    // Device and function in one number: 3 * 8 + 1.
    EXPECT_EQ(devices[0].devFn, 25u);
    EXPECT_EQ(devices[0].expansionRomSize, 0xFFFF0000u);
    EXPECT_EQ(devices[1].barCount, 2u);
    EXPECT_EQ(devices[1].memBars, 1u);
    EXPECT_EQ(devices[2].barCount, 0u);
    EXPECT_TRUE(own.found);
    // Device 5 gives bit 5 + 11 = 16, with function 0 adding nothing.
    EXPECT_EQ(own.configAddress, 1u << 16);
    EXPECT_EQ(own.busDevFn, 40u);
    EXPECT_EQ(own.deviceNo, 5u);
    // PCI-X: IDSEL bit device + 16, device and function in the number.
    ASSERT_TRUE(BuildComplianceDeviceList(r.b.data(), r.b.size(), true, vendor, device, devices, own));
    // Device 3 now gives bit 3 + 16 = 19. The same vector is passed again, and its first entry
    // shows the new address, so the list is rebuilt rather than extended.
    EXPECT_EQ(devices[0].configAddress, (1u << 19) | (25u << 8));
}

TEST(ComplianceDeviceScan, AReplyShorterThanItsCountGivesNothing)
{
    ScanReply r;
    r.Add(0, 0, 3, 0, 0x8086, 0x1234, 0);
    r.Add(0, 0, 4, 0, 0x8086, 0x1235, 0);
    std::vector<CompCheckDeviceInfo> devices;
    ExerciserPosition own;
    // The reply is 4 + 2 * 304 = 612 bytes long. The cuts run from 0 to 609 and fall in the count
    // and in both records; even when the first record is complete, no partial list may come back.
    for (std::size_t cut = 0; cut < r.b.size(); cut += 7) {
        EXPECT_FALSE(BuildComplianceDeviceList(r.b.data(), cut, false, {}, {}, devices, own)) << cut;
        EXPECT_TRUE(devices.empty());
    }
    // All bytes are present now, but the count claims far more records than they can hold.
    r.Put(0, 0xFFFFFFFFu);
    EXPECT_FALSE(BuildComplianceDeviceList(r.b.data(), r.b.size(), false, {}, {}, devices, own));
}

TEST(ComplianceDeviceScan, TheTreePlan)
{
    // The types used are 0 for the main header, 1 and 2 for headings and 3 for tests.
    std::vector<CCompTestItem> items(6);
    items[0].Type = 0; items[0].Title = "Main";
    items[1].Type = 1; items[1].Title = "H1";
    items[2].Type = 3; items[2].Name = "CO0"; items[2].Title = "t0"; items[2].Implemented = 1;
    items[3].Type = 2; items[3].Title = "H2";
    items[4].Type = 3; items[4].Name = "CO1"; items[4].Implemented = 2;
    items[5].Type = 3; items[5].Name = "CO2"; items[5].Implemented = 1;
    std::vector<TestTreeNode> nodes;
    ASSERT_TRUE(PlanTestTree(items, {2, 4, 5}, nodes));
    // Every item gets a node at its own index, so the numbers below refer to both lists.
    ASSERT_EQ(nodes.size(), 6u);
    // A test hangs under the nearest heading above it: item 2 under H1 and item 4 under H2.
    EXPECT_EQ(nodes[2].parent, 1);
    EXPECT_EQ(nodes[2].text, "CO0: t0");
    EXPECT_TRUE(nodes[2].checked);
    EXPECT_EQ(nodes[4].parent, 3);
    EXPECT_FALSE(nodes[4].checked);   // Implemented 2: never selected, even when listed
    EXPECT_FALSE(nodes[4].implemented);
    EXPECT_TRUE(nodes[5].checked);
    items[0].Type = 1;   // no main header: no root
    EXPECT_FALSE(PlanTestTree(items, {}, nodes));
}

} // namespace
