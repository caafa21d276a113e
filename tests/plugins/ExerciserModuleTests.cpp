// The simulated PCI/PCI-X exerciser on a dispatcher of its own, with a
// recording stand-in for the host link: the module's routing and replies,
// the local-memory commands and their dialogues, the bus-master, settings,
// single-access and configuration commands of the command thread, DMA
// channels 1 and 2, the interrupt exercise, and the carrier control that
// makes the exerciser. Expected payloads are written out by hand from the
// request and reply layouts.

#include "AnalyzerTestSupport.h"
#include "ExerciserTestSupport.h"
#include "SimTestSupport.h"

#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/DmaReg.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/simulator/CarrierControl.h"
#include "plugins/simulator/PciExerciser.h"

#include "comm/DeviceCommands.h"
#include "panes/busdevices/ScanSession.h"
#include "tools/simdata/ScanFiles.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

namespace {

using namespace sim;
using simtest::Le32;

using namespace exrtest;

// Records every transfer channel 0 programs.
class RecordingPciReg : public CDmaRegPCI {
public:
    // The first argument after the hardware is the channel, fixed at 0, so an object of this class
    // has to be given to that channel's Init before the exerciser's threads start.
    RecordingPciReg(CExerciserHW* hw) : CDmaRegPCI(hw, 0, false) {}
    void Program(const DmaTransfer& t) override
    {
        {
            // Transfers are programmed while the test's thread may be reading the list, hence the
            // lock. The inner block releases it before the base class runs, so the mutex is not
            // held during the transfer itself. The entry goes in first, so a transfer that the
            // base class then turns down is still in the list; FullChainEndsWithSixteenAndTheEntry
            // counts on that.
            std::lock_guard<std::mutex> lock(mutex);
            transfers.push_back(t);
        }
        CDmaRegPCI::Program(t);
    }
    // Returns a copy taken under the lock, so the caller can walk through it while further
    // transfers are being added.
    std::vector<DmaTransfer> Transfers()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return transfers;
    }
    std::mutex mutex;
    std::vector<DmaTransfer> transfers;
};

// Runs one exerciser against a recorder that plays the host link. Board builds everything and Run
// starts the exerciser; the two are separate so that a test can exchange the register object of
// DMA channel 0 in between. Requests go out through Ask or host_.Send, and replies are picked up
// by command code. The recorder and the exerciser hold the dispatcher's address, so dispatcher_ is
// declared before them and destroyed after them.
class ExerciserModule : public ::testing::Test {
protected:
    // The order matters: the start parameters and bus mode registers are set up first, then the
    // board state refreshes its bus mode, which the exerciser's constructor receives. The recorder
    // is already running when the exerciser is created, so an early message finds its receiver.
    void Board(int busType, int variant = 3)
    {
        folder_ = simtest::MakeDataFolder();
        SetStartParameters(busType, false, folder_.c_str(), folder_.c_str(), folder_.c_str());
        CBusModeRegisters::Instance().Initialise(busType);
        CBoardState::Instance().RefreshBusMode();
        // This is a static call and not a setting of one exerciser, so it is made for each board
        // instead of relying on what an earlier test in the same process left behind.
        CExerciserCmdThread::SetUserInputFlag(1);
        ASSERT_TRUE(host_.Create() && host_.Start());
        exerciser_ = std::make_unique<CPciExerciser>(&dispatcher_, CBoardState::Instance().BusMode(), variant);
        ASSERT_TRUE(exerciser_->Create());
    }
    void Run() { ASSERT_TRUE(exerciser_->Start()); }
    void TearDown() override
    {
        // The pointer is null when Board did not get as far as making the exerciser. The exerciser
        // is stopped and destroyed before the recorder quits, so a reply sent during shutdown
        // still has somewhere to go.
        if (exerciser_) {
            exerciser_->PostThread(WM_QUIT);
            exerciser_->Stop(20000);
            exerciser_.reset();
        }
        host_.Quit();
    }
    // Waits for the next message under the code that was sent. A command answered under a
    // different code, such as 560 with its answer under 555, needs Send and Next with the two
    // codes instead.
    Got Ask(std::uint16_t command, const std::vector<std::uint8_t>& payload = {})
    {
        host_.Send(command, payload);
        return host_.Next(command);
    }
    void Write(std::uint32_t address, const std::vector<std::uint8_t>& data)
    {
        // A 537 request is the address, the byte count and then the data. The count is taken from
        // the vector, so this helper cannot build a mismatched request; the tests for refused
        // requests write theirs out by hand.
        EXPECT_EQ(Ask(537, Bytes().u32(address).u32(static_cast<std::uint32_t>(data.size())).raw(data).b).Word(0), 0u);
    }
    std::vector<std::uint8_t> Read(std::uint32_t address, std::uint32_t length)
    {
        // The reply carries 12 bytes before the data, the first word being the result. Read(0x100,
        // 10) therefore expects 22 bytes and returns the last 10. A failed size check does not end
        // the helper, so the copy needs a reply of at least 12 bytes.
        const Got g = Ask(536, Words({address, length}));
        EXPECT_EQ(g.Word(0), 0u);
        EXPECT_EQ(g.payload.size(), 12u + length);
        return std::vector<std::uint8_t>(g.payload.begin() + 12, g.payload.end());
    }
    // Everything that arrives until the answer of a 523 sent now.
    std::vector<Got> Sync()
    {
        host_.Send(HOST_CMD_EXER_ABORT, {});
        const Got abort = host_.Next(HOST_CMD_EXER_ABORT);
        (void)abort;
        return {};
    }

    CMessageHeap heap_;
    CMsgDispatcher dispatcher_;
    Recorder host_{&dispatcher_, kModuleHostLink};
    std::unique_ptr<CPciExerciser> exerciser_;
    std::string folder_;
};

// ---- module and local memory ----

TEST_F(ExerciserModule, LocalDisplayWrapsAtTheEndOfLocalMemory)
{
    Board(1);
    Run();
    // A page has 256 bytes. Starting 16 bytes before 0x800000, it takes 16 from the end of local
    // memory and the other 240 from address 0, so the two blocks are given different contents.
    std::vector<std::uint8_t> end(16), start(240);
    for (int i = 0; i < 16; ++i)
        end[i] = static_cast<std::uint8_t>(0xE0 + i);
    for (int i = 0; i < 240; ++i)
        start[i] = static_cast<std::uint8_t>(i);
    Write(0x800000 - 16, end);
    Write(0, start);
    const Got page = Ask(520, Words({0x800000 - 16, 1}));
    // After the result word come 12 bytes of header (address, data size, byte count) and the 256
    // data bytes, so the data starts at byte 16 of the payload.
    ASSERT_EQ(page.payload.size(), 4u + 268u);
    EXPECT_EQ(page.Word(0), 0u);
    EXPECT_EQ(page.Word(1), 0x800000u - 16);
    EXPECT_EQ(page.Word(2), 1u);
    EXPECT_EQ(page.Word(3), 256u);
    EXPECT_EQ(std::vector<std::uint8_t>(page.payload.begin() + 16, page.payload.begin() + 32), end);
    EXPECT_EQ(std::vector<std::uint8_t>(page.payload.begin() + 32, page.payload.end()), start);
    // 525 asks for the next page. It starts at 0x7FFFF0 + 256 = 0x8000F0, which wraps to 0xF0 =
    // 240, the first address that the test did not write; hence the data byte 0.
    host_.Send(525, {});
    const Got next = host_.Next(520);
    EXPECT_EQ(next.Word(1), 240u);
    EXPECT_EQ(next.payload[16], 0u);
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(520).payload, Words({11}));
}

