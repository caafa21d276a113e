// The host exerciser module on a dispatcher of its own over a fake sysfs
// tree: the status record, the pattern, browsing and command list
// commands, the target window, save, retrain, the scans, the write switch
// and short requests. Expected values come from the request layouts and
// the tree the test laid out, written out by hand.

#include "FakeSysfs.h"
#include "PontalisTestSupport.h"

#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/pontalis/PontalisCmd.h"
#include "plugins/pontalis/PontalisCmdThread.h"

#include "comm/DeviceCommands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

namespace pontalis {
namespace {

using test::Bar;
using test::Bytes;
using test::FakeSysfs;
using test::Got;
using test::Words;

// A refusal is the word 10 followed by its text, so the text begins at byte 4.
constexpr std::uint32_t kTextOffset = 4;
// Overlaps the memory BAR at 0 to FFFFh by number only. The command picks the space: 2 and 3 reach
// this BAR, 6 and 7 the memory at the same address.
constexpr std::uint64_t kModuleIoBar = 0x2000;
constexpr std::uint64_t kStuckModuleIoBar = 0x3000;   // reads 0 whatever was written

// Runs the whole module with a recorder in the host's place. Requests go to the exerciser module
// and answers are fetched by command code, while the fake BAR files and the access record show
// what reached the bus.
class HostModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::AllowBusWrites(true);
        // The memory BAR starts at bus address 0, so in these tests an address is also the offset
        // in resource0.
        tree_.Add(0, 2, 0, 0x8086, 0x1234, {Bar{0, 0, 0x10000, false}, Bar{1, kModuleIoBar, 0x100, true}});
        tree_.Add(0, 3, 0, 0x10EE, 0x9038, {Bar{0, kStuckModuleIoBar, 0x100, true}});
        const std::string stuck = tree_.Folder(0, 3, 0) + "resource0";
        ::unlink(stuck.c_str());
        // Writes to /dev/zero are dropped and reads give zeros, which makes a port that never
        // keeps a value.
        ASSERT_EQ(::symlink("/dev/zero", stuck.c_str()), 0);
        // The flag is static, so it is set here whatever the test before left in it.
        sim::CExerciserCmdThread::SetUserInputFlag(1);
        ASSERT_TRUE(host_.Create() && host_.Start());
        module_ = std::make_unique<CPontalisCmd>(&dispatcher_);
        ASSERT_TRUE(module_->Create());
        ASSERT_TRUE(module_->Start());
        first_ = Ask(511);   // the first command opens the tree
        // Set only after the first answer, when the tree is open, so the record starts with the
        // test's own commands.
        module_->HostCommandThread()->Driver()->onAccess = [this](const CQbWinDriver::Access& a) {
            std::lock_guard<std::mutex> lock(mutex_);
            accesses_.push_back(a);
        };
    }
    void TearDown() override
    {
        // The module must be gone before the members are: mutex_ and accesses_ are declared after
        // module_ and would be destroyed first, while its access callback still uses them.
        module_->PostThread(sim::WM_QUIT);
        module_->Stop(20000);
        module_.reset();
        host_.Quit();
        CQbWinDriver::FreeLibrary();
        // Static as well. A cap left by a window test would limit the next one.
        CQbWinDriver::SetSystemMemoryCapForTesting(0);
    }
    void Send(std::uint16_t command, const std::vector<std::uint8_t>& payload = {})
    {
        host_.Send(command, payload, sim::kModuleExerciser);
    }
    // Returns the first answer under the command's own code. Commands that answer more than once
    // need further calls of Next. Key commands such as 525 to 529 are answered under the code of
    // the running command, so tests use Send and Next for them.
    Got Ask(std::uint16_t command, const std::vector<std::uint8_t>& payload = {})
    {
        Send(command, payload);
        return host_.Next(command);
    }
    // Hands out a copy taken under the lock, since the callback may still be adding to the list.
    std::vector<CQbWinDriver::Access> Accesses()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return accesses_;
    }
    void ClearAccesses()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        accesses_.clear();
    }
    // Reads the file anew on each call, so it shows what the device holds at that moment.
    std::uint32_t Bar0(std::size_t offset) const { return FakeSysfs::Get32(tree_.Resource(0, 2, 0, 0), offset); }
    // The end address is inclusive: 1000h to 100Fh at size 4 is four units. The argument order is
    // for the caller's convenience and differs from the order in the request.
    static std::vector<std::uint8_t> Fill(std::uint64_t start, std::uint64_t end, std::uint32_t size, std::uint32_t kind,
                                          std::uint64_t value, std::uint32_t command = 7, std::uint32_t burst = 0)
    {
        return Bytes().u64(start).u64(end).u32(command).u32(size).u32(burst).u32(kind).u64(value).b;
    }
    // A compare request is laid out like a fill with command 6 and a repeat count at its end. A
    // count of 0 repeats until the quit key.
    static std::vector<std::uint8_t> Compare(std::uint64_t start, std::uint64_t end, std::uint32_t size,
                                             std::uint32_t kind, std::uint64_t value, std::uint32_t repeat = 1)
    {
        return Bytes().u64(start).u64(end).u32(6).u32(size).u32(0).u32(kind).u64(value).u32(repeat).b;
    }
    // Carries two commands, one for writing and one for reading back, and here the size comes
    // after the zero word, unlike in the other two.
    static std::vector<std::uint8_t> Test(std::uint64_t start, std::uint64_t end, std::uint32_t write,
                                          std::uint32_t read, std::uint32_t size, std::uint32_t kind,
                                          std::uint64_t value, std::uint32_t repeat)
    {
        return Bytes().u64(start).u64(end).u32(write).u32(read).u32(0).u32(size).u32(kind).u64(value).u32(repeat).b;
    }

    // root_ and host_ are built from members declared before them, so this order has to stay.
    FakeSysfs tree_;
    test::RootOverride root_{tree_.Root()};
    sim::CMessageHeap heap_;
    sim::CMsgDispatcher dispatcher_;
    test::Recorder host_{&dispatcher_, sim::kModuleHostLink};
    std::unique_ptr<CPontalisCmd> module_;
    Got first_;
    std::mutex mutex_;
    std::vector<CQbWinDriver::Access> accesses_;
};

