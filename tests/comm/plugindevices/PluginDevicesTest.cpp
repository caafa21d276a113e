// Plug-in boards as the dispatcher loads them: the real 25x simulator from
// the build's program folder, and stand-in libraries for the refusals.
#include "app/PluginVersionCheck.h"
#include "comm/CommDispatcher.h"
#include "comm/Message.h"

#include "comm/peer/BusRecorder.h"
#include "comm/FirmwareImageWriter.h"

#include "platform/DynamicLibrary.h"
#include "platform/Socket.h"
#include "support/FreePort.h"
#include "support/PrivateSimulatorPorts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWait = 20000;   // the simulator starts its modules; CI may be loaded

using qbtest::FreeUdpPort;

// The main frame's side as the program has it: the plug-in check of the
// shipped firmware, with its warnings recorded instead of shown.
class PluginHost : public ICommDispatcherHost {
public:
    bool OnDeviceMessage(CMessage* message) override
    {
        replies.emplace_back(message);
        return true;
    }
    int CheckPluginVersions(const HwInfo_T& record, int advise, int) override
    {
        ++checks;
        checked = record;
        const app::PluginCheckOutcome outcome = app::EvaluatePluginVersions(record, firmwareFolder, advise != 0);
        if (!outcome.result)
            warnings.push_back(outcome.caption + "|" + outcome.text);
        return outcome.result;
    }
    int AskSimulatorSettings() override { return 1; }   // PCI
    ConnectSheetResult RunConnectSheet(const std::string&, int) override
    {
        ++sheetRuns;
        seen.clear();
        if (!dispatcher)
            return {};
        dispatcher->Facade().GetDeviceList(seen);   // the scan has ended
        for (const auto& e : seen)
            if (chooseSimulator && e->GetName() == "Simulator")
                return {true, e->GetId()};
        return {};
    }

    std::string firmwareFolder;
    CCommDispatcher* dispatcher = nullptr;
    bool chooseSimulator = false;
    int checks = 0;
    int sheetRuns = 0;
    HwInfo_T checked{};
    std::vector<std::string> warnings;
    std::vector<std::unique_ptr<CMessage>> replies;
    std::vector<std::unique_ptr<CScanInfo>> seen;   // the device table when the sheet ran
};

