// A stand-in for a plug-in board library. What GetSimInterface returns and
// what GetInfo reports comes from the environment at the call:
//   QB_FAKE_PLUGIN_NULL=1          the export returns null
//   QB_FAKE_PLUGIN_KIND=<n>        kind (112 when unset)
//   QB_FAKE_PLUGIN_VERSION=<a>.<b> firmware version (4.17 when unset)
// Built without the export (QB_FAKE_PLUGIN_NO_EXPORT) it stands for a
// library that lacks it.

#include "plugins/ISimInterface.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> g_live{0};
std::atomic<int> g_started{0};

int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

class FakeSim : public ISimInterface {
public:
    FakeSim() { ++g_live; }
    ~FakeSim() override { --g_live; }
    std::int32_t Start(std::int32_t, const char* folder, const char*, const char*, std::int32_t, std::int32_t* serial) override
    {
        if (serial)
            *serial = 1;
        if (!folder)
            return 0;
        ++g_started;
        return 1;
    }
    std::int32_t Stop() override
    {
        g_started = 0;
        return 1;
    }
    std::int32_t GetInfo(std::uint16_t version[2], std::int32_t* kind) override
    {
        unsigned major = 4, minor = 17;
        if (const char* v = std::getenv("QB_FAKE_PLUGIN_VERSION"))
            std::sscanf(v, "%u.%u", &major, &minor);
        version[0] = static_cast<std::uint16_t>(major);
        version[1] = static_cast<std::uint16_t>(minor);
        *kind = EnvInt("QB_FAKE_PLUGIN_KIND", 112);
        return 1;
    }
    std::int32_t GetLinkKey(std::uint8_t*, std::uint32_t) override { return 0; }
    std::int32_t GetStartError(char* text, std::uint32_t size) override
    {
        if (text && size)
            *text = '\0';
        return 0;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) int QbFakePluginLiveObjects() { return g_live.load(); }

#ifndef QB_FAKE_PLUGIN_NO_EXPORT
extern "C" __attribute__((visibility("default"))) ISimInterface* GetSimInterface(ISimObserver*)
{
    if (EnvInt("QB_FAKE_PLUGIN_NULL", 0))
        return nullptr;
    return new FakeSim;
}
#endif