TEST_F(HostModule, StatusRecordBeforeAnyOtherCommand)
{
    // The last word checked below, at 419, ends exactly at byte 423.
    ASSERT_EQ(first_.payload.size(), 423u);
    struct Word {
        std::size_t offset;
        std::uint32_t value;
    } words[] = {{0, 0},     {4, 0},      {8, 2},      {40, 2},        {32, 3},  {64, 3},     {36, 1},  {68, 1},
                 {88, 0},    {92, 1},     {96, 1},     {100, 0xFF},    {104, 1}, {108, 0},    {112, 0x403},
                 {144, 0x10000}, {150, 3}, {154, 0},   {158, 3},       {174, 3}, {186, 0x1FFF}, {194, 5},
                 {206, 0xFF}, {294, 0},   {306, 0},    {350, 0x800000}, {415, 1}, {419, 1}};
    for (const Word& w : words) {
        std::uint32_t v = 0;
        // Some fields lie at offsets that are not multiples of four, such as 150 and 415, so the
        // words are copied out and not read through a pointer.
        std::memcpy(&v, first_.payload.data() + w.offset, 4);
        EXPECT_EQ(v, w.value) << "offset " << w.offset;
    }
    // The hardware set-up reports its end (569) to the module's own queue.
    for (int i = 0; i < 3000 && !module_->Initialised(); ++i)
        ::usleep(10000);
    // The set-up runs beside the commands, so the loop above polls for up to 3000 times 10 ms
    // before this is checked.
    EXPECT_TRUE(module_->Initialised());
}

TEST_F(HostModule, FillWritesTheBusAndCompareFindsItAgain)
{
    // Pattern kind 2 writes each unit's own address: 1004h holds 1004h. The words on both sides of
    // the range must stay 0.
    EXPECT_EQ(Ask(504, Fill(0x1000, 0x100F, 4, 2, 0x1000)).payload, Words({0}));
    EXPECT_EQ(Bar0(0x1000), 0x1000u);
    EXPECT_EQ(Bar0(0x1004), 0x1004u);
    EXPECT_EQ(Bar0(0x1008), 0x1008u);
    EXPECT_EQ(Bar0(0x100C), 0x100Cu);
    EXPECT_EQ(Bar0(0x1010), 0u);
    EXPECT_EQ(Bar0(0x0FFC), 0u);
    // A compare answers twice: 12 when it starts, then the result with its count of mismatches.
    EXPECT_EQ(Ask(506, Compare(0x1000, 0x100F, 4, 2, 0x1000)).payload, Words({12}));
    EXPECT_EQ(host_.Next(506).payload, Words({0, 0}));
    // One unit changed on the device: one mismatch, reported and counted.
    tree_.Poke(0, 2, 0, 0, 0x1008, {0xEF, 0xBE, 0xAD, 0xDE});
    sim::CExerciserCmdThread::SetUserInputFlag(0);
    EXPECT_EQ(Ask(506, Compare(0x1000, 0x100F, 4, 2, 0x1000)).payload, Words({12}));
    const Got mismatch = host_.Next(506);
    // Nine words: the code 3, the address in words 1 and 2, the value read from word 5 on and the
    // value expected from word 7 on.
    ASSERT_EQ(mismatch.payload.size(), 36u);
    EXPECT_EQ(mismatch.Word(0), 3u);
    EXPECT_EQ(mismatch.Word(1), 0x1008u);
    EXPECT_EQ(mismatch.Word(4), 4u);
    EXPECT_EQ(mismatch.Word(5), 0xDEADBEEFu);
    EXPECT_EQ(mismatch.Word(7), 0x1008u);
    // The mismatch has its own message, and the closing answer carries the total.
    EXPECT_EQ(host_.Next(506).payload, Words({0, 1}));
}