class PluginDevicesTest : public ::testing::Test {
protected:
    PluginDevicesTest()
    {
        folder = std::filesystem::temp_directory_path() /
                 ("qb_plugins_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Firmware");
        comm.keepAliveMs = 60000;
        comm.linkLostMs = 60000;
        comm.scanTimeoutMs = 200;
        comm.discoveryScope = 0;
        comm.discoveryReplyPort = FreeUdpPort();
        comm.discoveryRequestPort = FreeUdpPort();
        comm.bus = &recorder.Bus();
        config.deviceListPath = (folder / "quorbitcomm.ini").string();
        config.pontalisFolder = (folder / "Pontalis").string() + "/";
        host.firmwareFolder = (folder / "Firmware").string() + "/";
        for (const char* name : {"QB_FAKE_PLUGIN_NULL", "QB_FAKE_PLUGIN_KIND", "QB_FAKE_PLUGIN_VERSION"})
            ::unsetenv(name);
    }
    ~PluginDevicesTest() override
    {
        dispatcher.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void ShipMainImage(std::uint32_t load, std::uint16_t major, std::uint16_t minor)
    {
        ASSERT_TRUE(qbfw::WriteImage(host.firmwareFolder + "PXA25X/Halvarex25x.nb0", qbfw::BuildCeImage(load, major, minor)));
    }

    void Start(const std::string& simulatorFolder)
    {
        config.simulatorFolder = simulatorFolder;
        dispatcher = std::make_unique<CCommDispatcher>(comm, config);
        host.dispatcher = dispatcher.get();
        sheetRunsAtStart = host.sheetRuns;
        dispatcher->Init(&host);
    }

    // The program's plug-ins and firmware as the build ships them; the
    // connect sheet chooses the simulator after the first scan.
    void StartShippedPluginsChoosingTheSimulator()
    {
        host.firmwareFolder = QB_TEST_PROGRAM_DIR "/Firmware/";
        config.pontalisFolder = QB_TEST_PROGRAM_DIR "/Pontalis/";
        host.chooseSimulator = true;
        Start(QB_TEST_PROGRAM_DIR "/Simulator/");
    }

    // The device table after the first scan.
    const std::vector<std::unique_ptr<CScanInfo>>& Entries()
    {
        EXPECT_TRUE(recorder.WaitFor([&](const auto&) { return host.sheetRuns > sheetRunsAtStart; }, kWait));
        return host.seen;
    }

    // Waits until the board's information record has come back.
    bool WaitForBoardInfo()
    {
        return recorder.WaitFor(
            [&](const auto&) {
                for (const auto& r : host.replies)
                    if (r->GetCommand() == HOST_CMD_BOARD_INFO)
                        return true;
                return false;
            },
            kWait);
    }

    static int LiveFakeObjects()
    {
        plat::DynamicLibrary lib;
        if (!lib.Load(QB_FAKE_PROGRAM_DIR "/good/Simulator/bin/libhalvarexsim25x.so"))
            return -1;
        auto live = lib.Function<int (*)()>("QbFakePluginLiveObjects");
        return live ? live() : -1;
    }

    qbtest::PrivateSimulatorPorts ports;   // the real simulator and its entry on free ports
    std::filesystem::path folder;
    qbtest::BusRecorder recorder;
    CommConfig comm;
    CommDispatcherConfig config;
    PluginHost host;
    int sheetRunsAtStart = 0;
    std::unique_ptr<CCommDispatcher> dispatcher;
};

TEST_F(PluginDevicesTest, RealSimulatorConnectsIdentifiesAndAnswers)
{
    host.firmwareFolder = QB_TEST_PROGRAM_DIR "/Firmware/";
    config.pontalisFolder = QB_TEST_PROGRAM_DIR "/Pontalis/";
    host.chooseSimulator = true;
    Start(QB_TEST_PROGRAM_DIR "/Simulator/");

    EXPECT_TRUE(host.warnings.empty());
    ASSERT_TRUE(dispatcher->IsSimulatorLoaded(CCommDispatcher::kSimulator25x));
    EXPECT_TRUE(dispatcher->IsSimulatorLoaded(CCommDispatcher::kSimulator27x));   // both generations ship
    EXPECT_TRUE(dispatcher->IsPontalisLoaded());                                   // and the host exerciser
    EXPECT_EQ(host.checks, 3);   // each library's record at its load
    EXPECT_EQ(host.checked.kind, 112u);
    EXPECT_EQ(host.checked.productType, 0);   // the one loaded last: the host exerciser
    EXPECT_EQ(host.checked.capabilityFlags, kHwCapHostExerciser);

    const auto& list = Entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->GetName(), "Host Exerciser");
    EXPECT_EQ(list[1]->GetSerialNumber(), 2u);
    EXPECT_EQ(list[0]->GetName(), "Simulator");
    EXPECT_EQ(list[0]->GetSerialNumber(), 1u);
    EXPECT_EQ(list[0]->GetIpAddress(), plat::kLoopback);
    EXPECT_EQ(list[0]->GetPort(), ports.hostLink);   // the port the simulator takes
    EXPECT_TRUE(list[0]->IsFixed());
    const std::uint16_t id = list[0]->GetId();