TEST_F(ExerciserModule, LocalModifyWritesTheItemSize)
{
    Board(1);
    Run();
    Write(0x100, std::vector<std::uint8_t>(16, 0xAA));
    struct Case {
        std::uint32_t size;
        std::vector<std::uint8_t> expected;
    };
    // Both cases send the same eight bytes with 529, and the item size decides how many are
    // stored: all eight for size 8, but just 1 and 2 for size 2. The 0xAA bytes behind them show
    // that nothing more was touched.
    const Case cases[] = {{8, {1, 2, 3, 4, 5, 6, 7, 8, 0xAA, 0xAA}}, {2, {1, 2, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}}};
    for (const Case& c : cases) {
        // Refilled for each case, otherwise the second one would find the eight bytes that the
        // first one wrote.
        Write(0x100, std::vector<std::uint8_t>(16, 0xAA));
        const Got item = Ask(519, Words({0x101, c.size})); // aligned down for size 2 and 8
        EXPECT_EQ(item.Word(0), 0u);
        EXPECT_EQ(item.Word(1), 0x100u);
        EXPECT_EQ(item.Word(2), c.size);
        EXPECT_EQ(item.payload.size(), 16u + c.size);
        host_.Send(529, {1, 2, 3, 4, 5, 6, 7, 8});
        // Storing a value makes the command present an item again. Its data byte is already 1, so
        // the new contents were read back and not the old 0xAA.
        const Got again = host_.Next(519);
        EXPECT_EQ(again.payload[16], 1u);
        host_.Send(527, {});
        EXPECT_EQ(host_.Next(519).Word(0), 11u);
        EXPECT_EQ(Read(0x100, 10), c.expected) << c.size;
    }
}

