#include "setup/ui/SetupDocHost.h"

namespace {
ISetupDocHost* g_setupDocHost = nullptr;
}

void ISetupDocHost::Install(ISetupDocHost* host) { g_setupDocHost = host; }
ISetupDocHost* ISetupDocHost::Get() { return g_setupDocHost; }