TEST_F(HostModule, WritesSwitchedOffLeaveTheBusAlone)
{
    test::AllowBusWrites(false);
    const Got refused = Ask(504, Fill(0x1000, 0x100F, 4, 2, 0x1000));
    EXPECT_EQ(refused.Word(0), 10u);
    EXPECT_EQ(refused.Text(kTextOffset), kTextWritesOff);
    for (std::size_t at = 0x1000; at < 0x1010; at += 4)
        EXPECT_EQ(Bar0(at), 0u);
    // Reads would be allowed here. It is writes that must not appear in the record.
    for (const auto& a : Accesses())
        EXPECT_NE(a.direction, kDirWrite);
    // Every kind of write is refused the same way.
    const Got modifyConfig = [&] {
        // Opens the register view on register 1 of 00:02.0. Looking is no write, so this step is
        // not refused; the new value sent next is.
        Ask(570, Words({0, 2, 0, 1}));
        Send(529, Words({0xFFFFFFFF}));
        return host_.Next(570);
    }();
    EXPECT_EQ(modifyConfig.Word(0), 10u);
    EXPECT_EQ(modifyConfig.Text(kTextOffset), kTextWritesOff);
    // Register 1 is byte offset 4.
    EXPECT_EQ(FakeSysfs::Get32(tree_.Config(0, 2, 0), 4), 0u);
    const Got retrain = Ask(575, Words({0, 2, 0, 1}));
    EXPECT_EQ(retrain.Word(0), 10u);
    // This function has no PCI Express capability, which with writes on gives a different text.
    // The switch is therefore checked before the capability is searched.
    EXPECT_EQ(retrain.Text(kTextOffset), kTextWritesOff);
    // Reads still go to the device.
    tree_.Poke(0, 2, 0, 0, 0x1000, {0x78, 0x56, 0x34, 0x12});
    const Got page = Ask(503, Words({0x1000, 0, 4, 0, 6, 16}));
    EXPECT_EQ(page.Word(0), 0u);
    // The data follows the result word and a header of 20 bytes, so it begins at word 6.
    EXPECT_EQ(page.Word(6), 0x12345678u);
    Send(527);
    EXPECT_EQ(host_.Next(503).payload, Words({11}));
}

TEST_F(HostModule, TestOverAnUndecodedRangeFails)
{
    // No BAR covers 20000000h. The start is still announced with 12, and the failure comes as the
    // second answer.
    EXPECT_EQ(Ask(501, Test(0x20000000, 0x2000000F, 7, 6, 4, 2, 0, 2)).payload, Words({12}));
    EXPECT_EQ(host_.Next(501).Word(0), 1u);
}

TEST_F(HostModule, TestReportsTheUnitThatReadsBackWrong)
{
    // The stuck port reads 0: a one-unit range of a value pattern mismatches once.
    sim::CExerciserCmdThread::SetUserInputFlag(0);
    // Start and end are the same address, which still makes one full 4-byte unit. Pattern kind 4
    // writes the given value unchanged, so the expected word is known.
    EXPECT_EQ(Ask(501, Test(kStuckModuleIoBar + 8, kStuckModuleIoBar + 8, 3, 2, 4, 4, 0x5A5A5A5A, 1)).payload, Words({12}));
    const Got mismatch = host_.Next(501);
    EXPECT_EQ(mismatch.Word(0), 3u);
    EXPECT_EQ(mismatch.Word(1), kStuckModuleIoBar + 8);
    EXPECT_EQ(mismatch.Word(5), 0u);
    EXPECT_EQ(mismatch.Word(7), 0x5A5A5A5Au);
    EXPECT_EQ(host_.Next(501).payload, Words({0, 1}));
    // One unit gives one mismatch message and one closing answer, with nothing further in the
    // queue.
    EXPECT_TRUE(host_.Unseen().empty());
}