TEST_F(ExerciserModule, LocalFillStopsAtTheEndAndCopyDoesNotSmear)
{
    Board(1);
    Run();
    // The marker lies across 0x800000, with 16 bytes on either side. The raw 537 and 536 commands
    // reach beyond that address, which lets the test look at what lies behind the end of the fill.
    Write(0x7FFFF0, std::vector<std::uint8_t>(32, 0x55));
    // The range asked for ends at 0x800010, yet the fill stops at 0x800000 and still reports 0.
    // From 0x7FFFF8 that leaves 8 bytes, which is two units of 0xDDCCBBAA, stored low byte first
    // as AA BB CC DD.
    const Got fill = Ask(521, Words({0x7FFFF8, 0x800010, 4, 4, 0xDDCCBBAAu, 0}));
    EXPECT_EQ(fill.Word(0), 0u);
    const std::vector<std::uint8_t> got = Read(0x7FFFF0, 32);
    const std::vector<std::uint8_t> expected = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                                                0xAA, 0xBB, 0xCC, 0xDD, 0xAA, 0xBB, 0xCC, 0xDD,
                                                0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                                                0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(got, expected);

    // Source and target overlap by 15 bytes. A plain ascending byte copy would read back what it
    // had just written and spread the first 1 over the whole target. The correct result is the
    // ramp moved up by one, with the trailing 0 replaced by 16.
    std::vector<std::uint8_t> ramp(17, 0);
    for (int i = 0; i < 16; ++i)
        ramp[i] = static_cast<std::uint8_t>(i + 1);
    Write(0x200, ramp);
    EXPECT_EQ(Ask(522, Words({0x200, 0x201, 16})).Word(0), 0u);
    EXPECT_EQ(Read(0x200, 17), (std::vector<std::uint8_t>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(ExerciserModule, RequestsOutsideTheMemoryOrCutShortChangeNothing)
{
    Board(1);
    Run();
    // The marker fills the last 16 bytes of the memory, which ends at 0x1000000. A request that
    // was shortened to fit instead of refused would overwrite part of it.
    Write(0xFFFFF0, std::vector<std::uint8_t>(16, 0x33));
    struct Case {
        std::uint16_t command;
        std::vector<std::uint8_t> payload;
        std::string text;
    };
    const std::string outside = "ERROR: Address range outside the exerciser memory!";
    const std::string shortText = "ERROR: Request too short!";
    // The limits are tried closely: 0xFFFFF8 + 9 ends one byte past 0x1000000, and 0xFFFFFFFC + 8
    // comes out as 4 in 32 bits, so a check on the wrapped sum alone would let it pass. The last
    // row stops after 24 bytes, where the complete 504 requests of the other tests have 40.
    const std::vector<Case> cases = {
        {537, Bytes().u32(0xFFFFFC).u32(8).raw(std::vector<std::uint8_t>(8, 1)).b, outside},
        {537, Bytes().u32(0xFFFFFFFCu).u32(8).raw(std::vector<std::uint8_t>(8, 1)).b, outside}, // 32-bit wrap
        {537, Bytes().u32(0x100).u32(8).raw({1, 2, 3}).b, shortText},
        {536, Words({0xFFFFF8, 9}), outside},
        {536, Words({0x10}), shortText},
        {562, Words({0xFFFFF0, 17, 0}), outside},
        {522, Words({0xFFFFF0, 0, 17}), outside},
        {522, Words({0, 0xFFFFFFF0u, 0x20}), outside},
        {521, Words({0x10, 0x8, 4, 4, 0, 0}), outside}, // end below start
        {521, Words({0x10, 0x20, 3, 4, 0, 0}), "ERROR: Data size must be 1, 2, 4 or 8!"},
        {519, Words({0x10}), shortText},
        {520, Words({0x10, 5}), "ERROR: Data size must be 1, 2, 4 or 8!"},
        {557, Bytes().u64(0x1000).u32(6).u32(0x20000).u32(4).b, "ERROR: Data does not fit the reply buffer!"},
        {503, Bytes().u64(0x1000).u32(4).u32(0).u32(6).u32(0x20000).b, "ERROR: Data does not fit the reply buffer!"},
        {571, Words({0, 3, 0, 7, 4}), "ERROR: Data does not fit the reply buffer!"}, // last below first
        {504, Bytes().u64(0).u64(0x10).u32(7).u32(4).b, shortText},
    };
    for (const Case& c : cases) {
        const Got g = Ask(c.command, c.payload);
        // A refusal is the result word 10 followed by its text from byte 4. The loop goes on after
        // a failed row, and the command code in the message tells which one it was.
        EXPECT_EQ(g.Word(0), 10u) << c.command;
        EXPECT_EQ(g.Text(4), c.text) << c.command;
    }
    EXPECT_EQ(Read(0xFFFFF0, 16), std::vector<std::uint8_t>(16, 0x33));
    // The last word of the memory is still readable, one past it is not.
    const Got word = Ask(563, Words({0xFFFFFC}));
    EXPECT_EQ(word.Word(0), 0u);
    EXPECT_EQ(word.Word(1), 0x33333333u);
    // The start address is still inside the memory, but four bytes from 0xFFFFFD would end at
    // 0x1000001.
    const Got past = Ask(563, Words({0xFFFFFD}));
    EXPECT_EQ(past.Word(0), 10u);
}

TEST_F(ExerciserModule, UserInputAndQuickAnswers)
{
    Board(1);
    Run();
    const Got bad = Ask(539, Words({2}));
    EXPECT_EQ(bad.Word(0), 10u);
    EXPECT_EQ(bad.Text(4), "ERROR: Wrong input parameter!");
    // The text has 29 characters; the payload holds one byte more than that behind the result
    // word.
    EXPECT_EQ(bad.payload.size(), 4u + 30u);

    const Got abort = Ask(HOST_CMD_EXER_ABORT);
    EXPECT_TRUE(abort.payload.empty());
    // 531 while nothing waits: nothing comes.
    host_.Send(531, {});
    // Waiting for the answer to the abort gives a reply to 531 time to arrive. Without this the
    // check at the end of the test could pass simply because it looked too early.
    Ask(HOST_CMD_EXER_ABORT);
    // A key while nothing waits: terminated under the last command's code.
    host_.Send(524, {});
    const Got t = host_.WaitFor([](const Got& g) { return g.command == 539; });
    EXPECT_EQ(t.Word(0), 10u);
    EXPECT_EQ(t.Text(4), "Command terminated!");
    host_.Send(527, {});
    const Got quit = host_.WaitFor([](const Got& g) { return g.command == 539; });
    EXPECT_EQ(quit.payload, Words({11}));
    // A failed 563 has no text: the reply is the result 10 and a zero in the place of the value.
    const Got latched = Ask(563, Words({0xFFFFFFFFu}));
    EXPECT_EQ(latched.payload, Words({10, 0}));
    for (const Got& g : host_.All())
        EXPECT_NE(g.command, 531u);
}

TEST_F(ExerciserModule, MismatchesRunThroughWithoutUserInput)
{
    Board(1);
    Run();
    EXPECT_EQ(Ask(539, Words({0})).payload, Words({0, 0}));
    // The staging area of channel 0 holds what a read returns.
    EXPECT_EQ(Ask(562, Words({0x800000, 64, 0x11111111u})).Word(0), 0u);
    // The staging bytes are 0x11 after the fill, so these three writes spoil one byte each in the
    // words at offsets 4, 0x10 = 16 and 0x3C = 60. The compare runs from bus address 0 and must
    // report those same addresses.
    Write(0x800004, {0x12});
    Write(0x800010, {0x13});
    Write(0x80003C, {0x14});
    // The range 0 to 60 in units of 4 is 16 words, the end being the address of the last word and
    // not the one after it. The word at 60 is spoiled on purpose, to show that the last unit is
    // compared too.
    host_.Send(506, Bytes().u64(0).u64(60).u32(6).u32(4).u32(0).u32(4).u64(0x11111111u).u32(1).b);
    EXPECT_EQ(host_.Next(506).payload, Words({12}));
    const std::uint64_t addresses[] = {4, 16, 60};
    for (std::uint64_t a : addresses) {
        // No key is sent between the reports, so the three mismatches must follow one another
        // unprompted. Each has the result 3, the address at byte 4, the data size in word 4 and
        // the expected value at byte 28.
        const Got m = host_.Next(506);
        EXPECT_EQ(m.Word(0), 3u);
        ASSERT_EQ(m.payload.size(), 36u);
        EXPECT_EQ(simtest::Le64(m.payload, 4), a);
        EXPECT_EQ(m.Word(4), 4u);                      // data size
        EXPECT_EQ(simtest::Le64(m.payload, 28), 0x11111111u); // expected
    }
    // The closing message has the result 0 although differences were found; the second word gives
    // their number.
    EXPECT_EQ(host_.Next(506).payload, Words({0, 3}));
    // Codes in this range are what the host sends during a dialogue, such as 525 for the next page
    // or 527 to quit. None of them may come back to the host.
    for (const Got& g : host_.All())
        EXPECT_TRUE(g.command < 524 || g.command > 530);
}

TEST_F(ExerciserModule, BusyCommandThreadDropsTheNextCommand)
{
    Board(1);
    Run();
    EXPECT_EQ(Ask(520, Words({0, 4})).Word(0), 0u); // waits for a key now
    // The display is still waiting for a key, so this request is dropped: it is not kept for later
    // and gets no refusal either. Once 527 has ended the display and the abort has been answered,
    // a 503 that had been queued would have had its chance to show up.
    host_.Send(503, Bytes().u64(0).u32(4).u32(0).u32(6).u32(16).b);
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(520).payload, Words({11}));
    Ask(HOST_CMD_EXER_ABORT);
    for (const Got& g : host_.All())
        EXPECT_NE(g.command, 503u);
}

TEST_F(ExerciserModule, CommandRightBehindAHandOverFindsTheThreadBusy)
{
    Board(1);
    Run();
    // No wait between the two: the second must see the first one taken
    // and running (it waits for a key), so it is dropped.
    host_.Send(519, Words({0x100, 4}));
    host_.Send(503, Bytes().u64(0).u32(4).u32(0).u32(6).u32(16).b);
    // The first command's answer shows that it was taken, and the 527 after it goes to its
    // dialogue. The missing 503 therefore means that the thread was busy and not that both
    // requests were lost.
    EXPECT_EQ(host_.Next(519).Word(0), 0u);
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(519).payload, Words({11}));
    Ask(HOST_CMD_EXER_ABORT);
    for (const Got& g : host_.All())
        EXPECT_NE(g.command, 503u);
}

// ---- bus-master commands ----

TEST_F(ExerciserModule, FillThenDisplayShowsThePatternAndTestPasses)
{
    Board(1);
    Run();
    // The range 0x1000 to 0x103C is 16 words of 4 bytes. With this pattern and the start value
    // 0x1000 a word holds its own address, so a read that was shifted by one word would show at
    // once.
    EXPECT_EQ(Ask(504, Bytes().u64(0x1000).u64(0x103C).u32(7).u32(4).u32(0).u32(2).u64(0x1000).b).payload,
              Words({0}));
    const Got page = Ask(503, Bytes().u64(0x1000).u32(4).u32(0).u32(6).u32(16).b);
    // The payload is the result word, a 20-byte header and 16 data bytes. The header fills words 1
    // to 5 (a 64-bit address, data size, command, byte count), so word 6 is the first data word
    // and word 9 the fourth.
    ASSERT_EQ(page.payload.size(), 4u + 20u + 16u);
    EXPECT_EQ(simtest::Le64(page.payload, 4), 0x1000u);
    EXPECT_EQ(page.Word(3), 4u);
    EXPECT_EQ(page.Word(4), 6u);
    EXPECT_EQ(page.Word(5), 16u);
    EXPECT_EQ(page.Word(6), 0x1000u);
    EXPECT_EQ(page.Word(7), 0x1004u);
    EXPECT_EQ(page.Word(9), 0x100Cu);
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(503).payload, Words({11}));

    host_.Send(501, Bytes().u64(0x2000).u64(0x2FFC).u32(7).u32(6).u32(64).u32(4).u32(0).u64(3).u32(2).b);
    EXPECT_EQ(host_.Next(501).payload, Words({12}));
    EXPECT_EQ(host_.Next(501).payload, Words({0, 0}));
}

TEST_F(ExerciserModule, RandomCompareAfterRandomFillFindsNothing)
{
    Board(1);
    Run();
    // Fill and compare get the same range, pattern kind and start value. The compare finds no
    // difference only if it generates the same sequence of 512 words again, which makes this a
    // check on the generator as well as on the transfer.
    EXPECT_EQ(Ask(504, Bytes().u64(0x4000).u64(0x47FC).u32(7).u32(4).u32(0).u32(3).u64(0).b).payload, Words({0}));
    host_.Send(506, Bytes().u64(0x4000).u64(0x47FC).u32(6).u32(4).u32(0).u32(3).u64(0).u32(1).b);
    EXPECT_EQ(host_.Next(506).payload, Words({12}));
    EXPECT_EQ(host_.Next(506).payload, Words({0, 0}));
}

