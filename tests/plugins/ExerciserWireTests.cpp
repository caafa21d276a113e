// The simulated PCI/PCI-X exerciser over the wire: the real plug-in library
// on a private port (QB_SIM_TCP_PORT), driven by the host link client. The
// carrier kind in the board record, the exerciser's answers, the scan file,
// the E2 configuration, and requests cut at every length.

#include "ExerciserWireFixture.h"

namespace {

using namespace exerwire;

TEST_F(ExerciserWire, PciBoardRunsItsExerciser)
{
    StartBoard(1);
    EXPECT_EQ(CarrierKind(), 3);
    const ReceivedMessage info = client_.Request(HOST_CMD_EXER_GET_INFO);
    ASSERT_EQ(info.payload.size(), 423u);
    EXPECT_EQ(Le32(info.payload, 0), 0u); // PCI
    EXPECT_EQ(Le32(info.payload, 419), 1u);

    std::vector<std::uint8_t> write = Words({0x7FFFF8, 8});
    for (int i = 0; i < 8; ++i)
        write.push_back(static_cast<std::uint8_t>(0xA0 + i));
    EXPECT_EQ(client_.RequestBytes(537, write).payload, Words({0}));
    const ReceivedMessage page = client_.RequestBytes(520, Words({0x7FFFF8, 1}));
    ASSERT_EQ(page.payload.size(), 272u);
    EXPECT_EQ(page.payload[16], 0xA0u);
    EXPECT_EQ(page.payload[23], 0xA7u);
    EXPECT_TRUE(client_.Send(527, {}));
    ReceivedMessage quit;
    ASSERT_TRUE(client_.WaitFor(520, &quit, simtest::kReplyWait));
    EXPECT_EQ(quit.payload, Words({11}));
}

TEST_F(ExerciserWire, PciXScanFileAndVpd)
{
    std::vector<std::uint8_t> file(38, 0);
    const char text[] = "Quorbit Configuration Scan Data V 02";
    std::memcpy(file.data(), text, sizeof(text) - 1);
    const std::vector<std::uint8_t> scan = Words({1, 0x12345678});
    const std::vector<std::uint8_t> vpd = Words({0x00810040, 4, 0x44434241});
    for (const auto& part : {Words({1, 1, static_cast<std::uint32_t>(scan.size())}), scan, Words({0}),
                             Words({static_cast<std::uint32_t>(vpd.size())}), vpd, Words({0})})
        file.insert(file.end(), part.begin(), part.end());
    simtest::WriteBytes(folder_, "PCIX/PciXConfig.bsd", file);
    StartBoard(2);
    EXPECT_EQ(CarrierKind(), 4);
    EXPECT_EQ(client_.RequestBytes(HOST_CMD_CONFIG_SCAN, Words({1, 1, 1})).payload, scan);
    EXPECT_EQ(client_.RequestBytes(HOST_CMD_READ_CONFIG_SPACE, Words({0x00810040})).payload, vpd);
    EXPECT_EQ(client_.RequestBytes(HOST_CMD_READ_CONFIG_SPACE, Words({7})).payload, Words({7, 0}));
}

TEST_F(ExerciserWire, E2ConfigurationAndVme)
{
    StartBoard(2);
    EXPECT_EQ(client_.RequestBytes(HOST_CMD_CONTROL_28, Words({2})).command, HOST_CMD_CONTROL_28);
    EXPECT_EQ(CarrierKind(), 5);
    const ReceivedMessage read = client_.RequestBytes(557, Words({0x1000, 0, 6, 16, 4}));
    EXPECT_EQ(Le32(read.payload, 0), 15u);
    EXPECT_EQ(Le32(read.payload, 4), 16u);
}

TEST_F(ExerciserWire, VmeReportsItsExerciser)
{
    StartBoard(3);
    EXPECT_EQ(CarrierKind(), 6);
}

// Every request cut at every length, and addresses at the edge of the
// 16 MiB memory: a reply or none, and the board goes on answering.
TEST_F(ExerciserWire, CutRequestsAndEdgeAddresses)
{
    StartBoard(1);
    const std::uint32_t edge = 0x1000000 - 4;
    const std::vector<FullRequest> requests = {
        {HOST_CMD_CONFIG_SCAN, Words({1, 1, 1})},
        {HOST_CMD_READ_CONFIG_SPACE, Words({1})},
        {501, Words({0, 0, 0x3C, 0, 7, 6, 0, 4, 0, 1, 0, 1})},
        {502, Words({0, 0, 4, 6, 7})},
        {503, Words({0, 0, 4, 0, 6, 16})},
        {504, Words({0, 0, 0x3C, 0, 7, 4, 0, 4, 1, 0})},
        {505, Words({0, 0, 7, 4, 16})},
        {506, Words({0, 0, 0x3C, 0, 6, 4, 0, 4, 1, 0, 1})},
        {507, Words({0, 0, 0x3C, 0, 7, 4, 0, 4, 1, 0, 1})},
        {508, Words({0, 0, 0x3C, 0, 6, 7, 0, 4, 1, 0, 1})},
        {510, Words({5})},
        {512, Words({0x1000, 0, 1, 2, 0, 0, 0})},
        {514, Words({1, 0, 0, 0, 0, 1, 0, 0})},
        {515, Words({1, 1, 0, 0, 0, 0, 0, 0})},
        {516, Words({1, 0x1000, 0, edge, 0, 8, 4, 1, 1, 0, 6, 7, 1, 1, 0})},
        {517, Words({1, 0})},
        {519, Words({edge, 8})},
        {520, Words({edge, 4})},
        {521, Words({edge, edge + 3, 4, 4, 0, 0})},
        {522, Words({edge, 0, 8})},
        {534, Words({0, 0, 64})},
        {535, Words({0, 0, 4, 0x11223344})},
        {536, Words({edge, 8})},
        {537, Words({edge, 4, 1})},
        {539, Words({1})},
        {553, {}},
        {554, Words({0, 0, 6, 1, 1})},
        {555, Words({0, 0, 6})},
        {556, Words({0, 0, 7, 1})},
        {557, Words({0, 0, 6, 8, 4})},
        {558, Words({0, 0, 7, 4, 4, 9})},
        {559, Words({0, 0, 7, 8, 1, 0, 4})},
        {560, {0, 0, 0, 0, 0, 0, 0, 0, 6, 0xF}},
        {561, {0, 0, 0, 0, 0, 0, 0, 0, 7, 1, 2, 3, 4, 0xF}},
        {562, Words({edge, 8, 1})},
        {563, Words({edge + 1})},
        {564, std::vector<std::uint8_t>(46, 1)},
        {565, Words({0, 1, 0})},
        {568, std::vector<std::uint8_t>(120, 0)},
        {570, Words({0, 3, 0, 1})},
        {571, Words({0, 3, 0, 0, 3})},
        {572, Words({0, 3, 0, 1})},
        {573, Words({0, 3, 0, 0, 3})},
        {574, {2, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
    };
    // Quit ends any dialogue the request began.
    SendCutAtEveryLength(requests, {527});
    ASSERT_FALSE(HasFatalFailure());
    // A last ordinary request still works.
    EXPECT_EQ(client_.RequestBytes(536, Words({0, 4})).payload.size(), 16u);
}


// ---- the VME exerciser ----

std::vector<std::uint8_t> TextReply(std::uint32_t result, const char* text)
{
    std::vector<std::uint8_t> out = Words({result});
    out.insert(out.end(), text, text + std::strlen(text) + 1);
    return out;
}

// A DMA report: result, the 64-byte text field, channel 1, the state.
std::vector<std::uint8_t> DmaReport(std::uint32_t result, const char* text, std::uint32_t state)
{
    std::vector<std::uint8_t> out = Words({result});
    std::vector<std::uint8_t> field(64, 0);
    if (text)
        std::memcpy(field.data(), text, std::strlen(text));
    out.insert(out.end(), field.begin(), field.end());
    const auto tail = Words({1, state});
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST_F(ExerciserWire, VmeDmaStartAndStop)
{
    StartBoard(3);
    // VME 0x1000 to local memory 0x10000, 4 KB of 4-byte cycles.
    const auto start = Words({0x1000, 0, 0x10000, 0, 0x0D, 0x1000, 4, 1, 1, 0, 0});
    EXPECT_EQ(client_.RequestBytes(516, start).payload, DmaReport(0, nullptr, 0));
    EXPECT_EQ(client_.RequestBytes(516, start).payload, DmaReport(10, "DMA is already running!", 0));
    const ReceivedMessage info = client_.Request(HOST_CMD_EXER_GET_INFO);
    ASSERT_EQ(info.payload.size(), 423u);
    EXPECT_EQ(Le32(info.payload, 0), 2u);  // VME
    EXPECT_EQ(Le32(info.payload, 8), 0u);  // running
    EXPECT_EQ(Le32(info.payload, 12), 0u); // source high (request word 1)
    EXPECT_EQ(Le32(info.payload, 16), 0x10000u);
    EXPECT_EQ(Le32(info.payload, 40), 2u);
    EXPECT_EQ(client_.RequestBytes(517, {}).payload, Words({0, 3, 0}));
    // A data size of 3 cannot be started; the stop keeps the error.
    const auto bad = Words({0x1000, 0, 0x10000, 0, 0x0D, 0x1000, 3, 1, 1, 0, 0});
    EXPECT_EQ(client_.RequestBytes(516, bad).payload, DmaReport(10, "Not able to initiate DMA!", 4));
    EXPECT_EQ(client_.RequestBytes(517, {}).payload, Words({0, 4, 0}));
    // Waiting for a trigger is a state of its own.
    const auto triggered = Words({0x1000, 0, 0x10000, 0, 0x0D, 0x100, 4, 1, 1, 0, 1});
    EXPECT_EQ(client_.RequestBytes(516, triggered).payload, DmaReport(0, nullptr, 1));
    EXPECT_EQ(client_.RequestBytes(516, triggered).payload, DmaReport(10, "DMA is waiting for trigger!", 1));
    EXPECT_EQ(client_.RequestBytes(517, {}).payload, Words({0, 3, 0}));
    EXPECT_EQ(client_.RequestBytes(516, Words({1, 2, 3})).payload, DmaReport(10, "ERROR: Request too short!", 3));
}

TEST_F(ExerciserWire, VmeKeysScanAndInterrupts)
{
    StartBoard(3);
    EXPECT_EQ(client_.RequestBytes(HOST_CMD_CONFIG_SCAN, {}).payload, Words({0}));
    // A key while no command waits for one: the text under the last command.
    EXPECT_TRUE(client_.Send(524, {}));
    const auto before = Sync();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].command, HOST_CMD_CONFIG_SCAN);
    EXPECT_EQ(before[0].payload, TextReply(10, "Command terminated!"));
    std::string error;
    ASSERT_TRUE(simdata::WriteScanFiles(folder_, &error)) << error;
    const ReceivedMessage scan = client_.RequestBytes(HOST_CMD_CONFIG_SCAN, {});
    ASSERT_EQ(scan.payload.size(), 4u + 3 * 780);
    EXPECT_EQ(Le32(scan.payload, 0), 3u);
    EXPECT_EQ(scan.payload[4 + 4], 1u);             // slot 1
    EXPECT_EQ(scan.payload[4 + 13], 'C');
    EXPECT_EQ(scan.payload[4 + 14], 'R');
    EXPECT_EQ(scan.payload[4 + 780 + 4], 3u);       // slot 3
    EXPECT_EQ(scan.payload, simdata::VmeScanData());

    // Acknowledge levels 1 and 3: flags, results, status/ID bytes.
    const ReceivedMessage ack = client_.RequestBytes(509, Words({1, 0, 1, 0, 0, 0, 0}));
    ASSERT_EQ(ack.payload.size(), 4u + 63);
    EXPECT_EQ(Le32(ack.payload, 0), 0u);
    EXPECT_EQ(Le32(ack.payload, 4), 1u);
    EXPECT_EQ(Le32(ack.payload, 8), 0u);
    EXPECT_EQ(Le32(ack.payload, 12), 1u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Le32(ack.payload, 32 + 4 * i), 0u); // no bus error

    // Enable levels 2 and 7 with vector 0x5A: read back.
    std::vector<std::uint8_t> irq = Words({1, 0, 1, 0, 0, 0, 0, 1});
    irq.push_back(0x5A);
    const ReceivedMessage enabled = client_.RequestBytes(515, irq);
    std::vector<std::uint8_t> expected = Words({0, 0, 1, 0, 0, 0, 0, 1});
    expected.push_back(0x5A);
    EXPECT_EQ(enabled.payload, expected);
    const ReceivedMessage info = client_.Request(HOST_CMD_EXER_GET_INFO);
    ASSERT_EQ(info.payload.size(), 423u);
    EXPECT_EQ(Le32(info.payload, 386 + 4), 1u);
    EXPECT_EQ(info.payload[386 + 28], 0x5Au);
    // Short requests are refused.
    for (std::uint16_t c : {509, 512, 514, 515, 564})
        EXPECT_EQ(client_.RequestBytes(c, Words({1})).payload, TextReply(10, "ERROR: Request too short!")) << c;
}

TEST_F(ExerciserWire, VmeMasterCommands)
{
    StartBoard(3);
    // Test: 0x1000-0x10FC, A32sD, block length 4, 4-byte value pattern, once.
    EXPECT_TRUE(client_.Send(501, Words({0x1000, 0, 0x10FC, 0, 0x0D, 4, 4, 4, 0x12345678, 0, 1})));
    ReceivedMessage m;
    ASSERT_TRUE(client_.WaitFor(501, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({12}));
    ASSERT_TRUE(client_.WaitFor(501, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({0, 0}));

    // Display in 2eSST with block length 1: 0x18 bytes lose 8.
    const ReceivedMessage page = client_.RequestBytes(503, Words({0x2000, 0, 0x2011, 8, 1, 0x18}));
    ASSERT_EQ(page.payload.size(), 24u + 0x10);
    EXPECT_EQ(std::vector<std::uint8_t>(page.payload.begin(), page.payload.begin() + 24),
              Words({0, 0x2000, 0, 8, 0, 0x10}));
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(503, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({11}));

    // Load puts its data into DMA channel 0's staging area (0x400000), save reads it back.
    std::vector<std::uint8_t> load = Words({0x3000, 0, 0x0D, 8, 0});
    const std::vector<std::uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
    load.insert(load.end(), data.begin(), data.end());
    EXPECT_EQ(client_.RequestBytes(535, load).payload, Words({0}));
    std::vector<std::uint8_t> staged = Words({0, 0x400000, 8});
    staged.insert(staged.end(), data.begin(), data.end());
    EXPECT_EQ(client_.RequestBytes(536, Words({0x400000, 8})).payload, staged);
    std::vector<std::uint8_t> saved = Words({0, 0x3000, 0, 0, 8});
    saved.insert(saved.end(), data.begin(), data.end());
    EXPECT_EQ(client_.RequestBytes(534, Words({0x3000, 0, 0x0D, 8})).payload, saved);
    // A load longer than its data is refused and stages nothing.
    std::vector<std::uint8_t> cut = Words({0x3000, 0, 0x0D, 16, 0});
    cut.insert(cut.end(), 8, 0xEE);
    EXPECT_EQ(client_.RequestBytes(535, cut).payload, TextReply(10, "ERROR: Request too short!"));
    EXPECT_EQ(client_.RequestBytes(536, Words({0x400000, 8})).payload, staged);
}


// The head and data of a page reply: {result, address low, high, size, space or size, ...}.
std::vector<std::uint8_t> Head(const ReceivedMessage& m, std::size_t bytes)
{
    const auto n = static_cast<std::ptrdiff_t>(std::min(bytes, m.payload.size()));
    return std::vector<std::uint8_t>(m.payload.begin(), m.payload.begin() + n);
}

// The VME modify, fill, write, compare, cycle sequence and exercise as the
// program's VME forms send them (m, f, w, c, q, x). The simulated VME bus
// answers a read with what the staging area holds at the address's lanes,
// so a display after a fill or a write shows what went out.
TEST_F(ExerciserWire, VmeModifyFillWriteCompareCycleAndExercise)
{
    StartBoard(3);
    // Mismatches wait for the host's key.
    EXPECT_EQ(client_.RequestBytes(539, Words({1})).payload, Words({0, 1}));
    ReceivedMessage m;
    // m 1003 A32sD 4: one unit at the aligned address.
    const ReceivedMessage unit = client_.RequestBytes(502, Words({0x1003, 0, 0x0D, 4}));
    ASSERT_EQ(unit.payload.size(), 24u);
    EXPECT_EQ(Head(unit, 20), Words({0, 0x1000, 0, 4, 4}));
    // A new value is written and read back.
    EXPECT_TRUE(client_.Send(529, Words({0xA1B2C3D4, 0})));
    ASSERT_TRUE(client_.WaitFor(502, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({0, 0x1000, 0, 4, 4, 0xA1B2C3D4}));
    EXPECT_TRUE(client_.Send(525, {}));
    ASSERT_TRUE(client_.WaitFor(502, &m, simtest::kReplyWait));
    EXPECT_EQ(Head(m, 8), Words({0, 0x1004}));
    EXPECT_TRUE(client_.Send(526, {}));
    ASSERT_TRUE(client_.WaitFor(502, &m, simtest::kReplyWait));
    EXPECT_EQ(Head(m, 8), Words({0, 0x1000}));
    EXPECT_TRUE(client_.Send(528, Words({0x2007, 0})));
    ASSERT_TRUE(client_.WaitFor(502, &m, simtest::kReplyWait));
    EXPECT_EQ(Head(m, 8), Words({0, 0x2004}));
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(502, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({11}));
    EXPECT_EQ(client_.RequestBytes(502, Words({0x1000, 0, 0x0D, 3})).payload,
              TextReply(10, "ERROR: Data size must be 1, 2, 4 or 8!"));

    // f 4000 40fc CAFEF00D: value pattern, 4-byte cycles, then the page shows it.
    EXPECT_EQ(client_.RequestBytes(504, Words({0x4000, 0, 0x40FC, 0, 0x0D, 4, 1, 4, 0xCAFEF00D, 0, 0x3FFFFE})).payload,
              Words({0}));
    const ReceivedMessage filled = client_.RequestBytes(503, Words({0x4000, 0, 0x0D, 4, 1, 16}));
    EXPECT_EQ(filled.payload, Words({0, 0x4000, 0, 4, 0, 16, 0xCAFEF00D, 0xCAFEF00D, 0xCAFEF00D, 0xCAFEF00D}));
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(503, &m, simtest::kReplyWait));
    // An end below the start is refused.
    EXPECT_EQ(client_.RequestBytes(504, Words({0x4100, 0, 0x4000, 0, 0x0D, 4, 1, 4, 1, 0, 0x3FFFFE})).payload,
              TextReply(10, "ERROR: Address range outside the exerciser memory!"));

    // c 4000 40fc CAFEF00D: nothing differs.
    EXPECT_TRUE(client_.Send(506, Words({0x4000, 0, 0x40FC, 0, 0x0D, 4, 1, 4, 0xCAFEF00D, 0, 1})));
    ASSERT_TRUE(client_.WaitFor(506, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({12}));
    ASSERT_TRUE(client_.WaitFor(506, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({0, 0}));
    // Against another value: the first mismatch waits for the key; quit ends with the count.
    EXPECT_TRUE(client_.Send(506, Words({0x4000, 0, 0x40FC, 0, 0x0D, 4, 1, 4, 0x11111111, 0, 1})));
    ASSERT_TRUE(client_.WaitFor(506, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({12}));
    ASSERT_TRUE(client_.WaitFor(506, &m, simtest::kReplyWait));
    // {3, address, 0, size, read, expected}
    EXPECT_EQ(m.payload, Words({3, 0x4000, 0, 0, 4, 0xCAFEF00D, 0, 0x11111111, 0}));
    EXPECT_TRUE(client_.Send(525, {}));
    ASSERT_TRUE(client_.WaitFor(506, &m, simtest::kReplyWait));
    EXPECT_EQ(Head(m, 8), Words({3, 0x4004}));
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(506, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({11, 2}));

    // w 5000 A32sD 4 2: values collect until a block of two is pending, then go out.
    const ReceivedMessage prompt = client_.RequestBytes(505, Words({0x5000, 0, 0x0D, 4, 2, 0x3FFFFE}));
    EXPECT_EQ(prompt.payload, Words({0, 0x5000, 0}));
    EXPECT_TRUE(client_.Send(529, Words({0x11111111, 0})));
    ASSERT_TRUE(client_.WaitFor(505, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({0, 0x5004, 0}));
    EXPECT_TRUE(client_.Send(529, Words({0x22222222, 0})));
    ASSERT_TRUE(client_.WaitFor(505, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({0, 0x5008, 0}));
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(505, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({11}));
    const ReceivedMessage written = client_.RequestBytes(503, Words({0x5000, 0, 0x0D, 4, 1, 8}));
    EXPECT_EQ(written.payload, Words({0, 0x5000, 0, 4, 0, 8, 0x11111111, 0x22222222}));
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(503, &m, simtest::kReplyWait));

    // q 6000 60fc 77777777 w 2: two rounds of writes; then a round of reads.
    for (std::uint32_t direction : {1u, 0u}) {
        SCOPED_TRACE(direction);
        EXPECT_TRUE(
            client_.Send(507, Words({0x6000, 0, 0x60FC, 0, 0x0D, direction, 4, 1, 4, 0x77777777, 0, 2, 0x3FFFFE})));
        ASSERT_TRUE(client_.WaitFor(507, &m, simtest::kReplyWait));
        EXPECT_EQ(m.payload, Words({12}));
        ASSERT_TRUE(client_.WaitFor(507, &m, simtest::kReplyWait));
        EXPECT_EQ(m.payload, Words({0}));
    }
    const ReceivedMessage cycled = client_.RequestBytes(503, Words({0x6000, 0, 0x0D, 4, 1, 4}));
    EXPECT_EQ(cycled.payload, Words({0, 0x6000, 0, 4, 0, 4, 0x77777777}));
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(503, &m, simtest::kReplyWait));

    // x 7000 70ff 12345678: every data size (A32sD), and 8 bytes only (A32sMBLT).
    for (std::uint32_t modifier : {0x0Du, 0x0Cu}) {
        SCOPED_TRACE(modifier);
        EXPECT_TRUE(client_.Send(508, Words({0x7000, 0, 0x70FF, 0, modifier, 4, 4, 0x12345678, 0, 1})));
        ASSERT_TRUE(client_.WaitFor(508, &m, simtest::kReplyWait));
        EXPECT_EQ(m.payload, Words({12}));
        ASSERT_TRUE(client_.WaitFor(508, &m, simtest::kReplyWait));
        EXPECT_EQ(m.payload, Words({0}));
    }
    EXPECT_TRUE(Sync().empty());
}

// The user I/O port and the PCI-side modify and display of the VME board.
TEST_F(ExerciserWire, VmeUserPortAndPciSide)
{
    StartBoard(3);
    EXPECT_EQ(client_.RequestBytes(565, Words({0, 1, 0x55})).payload, Words({0, 0, 1, 0}));
    EXPECT_EQ(client_.RequestBytes(565, Words({1, 3, 0x55})).payload, Words({0, 1, 3, 0x55}));
    EXPECT_EQ(client_.RequestBytes(565, Words({0, 4, 7})).payload, Words({10, 0, 4, 7}));
    EXPECT_EQ(client_.RequestBytes(565, Words({1, 2})).payload, Words({10, 1, 2, 0}));

    ReceivedMessage m;
    // pm 12345673: {address, size 4, read 6, write 7}.
    const ReceivedMessage unit = client_.RequestBytes(566, Words({0x12345673, 0, 4, 6, 7}));
    EXPECT_EQ(Head(unit, 20), Words({0, 0x12345670, 0, 4, 4}));
    EXPECT_EQ(unit.payload.size(), 24u);
    EXPECT_TRUE(client_.Send(529, Words({0x5AA55AA5, 0})));
    ASSERT_TRUE(client_.WaitFor(566, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({0, 0x12345670, 0, 4, 4, 0x5AA55AA5}));
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(566, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({11}));
    // pd 2000 m 4 8 r 201f: {address, size, burst, read, length}; the next page follows.
    const ReceivedMessage page = client_.RequestBytes(567, Words({0x2000, 0, 4, 8, 6, 0x20}));
    ASSERT_EQ(page.payload.size(), 24u + 0x20);
    EXPECT_EQ(Head(page, 24), Words({0, 0x2000, 0, 4, 0, 0x20}));
    EXPECT_TRUE(client_.Send(525, {}));
    ASSERT_TRUE(client_.WaitFor(567, &m, simtest::kReplyWait));
    EXPECT_EQ(Head(m, 24), Words({0, 0x2020, 0, 4, 0, 0x20}));
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(567, &m, simtest::kReplyWait));
    EXPECT_EQ(m.payload, Words({11}));
    EXPECT_EQ(client_.RequestBytes(567, Words({0x2000, 0, 4, 8, 6})).payload,
              TextReply(10, "ERROR: Request too short!"));
    EXPECT_TRUE(Sync().empty());
}

// Every VME request cut at every length: a reply or none, and the board goes on answering.
TEST_F(ExerciserWire, VmeCutRequests)
{
    StartBoard(3);
    std::vector<std::uint8_t> irq = Words({1, 1, 0, 0, 0, 0, 0, 1});
    irq.push_back(0x20);
    std::vector<std::uint8_t> load = Words({0x3000, 0, 0x0D, 4, 0});
    load.insert(load.end(), 4, 0xAB);
    const std::vector<FullRequest> requests = {
        {501, Words({0x1000, 0, 0x10FC, 0, 0x0D, 1, 4, 4, 1, 0, 1, 0, 0})},
        {502, Words({0x1000, 0, 0x0D, 4})},
        {503, Words({0x1000, 0, 0x0D, 4, 1, 16})},
        {504, Words({0x1000, 0, 0x10FC, 0, 0x0D, 4, 1, 4, 1, 0, 0x3FFFFE})},
        {505, Words({0x1000, 0, 0x0D, 4, 1, 0x3FFFFE})},
        {506, Words({0x1000, 0, 0x10FC, 0, 0x0D, 4, 1, 4, 1, 0, 1})},
        {507, Words({0x1000, 0, 0x10FC, 0, 0x0D, 1, 4, 1, 4, 1, 0, 1, 0x3FFFFE})},
        {508, Words({0x1000, 0, 0x10FC, 0, 0x0D, 1, 4, 1, 0, 1})},
        {509, Words({1, 0, 1, 0, 0, 0, 0})},
        {512, Words({1, 0, 0, 0x800000, 1, 1, 1, 1})},
        {514, Words({3, 0, 3, 0})},
        {515, irq},
        {516, Words({0x1000, 0, 0x10000, 0, 0x0D, 0x100, 4, 1, 1, 1, 0})},
        {534, Words({0x3000, 0, 0x0D, 8})},
        {535, load},
        {539, Words({1})},
        {564, Words({0, 256})},
        {565, Words({0, 1, 0})},
        {566, Words({0x1000, 0, 4, 6, 7})},
        {567, Words({0x1000, 0, 4, 8, 6, 16})},
    };
    // Quit ends any dialogue the request began, 517 any DMA it started.
    SendCutAtEveryLength(requests, {527, 517});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(client_.RequestBytes(536, Words({0x400000, 4})).payload.size(), 16u);
}

// A command list of the program's largest size: 5460 PCI-X rows of one
// 4-byte write each (12 + 5460 * 48 = 262,092 bytes) is taken and run; one
// byte more is refused by the link.
TEST_F(ExerciserWire, LargestCommandListAndOneByteMore)
{
    StartBoard(2);
    std::vector<std::uint8_t> list = Words({5460, 1, 0});
    for (std::uint32_t i = 0; i < 5460; ++i) {
        const auto row = Words({0x100000 + 4 * i, 0, 0x100000 + 4 * i, 0, 4, 4, 7, 4, i, 0, 0, 0});
        list.insert(list.end(), row.begin(), row.end());
    }
    ASSERT_EQ(list.size(), 262092u);
    EXPECT_EQ(client_.RequestBytes(HOST_CMD_EXER_RUN_COMMAND_LIST, list).payload, Words({12}));
    ReceivedMessage done;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_EXER_RUN_COMMAND_LIST, &done, simtest::kReplyWait));
    EXPECT_EQ(done.payload, Words({0}));
    EXPECT_TRUE(Sync().empty());
    list.push_back(0);
    ASSERT_TRUE(client_.Send(HOST_CMD_EXER_RUN_COMMAND_LIST, list));
    EXPECT_TRUE(client_.WaitClosed(simtest::kReplyWait));
}

// A VME command list row (13 words).
std::vector<std::uint8_t> VmeRow(std::uint32_t start, std::uint32_t end, std::uint32_t size, std::uint32_t kind)
{
    return Words({start, 0, end, 0, size, 4, 0x0D, kind, 0x5A5A5A5A, 0, 0, 0, 0});
}

TEST_F(ExerciserWire, VmeCommandLists)
{
    StartBoard(3);
    std::vector<std::uint8_t> list = Words({3, 2});
    for (const auto& row : {VmeRow(0x1000, 0x10FC, 4, 4), VmeRow(0x2007, 0x2000, 1, 4), VmeRow(0x3000, 0x30FC, 8, 6)})
        list.insert(list.end(), row.begin(), row.end());
    EXPECT_EQ(client_.RequestBytes(HOST_CMD_EXER_RUN_COMMAND_LIST, list).payload, Words({12}));
    ReceivedMessage done;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_EXER_RUN_COMMAND_LIST, &done, simtest::kReplyWait));
    EXPECT_EQ(done.payload, Words({0}));
    // The pattern of the first row was generated into the staging area.
    const ReceivedMessage staged = client_.RequestBytes(536, Words({0x400000, 4}));
    EXPECT_EQ(staged.payload, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x40, 0, 4, 0, 0, 0, 0x5A, 0x5A, 0x5A, 0x5A}));

    // Endless until the quit.
    std::vector<std::uint8_t> endless = Words({1, 0});
    const auto row = VmeRow(0x1000, 0x10FC, 4, 4);
    endless.insert(endless.end(), row.begin(), row.end());
    EXPECT_EQ(client_.RequestBytes(HOST_CMD_EXER_RUN_COMMAND_LIST, endless).payload, Words({12}));
    EXPECT_TRUE(Sync().empty());
    EXPECT_TRUE(client_.Send(527, {}));
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_EXER_RUN_COMMAND_LIST, &done, simtest::kReplyWait));
    EXPECT_EQ(done.payload, Words({0}));

    // Fewer bytes than the count says: refused before anything runs.
    std::vector<std::uint8_t> cut = Words({2, 1});
    cut.insert(cut.end(), row.begin(), row.end());
    EXPECT_EQ(client_.RequestBytes(HOST_CMD_EXER_RUN_COMMAND_LIST, cut).payload, TextReply(10, "ERROR: Request too short!"));
    EXPECT_TRUE(Sync().empty());
}

} // namespace
