/*
 * Writes the bus-write switch as a dword, 1 or 0, after the switch to the private settings.
 */
#include "PontalisTestSupport.h"

#include "plugins/SimTestSupport.h"

#include "plugins/pontalis/PontalisSettings.h"
#include "platform/SettingsStore.h"

namespace pontalis::test {

void AllowBusWrites(bool allow)
{
    simtest::UsePrivateSettings();
    plat::SettingsStore::User().SetDword(kSettingsKey, kAllowBusWritesValue, allow ? 1 : 0);
}

} // namespace pontalis::test