TEST_F(ExerciserModule, WriteCollectsBurstsAndSweepRunsEveryDataSize)
{
    Board(1);
    // The recorder has to be in place before Run, while the threads are not yet using the channel.
    // Init takes over ownership; the raw pointer kept here stays usable as long as the channel
    // holds that object.
    auto reg = std::make_unique<RecordingPciReg>(exerciser_->Hardware());
    RecordingPciReg* recording = reg.get();
    ASSERT_TRUE(exerciser_->PciCommandThread()->Dma0()->Init(std::move(reg), 0));
    Run();
    EXPECT_EQ(Ask(505, Bytes().u64(0x3000).u32(7).u32(4).u32(16).b).Word(2), 0u); // address 0x3000
    // Each reply names the address of the next item: 0x3004, 0x3008, 0x300C, 0x3010. The request
    // set 4-byte items and a burst of 16 bytes, so the fourth value completes a burst and the bus
    // sees one 16-byte transfer instead of four small ones.
    for (int i = 0; i < 4; ++i) {
        host_.Send(529, Bytes().u64(0x100 + i).b);
        EXPECT_EQ(simtest::Le64(host_.Next(505).payload, 4), 0x3004u + 4u * i);
    }
    auto writes = recording->Transfers();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].busAddress, 0x3000u);
    EXPECT_EQ(writes[0].length, 16u);
    EXPECT_EQ(writes[0].command, 7u);
    // Two more values make just 8 bytes, half a burst, which stay collected. 525 then sends them
    // as a short transfer from 0x3010 and moves on one item, from 0x3018 to 0x301C. Without that,
    // a value behind the gap would be joined to the wrong address.
    for (int i = 0; i < 2; ++i) {
        host_.Send(529, Bytes().u64(0x200 + i).b);
        host_.Next(505);
    }
    host_.Send(525, {});
    EXPECT_EQ(simtest::Le64(host_.Next(505).payload, 4), 0x301Cu);
    writes = recording->Transfers();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].busAddress, 0x3010u);
    EXPECT_EQ(writes[1].length, 8u);
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(505).payload, Words({11}));

    recording->transfers.clear();
    // The end is given as the last byte, so 0x5000 to 0x503F is 64 bytes, which divides evenly by
    // the sizes 1, 2, 4 and 8.
    host_.Send(508, Bytes().u64(0x5000).u64(0x503F).u32(6).u32(7).u32(0).u32(4).u64(7).u32(1).b);
    EXPECT_EQ(host_.Next(508).payload, Words({12}));
    EXPECT_EQ(host_.Next(508).payload, Words({0}));
    std::vector<std::uint32_t> sizes;
    // Command 7 picks out the writes. The reads of the sweep go through the same channel and would
    // otherwise add their sizes to the list.
    for (const DmaTransfer& t : recording->Transfers())
        if (t.command == 7)
            sizes.push_back(t.dataSize);
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{1, 2, 4, 8}));
}

TEST_F(ExerciserModule, SingleAccessesAndTheirCodes)
{
    Board(1);
    Run();
    // The length is cut down to whole data units. Three bytes at data size 4 leave nothing to
    // read, so the reply is a bare 10.
    const Got cut = Ask(557, Bytes().u64(0x1000).u32(6).u32(3).u32(4).b);
    EXPECT_EQ(cut.payload, Words({10}));
    EXPECT_EQ(Ask(562, Words({0x800000, 16, 0xCAFEF00Du})).Word(0), 0u);
    // Nine bytes are cut down to two 4-byte units; the second word of the reply reports the 8
    // bytes that were really read.
    const Got block = Ask(557, Bytes().u64(0x1003).u32(6).u32(9).u32(4).b);
    EXPECT_EQ(block.payload, Words({0, 8, 0xCAFEF00Du, 0xCAFEF00Du}));
    // The request is 560 but the answer comes under 555, which is why Ask cannot be used here.
    host_.Send(560, Bytes().u64(0x2000).u8(6).u8(0xF).b);
    const Got single = host_.Next(555);
    EXPECT_EQ(single.payload, Words({0, 0xCAFEF00Du}));
    // The last word is a mask: 0xCAFEF00D and 0xFFFF0000 give 0xCAFE0000, which equals the wanted
    // value. The low half differs and does not count.
    const Got match = Ask(554, Bytes().u64(0x2000).u32(6).u32(0xCAFE0000u).u32(0xFFFF0000u).b);
    EXPECT_EQ(match.payload, Words({0, 1}));
    EXPECT_EQ(Ask(553).payload, Words({0}));
    // Past the descriptor limit (one descriptor per byte at data size 1):
    // the host gets the 16 and is not left waiting.
    EXPECT_EQ(Ask(504, Bytes().u64(0).u64(2999).u32(7).u32(1).u32(0).u32(4).u64(0).b).payload, Words({16}));
}

TEST_F(ExerciserModule, E2ReadsGiveFifteen)
{
    Board(2, 5);
    Run();
    EXPECT_EQ(exerciser_->Hardware()->GetKind(), CExerciserHW::PciXE2);
    // The length of 8 is two whole units, so the 15 is not the refusal of a length that is too
    // small.
    EXPECT_EQ(Ask(557, Bytes().u64(0x1000).u32(6).u32(8).u32(4).b).Word(0), 15u);
}

// ---- configuration cycles and the scan file ----