TEST_F(HostModule, DisplayPagesThroughMemory)
{
    // The word at 1000h + i becomes 5AA50000h + i, so the first word of a page tells where it was
    // read: 5AA50100h belongs to 1100h.
    for (std::uint32_t i = 0; i < 0x400; i += 4)
        tree_.Poke(0, 2, 0, 0, 0x1000 + i, {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0xA5, 0x5A});
    const Got first = Ask(503, Words({0x1000, 0, 4, 0, 6, 256}));
    ASSERT_EQ(first.payload.size(), 4u + 20u + 256u);
    EXPECT_EQ(first.Word(1), 0x1000u);
    EXPECT_EQ(first.Word(3), 4u);
    EXPECT_EQ(first.Word(4), 6u);
    EXPECT_EQ(first.Word(5), 256u);
    EXPECT_EQ(first.Word(6), 0x5AA50000u);
    // 525 moves on by one page of the requested byte count, 100h here.
    Send(525);
    const Got next = host_.Next(503);
    EXPECT_EQ(next.Word(1), 0x1100u);
    EXPECT_EQ(next.Word(6), 0x5AA50100u);
    // 528 jumps to an address and rounds it down to the data size: 1003h becomes 1000h at size 4.
    Send(528, Bytes().u64(0x1003).b);
    const Got back = host_.Next(503);
    EXPECT_EQ(back.Word(1), 0x1000u);
    EXPECT_EQ(back.Word(6), 0x5AA50000u);
    Send(527);
    EXPECT_EQ(host_.Next(503).payload, Words({11}));
    // Byte count 0: pages without data and without any access.
    ClearAccesses();
    // The answer is the result word and the header alone, 24 bytes. Paging still works, but there
    // is nothing to read.
    const Got empty = Ask(503, Words({0x1000, 0, 4, 0, 6, 0}));
    EXPECT_EQ(empty.payload.size(), 24u);
    Send(525);
    EXPECT_EQ(host_.Next(503).payload.size(), 24u);
    Send(527);
    host_.Next(503);
    EXPECT_TRUE(Accesses().empty());
}

TEST_F(HostModule, WriteCollectsValuesIntoBursts)
{
    // A burst of 16 bytes at size 4 holds four values. Until the fourth arrives nothing is
    // written.
    Ask(505, Words({0x1000, 0, 7, 4, 16}));
    for (std::uint32_t i = 0; i < 3; ++i) {
        Send(529, Bytes().u64(0x11111111u * (i + 1)).b);
        // The answer names the address the next value will go to, although the value just sent is
        // still waiting.
        EXPECT_EQ(host_.Next(505).Word(1), 0x1004u + 4 * i);
    }
    EXPECT_EQ(Bar0(0x1000), 0u);   // three values wait
    // Cleared so that the record holds just the burst that the fourth value sets off.
    ClearAccesses();
    Send(529, Bytes().u64(0x44444444).b);
    host_.Next(505);
    EXPECT_EQ(Bar0(0x1000), 0x11111111u);
    EXPECT_EQ(Bar0(0x100C), 0x44444444u);
    const auto writes = Accesses();
    ASSERT_EQ(writes.size(), 4u);   // one transfer of four units from 1000h
    EXPECT_EQ(writes[0].address, 0x1000u);
    EXPECT_EQ(writes[3].address, 0x100Cu);
    Send(529, Bytes().u64(0x55555555).b);
    host_.Next(505);
    EXPECT_EQ(Bar0(0x1010), 0u);   // the fifth waits for the quit
    // Quitting writes out an incomplete burst before it answers 11, so no value entered is lost.
    Send(527);
    EXPECT_EQ(host_.Next(505).payload, Words({11}));
    EXPECT_EQ(Bar0(0x1010), 0x55555555u);
    // Size 2 without burst: every value at once.
    Ask(505, Words({0x2000, 0, 7, 2, 0}));
    Send(529, Bytes().u64(0xBEEF).b);
    host_.Next(505);
    // The command is 7, so this is the memory BAR at 2000h and not the I/O BAR with the same
    // number. The upper half of the word stays 0.
    EXPECT_EQ(Bar0(0x2000), 0xBEEFu);
    Send(527);
    host_.Next(505);
}

TEST_F(HostModule, ConfigurationDisplayAndModify)
{
    auto config = tree_.Config(0, 2, 0);
    // Byte offset 80h is register 20h in the register numbers the commands use.
    FakeSysfs::Put32(config, 0x80, 0xC0FFEE00);
    tree_.WriteConfig(0, 2, 0, config);
    // Registers 0 to 3Fh are 64 dwords, so the page has 256 bytes.
    const Got page = Ask(571, Words({0, 2, 0, 0, 0x3F}));
    ASSERT_EQ(page.payload.size(), 4u + 20u + 256u);
    EXPECT_EQ(page.Word(5), 256u);
    EXPECT_EQ(page.Word(6), 0x12348086u);
    Send(528, Words({0x20}));
    const Got at20 = host_.Next(571);
    EXPECT_EQ(at20.Word(4), 0x20u);
    EXPECT_EQ(at20.Word(6), 0xC0FFEE00u);
    // One page back from register 20h would be below 0, so the view stops at register 0.
    Send(526);
    EXPECT_EQ(host_.Next(571).Word(4), 0u);
    Send(527);
    EXPECT_EQ(host_.Next(571).payload, Words({11}));

    const Got reg0 = Ask(570, Words({0, 2, 0, 0}));
    ASSERT_EQ(reg0.payload.size(), 4u + 23u);
    EXPECT_EQ(reg0.Word(5), 0x12348086u);
    EXPECT_EQ(reg0.payload[24], 0);
    EXPECT_EQ(reg0.payload[26], 0);
    // Already at register 0, going back stays there.
    Send(526);
    EXPECT_EQ(host_.Next(570).Word(4), 0u);
    Send(528, Words({0x20}));
    EXPECT_EQ(host_.Next(570).Word(5), 0xC0FFEE00u);
    // 529 writes the register in view and the answer shows its new content. The file is checked
    // separately further down.
    Send(529, Words({0x01020304}));
    EXPECT_EQ(host_.Next(570).Word(5), 0x01020304u);
    Send(527);
    host_.Next(570);
    EXPECT_EQ(FakeSysfs::Get32(tree_.Config(0, 2, 0), 0x80), 0x01020304u);

    // 502 with configuration read keeps the address as given.
    const Got unaligned = Ask(502, Words({0x00002002 + 0x80, 0, 4, 10, 11}));
    // 2082h is not rounded down, unlike the memory address 1003h in the paging test.
    EXPECT_EQ(unaligned.Word(1), 0x2082u);
    Send(527);
    host_.Next(502);
}

