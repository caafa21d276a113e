/*
 * Loads the plug-in library once per process, then gives each test its own port, data folder and
 * client connection. A test calls StartBoard first, which starts the simulator and returns once
 * the exerciser answers and the line has gone quiet. From then on an abort request serves as a
 * marker: its reply shows that the board is still responding, and whatever was received ahead of
 * it is handed back to the test. The cut sweep uses that marker after each shortened request.
 */
#pragma once
// The simulated exerciser over the wire: the real 25x plug-in library on a
// private port (QB_SIM_TCP_PORT), driven by the host link client.

#include "AnalyzerTestSupport.h"
#include "SimTestSupport.h"

#include "plugins/ISimInterface.h"
#include "plugins/framework/PortOverrides.h"
#include "tools/simdata/ScanFiles.h"

#include "comm/DeviceCommands.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace exerwire {

using plughost::ReceivedMessage;
using simtest::Le32;

inline const std::string kLibraryPath = QB_TEST_PROGRAM_DIR "/Simulator/bin/libhalvarexsim25x.so";
inline constexpr std::size_t kCarrierKindOffset = 140;

inline plat::DynamicLibrary& Library()
{
    // Never deleted, so the plug-in stays loaded until the process ends. The two folders are put
    // in the environment before the load, so that code in the library finds them from its first
    // moment.
    static plat::DynamicLibrary* library = [] {
        static const std::string runtime = simtest::MakeTempFolder();
        static const std::string config = simtest::MakeTempFolder();
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        auto* lib = new plat::DynamicLibrary;
        lib->Load(kLibraryPath);
        return lib;
    }();
    return *library;
}

inline std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

class ExerciserWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The load result is checked here, since Library returns the object even when loading
        // failed.
        ASSERT_TRUE(Library().IsLoaded()) << Library().Error();
        port_ = simtest::FreeTcpPort();
        // Has to be set before StartBoard, which connects the client to this same port.
        env_ = std::make_unique<simtest::ScopedEnv>(sim::kTcpPortVariable, std::to_string(port_));
        folder_ = simtest::MakeDataFolder();
    }
    void TearDown() override
    {
        client_.Close();
        // Null when SetUp or StartBoard failed early; TearDown runs in those cases too.
        if (sim_) {
            sim_->Stop();
            delete sim_;
        }
    }
    void StartBoard(int busType)
    {
        auto get = Library().Function<GetSimInterfaceFunction>(kGetSimInterfaceName);
        ASSERT_NE(get, nullptr);
        sim_ = get(nullptr);
        ASSERT_NE(sim_, nullptr);
        std::int32_t serial = 0;
        ASSERT_EQ(sim_->Start(busType, folder_.c_str(), folder_.c_str(), folder_.c_str(), 0, &serial), 1);
        std::string error;
        // The key comes from the running simulator, so this sits after Start and before Connect.
        client_.SetLinkKey(plughost::LinkKeyOf(*sim_));
        ASSERT_TRUE(client_.Connect(port_, simtest::kReplyWait, &error)) << error;
        ASSERT_TRUE(client_.WaitReady());
        // The carrier control makes the exerciser after the analyzer: ask it until it answers.
        bool exerciser = false;
        // Each try sends a fresh abort and waits up to 200 ms, so the waits add up to about 20
        // seconds at most.
        for (int i = 0; i < 100 && !exerciser; ++i) {
            ASSERT_TRUE(client_.Send(HOST_CMD_EXER_ABORT, {}));
            ReceivedMessage m;
            exerciser = client_.WaitFor(HOST_CMD_EXER_ABORT, &m, 200);
        }
        ASSERT_TRUE(exerciser);
        ReceivedMessage late;
        // Tries that timed out may still be answered late. Reading until 100 ms pass without a
        // message clears those replies; otherwise Sync could take an old one for its own.
        while (client_.Receive(&late, 100) == plughost::ReceiveResult::Ok) {
        }
    }
    std::int32_t CarrierKind()
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(client_.Send(HOST_CMD_GET_BOARD_INFO, {}));
        ReceivedMessage m;
        EXPECT_TRUE(client_.WaitFor(HOST_CMD_BOARD_INFO, &m, simtest::kReplyWait));
        return static_cast<std::int32_t>(Le32(m.payload, kCarrierKindOffset));
    }
    // The board still answers: 523 comes back; what came before it is returned.
    std::vector<ReceivedMessage> Sync()
    {
        std::vector<ReceivedMessage> before;
        EXPECT_TRUE(client_.Send(HOST_CMD_EXER_ABORT, {}));
        for (;;) {
            ReceivedMessage m;
            // The wait is per message, so a board that keeps sending other messages keeps this
            // loop going.
            if (client_.Receive(&m, simtest::kReplyWait) != plughost::ReceiveResult::Ok) {
                ADD_FAILURE() << "the exerciser does not answer";
                return before;
            }
            if (m.command == HOST_CMD_EXER_ABORT)
                return before;
            before.push_back(m);
        }
    }

    // A request as the program sends it.
    struct FullRequest {
        std::uint16_t command;
        std::vector<std::uint8_t> payload;
    };
    // Each request cut at every length, each cut followed by the enders
    // (keys, a DMA stop) and a sync: a reply or none, and the board goes on.
    void SendCutAtEveryLength(const std::vector<FullRequest>& requests, const std::vector<std::uint16_t>& enders)
    {
        for (const FullRequest& r : requests) {
            // The bound is inclusive: an 8-byte payload is sent 9 times, with lengths 0 to 8, the
            // last being the whole request.
            for (std::size_t cut = 0; cut <= r.payload.size(); ++cut) {
                SCOPED_TRACE(testing::Message() << r.command << " cut at " << cut);
                const std::vector<std::uint8_t> part(r.payload.begin(),
                                                     r.payload.begin() + static_cast<std::ptrdiff_t>(cut));
                ASSERT_TRUE(client_.Send(r.command, part));
                for (std::uint16_t e : enders)
                    ASSERT_TRUE(client_.Send(e, {}));
                // What came before the reply is dropped, as any answer is accepted. A missing
                // reply is a non-fatal failure, so the sweep goes on to the next cut, and the
                // trace above names the one that failed.
                Sync();
            }
        }
    }

    // Owned by the fixture once StartBoard has obtained it; TearDown stops it before deleting it.
    ISimInterface* sim_ = nullptr;
    simtest::AnalyzerClient client_;
    std::uint16_t port_ = 0;
    std::string folder_;
    std::unique_ptr<simtest::ScopedEnv> env_;
};

} // namespace exerwire
