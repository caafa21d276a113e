// The device list file "quorbitcomm.ini" as the communication dispatcher
// loads it at start-up. Whatever the file holds, loading must not crash
// or allocate from its counts; a list that loaded must save and load back
// to the same devices entered by hand (the only ones the list keeps).

#include "FuzzSupport.h"

#include "comm/CommDispatcher.h"
#include "comm/ScanInfo.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Devices(CCommDispatcher& d)
{
    std::vector<std::unique_ptr<CScanInfo>> list;
    d.Facade().GetDeviceList(list);
    std::vector<std::string> out;
    for (const auto& e : list)
        if (e->IsFixed())
            out.push_back(e->GetName() + "/" + e->GetSerialText() + "/" + std::to_string(e->GetIpAddress()) + ":" +
                      std::to_string(e->GetPort()));
    return out;
}

std::unique_ptr<CCommDispatcher> MakeDispatcher(const std::string& path)
{
    CommConfig comm;
    comm.discoveryScope = 0;
    CommDispatcherConfig config;
    config.simulatorFolder = qbfuzz::TempFolder() + "no-simulator/";
    config.pontalisFolder = qbfuzz::TempFolder() + "no-pontalis/";
    config.deviceListPath = path;
    return std::make_unique<CCommDispatcher>(comm, config);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    const std::string path = qbfuzz::WriteTempFile("quorbitcomm.ini", data, size);
    auto first = MakeDispatcher(path);
    if (!first->LoadOrSaveDeviceList(true)) return 0;
    const std::vector<std::string> loaded = Devices(*first);
    if (!first->LoadOrSaveDeviceList(false)) std::abort();

    auto second = MakeDispatcher(path);
    if (!second->LoadOrSaveDeviceList(true)) std::abort();
    if (Devices(*second) != loaded) std::abort();
    return 0;
}
