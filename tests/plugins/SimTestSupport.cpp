/*
 * Keeps plug-in tests off the user's own ports, settings and network adapters. The ports are
 * claimed during static initialization, before main, while the settings path changes only when a
 * test calls for it. The two scoped classes override on construction and undo on destruction:
 * ScopedEnv brings back the earlier value, FakeAdapter installs null as the source.
 */
#include "SimTestSupport.h"

#include "platform/Files.h"
#include "platform/SettingsStore.h"
#include "platform/Socket.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <unistd.h>

namespace simtest {

std::string MakeTempFolder()
{
    return qbtest::ScratchFolder("qb-plugin-test");
}

const qbtest::PrivateSimulatorPorts& PrivatePorts()
{
    // Built on the first call, so a static initializer elsewhere that asks earlier still gets
    // finished ports.
    static const qbtest::PrivateSimulatorPorts ports;
    return ports;
}

namespace {
// Before main: the ports are in the environment before any test starts a board.
[[maybe_unused]] const qbtest::PrivateSimulatorPorts& g_privatePorts = PrivatePorts();
} // namespace

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name)
{
    // Copied before setenv, which may invalidate getenv's pointer; an empty optional means the
    // variable was unset.
    if (const char* old = std::getenv(name))
        old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

FakeAdapter::FakeAdapter(std::optional<sim::AdapterInfo> adapter, std::optional<std::string> localAddress)
    : adapter_(adapter), local_(localAddress)
{
    sim::SetAdapterSourceForTesting(this);
}

FakeAdapter::~FakeAdapter() { sim::SetAdapterSourceForTesting(nullptr); }

sim::AdapterInfo FakeAdapter::Adapter001122334455()
{
    sim::AdapterInfo info;
    const std::uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    for (int i = 0; i < 6; ++i)
        info.address[i] = mac[i];
    info.addressLength = 6;
    info.dhcpServer = 0xC0A80701;   // 192.168.7.1
    info.ipAddress = 0xC0A80714;    // 192.168.7.20
    info.netmask = 0xFFFFFF00;
    info.gateway = 0xC0A807FE;
    return info;
}

void UsePrivateSettings()
{
    static const std::string folder = MakeTempFolder();
    plat::SettingsStore::SetUserPathForTesting(plat::JoinPath(folder, "settings.reg"));
}

} // namespace simtest