TEST_F(ExerciserModule, ConfigurationDisplayWriteAndBarProbe)
{
    Board(1);
    // Board has to come first because it creates the folder these files are written to.
    ASSERT_TRUE(simdata::WriteScanFiles(folder_, nullptr));
    Run();
    // The data acquisition controller of the generated scan file at device 3.
    const Got page = Ask(571, Words({0, 3, 0, 0, 3}));
    EXPECT_EQ(page.Word(0), 0u);
    EXPECT_EQ(page.payload.size(), 4u + 20u + 16u);
    EXPECT_EQ(page.Word(4), 0u);
    EXPECT_EQ(page.Word(5), 16u);
    EXPECT_EQ(page.Word(6), 0x905610B5u);   // device 9056h, vendor 10B5h (PLX)
    EXPECT_EQ(page.Word(7), 0x02000006u);   // status DEVSEL medium, memory space and bus master on
    EXPECT_EQ(page.Word(8), 0x11800001u);   // class 118000h, revision 1
    EXPECT_EQ(page.Word(9), 0x00004010u);   // header type 0, latency 40h, cache line 10h
    // 528 jumps to a register by number, here 2. The step back with 526 would go below register 0
    // from there, so the page stops at 0.
    host_.Send(528, Words({2}));
    EXPECT_EQ(host_.Next(571).Word(4), 2u);
    host_.Send(526, {});
    EXPECT_EQ(host_.Next(571).Word(4), 0u);
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(571).payload, Words({11}));

    // cw: the IDs stay, the command register keeps its writable bits only.
    const Got cw = Ask(572, Words({0, 3, 0, 0}));
    // The reply repeats the place after the result: bus 0, device 3, function 0 and the register
    // that is written next. That last word goes from 0 to 1 to 2 as the values come in.
    EXPECT_EQ(cw.payload, Words({0, 0, 3, 0, 0}));
    host_.Send(529, Words({0x55AA55AA, 0}));
    EXPECT_EQ(host_.Next(572).payload, Words({0, 0, 3, 0, 1}));
    host_.Send(529, Words({0x0000FFFF, 0}));
    EXPECT_EQ(host_.Next(572).payload, Words({0, 0, 3, 0, 2}));
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(572).payload, Words({11}));

    const Got cm = Ask(570, Words({0, 3, 0, 1}));
    EXPECT_EQ(cm.payload.size(), 4u + 23u);
    EXPECT_EQ(cm.Word(4), 1u);
    // Register 1 got 0x0000FFFF and reads 0x02000547: of the low half just the bits of 0x0547
    // stayed set, and the status half kept its 0x0200 although zeros were written to it.
    EXPECT_EQ(cm.Word(5), 0x02000547u);
    host_.Send(526, {});
    const Got ids = host_.Next(570);
    EXPECT_EQ(ids.Word(4), 0u);
    // 0x55AA55AA was written to register 0 before, so finding the old value shows that the write
    // was accepted but had no effect.
    EXPECT_EQ(ids.Word(5), 0x905610B5u);
    host_.Send(526, {});
    EXPECT_EQ(host_.Next(570).Word(4), 0u); // not below register 0
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(570).payload, Words({11}));

    // The BAR probe: the sizes the generated file gives device 3 (16 MiB
    // memory, 256 bytes of I/O), and the BARs keep their addresses.
    // Result, BAR count, then {value, size} per BAR (BAR 2 not implemented).
    const Got probe = Ask(573, Words({0, 3, 0, 4, 5}));
    ASSERT_GE(probe.payload.size(), 4u * 16);
    EXPECT_EQ(std::vector<std::uint8_t>(probe.payload.begin(), probe.payload.begin() + 4 * 7),
              Words({0, 6, 0xFD000000u, 0x01000000u, 0x0000E001u, 0x00000100u, 0}));
    // Words 2 to 13 are six {value, size} pairs, which puts the byte count of the registers that
    // follow in word 14. Registers 4 and 5 are 8 bytes, and the first of them is BAR 0, read with
    // its old address in place.
    EXPECT_EQ(probe.Word(14), 8u);
    EXPECT_EQ(probe.Word(15), 0xFD000000u);

    // A bridge (header type 01h, device 1) has 2 BARs.
    const Got bars = Ask(573, Words({0, 1, 0, 0, 3}));
    EXPECT_EQ(bars.Word(0), 0u);
    EXPECT_EQ(bars.Word(1), 2u);
    EXPECT_EQ(bars.Word(14), 16u);
    // The table keeps room for six BARs even when the count is 2: 4 bytes of result, 56 for the
    // count, the pairs and the length, then four registers of 4 bytes.
    EXPECT_EQ(bars.payload.size(), 4u + 56u + 16u);

    // No function at device 9: the read ends in a master abort.
    EXPECT_EQ(Ask(571, Words({0, 9, 0, 0, 0})).payload, Words({1}));
}

// Builds a scan file by hand, so the reader is checked against bytes that do not come from the
// program's own writer. The layout is a 38-byte text field filled up with zeros, two words, the
// scan with its length in front, a zero word, the records with a length each, and a zero length as
// the end mark.
std::vector<std::uint8_t> ScanFileBytes(const std::vector<std::uint8_t>& scan,
                                        const std::vector<std::vector<std::uint8_t>>& vpd)
{
    Bytes b;
    const char text[] = "Quorbit Configuration Scan Data V 02";
    for (std::size_t i = 0; i < 38; ++i)
        b.u8(i < sizeof(text) - 1 ? static_cast<std::uint8_t>(text[i]) : 0);
    b.u32(1).u32(0).u32(static_cast<std::uint32_t>(scan.size())).raw(scan).u32(0);
    for (const auto& r : vpd)
        b.u32(static_cast<std::uint32_t>(r.size())).raw(r);
    b.u32(0);
    return b.b;
}

TEST_F(ExerciserModule, ScanAndVpdFromTheScanFile)
{
    Board(2);
    Run();
    EXPECT_EQ(Ask(HOST_CMD_CONFIG_SCAN, Words({1, 1, 1})).payload, Words({0})); // no file yet
    const std::vector<std::uint8_t> scan = Words({2, 0xAAAA0001u, 0xBBBB0002u});
    const std::vector<std::uint8_t> vpd = Bytes().u32(0x8B0050).u32(3).raw({'Q', 'B', '5'}).b;
    simtest::WriteBytes(folder_, "PCIX/PciXConfig.bsd", ScanFileBytes(scan, {vpd}));
    // The PCI folder gets a file with different contents. The board runs as PCI-X, so an answer of
    // 9 would mean that the wrong folder was read.
    simtest::WriteBytes(folder_, "PCI/PciConfig.bsd", ScanFileBytes(Words({9}), {}));
    EXPECT_EQ(Ask(HOST_CMD_CONFIG_SCAN).payload, scan);
    // 513 brings two messages: the plain scan under the scan command, then the same bytes under
    // 513 with a result word in front.
    host_.Send(513, {});
    EXPECT_EQ(host_.Next(HOST_CMD_CONFIG_SCAN).payload, scan);
    const Got scan513 = host_.Next(513);
    EXPECT_EQ(scan513.Word(0), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(scan513.payload.begin() + 4, scan513.payload.end()), scan);
    EXPECT_EQ(Ask(HOST_CMD_READ_CONFIG_SPACE, Words({0x8B0050})).payload, vpd);
    // A record is found by its first word. For an address that no record has, the reply is that
    // address with a length of 0.
    EXPECT_EQ(Ask(HOST_CMD_READ_CONFIG_SPACE, Words({0x8B0054})).payload, Words({0x8B0054, 0}));
    // A damaged file answers as a missing one.
    std::vector<std::uint8_t> damaged = ScanFileBytes(scan, {vpd});
    // Byte 46 follows the 38-byte text and two words, so it is the low byte of the scan's length.
    // The change turns 12 into 255, more than the 85 bytes of the whole file. The exerciser is not
    // restarted, so the new answer also shows that the file is read again for a request.
    damaged[46] = 0xFF;
    simtest::WriteBytes(folder_, "PCIX/PciXConfig.bsd", damaged);
    EXPECT_EQ(Ask(HOST_CMD_CONFIG_SCAN).payload, Words({0}));
    // 112 stays unanswered.
    host_.Send(HOST_CMD_CONFIG_112, {});
    Ask(HOST_CMD_EXER_ABORT);
    for (const Got& g : host_.All())
        EXPECT_NE(g.command, HOST_CMD_CONFIG_112);
}

// The generated scan files, as the bus devices pane reads what the exerciser answers.
class GeneratedScan : public ExerciserModule, public ::testing::WithParamInterface<int> {};

