/*
 * Reads and writes the host exerciser's two settings in the user's store, keeping no copy here, so
 * each call asks the store again.
 */
#include "comm/HostExerciserPort.h"

#include "platform/SettingsStore.h"

namespace qb::comm {

std::uint16_t HostExerciserPort()
{
    const auto port = plat::SettingsStore::User().GetDword(kPontalisSettingsKey, kPontalisPortValue);
    // The range is tested before the cast to 16 bits, which would turn 65537 into port 1.
    if (!port || *port == 0 || *port > 65535)
        return kDefaultHostExerciserPort;
    return static_cast<std::uint16_t>(*port);
}

bool HostExerciserBusWritesAllowed()
{
    const auto allow = plat::SettingsStore::User().GetDword(kPontalisSettingsKey, kPontalisAllowBusWritesValue);
    return allow && *allow == 1;
}

bool SetHostExerciserBusWrites(bool allow)
{
    return plat::SettingsStore::User().SetDword(kPontalisSettingsKey, kPontalisAllowBusWritesValue, allow ? 1 : 0);
}

} // namespace qb::comm
