// The plug-in library as the program loads it: the export, the interface
// object, the host link port on loopback and the refusal of a second load.
// The port is a free one (simtest::PrivatePorts, through QB_SIM_TCP_PORT),
// never the fixed 24001 a program the user runs may hold; the fallback to
// 24001 is PortFromEnvironment's (BoardStateTests, PortOverrides).

#include "PluginLibraryFile.h"
#include "SimTestSupport.h"

#include "plugins/ISimInterface.h"
#include "tools/plughost/HostLinkClient.h"

#include "support/ListeningSockets.h"

#include "comm/DeviceCommands.h"

#include "platform/DynamicLibrary.h"
#include "platform/Files.h"
#include "platform/NamedLock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

const std::string kLibraryPath = QB_TEST_PROGRAM_DIR "/Simulator/bin/libhalvarexsim25x.so";

// The runtime folder this program was started with (read before main, so
// before Library() points the process at a private one): a program the user
// runs keeps its locks there.
const char* const kStartRuntimeValue = std::getenv("XDG_RUNTIME_DIR");
const std::string kStartRuntime = kStartRuntimeValue ? kStartRuntimeValue : "";

// Loaded once and kept for the process: the plug-in's threads and
// process-wide objects must never outlive its code.
plat::DynamicLibrary& Library()
{
    static plat::DynamicLibrary* library = [] {
        static const std::string runtime = simtest::MakeTempFolder();
        static const std::string config = simtest::MakeTempFolder();
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);   // the instance lock file
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);    // the settings it reads
        auto* lib = new plat::DynamicLibrary;
        lib->Load(kLibraryPath);
        return lib;
    }();
    return *library;
}

GetSimInterfaceFunction Export()
{
    return Library().Function<GetSimInterfaceFunction>(kGetSimInterfaceName);
}

using qbtest::ListeningAddresses;

TEST(PluginLibrary, ExportsOnlyGetSimInterfaceAndLinksNoQt)
{
    simtest::ExpectOnlySimInterfaceAndNoQt(kLibraryPath);
    ASSERT_TRUE(Library().IsLoaded()) << Library().Error();
    EXPECT_NE(Export(), nullptr);
    EXPECT_EQ(Library().Symbol("_ZN3sim10CSimulator5StartEiPKcS2_S2_iPi"), nullptr);
}

TEST(PluginLibrary, StartsOnLoopbackOnItsHostLinkPort)
{
    const std::uint16_t port = simtest::PrivatePorts().hostLink;
    ASSERT_NE(Export(), nullptr);
    ISimInterface* sim = Export()(nullptr);
    ASSERT_NE(sim, nullptr);
    std::uint16_t version[2] = {};
    std::int32_t kind = 0;
    EXPECT_EQ(sim->GetInfo(version, &kind), 1);
    EXPECT_EQ(version[0], 4);
    EXPECT_EQ(version[1], 17);
    EXPECT_EQ(kind, 112);

    const std::string folder = plat::FolderOf(kLibraryPath);
    std::int32_t serial = -1;
    ASSERT_EQ(sim->Start(1, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial), 1);
    EXPECT_EQ(serial, 1);
    EXPECT_EQ(ListeningAddresses(port), std::vector<std::uint32_t>{0x7F000001u});
    EXPECT_TRUE(ListeningAddresses(8000).empty());

    plughost::HostLinkClient client;
    client.SetLinkKey(plughost::LinkKeyOf(*sim));
    ASSERT_TRUE(client.Connect(port, 20000));
    ASSERT_TRUE(client.Send(HOST_CMD_IDENTIFY));
    plughost::ReceivedMessage m;
    ASSERT_TRUE(client.WaitFor(HOST_CMD_IDENTIFY, &m, 20000));
    EXPECT_EQ(plughost::HostLinkClient::Word(m, 0), 1u);

    // A second start, on this object or on another one, fails with serial 0.
    serial = -1;
    EXPECT_EQ(sim->Start(1, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial), 0);
    EXPECT_EQ(serial, 0);
    ISimInterface* second = Export()(nullptr);
    ASSERT_NE(second, nullptr);
    serial = -1;
    EXPECT_EQ(second->Start(1, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial), 0);
    EXPECT_EQ(serial, 0);
    delete second;

    client.Close();
    EXPECT_EQ(sim->Stop(), 1);
    EXPECT_TRUE(ListeningAddresses(port).empty());
    kind = 0;
    EXPECT_EQ(sim->GetInfo(version, &kind), 1);
    EXPECT_EQ(kind, 112);
    delete sim;
}

TEST(PluginLibrary, SecondLoadIsRefused)
{
    ASSERT_TRUE(Library().IsLoaded());
    // Another copy of the library in this process.
    const std::string folder = simtest::MakeTempFolder();
    const std::string copy = plat::JoinPath(folder, "libhalvarexsim25x-copy.so");
    std::filesystem::copy_file(kLibraryPath, copy);
    void* handle = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto get = reinterpret_cast<GetSimInterfaceFunction>(::dlsym(handle, kGetSimInterfaceName));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get(nullptr), nullptr);
    // The copy stays loaded: its process-wide objects live to the end.

    // And in another process.
    const std::string tool = QB_TEST_BUILD_DIR "/tools/qb-plughost";
    char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(kLibraryPath.c_str()),
                    const_cast<char*>("--info"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

// A program the user runs on the simulator: another process holding the
// library's instance lock in the runtime folder this test was started with,
// and the fixed host link port 24001 on loopback. The tests' own copy still
// loads and serves on its private port.
TEST(PluginLibrary, AProgramTheUserRunsDoesNotStopTheTestsCopy)
{
    int ready[2] = {-1, -1};
    int release[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // The user's program runs in the folder the tests were started with,
        // whatever an earlier test of this process pointed it at.
        if (kStartRuntimeValue)
            ::setenv("XDG_RUNTIME_DIR", kStartRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        plat::NamedLock lock("halvarex_sim_mutex_qb5");
        const char held = lock.TryAcquire() ? 'L' : '-';
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(24001);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const bool bound = ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                           ::listen(listener, 1) == 0;
        const char answer[2] = {held, bound ? 'P' : '-'};
        (void)!::write(ready[1], answer, 2);
        char c = 0;
        (void)!::read(release[0], &c, 1);   // until the test is done
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char answer[2] = {};
    ASSERT_EQ(::read(ready[0], answer, 2), 2);
    EXPECT_EQ(answer[0], 'L') << "the other program took the instance lock";
    // (Port 24001 may already be held by a program the user really runs: so much the better.)

    ASSERT_TRUE(Library().IsLoaded()) << Library().Error();
    ASSERT_NE(Export(), nullptr);
    ISimInterface* sim = Export()(nullptr);
    ASSERT_NE(sim, nullptr) << "the load was refused: the test shares the user's instance lock";
    const std::string folder = plat::FolderOf(kLibraryPath);
    std::int32_t serial = -1;
    EXPECT_EQ(sim->Start(1, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial), 1);
    const std::uint16_t port = simtest::PrivatePorts().hostLink;
    EXPECT_NE(port, 24001);
    plughost::HostLinkClient client;
    client.SetLinkKey(plughost::LinkKeyOf(*sim));
    ASSERT_TRUE(client.Connect(port, 20000));
    ASSERT_TRUE(client.Send(HOST_CMD_IDENTIFY));
    plughost::ReceivedMessage m;
    EXPECT_TRUE(client.WaitFor(HOST_CMD_IDENTIFY, &m, 20000));
    client.Close();
    EXPECT_EQ(sim->Stop(), 1);
    delete sim;

    ::close(release[1]);
    ::close(ready[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
}

} // namespace