TEST_F(HostModule, ExerciseRunsEveryDataSize)
{
    // The range is aligned to 4 but not to 8, so that the 8-byte pass needs rounding.
    ASSERT_EQ(Ask(508, Bytes().u64(0x1004).u64(0x100B).u32(6).u32(7).u32(0).u32(2).u64(0).u32(1).b).payload,
              Words({12}));
    EXPECT_EQ(host_.Next(508).payload, Words({0}));
    std::map<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>> span;   // width -> first, end
    for (const auto& a : Accesses()) {
        // The first access of a width starts its span, later ones widen it. One entry per width
        // results, from the lowest address to the highest end.
        auto& s = span.try_emplace(a.width, a.address, a.address).first->second;
        s.first = std::min(s.first, a.address);
        s.second = std::max(s.second, a.address + a.width);
    }
    ASSERT_EQ(span.size(), 4u);
    EXPECT_EQ(span[1], std::make_pair(std::uint64_t{0x1004}, std::uint64_t{0x100C}));
    EXPECT_EQ(span[2], std::make_pair(std::uint64_t{0x1004}, std::uint64_t{0x100C}));
    EXPECT_EQ(span[4], std::make_pair(std::uint64_t{0x1004}, std::uint64_t{0x100C}));
    // Units of 8 must cover 1004h to 100Bh whole: the start goes down to 1000h and the last unit,
    // at 1008h, ends at 1010h.
    EXPECT_EQ(span[8], std::make_pair(std::uint64_t{0x1000}, std::uint64_t{0x1010}));
}

TEST_F(HostModule, TargetWindowHalvesToWhatCanBeHad)
{
    // The request for 800000h is above the cap. Halving gives 400000h, still too much, then
    // 200000h, which fits.
    CQbWinDriver::SetSystemMemoryCapForTesting(0x200000);
    const Got got = Ask(512, Words({1, 0, 0x800000}));
    // The answer reports the size obtained, not the size asked for. Its 48 bytes have the same
    // length when the window is released, then all zeros.
    EXPECT_EQ(got.payload, Bytes().u32(0).u32(1).u64(0).u32(0x200000).raw(std::vector<std::uint8_t>(28, 0)).b);
    // Local memory and pattern kind 5 work in it.
    std::vector<std::uint8_t> local(16);
    for (int i = 0; i < 16; ++i)
        local[i] = static_cast<std::uint8_t>(0xB0 + i);
    // Stores the 16 bytes at offset 100h of the window. For pattern kind 5 the value field of the
    // fill is that offset, not data.
    EXPECT_EQ(Ask(537, Bytes().u32(0x100).u32(16).raw(local).b).payload, Words({0}));
    EXPECT_EQ(Ask(504, Fill(0x3000, 0x300F, 4, 5, 0x100)).payload, Words({0}));
    EXPECT_EQ(Bar0(0x3000), 0xB3B2B1B0u);
    EXPECT_EQ(Bar0(0x300C), 0xBFBEBDBCu);
    const Got status = Ask(511);
    // The first status test expects 0 at this offset, when no window has been allocated.
    EXPECT_EQ(status.payload[294], 1);   // allocated, in the status record too
    EXPECT_EQ(Ask(512, Words({0, 0, 0})).payload, Bytes().u32(0).raw(std::vector<std::uint8_t>(44, 0)).b);
    // The same fill as above is refused once the window is released, so the earlier data is not
    // used again.
    const Got none = Ask(504, Fill(0x3000, 0x300F, 4, 5, 0x100));
    EXPECT_EQ(none.Word(0), 10u);
    EXPECT_EQ(none.Text(kTextOffset), kTextNoLocalMemory);
}