    // The first scan ends, the sheet picks the simulator: started, connected, identified.
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return recorder.CountId(kMsgIdentityConfirmed) > 0; }, kWait));
    EXPECT_EQ(recorder.FirstOf(kMsgIdentityConfirmed)->wParam, id);
    EXPECT_EQ(recorder.CountId(kMsgConnectFailed), 0u);
    EXPECT_TRUE(dispatcher->IsSimulatorConnected());
    EXPECT_EQ(dispatcher->GetCurrentIdentity().GetSerialNumber(), 1u);

    CMessage* request = new CMessage(HOST_CMD_GET_BOARD_INFO, 0, 0);
    ASSERT_TRUE(dispatcher->SendMessage(&request));
    ASSERT_TRUE(WaitForBoardInfo());
    for (const auto& r : host.replies) {
        if (r->GetCommand() != HOST_CMD_BOARD_INFO)
            continue;
        HwInfo_T record{};
        ASSERT_TRUE(ReadHwInfo(r->GetPayload(), r->GetPayloadLength(), record));
        EXPECT_EQ(record.kind, 112u);
    }

    EXPECT_TRUE(dispatcher->Disconnect(true));
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return recorder.CountId(kMsgDisconnected) > 0; }, kWait));
    EXPECT_FALSE(dispatcher->IsSimulatorConnected());
    // Stopped: nothing listens on the simulator's port any more.
    plat::Socket probe = plat::Socket::ConnectTcp(plat::kLoopback, ports.hostLink, 2000);
    EXPECT_FALSE(probe.IsValid());
}

TEST_F(PluginDevicesTest, RebootOfTheSimulatorLosesTheLinkAndTheIdentityIsRestored)
{
    // A real loss and restore: the board's reboot command drops the host,
    // the link reconnects on its period and the identity check confirms
    // the same board, which then answers again.
    comm.reconnectMs = 300;
    config.identityTimeoutMs = 5000;
    host.firmwareFolder = QB_TEST_PROGRAM_DIR "/Firmware/";
    config.pontalisFolder = QB_TEST_PROGRAM_DIR "/Pontalis/";
    host.chooseSimulator = true;
    Start(QB_TEST_PROGRAM_DIR "/Simulator/");
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return recorder.CountId(kMsgIdentityConfirmed) > 0; }, kWait));
    const std::uint16_t id = dispatcher->GetCurrentDevice();

    CMessage* reboot = new CMessage(HOST_CMD_REBOOT, 0, 0);
    ASSERT_TRUE(dispatcher->SendMessage(&reboot));
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return recorder.CountId(kMsgLinkLost) > 0; }, kWait));
    EXPECT_EQ(recorder.FirstOf(kMsgLinkLost)->wParam, id);
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return recorder.CountId(kMsgIdentityRestored) > 0; }, kWait));
    EXPECT_EQ(recorder.FirstOf(kMsgIdentityRestored)->wParam, id);
    EXPECT_LT(recorder.FirstOf(kMsgLinkLost)->tick, recorder.FirstOf(kMsgIdentityRestored)->tick);
    EXPECT_EQ(recorder.CountId(kMsgReconnectFailed), 0u);
    EXPECT_EQ(recorder.CountId(kMsgConnectFailed), 0u);
    EXPECT_EQ(dispatcher->GetCurrentDevice(), id);
    EXPECT_EQ(dispatcher->GetCurrentIdentity().GetSerialNumber(), 1u);

    host.replies.clear();
    CMessage* request = new CMessage(HOST_CMD_GET_BOARD_INFO, 0, 0);
    ASSERT_TRUE(dispatcher->SendMessage(&request));
    EXPECT_TRUE(WaitForBoardInfo());
    EXPECT_TRUE(dispatcher->Disconnect(true));
}

// An unprivileged local process (uid 65534 when the tests run as root, else
// a second process) spins on connect() to the simulator's port from before
// the program starts it, as a process racing the program would, and then
// waits for anything the board sends. Raw system calls only: it runs in a
// child forked from a process with threads. Exit code 0: it connected, got
// nothing and was closed; 1 it got bytes; 2 it could not give up root;
// 3 it never connected; 4 it was not closed.
int RacingIntruder(std::uint16_t port, int goFd)
{
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return 2;
    char go = 0;
    if (::read(goFd, &go, 1) != 1)
        return 3;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int fd = -1;
    for (int attempt = 0; attempt < 200000; ++attempt) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return 3;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            break;
        ::close(fd);
        fd = -1;
        ::usleep(100);
    }
    if (fd < 0)
        return 3;
    // What a curious process asks first: the board's identity.
    const unsigned char identify[8] = {HOST_CMD_IDENTIFY & 0xFF, HOST_CMD_IDENTIFY >> 8, 0, 0, 0, 0, 0, 0};
    (void)::send(fd, identify, sizeof identify, MSG_NOSIGNAL);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kWait) != 1)
            return 4;
        char buffer[256];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0)
            return 1;
        return 0;   // closed (or reset) without a byte
    }
}

