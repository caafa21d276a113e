#pragma once
// Helpers of the plug-in tests: free loopback ports, a fake network adapter,
// environment overrides and a simulator started on private ports.

#include "plugins/framework/AdapterInfo.h"

#include "support/FreePort.h"
#include "support/PrivateSimulatorPorts.h"

#include <cstdint>
#include <optional>
#include <string>

namespace simtest {

using qbtest::FreeTcpPort;
using qbtest::FreeUdpPort;
// A new empty folder below the temporary folder.
std::string MakeTempFolder();

// The free ports every simulator of a plug-in test process takes unless a
// test moves one again (ScopedEnv): set before main, so that no test meets a
// program the user runs on the simulators' fixed ports.
const qbtest::PrivateSimulatorPorts& PrivatePorts();

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// An adapter list with one adapter (or none), installed while it lives.
class FakeAdapter : public sim::IAdapterSource {
public:
    explicit FakeAdapter(std::optional<sim::AdapterInfo> adapter,
                         std::optional<std::string> localAddress = std::string("192.168.7.20"));
    ~FakeAdapter() override;
    std::optional<sim::AdapterInfo> FirstAdapter() override { return adapter_; }
    std::optional<std::string> LocalAddress() override { return local_; }

    static sim::AdapterInfo Adapter001122334455();

private:
    std::optional<sim::AdapterInfo> adapter_;
    std::optional<std::string> local_;
};

// Points the settings store at a private file for the test.
void UsePrivateSettings();

} // namespace simtest