TEST_F(HostModule, SaveStagesByTheAddressLane)
{
    tree_.Poke(0, 2, 0, 0, 0x1004, {1, 2, 3, 4, 5, 6, 7, 8});
    const Got saved = Ask(534, Words({0x1004, 0, 8}));
    EXPECT_EQ(saved.payload, Bytes().u32(0).u32(0x1004).u32(0).u32(8).raw({1, 2, 3, 4, 5, 6, 7, 8}).b);
    // The staging address keeps the low bits of the bus address: 1004h is staged at 800004h and
    // not at 800000h.
    EXPECT_EQ(module_->Hardware()->ReadWord(0x800004), 0x04030201u);
    // On failure the answer is the single word 1, without address, length or data.
    EXPECT_EQ(Ask(534, Words({0x20000000, 0, 8})).payload, Words({1}));
    // Load: the data goes through the same lane.
    EXPECT_EQ(Ask(535, Bytes().u32(0x2004).u32(0).u32(4).raw({9, 9, 9, 9}).b).payload, Words({0}));
    EXPECT_EQ(Bar0(0x2004), 0x09090909u);
    // A length past the data sent, or past the staging area: refused, nothing written.
    const Got shortLoad = Ask(535, Bytes().u32(0x2008).u32(0).u32(8).raw({7, 7, 7, 7}).b);
    EXPECT_EQ(shortLoad.Word(0), 10u);
    // The length said 8 but 4 bytes came. Not even those 4 are written.
    EXPECT_EQ(Bar0(0x2008), 0u);
    const Got longSave = Ask(534, Words({0x1000, 0, 0x900000}));
    EXPECT_EQ(longSave.Word(0), 10u);
}

TEST_F(HostModule, RetrainFindsTheLinkControlRegister)
{
    // With an empty configuration space there is no capability list, so the register cannot be
    // found and nothing is written.
    const Got missing = Ask(575, Words({0, 2, 0, 1}));
    EXPECT_EQ(missing.Word(0), 10u);
    EXPECT_EQ(missing.Text(kTextOffset), kTextNoLinkControl);
    auto config = tree_.Config(0, 2, 0);
    // The list pointer leads to 40h, and link control lies 10h into the PCI Express capability, at
    // 50h.
    config[0x34] = 0x40;
    config[0x40] = 0x10;   // PCI Express capability at 40h
    config[0x50] = 0x43;   // link control at 50h
    config[0x52] = 0x11;   // link status
    tree_.WriteConfig(0, 2, 0, config);
    // The old value is 43h. Retraining sets bit 5, giving 63h, and with sync also bit 7, giving
    // E3h.
    struct Case {
        std::uint32_t sync;
        std::uint8_t retrain;
    } cases[] = {{1, 0x43 | 0x20 | 0x80}, {0, 0x43 | 0x20}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> seen;   // link control as the second write found it
        int writes = 0;
        // Replaces the fixture's recorder. The callback runs before the store lands, so at the
        // second write the file still holds the value of the first.
        module_->HostCommandThread()->Driver()->onAccess = [&](const CQbWinDriver::Access& a) {
            if (a.direction != kDirWrite)
                return;
            EXPECT_EQ(a.address, 0x50u);
            // Two bytes wide, as a wider write would also reach link status at 52h.
            EXPECT_EQ(a.width, 2u);
            if (++writes == 2)
                seen = tree_.Config(0, 2, 0);
        };
        EXPECT_EQ(Ask(575, Words({0, 2, 0, c.sync})).payload, Words({0}));
        // One write starts the retraining, the second puts the old value back.
        EXPECT_EQ(writes, 2);
        // Stops here if the second write never came, since the next line would index an empty
        // vector.
        ASSERT_EQ(seen.size(), 4096u);
        EXPECT_EQ(seen[0x50], c.retrain) << c.sync;
        EXPECT_EQ(tree_.Config(0, 2, 0)[0x50], 0x43);   // the old value back
        EXPECT_EQ(tree_.Config(0, 2, 0)[0x52], 0x11);   // link status never written
    }
}