TEST_F(PluginDevicesTest, AProcessRacingTheProgramToTheSimulatorsPortIsNotServed)
{
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        ::_exit(RacingIntruder(ports.hostLink, go[0]));
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "g", 1), 1);   // spinning before the program starts the board
    ::close(go[1]);

    StartShippedPluginsChoosingTheSimulator();
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return recorder.CountId(kMsgIdentityConfirmed) > 0; }, kWait));
    EXPECT_EQ(recorder.CountId(kMsgConnectFailed), 0u);
    CMessage* request = new CMessage(HOST_CMD_GET_BOARD_INFO, 0, 0);
    ASSERT_TRUE(dispatcher->SendMessage(&request));
    EXPECT_TRUE(WaitForBoardInfo());

    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 served, 2 no second user, 3 never connected, 4 not closed";
    EXPECT_TRUE(dispatcher->Disconnect(true));
}

// Another program holds the simulator's port: the simulator cannot listen,
// and the status log and the device's entry (which the connect sheet
// shows) say so and what to do, besides "Connection Failed".
TEST_F(PluginDevicesTest, APortTakenByAnotherProgramIsNamedAsTheReason)
{
    plat::Socket squatter = plat::Socket::ListenTcp(plat::kLoopback, ports.hostLink, 1);
    ASSERT_TRUE(squatter.IsValid());
    StartShippedPluginsChoosingTheSimulator();
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return recorder.CountId(kMsgCommErrorText) > 0; }, kWait));
    ASSERT_EQ(recorder.CountId(kMsgConnectFailed), 1u);
    const std::string port = std::to_string(ports.hostLink);
    const std::string expected = "Simulator: cannot listen on 127.0.0.1:" + port +
                                 ": Address already in use. Another program uses port " + port +
                                 ": close it and connect again.";
    const std::vector<qbtest::PostedMessage> posted = recorder.Messages();
    std::size_t failed = posted.size(), reason = posted.size();
    for (std::size_t i = 0; i < posted.size(); ++i) {
        if (posted[i].id == kMsgConnectFailed && failed == posted.size())
            failed = i;
        if (posted[i].id == kMsgCommErrorText && reason == posted.size())
            reason = i;
    }
    ASSERT_LT(reason, posted.size());
    EXPECT_EQ(posted[reason].text, expected);
    EXPECT_LT(failed, reason);   // the reason follows the failure line
    const auto& list = Entries();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(dispatcher->Facade().GetConnectFailure(list[0]->GetId()), expected);
    EXPECT_FALSE(dispatcher->IsSimulatorConnected());
}

struct RefusalCase {
    const char* name;
    const char* kind;          // reported by the plug-in
    const char* version;
    bool shipImage;
    std::uint32_t imageLoad;   // load address the shipped image is built for
    bool accepted;
    const char* text;          // %s: the main image's path
};

