/*
 * Forwards each settings query to qb::comm and keeps no copy of the result.
 */
#include "plugins/pontalis/PontalisSettings.h"

#include "comm/HostExerciserPort.h"

namespace pontalis {

std::uint16_t ConnectionPort() { return qb::comm::HostExerciserPort(); }

bool BusWritesAllowed() { return qb::comm::HostExerciserBusWritesAllowed(); }

} // namespace pontalis
