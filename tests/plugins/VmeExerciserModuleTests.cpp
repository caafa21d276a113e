// The simulated VME exerciser on a dispatcher of its own, with recording
// stand-ins for the host link, the analyzer and the protocol checker, and
// the recording register model on the command thread's DMA channel: the
// bridge flag told at start, the bridge set-up through that model, and the
// settings commands as the bridge and the status record keep them.

#include "AnalyzerTestSupport.h"
#include "ExerciserTestSupport.h"
#include "VmeTestSupport.h"

#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/simulator/VmeExerciser.h"

#include "comm/DeviceCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace exrtest;
using vmetest::RecordingVmeReg;

class VmeModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = simtest::MakeDataFolder();
        SetStartParameters(3, false, folder_.c_str(), folder_.c_str(), folder_.c_str());
        CBusModeRegisters::Instance().Initialise(3);
        CBoardState::Instance().RefreshBusMode();
        CExerciserCmdThread::SetUserInputFlag(1);
        ASSERT_TRUE(host_.Create() && host_.Start());
        ASSERT_TRUE(analyzer_.Create() && analyzer_.Start());
        ASSERT_TRUE(checker_.Create() && checker_.Start());
        exerciser_ = std::make_unique<CVmeExerciser>(&dispatcher_, 2, 6);
        ASSERT_TRUE(exerciser_->Create());
        auto reg = std::make_unique<RecordingVmeReg>(exerciser_->Hardware(), 0);
        reg_ = reg.get();
        ASSERT_TRUE(exerciser_->VmeCommandThread()->Dma0()->Init(std::move(reg), 2));
        ASSERT_TRUE(exerciser_->Start());
    }
    void TearDown() override
    {
        exerciser_->PostThread(WM_QUIT);
        exerciser_->Stop(20000);
        exerciser_.reset();
        host_.Quit();
        analyzer_.Quit();
        checker_.Quit();
    }
    Got Ask(std::uint16_t command, const std::vector<std::uint8_t>& payload = {})
    {
        host_.Send(command, payload);
        return host_.Next(command);
    }

    CMessageHeap heap_;
    CMsgDispatcher dispatcher_;
    Recorder host_{&dispatcher_, kModuleHostLink};
    Recorder analyzer_{&dispatcher_, kModuleAnalyzer};
    Recorder checker_{&dispatcher_, kModuleChecker};
    std::unique_ptr<CVmeExerciser> exerciser_;
    RecordingVmeReg* reg_ = nullptr;
    std::string folder_;
};

TEST_F(VmeModule, StartTellsTheBridgeFlagAndSetsUpTheBridge)
{
    EXPECT_EQ(analyzer_.Next(HOST_CMD_TRACE_311).payload, Words({1}));
    EXPECT_EQ(checker_.Next(HOST_CMD_PCHK_409).payload, Words({1}));
    EXPECT_STREQ(exerciser_->GetName(), "VME ExerciserThread");
    EXPECT_STREQ(exerciser_->CommandThread()->GetName(), "VME ExerciserCmdThread");
    // The set-up: its first writes, the ROM signature, the 256 window clears.
    const auto writes = reg_->Writes();
    ASSERT_GE(writes.size(), 30u + 13 + 512);
    EXPECT_EQ(writes[0], (vmetest::BridgeWrite{0x68, 0}));
    EXPECT_EQ(writes[1], (vmetest::BridgeWrite{0x04, 7}));
    EXPECT_EQ(writes[30], (vmetest::BridgeWrite{0x80000 + 0x1F, 'C'}));
    EXPECT_EQ(writes[31], (vmetest::BridgeWrite{0x80000 + 0x23, 'R'}));
    EXPECT_EQ(writes[43], (vmetest::BridgeWrite{0x5C, 0}));
    EXPECT_EQ(writes[43 + 511], (vmetest::BridgeWrite{0x60, 0}));
    EXPECT_EQ(writes[43 + 510], (vmetest::BridgeWrite{0x5C, 255}));
}

