// libpontalis.so as the program loads it: the export, the interface
// object, the host link on loopback at the port of the settings, the
// control module's answers, a configuration scan over a fake tree, and
// the refusal of a second load. The port is a free one, never the 24002 a
// program the user runs may hold.

#include "FakeSysfs.h"

#include "plugins/IPontalisInterface.h"
#include "tools/plughost/HostLinkClient.h"

#include "comm/DeviceCommands.h"
#include "support/FreePort.h"
#include "support/ListeningSockets.h"

#include "platform/DynamicLibrary.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include "tests/support/ScratchFolder.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pontalis {
namespace {

const std::string kLibraryPath = QB_TEST_PROGRAM_DIR "/Pontalis/libpontalis.so";

std::string MakeFolder()
{
    return qbtest::ScratchFolder("qb-pontalis-plugin");
}

struct Environment {
    std::string runtime = MakeFolder();
    std::string config = MakeFolder();
    test::FakeSysfs tree;
    Environment()
    {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);   // the instance lock file
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);    // the settings it reads
        ::setenv("QB_PONTALIS_SYSFS_ROOT", tree.Root().c_str(), 1);
        tree.Add(0, 2, 0, 0x8086, 0x1234, {test::Bar{0, 0xFE000000, 0x1000, false}});
        tree.Add(0, 0x1F, 3, 0x8086, 0xA348, {});
    }
    // The settings file the plug-in reads.
    plat::SettingsStore Settings() const { return plat::SettingsStore(plat::JoinPath(config, "quorbit5/settings.reg")); }
};

Environment& Env()
{
    static Environment* env = new Environment;
    return *env;
}

// Loaded once and kept for the process: the plug-in's threads and
// process-wide objects must never outlive its code.
plat::DynamicLibrary& Library()
{
    static plat::DynamicLibrary* library = [] {
        Env();
        auto* lib = new plat::DynamicLibrary;
        lib->Load(kLibraryPath);
        return lib;
    }();
    return *library;
}

GetPontalisInterfaceFunction Export() { return Library().Function<GetPontalisInterfaceFunction>(kGetPontalisInterfaceName); }

using qbtest::ListeningAddresses;

using plughost::HostLinkClient;
using plughost::ReceivedMessage;

TEST(PontalisLibrary, StartsServesAndStops)
{
    ASSERT_TRUE(Library().IsLoaded());
    GetPontalisInterfaceFunction get = Export();
    ASSERT_NE(get, nullptr);
    const std::uint16_t port = qbtest::FreeTcpPort();
    ASSERT_TRUE(Env().Settings().SetDword("Software\\Trelax\\Pontalis", "ConnectionPort", port));

    IPontalisInterface* p = get(nullptr);
    ASSERT_NE(p, nullptr);
    std::uint16_t version[2] = {};
    std::int32_t kind = 0;
    const auto info = [&] {
        version[0] = version[1] = 0;
        kind = 0;
        EXPECT_EQ(p->GetInfo(version, &kind), 1);
        std::uint32_t word = 0;
        std::memcpy(&word, version, 4);
        EXPECT_EQ(word, 0x00110004u);
        EXPECT_EQ(kind, 112);
    };
    info();
    std::int32_t serial = -1;
    ASSERT_EQ(p->Start(0, &serial), 1);
    EXPECT_EQ(serial, 2);
    info();
    EXPECT_EQ(ListeningAddresses(port), std::vector<std::uint32_t>{0x7F000001u});
    EXPECT_TRUE(ListeningAddresses(8000, true).empty());   // no discovery responder
    serial = -1;
    EXPECT_EQ(p->Start(0, &serial), 0);
    EXPECT_EQ(serial, 0);

    HostLinkClient client;
    client.SetLinkKey(plughost::LinkKeyOf(*p));
    ASSERT_TRUE(client.Connect(port, 20000));
    ReceivedMessage m;
    ASSERT_TRUE(client.Send(HOST_CMD_GET_BOARD_INFO));
    ASSERT_TRUE(client.WaitFor(HOST_CMD_BOARD_INFO, &m, 20000));
    ASSERT_EQ(m.payload.size(), 1182u);
    EXPECT_EQ(HostLinkClient::Word(m, 0), 112u);
    EXPECT_EQ(HostLinkClient::Word(m, 2), 0x20000002u);
    EXPECT_EQ(HostLinkClient::Word(m, 3), 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(m.payload.begin() + 120, m.payload.begin() + 124),
              (std::vector<std::uint8_t>{0x04, 0x00, 0x11, 0x00}));
    EXPECT_EQ(HostLinkClient::Word(m, 140 / 4), 3u);
    const std::string text(m.payload.begin(), m.payload.end());
    std::size_t names = 0;
    for (std::size_t at = text.find("Host Exerciser"); at != std::string::npos; at = text.find("Host Exerciser", at + 1))
        ++names;
    EXPECT_EQ(names, 20u);   // each of the ten version records names it and its variant

    ASSERT_TRUE(client.Send(8));
    ASSERT_TRUE(client.WaitFor(8, &m, 20000));
    EXPECT_EQ(m.payload, (std::vector<std::uint8_t>{2, 0, 0, 0}));

    ASSERT_TRUE(client.SendWords(31, {1, 0}));   // no answer
    ASSERT_TRUE(client.SendWords(31, {0, 0}));
    ASSERT_TRUE(client.WaitFor(31, &m, 20000));
    EXPECT_EQ(m.payload, (std::vector<std::uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

    const std::vector<std::uint8_t> echo = {1, 2, 3, 4, 5};
    ASSERT_TRUE(client.Send(HOST_CMD_ECHO, echo));
    ASSERT_TRUE(client.WaitFor(HOST_CMD_ECHO, &m, 20000));
    EXPECT_EQ(m.payload, echo);

    ASSERT_TRUE(client.Send(HOST_CMD_HW_OPTIONS));
    ASSERT_TRUE(client.WaitFor(HOST_CMD_HW_OPTIONS, &m, 20000));
    ASSERT_EQ(m.payload.size(), 76u);
    EXPECT_EQ(m.payload[28], 3);
    EXPECT_EQ(m.payload[34], port >> 8);
    EXPECT_EQ(m.payload[35], port & 0xFF);

    // The bus of the fake tree.
    ASSERT_TRUE(client.Send(HOST_CMD_CONFIG_SCAN));
    ASSERT_TRUE(client.WaitFor(HOST_CMD_CONFIG_SCAN, &m, 20000));
    ASSERT_EQ(m.payload.size(), 4u + 2 * 304u);
    EXPECT_EQ(HostLinkClient::Word(m, 0), 2u);
    EXPECT_EQ(HostLinkClient::Word(m, 1 + 76 + 2), 0x1Fu);
    EXPECT_EQ(HostLinkClient::Word(m, 1 + 76 + 3), 3u);

    client.Close();
    EXPECT_EQ(p->Stop(), 1);
    EXPECT_TRUE(ListeningAddresses(port).empty());
    info();
    delete p;
}

TEST(PontalisLibrary, SecondLoadIsRefused)
{
    ASSERT_TRUE(Library().IsLoaded());
    const std::string copy = plat::JoinPath(MakeFolder(), "libpontalis-copy.so");
    std::filesystem::copy_file(kLibraryPath, copy);
    void* handle = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto get = reinterpret_cast<GetPontalisInterfaceFunction>(::dlsym(handle, kGetPontalisInterfaceName));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get(nullptr), nullptr);
    // The copy stays loaded: its process-wide objects live to the end.
}

} // namespace
} // namespace pontalis