TEST_F(HostModule, CommandListsRunAsOneQueue)
{
    // Twelve bytes of count, repeat and a zero word, then 48 bytes per descriptor. The first
    // writes four units at 4000h, the second reads one unit at 5000h.
    const auto list = [](std::uint32_t repeat, std::uint32_t kind) {
        return Bytes().u32(2).u32(repeat).u32(0)
            .u64(0x4000).u64(0x400F).u32(4).u32(0).u32(7).u32(kind).u64(0xA5A5A5A5).u32(0).u32(0)
            .u64(0x5000).u64(0x5003).u32(4).u32(0).u32(6).u32(0).u64(0).u32(0).u32(0).b;
    };
    Send(551, list(3, 2));
    // Two starting answers come before the result, so both must be taken before waiting for the
    // end.
    EXPECT_EQ(host_.Next(551).payload, Words({12}));
    EXPECT_EQ(host_.Next(551).payload, Words({12}));
    EXPECT_EQ(host_.Next(551).payload, Words({0}));
    // The second descriptor reads 5000h once per pass, so counting that address counts the passes.
    std::size_t passes = 0;
    for (const auto& a : Accesses())
        passes += a.address == 0x5000 ? 1 : 0;
    EXPECT_EQ(passes, 3u);
    // Kind 2 writes the unit's address and ignores the descriptor's value A5A5A5A5h.
    EXPECT_EQ(Bar0(0x4000), 0x4000u);
    EXPECT_EQ(Bar0(0x400C), 0x400Cu);
    // Repeat 0 runs until the quit key.
    Send(551, list(0, 4));
    host_.Next(551);
    host_.Next(551);
    Send(527);
    EXPECT_EQ(host_.Next(551).payload, Words({11}));
    // Kept to show that the refused lists below leave this word as it was.
    const std::uint32_t before = Bar0(0x4000);
    // A local-memory write without a window: refused before anything runs.
    ClearAccesses();
    const Got refused = Ask(551, list(1, 5));
    EXPECT_EQ(refused.Word(0), 10u);
    EXPECT_EQ(refused.Text(kTextOffset), kTextNoLocalMemory);
    EXPECT_TRUE(Accesses().empty());
    // A descriptor on no device: ends with 1 before anything runs.
    const Got undecoded = Ask(551, Bytes().u32(2).u32(1).u32(0)
        .u64(0x4000).u64(0x4003).u32(4).u32(0).u32(7).u32(4).u64(0x77).u32(0).u32(0)
        .u64(0x30000000).u64(0x30000003).u32(4).u32(0).u32(6).u32(0).u64(0).u32(0).u32(0).b);
    EXPECT_EQ(undecoded.payload, Words({1}));
    // The first descriptor is good and would have written 77h. All descriptors are checked before
    // the first one runs, so it has not.
    EXPECT_EQ(Bar0(0x4000), before);
    // A count the request does not hold.
    const Got overCount = Ask(551, Bytes().u32(3).u32(1).u32(0).raw(std::vector<std::uint8_t>(96, 0)).b);
    // Three descriptors need 144 bytes after the header and the request holds 96.
    EXPECT_EQ(overCount.Word(0), 10u);
}

TEST_F(HostModule, EndlessPassesOverAnEmptyRangeEndOnTheQuitKey)
{
    // End below start: nothing to move, passes without end until the host quits.
    struct Case {
        // The commands end differently: 501 and 506 add a count of mismatches to the result, 507
        // and 508 send the result alone. The quit key gives 0 here, not 11.
        std::uint16_t code;
        std::vector<std::uint8_t> request;
        std::vector<std::uint8_t> end;
    } cases[] = {
        {501, Test(0x1010, 0x1000, 7, 6, 4, 2, 0, 0), Words({0, 0})},
        {506, Compare(0x1010, 0x1000, 4, 2, 0, 0), Words({0, 0})},
        {507, Bytes().u64(0x1010).u64(0x1000).u32(7).u32(4).u32(0).u32(2).u64(0).u32(0).b, Words({0})},
        {508, Bytes().u64(0x1010).u64(0x1000).u32(6).u32(7).u32(0).u32(2).u64(0).u32(0).b, Words({0})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(c.code, c.request).payload, Words({12})) << c.code;
        // A pass that moves nothing must still look at the key, otherwise the command would never
        // end and the next Next would wait in vain.
        Send(527);
        EXPECT_EQ(host_.Next(c.code).payload, c.end) << c.code;
        EXPECT_EQ(Ask(511).payload.size(), 423u) << c.code;   // the thread takes commands again
    }
    EXPECT_EQ(Bar0(0x1000), 0u);
}

TEST_F(HostModule, ScansAnswerFromTheTree)
{
    // 513 answers twice: the records under the scan's code, then the same bytes under 513 with a
    // result word in front.
    Send(513);
    const Got records = host_.Next(HOST_CMD_CONFIG_SCAN);
    // A count, then 304 bytes for each of the two functions, which is 76 words.
    ASSERT_EQ(records.payload.size(), 4u + 2 * 304u);
    EXPECT_EQ(records.Word(0), 2u);
    EXPECT_EQ(records.Word(1), 0u);        // marker
    EXPECT_EQ(records.Word(2), 0u);        // bus
    EXPECT_EQ(records.Word(3), 2u);        // device
    EXPECT_EQ(records.Word(5), 0x12348086u);
    // The register is shown raw, with bit 0 set for I/O, so 2000h reads as 2001h.
    EXPECT_EQ(records.Word(11), 0x2001u);  // BAR 1 (I/O) ...
    EXPECT_EQ(records.Word(12), 0x100u);   // ... and its size from the resource file
    // Skips the count and the 76 words of the first record. Word 2 of a record is its device
    // number.
    EXPECT_EQ(records.Word(1 + 76 + 2), 3u);   // second function: device 3
    const Got again = host_.Next(513);
    EXPECT_EQ(again.payload, Bytes().u32(0).raw(records.payload).b);

    auto config = tree_.Config(0, 2, 0);
    config[0x100] = 0x01;
    config[0xFFF] = 0x7E;
    tree_.WriteConfig(0, 2, 0, config);
    const Got ext = Ask(HOST_CMD_CONFIG_112, Words({0, 0, 2, 0}));
    ASSERT_EQ(ext.payload.size(), 16u + 4864u);
    EXPECT_EQ(ext.Word(2), 2u);
    EXPECT_EQ(ext.payload[16], 0x01);
    // The data starts at configuration offset 100h, so offset FFFh is EFFh bytes into it, behind
    // the 16-byte head.
    EXPECT_EQ(ext.payload[16 + 0xEFF], 0x7E);
    // A function that is not in the tree is answered with a single 0 word.
    EXPECT_EQ(Ask(HOST_CMD_CONFIG_112, Words({0, 0, 9, 0})).payload, Words({0}));
}