TEST_F(PluginDevicesTest, PluginCheckAcceptsOnlyTheShippedVersion)
{
    const std::uint32_t main25x = 0x8008D000u;
    const char* incompatible = "The simulator is not compatible with this version of Quorbit.\n\nPlease reinstall Quorbit.";
    const RefusalCase cases[] = {
        {"matching version", "112", "4.17", true, main25x, true, ""},
        {"version mismatch", "112", "4.16", true, main25x, false, incompatible},
        {"minor matches, major not", "112", "5.17", true, main25x, false, incompatible},
        {"missing main image", "112", "4.17", false, main25x, false,
         "An error occurred while verifying the simulator version!\n\nThe following firmware image file is missing:\n\n%s\n"
         "The installation of Quorbit is invalid.\nPlease reinstall Quorbit."},
        {"unreadable main image", "112", "4.17", true, 0x80100000u, false,
         "An error occurred while verifying the simulator version!\n\nThe following firmware image file is invalid:\n\n%s\n"
         "The installation of Quorbit is invalid.\nPlease reinstall Quorbit."},
        {"kind 111", "111", "4.17", true, main25x, false, incompatible},
        {"kind 113", "113", "4.17", true, main25x, false, incompatible},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher.reset();
        host.warnings.clear();
        std::filesystem::remove_all(folder / "Firmware");
        if (c.shipImage)
            ShipMainImage(c.imageLoad, 4, 17);
        ::setenv("QB_FAKE_PLUGIN_KIND", c.kind, 1);
        ::setenv("QB_FAKE_PLUGIN_VERSION", c.version, 1);
        Start(QB_FAKE_PROGRAM_DIR "/good/Simulator/");

        EXPECT_EQ(dispatcher->IsSimulatorLoaded(CCommDispatcher::kSimulator25x), c.accepted);
        EXPECT_EQ(LiveFakeObjects(), c.accepted ? 1 : 0);   // a refused object is deleted at once
        EXPECT_EQ(Entries().size(), c.accepted ? 1u : 0u);   // the "Simulator" entry
        if (c.accepted) {
            EXPECT_TRUE(host.warnings.empty());
            continue;
        }
        ASSERT_EQ(host.warnings.size(), 1u);
        char text[1024];
        std::snprintf(text, sizeof text, c.text, (host.firmwareFolder + "PXA25X/Halvarex25x.nb0").c_str());
        EXPECT_EQ(host.warnings[0], std::string("Halvarex Simulator Warning|") + text);
        EXPECT_FALSE(dispatcher->StopSimulators());
    }
    dispatcher.reset();
    EXPECT_EQ(LiveFakeObjects(), 0);
}

TEST_F(PluginDevicesTest, BrokenLibrariesUnloadSilently)
{
    ShipMainImage(0x8008D000u, 4, 17);
    struct Case {
        const char* name;
        std::string folder;
        bool nullObject;
    };
    const Case cases[] = {
        {"missing library", (folder / "nothing").string() + "/", false},
        {"missing export", QB_FAKE_PROGRAM_DIR "/noexport/Simulator/", false},
        {"null object", QB_FAKE_PROGRAM_DIR "/good/Simulator/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher.reset();
        host.checks = 0;
        if (c.nullObject)
            ::setenv("QB_FAKE_PLUGIN_NULL", "1", 1);
        Start(c.folder);
        ::unsetenv("QB_FAKE_PLUGIN_NULL");
        EXPECT_FALSE(dispatcher->IsSimulatorLoaded(CCommDispatcher::kSimulator25x));
        EXPECT_EQ(host.checks, 0);
        EXPECT_TRUE(host.warnings.empty());
        EXPECT_TRUE(Entries().empty());
        EXPECT_FALSE(dispatcher->StopSimulators());
        EXPECT_FALSE(dispatcher->StartSimulator(1));
    }
}

TEST_F(PluginDevicesTest, PluginRecordOutsideTheProductTypesIsAnInvalidInstallation)
{
    HwInfo_T record = MakePluginHwInfo();
    record.kind = 112;
    record.productType = 9;
    const app::PluginCheckOutcome outcome = app::EvaluatePluginVersions(record, host.firmwareFolder, true);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.imageTable, nullptr);
    EXPECT_EQ(outcome.text, "An error occurred while verifying the simulator version!\n\n"
                            "The installation of Quorbit is invalid.\nPlease reinstall Quorbit.");
    record.productType = 0;
    record.capabilityFlags = kHwCapHostExerciser;
    record.kind = 111;
    const app::PluginCheckOutcome exerciser = app::EvaluatePluginVersions(record, host.firmwareFolder, false);
    EXPECT_EQ(exerciser.caption, "Host Exerciser Warning");
    EXPECT_EQ(exerciser.text, "The host exerciser is not compatible with this version of Quorbit.\n\n");
}

} // namespace