TEST_F(VmeModule, SettingsReachTheBridgeAndTheStatusRecord)
{
    analyzer_.Next(HOST_CMD_TRACE_311);
    reg_->Clear();
    EXPECT_EQ(Ask(514, Words({1, 2, 4, 1})).payload, Words({0, 1, 2, 4, 1}));
    EXPECT_EQ(reg_->Last(0x70) & 0x3F, 0x01u | 0x20 | 0x0C);
    EXPECT_EQ((reg_->Last(0x140) >> 8) & 0x1F, 0x10u);
    EXPECT_EQ(exerciser_->VmeCommandThread()->TransferMode(), 2u);
    EXPECT_EQ(Ask(564, Words({0, 5})).payload, Words({0, 0, 5}));
    EXPECT_NE(reg_->Last(0x70) & (1u << 9), 0u);
    EXPECT_EQ((reg_->Last(0x70) >> 16) & 0xFF, 5u);
    const auto window = Words({1, 0x30000000, 0, 0x100000, 0, 0, 1, 0});
    Got g = Ask(512, window);
    EXPECT_EQ(g.Word(0), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(g.payload.begin() + 4, g.payload.end()), window);
    EXPECT_EQ(reg_->Last(0x84) & 0xFFFF, 0x4004u);
    EXPECT_EQ(reg_->Last(0x8C) & 0xFFFF, 0x80FFu);
    EXPECT_EQ(reg_->Last(0x90), 0u);
    // 533 resets the VME system: bits 8 and 9 of 0x64, no reply.
    host_.Send(533, {});
    EXPECT_EQ(Ask(HOST_CMD_EXER_ABORT).payload.size(), 0u);
    // The reset runs on the command thread, the abort's reply comes from
    // the exerciser's: the reply does not wait for the reset's writes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(simtest::kReplyWait);
    while ((reg_->Last(0x64) & 0x300u) != 0x300u && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(reg_->Last(0x64) & 0x300u, 0x300u);
    for (const Got& u : host_.All())
        EXPECT_NE(u.command, 533);

    const Got info = Ask(HOST_CMD_EXER_GET_INFO);
    ASSERT_EQ(info.payload.size(), 423u);
    EXPECT_EQ(Le32(info.payload, 0), 2u);
    EXPECT_EQ(Le32(info.payload, 8), 2u);   // engine 1: done
    EXPECT_EQ(Le32(info.payload, 32), 3u);
    EXPECT_EQ(Le32(info.payload, 40), 2u);
    EXPECT_EQ(Le32(info.payload, 64), 3u);
    EXPECT_EQ(Le32(info.payload, 150 + 8), 4u); // block A: the options
    EXPECT_EQ(Le32(info.payload, 166 + 4), 5u); // block B
    EXPECT_EQ(Le32(info.payload, 338 + 4), 0x30000000u); // block C
    EXPECT_EQ(Le32(info.payload, 419), 1u);
}

// pm and pd: master transfers of the exerciser hardware on its own PCI bus
// with the bus commands of the request, not VME cycles.
TEST_F(VmeModule, PciSideTransfersUseTheRequestsBusCommands)
{
    analyzer_.Next(HOST_CMD_TRACE_311);
    const auto at = [&](std::uint64_t address) {
        std::vector<vmetest::MasterTransfer> out;
        for (const auto& m : reg_->Transfers())
            if (m.t.busAddress == address)
                out.push_back(m);
        return out;
    };
    // pm 12345673 m 4 rb wb: {address, size, read 14, write 15}.
    reg_->Clear();
    Got g = Ask(566, Words({0x12345673, 0, 4, 14, 15}));
    ASSERT_EQ(g.payload.size(), 24u);
    EXPECT_EQ(std::vector<std::uint8_t>(g.payload.begin(), g.payload.begin() + 20), Words({0, 0x12345670, 0, 4, 4}));
    auto t = at(0x12345670);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].t.command, 14u);
    EXPECT_EQ(t[0].t.length, 4u);
    // A new value goes out with the write command and is read back.
    host_.Send(529, Words({0xA1B2C3D4, 0}));
    g = host_.Next(566);
    EXPECT_EQ(g.Word(5), 0xA1B2C3D4u);
    t = at(0x12345670);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].t.command, 15u);
    EXPECT_EQ(t[1].word, 0xA1B2C3D4u);
    EXPECT_EQ(t[2].t.command, 14u);
    // Go to: aligned to the data size.
    host_.Send(528, Words({0x12345687, 0}));
    EXPECT_EQ(host_.Next(566).Word(1), 0x12345684u);
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(566).payload, Words({11}));

    // A configuration read (10) keeps its address as it is.
    reg_->Clear();
    g = Ask(566, Words({0x00080013, 0, 4, 10, 11}));
    EXPECT_EQ(g.Word(1), 0x00080013u);
    t = at(0x00080013);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].t.command, 10u);
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(566).payload, Words({11}));

    // pd 12340000 m 4 8 rb 1234001f: {address, size, burst 8, read 14, length 0x20}.
    reg_->Clear();
    g = Ask(567, Words({0x12340000, 0, 4, 8, 14, 0x20}));
    ASSERT_EQ(g.payload.size(), 24u + 0x20);
    EXPECT_EQ(std::vector<std::uint8_t>(g.payload.begin(), g.payload.begin() + 24),
              Words({0, 0x12340000, 0, 4, 0, 0x20}));
    t = at(0x12340000);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].t.command, 14u);
    EXPECT_EQ(t[0].t.length, 0x20u);
    EXPECT_EQ(t[0].t.burst, 8u);
    EXPECT_EQ(t[0].t.dataSize, 4u);
    host_.Send(526, {});
    EXPECT_EQ(host_.Next(567).Word(1), 0x12340000u - 0x20);
    host_.Send(527, {});
    EXPECT_EQ(host_.Next(567).payload, Words({11}));
    // No VME cycle went out: the window registers were not written.
    for (const auto& w : reg_->Writes())
        EXPECT_NE(w.offset, 0x60u);
}

} // namespace
