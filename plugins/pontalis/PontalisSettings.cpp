#include "plugins/pontalis/PontalisSettings.h"

#include "platform/SettingsStore.h"

namespace pontalis {

std::uint16_t ConnectionPort()
{
    const auto port = plat::SettingsStore::User().GetDword(kSettingsKey, kConnectionPortValue);
    if (!port || *port == 0 || *port > 65535)
        return kDefaultConnectionPort;
    return static_cast<std::uint16_t>(*port);
}

bool BusWritesAllowed()
{
    const auto allow = plat::SettingsStore::User().GetDword(kSettingsKey, kAllowBusWritesValue);
    return allow && *allow == 1;
}

} // namespace pontalis
