#include "plugins/pontalis/PontalisSettings.h"

#include "comm/HostExerciserPort.h"
#include "platform/SettingsStore.h"

namespace pontalis {

std::uint16_t ConnectionPort() { return qb::comm::HostExerciserPort(); }

bool BusWritesAllowed()
{
    const auto allow = plat::SettingsStore::User().GetDword(kSettingsKey, kAllowBusWritesValue);
    return allow && *allow == 1;
}

} // namespace pontalis
