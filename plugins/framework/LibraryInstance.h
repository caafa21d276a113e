#pragma once
// The single-instance guard of a plug-in library, taken when it is loaded:
// false when another copy (in this process or another) holds the named
// lock. The guard is kept until the library is unloaded or the process ends.

namespace sim {

bool AcquireLibraryInstance(const char* lockName, const char* libraryName);

} // namespace sim
