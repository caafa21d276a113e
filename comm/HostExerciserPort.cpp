#include "comm/HostExerciserPort.h"

#include "platform/SettingsStore.h"

namespace qb::comm {

std::uint16_t HostExerciserPort()
{
    const auto port = plat::SettingsStore::User().GetDword(kPontalisSettingsKey, kPontalisPortValue);
    if (!port || *port == 0 || *port > 65535)
        return kDefaultHostExerciserPort;
    return static_cast<std::uint16_t>(*port);
}

} // namespace qb::comm