TEST_P(GeneratedScan, ListsTheFunctionsAndAnswersTheirVpd)
{
    const int busType = GetParam();
    const std::uint32_t busKind = busType == 2 ? 1 : 0;
    Board(busType);
    std::string error;
    ASSERT_TRUE(simdata::WriteScanFiles(folder_, &error)) << error;
    Run();
    const Got scan = Ask(HOST_CMD_CONFIG_SCAN, Words({1, 1, 1}));
    busdev::ScanSession session;
    ASSERT_TRUE(session.ShowScanData(scan.payload.data(), scan.payload.size(), busKind, 1, nullptr, &error)) << error;
    ASSERT_EQ(session.functions.size(), 5u);
    struct Where {
        std::uint32_t bus, device;
    };
    // The function on bus 1 comes directly after the bridge at device 1 and before the remaining
    // devices of bus 0. The checks below use this order: index 1 is the bridge, index 3 is device
    // 2 and index 4 is device 3.
    const Where where[] = {{0, 0}, {0, 1}, {1, 0}, {0, 2}, {0, 3}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(session.functions[i]->Bus(), where[i].bus) << i;
        EXPECT_EQ(session.functions[i]->Device(), where[i].device) << i;
    }
    EXPECT_EQ(session.functions[1]->Layout(), 1u);       // the PCI-to-PCI bridge
    EXPECT_EQ(session.functions[4]->DeviceId(), 0x9056u); // the exerciser card (its PCI9056 interface)
    EXPECT_EQ(session.functions[3]->BarValue(0) & 0x6u, 0x4u); // a 64-bit BAR pair
    const busdev::PciCapEntry* vpdCap = session.functions[3]->FirstCap(3);
    ASSERT_NE(vpdCap, nullptr);
    // The key is worked out again from bus 0, device 2, function 0 and the capability's offset.
    // The pane and the exerciser both have to use this same number, or the request for the record
    // would find nothing.
    const std::uint32_t key = busdev::ConfigAddressKey(0, 2, 0, vpdCap->offset, busKind);
    EXPECT_EQ(vpdCap->vpd.key, key);
    const Got vpd = Ask(HOST_CMD_READ_CONFIG_SPACE, Words({key}));
    EXPECT_EQ(vpd.Word(0), key);
    EXPECT_TRUE(session.UpdateCapabilityRecord(vpd.payload.data(), vpd.payload.size()));
    ASSERT_NE(session.functions[3]->FirstCap(3)->vpd.record, nullptr);
    // The key and the length take the first 8 bytes of the reply, so this is the first byte of the
    // record's data.
    EXPECT_EQ(vpd.payload[8], 0x82u); // identifier string tag
    // The pane reads the generated file itself as one of its own.
    const auto bytes = simdata::ScanFileImage(busKind);
    busdev::ScanSession reopened;
    ASSERT_TRUE(reopened.LoadScanFile(bytes, &error)) << error;
    EXPECT_EQ(reopened.functions.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Buses, GeneratedScan, ::testing::Values(1, 2));

// ---- DMA channels, interrupt exercise, user port ----

std::vector<std::uint8_t> DmaStart(std::uint32_t channel, std::uint32_t trigger)
{
    // The first word is the channel, the second the source address and the last the trigger: with
    // 1 the channel waits, with 0 it starts at once.
    return Words({channel, 0x10000, 0, 0x100, 0, 0x100, 4, 1, 1, 0, 6, 7, 1, 1, trigger});
}

TEST_F(ExerciserModule, DmaStartsStopsAndCompletes)
{
    Board(1);
    Run();
    const Got started = Ask(516, DmaStart(1, 1));
    // The 76 bytes are the result, 64 bytes where a refusal puts its text, then the channel in
    // word 17 and its state in word 18. The last two are filled in for a refusal too.
    ASSERT_EQ(started.payload.size(), 76u);
    EXPECT_EQ(started.Word(0), 0u);
    EXPECT_EQ(started.Word(17), 1u);
    EXPECT_EQ(started.Word(18), 1u); // waiting for its trigger
    const Got refused = Ask(516, DmaStart(1, 0));
    EXPECT_EQ(refused.Word(0), 10u);
    EXPECT_EQ(refused.Text(4), "DMA channel 1 is waiting for trigger!");
    EXPECT_EQ(refused.Word(17), 1u);
    EXPECT_EQ(refused.Word(18), 1u);
    const Got info = Ask(511);
    ASSERT_EQ(info.payload.size(), 423u);
    EXPECT_EQ(info.Word(2), 1u);                       // channel 1 state
    EXPECT_EQ(info.Word(3), 0x10000u);                 // its source
    EXPECT_EQ(Le32(info.payload, 419), 1u);

    EXPECT_EQ(Ask(516, DmaStart(2, 0)).Word(18), 0u); // running
    // After the result come the states of channels 1 and 2. Stopping channel 2 gives it state 3
    // and leaves channel 1 waiting with 1; channel number 0 in the second 517 below stops both. A
    // stopped channel can be started again.
    EXPECT_EQ(Ask(517, Words({2, 0})).payload, Words({0, 1, 3}));
    EXPECT_EQ(Ask(516, DmaStart(2, 0)).Word(18), 0u);
    EXPECT_EQ(Ask(517, Words({0, 0})).payload, Words({0, 3, 3}));

    EXPECT_EQ(Ask(516, DmaStart(1, 0)).Word(0), 0u);
    // The test raises the interrupt itself. Bit 6 reports the end of channel 1, and the message
    // that follows comes unasked under 518 with state 2.
    exerciser_->OnInterrupt(1 << 6);
    const Got done = host_.Next(518);
    EXPECT_EQ(done.Word(0), 0u);
    EXPECT_EQ(done.Word(17), 1u);
    EXPECT_EQ(done.Word(18), 2u);

    // A refused 565 returns its three words unchanged behind the 10. In the accepted one below,
    // the third word of the reply is not the 7 that was sent.
    EXPECT_EQ(Ask(565, Words({1, 4, 7})).payload, Words({10, 1, 4, 7}));
    EXPECT_EQ(Ask(565, Words({0, 3, 7})).payload, Words({0, 0, 3, 0}));
}

std::vector<std::uint8_t> Exercise(std::uint8_t line, std::uint32_t on, std::uint32_t off, std::uint32_t count)
{
    // The line number is a single byte, so the three words behind it are not aligned and the
    // request is 13 bytes long. A count of 0 with real times runs without end; the request with
    // zeros throughout ends a running exercise.
    return Bytes().u8(line).u32(on).u32(off).u32(count).b;
}

TEST_F(ExerciserModule, InterruptExerciseTogglesItsLine)
{
    Board(1);
    Run();
    // The four words after the result stand for lines A to D, so line number 2 shows up as B. A
    // second 574 with four zeros arrives when the three rounds are done.
    EXPECT_EQ(Ask(574, Exercise(2, 10, 20, 3)).payload, Words({0, 0, 1, 0, 0}));
    const Got end = host_.WaitFor([](const Got& g) { return g.command == 574; });
    EXPECT_EQ(end.payload, Words({0, 0, 0, 0, 0}));
    EXPECT_EQ(exerciser_->AssertCount(), 3u);
    // The lines are active low: 0xF means that none of the four is asserted.
    EXPECT_EQ(exerciser_->Hardware()->ReadInterruptLines(), 0xFu);

    EXPECT_EQ(Ask(574, Exercise(2, 1, 1, 0)).payload, Words({0, 0, 1, 0, 0}));
    // Another line's command goes through; the exercised line's is refused.
    const Got c = Ask(515, Words({0, 0, 0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(c.Word(0), 0u);
    EXPECT_EQ(c.Word(3), 1u); // line C asserted
    const Got b = Ask(515, Words({0, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(b.Word(0), 10u);
    EXPECT_EQ(b.Text(4), "Already running interrupt exercise command on interrupt line B!");
    // This refusal comes under 515 although the request was 574, so the wait has to be for 515.
    host_.Send(574, Exercise(1, 1, 1, 1));
    const Got second = host_.Next(515);
    EXPECT_EQ(second.Word(0), 10u);
    EXPECT_EQ(second.Text(4), "Already running interrupt exercise on interrupt line B!");
    // Waits up to 2000 times 5 ms and leaves early once the count is reached. The exercise runs on
    // its own time, so a single fixed pause would be either too short or wasteful.
    for (int i = 0; i < 2000 && exerciser_->AssertCount() < 8; ++i)
        plat::SleepMs(5);
    EXPECT_GE(exerciser_->AssertCount(), 8u); // endless
    host_.Send(574, Exercise(0, 0, 0, 0));
    // Line C stays at 1: it was asserted by the 515 command, and ending the exercise releases the
    // exercised line B alone.
    EXPECT_EQ(host_.WaitFor([](const Got& g) { return g.command == 574 && g.Word(2) == 0; }).payload,
              Words({0, 0, 0, 1, 0}));
}

// ---- carrier control ----

class CarrierModule : public ::testing::Test {
protected:
    void Board(int busType)
    {
        folder_ = simtest::MakeDataFolder();
        SetStartParameters(busType, false, folder_.c_str(), folder_.c_str(), folder_.c_str());
        // The board state is one object for the whole process, so what an earlier test left there
        // is cleared before this board is set up. The platform is initialised before the board
        // state receives its address, and both recorders run before the carrier starts.
        CBoardState::Instance().Reset();
        CBusModeRegisters::Instance().Initialise(busType);
        ASSERT_TRUE(platform_.Initialise());
        ASSERT_TRUE(CBoardState::Instance().Initialise(&platform_));
        ASSERT_TRUE(host_.Create() && host_.Start());
        ASSERT_TRUE(control_.Create() && control_.Start());
        carrier_ = std::make_unique<CCarrierControl>(&dispatcher_);
        ASSERT_TRUE(carrier_->Create());
        ASSERT_TRUE(carrier_->Start());
    }
    void TearDown() override
    {
        if (carrier_) {
            carrier_->PostThread(WM_QUIT);
            carrier_->Stop(20000);
            carrier_.reset();
        }
        host_.Quit();
        control_.Quit();
        // The board state outlives the fixture while platform_ is destroyed with it. The address
        // is therefore taken back, after the carrier that might use it has stopped.
        CBoardState::Instance().DetachPlatform();
    }
    CMessageHeap heap_;
    CMsgDispatcher dispatcher_;
    CBoardPlatform platform_;
    Recorder host_{&dispatcher_, kModuleHostLink};
    Recorder control_{&dispatcher_, kModuleControl};
    std::unique_ptr<CCarrierControl> carrier_;
    std::string folder_;
};

// kind and reported are kept apart because they differ without a bus: the carrier then has kind 6
// but reports 0.
struct CarrierRow {
    int busType;
    std::int32_t kind, reported;
    bool exerciser;
};

class CarrierByBus : public CarrierModule, public ::testing::WithParamInterface<CarrierRow> {};

TEST_P(CarrierByBus, MakesTheExerciserOfTheCarrier)
{
    const CarrierRow r = GetParam();
    Board(r.busType);
    EXPECT_EQ(carrier_->CarrierKind(), r.kind);
    EXPECT_EQ(carrier_->ReportedCarrierKind(), r.reported);
    ASSERT_EQ(carrier_->Exerciser() != nullptr, r.exerciser);
    if (r.exerciser) {
        EXPECT_EQ(carrier_->Exerciser()->Variant(), r.kind);
        EXPECT_STREQ(carrier_->Exerciser()->GetName(), r.busType == 3 ? "VME ExerciserThread" : "PCI ExerciserThread");
    }
}

// PCI, PCI-X, VME, no bus (bus mode 5: no exerciser, reported 0).
INSTANTIATE_TEST_SUITE_P(Buses, CarrierByBus,
                         ::testing::Values(CarrierRow{1, 3, 3, true}, CarrierRow{2, 4, 4, true},
                                           CarrierRow{3, 6, 6, true}, CarrierRow{0, 6, 0, false}));

TEST_F(CarrierModule, ClockOnceAndReplacementReportsItself)
{
    Board(1);
    for (int i = 0; i < 4000 && carrier_->ClockMeasurements() == 0; ++i)
        plat::SleepMs(5);
    EXPECT_GE(carrier_->ClockMeasurements(), 1u);
    EXPECT_EQ(CBoardState::Instance().ClockPeriod(), 15000u);
    EXPECT_EQ(carrier_->ClockReports(), 0u);
    EXPECT_EQ(carrier_->ExercisersMade(), 1u);
    // The message goes to the carrier module and not to the exerciser. The exerciser that replaces
    // the first one sends its information without being asked, so waiting for that message is also
    // how the test knows the exchange has happened.
    control_.Send(HOST_CMD_CONTROL_32, Words({1}), kModuleCarrier);
    const Got info = host_.Next(HOST_CMD_EXER_GET_INFO);
    EXPECT_EQ(info.payload.size(), 423u);
    EXPECT_EQ(carrier_->ExercisersMade(), 2u);
    EXPECT_NE(carrier_->Exerciser(), nullptr);
    for (const Got& g : control_.All())
        EXPECT_NE(g.command, HOST_CMD_MODULE_STATUS);
}

TEST_F(CarrierModule, E2ConfigurationGivesKindFive)
{
    Board(2);
    control_.Send(HOST_CMD_CONTROL_28, Words({2}), kModuleCarrier);
    // The exchange is done by the carrier's thread. Reading the kind before this message has
    // arrived could still show the old exerciser.
    host_.Next(HOST_CMD_EXER_GET_INFO);
    EXPECT_EQ(carrier_->CarrierKind(), 5);
    ASSERT_NE(carrier_->Exerciser(), nullptr);
    EXPECT_EQ(carrier_->Exerciser()->Variant(), 5);
    EXPECT_EQ(carrier_->Exerciser()->Hardware()->GetKind(), CExerciserHW::PciXE2);
}

} // namespace

namespace {

// One command list row (48 bytes).
struct Row {
    // The end is the address of the last unit, not the one after it: 0x1000 to 0x10FC at size 4 is
    // 0x100 bytes. The fields add up to the 48 bytes that CommandList writes for a row.
    std::uint64_t start, end;
    std::uint32_t size, burst, command, kind;
    std::uint64_t value;
    std::uint32_t localFlag, local;
};

// The count is a parameter of its own so that a test can announce more rows than it sends. The
// overload without it passes the true number.
std::vector<std::uint8_t> CommandList(const std::vector<Row>& rows, std::uint32_t repeat, std::uint32_t count)
{
    Bytes b;
    b.u32(count).u32(repeat).u32(0);
    for (const Row& r : rows)
        b.u64(r.start).u64(r.end).u32(r.size).u32(r.burst).u32(r.command).u32(r.kind).u64(r.value).u32(r.localFlag).u32(
            r.local);
    return b.b;
}

std::vector<std::uint8_t> CommandList(const std::vector<Row>& rows, std::uint32_t repeat)
{
    return CommandList(rows, repeat, static_cast<std::uint32_t>(rows.size()));
}

class CommandLists : public ExerciserModule {
protected:
    void SetUp() override
    {
        Board(1);
        // The recorder goes in between Board and Run, before any list can be sent, so the tests
        // see the transfers of a list from the first one on.
        auto reg = std::make_unique<RecordingPciReg>(exerciser_->Hardware());
        recording_ = reg.get();
        ASSERT_TRUE(exerciser_->PciCommandThread()->Dma0()->Init(std::move(reg), 0));
        Run();
        staging_ = exerciser_->PciCommandThread()->Dma0()->StagingBase();
    }
    RecordingPciReg* recording_ = nullptr;
    std::uint32_t staging_ = 0;
};

TEST_F(CommandLists, EntriesBecomeTransfersOfTheChain)
{
    const std::vector<Row> rows = {
        {0x1000, 0x0F00, 4, 4, 7, 4, 0x11223344, 0, 0},  // end below start: one unit at the start
        {0x2000, 0x2005, 1, 1, 7, 4, 0xAB, 0, 0},         // 6 bytes at staging offset 4
        {0x3000, 0x3005, 1, 1, 7, 4, 0xCD, 0, 0},         // 6 bytes at offset 10 + 4
        {0x4000, 0x40FC, 4, 64, 6, 0, 0, 1, 0x20000},     // a read into local memory
        {0x5000, 0x5003, 4, 4, 6, 0, 0, 0, 0},            // a read into the staging area
    };
    EXPECT_EQ(Ask(HOST_CMD_EXER_RUN_COMMAND_LIST, CommandList(rows, 1)).payload, Words({12}));
    EXPECT_EQ(host_.Next(HOST_CMD_EXER_RUN_COMMAND_LIST).payload, Words({0}));
    const auto t = recording_->Transfers();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].busAddress, 0x1000u);
    EXPECT_EQ(t[0].length, 4u);
    EXPECT_EQ(t[0].localAddress, staging_);
    EXPECT_EQ(t[1].length, 6u);
    EXPECT_EQ(t[1].localAddress, staging_ + 4);      // after 4 bytes
    // Data in the staging area is laid out row after row. When the running total is not a multiple
    // of 4, a further 4 is added; it is not rounded up. After 4 + 6 = 10 the next row starts at 14
    // and not at 12.
    EXPECT_EQ(t[2].localAddress, staging_ + 4 + 10); // 6 bytes, then 4 more to the next word
    EXPECT_EQ(t[3].localAddress, 0x20000u);
    EXPECT_EQ(t[3].length, 0x100u);
    EXPECT_EQ(t[4].localAddress, staging_ + 20); // 14 + 6 is a whole word; the local read did not move it
    EXPECT_EQ(t[4].command, 6u);
    // The pattern data was generated into the staging area before queuing.
    EXPECT_EQ(Read(staging_, 4), (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(Read(staging_ + 4, 6), std::vector<std::uint8_t>(6, 0xAB));
    EXPECT_EQ(Read(staging_ + 14, 6), std::vector<std::uint8_t>(6, 0xCD));
}

TEST_F(CommandLists, TwoSixByteWritesAtSizeOneUseOffsetsZeroAndTen)
{
    const std::vector<Row> rows = {{0x2000, 0x2005, 1, 1, 7, 4, 1, 0, 0}, {0x3000, 0x3005, 1, 1, 7, 4, 2, 0, 0}};
    EXPECT_EQ(Ask(HOST_CMD_EXER_RUN_COMMAND_LIST, CommandList(rows, 1)).payload, Words({12}));
    EXPECT_EQ(host_.Next(HOST_CMD_EXER_RUN_COMMAND_LIST).payload, Words({0}));
    const auto t = recording_->Transfers();
    ASSERT_EQ(t.size(), 2u);
    // The first row takes 6 bytes from offset 0. Since 6 is not a multiple of 4, the second one
    // starts at 6 + 4 = 10.
    EXPECT_EQ(t[0].localAddress - staging_, 0u);
    EXPECT_EQ(t[1].localAddress - staging_, 10u);
}

TEST_F(CommandLists, EndlessListRunsUntilQuit)
{
    const std::vector<Row> rows = {{0x1000, 0x10FC, 4, 64, 7, 4, 5, 0, 0}};
    // A repeat count of 0 means without end, so after the 12 no closing message may come until the
    // list is stopped.
    EXPECT_EQ(Ask(HOST_CMD_EXER_RUN_COMMAND_LIST, CommandList(rows, 0)).payload, Words({12}));
    // Nothing more comes while it runs.
    EXPECT_EQ(Ask(HOST_CMD_EXER_ABORT).payload.size(), 0u);
    // Looks at the messages not yet picked up. The list's own 12 was taken by Ask above and would
    // make a search through everything fail.
    for (const Got& g : host_.Unseen())
        EXPECT_NE(g.command, HOST_CMD_EXER_RUN_COMMAND_LIST);
    EXPECT_TRUE(exerciser_->PciCommandThread()->CommandListBusy());
    host_.Send(527, {});
    // A list stopped with 527 closes with 0, unlike the dialogues, which answer 11.
    EXPECT_EQ(host_.Next(HOST_CMD_EXER_RUN_COMMAND_LIST).payload, Words({0}));
    EXPECT_FALSE(exerciser_->PciCommandThread()->CommandListBusy());
    EXPECT_EQ(exerciser_->PciCommandThread()->Dma0()->GetState(), kDmaAborted);
}

TEST_F(CommandLists, FullChainEndsWithSixteenAndTheEntry)
{
    // 1-byte cycles take one descriptor a byte: 2048 fit the chain.
    const std::vector<Row> rows = {{0x1000, 0x13FF, 1, 1, 7, 4, 1, 0, 0},
                                   {0x2000, 0x23FF, 1, 1, 7, 4, 2, 0, 0},
                                   {0x3000, 0x3000, 1, 1, 7, 4, 3, 0, 0}};
    EXPECT_EQ(Ask(HOST_CMD_EXER_RUN_COMMAND_LIST, CommandList(rows, 1)).payload, Words({12}));
    // The first two rows take 1024 descriptors each and fill the chain, so the single byte of the
    // third finds no room. The reply is the result 16 and the row's number counted from 0.
    EXPECT_EQ(host_.Next(HOST_CMD_EXER_RUN_COMMAND_LIST).payload, Words({16, 2}));
    // Three and not two, because the recorder notes a transfer before the base class finds that it
    // does not fit.
    EXPECT_EQ(recording_->Transfers().size(), 3u);
}

TEST_F(CommandLists, ShortListIsRefusedWithNothingQueued)
{
    const std::vector<Row> rows = {{0x1000, 0x10FC, 4, 64, 7, 4, 5, 0, 0}, {0x2000, 0x20FC, 4, 64, 7, 4, 5, 0, 0}};
    // The header announces three rows but two follow, which is 108 bytes where 156 are needed. The
    // second attempt below has the right count and lacks just its last byte.
    std::vector<std::uint8_t> cut = CommandList(rows, 1, 3);
    Got g = Ask(HOST_CMD_EXER_RUN_COMMAND_LIST, cut);
    EXPECT_EQ(g.Word(0), 10u);
    EXPECT_EQ(g.Text(4), "ERROR: Request too short!");
    cut = CommandList(rows, 1);
    cut.pop_back();
    EXPECT_EQ(Ask(HOST_CMD_EXER_RUN_COMMAND_LIST, cut).Word(0), 10u);
    // The length is checked before the first row is handled: no transfer was programmed for the
    // complete rows either, and the channel was not left in list mode.
    EXPECT_TRUE(recording_->Transfers().empty());
    EXPECT_FALSE(exerciser_->PciCommandThread()->Dma0()->GetListMode());
}

} // namespace