TEST_F(HostModule, ADeviceThatGoesAwayEndsItsCommandWithAFailure)
{
    // A command list runs until the quit key; the BAR under its mapping is
    // cut short. Nobody counts its accesses (the passes run fast).
    module_->HostCommandThread()->Driver()->onAccess = nullptr;
    // One descriptor with repeat 0, reading four units at 5000h without end.
    const auto list = Bytes().u32(1).u32(0).u32(0)
        .u64(0x5000).u64(0x500F).u32(4).u32(0).u32(6).u32(0).u64(0).u32(0).u32(0).b;
    Send(551, list);
    EXPECT_EQ(host_.Next(551).payload, Words({12}));
    EXPECT_EQ(host_.Next(551).payload, Words({12}));
    const std::string bar = tree_.Folder(0, 2, 0) + "resource0";
    // Touching a mapped page past the end of its file raises SIGBUS. The running command has to
    // turn that into result 1 instead of ending the process.
    ASSERT_EQ(::truncate(bar.c_str(), 0), 0);
    EXPECT_EQ(host_.Next(551).payload, Words({1}));
    // The module goes on: the status record, and the same BAR refused at once.
    EXPECT_EQ(Ask(511).payload.size(), 423u);
    // The file is now shorter than the BAR's range, so the fill fails before it moves anything.
    EXPECT_EQ(Ask(504, Fill(0x1000, 0x100F, 4, 2, 0x1000)).payload, Words({1}));

    // A page is shown, then the whole function goes: the next page fails.
    const Got page = Ask(503, Words({static_cast<std::uint32_t>(kModuleIoBar), 0, 4, 0, 2, 16}));   // its I/O BAR
    ASSERT_EQ(page.Word(0), 0u);
    ASSERT_EQ(std::system(("rm -rf '" + tree_.Folder(0, 2, 0) + "'").c_str()), 0);
    Send(525);
    // The command was waiting for a key when the function went, so the failure shows on the next
    // page it reads.
    EXPECT_EQ(host_.Next(503).payload, Words({1}));
    EXPECT_EQ(Ask(571, Words({0, 2, 0, 0, 0x3F})).payload, Words({1}));
    // Without a configuration file there is no capability to find, and the answer is the same as
    // for a function that lacks one.
    EXPECT_EQ(Ask(575, Words({0, 2, 0, 1})).Text(kTextOffset), kTextNoLinkControl);
    // The scan lists only the function that is left.
    Send(HOST_CMD_CONFIG_SCAN);
    const Got records = host_.Next(HOST_CMD_CONFIG_SCAN);
    EXPECT_EQ(records.Word(0), 1u);
    EXPECT_EQ(records.Word(3), 3u);   // device 3
}

TEST_F(HostModule, ShortRequestsAreRefused)
{
    const std::uint16_t codes[] = {501, 502, 503, 504, 505, 506, 507, 508, 512, 534, 535, 551, 570, 571, 572, 575, 112};
    for (const std::uint16_t code : codes) {
        ClearAccesses();
        // Eight bytes, enough for an address but less than each of these requests needs.
        const Got got = Ask(code, Words({0x1000, 0}));
        // 112 has no refusal text. It answers a short request with 0, as it does for a missing
        // function.
        if (code == 112) {
            EXPECT_EQ(got.payload, Words({0})) << code;
            continue;
        }
        EXPECT_EQ(got.Word(0), 10u) << code;
        EXPECT_EQ(got.Text(kTextOffset), "ERROR: Request too short!") << code;
        // The length is checked before the bus is touched, reads included.
        EXPECT_TRUE(Accesses().empty()) << code;
    }
    EXPECT_EQ(Bar0(0x1000), 0u);
}

} // namespace
} // namespace pontalis

namespace pontalis {
namespace {

// The module stops while a command waits for its key (TearDown): both
// threads end, nothing is left waiting.
TEST_F(HostModule, StopDuringAKeyWaitEndsCleanly)
{
    // The page is out and no quit key follows, so the command is still open when TearDown posts
    // its quit message.
    const Got page = Ask(503, Words({0x1000, 0, 4, 0, 6, 16}));
    EXPECT_EQ(page.Word(0), 0u);
    EXPECT_EQ(module_->CommandThread()->GetState(), sim::CmdThreadState::WaitingForKey);
}

} // namespace
} // namespace pontalis
