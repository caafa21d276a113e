#pragma once
// Getting written files onto the disk without the writer waiting for it.
// A file replaced through a temporary name and a rename has its contents in
// place at once, for this program and every other; the fsync that makes
// them survive a power cut can take seconds on a busy disk. These calls
// hand that wait to a thread of their own.

#include <functional>
#include <string>

namespace plat {

// Queues an fsync of the file at path and of its folder entry. Requests
// for one path made before the thread comes to it are synced once.
void SyncLater(const std::string& path);
// Waits until every file queued before the call is synced (also run at exit).
void SyncPending();
// Syncs a descriptor now, on the caller's thread (fsync, or the test's call).
int SyncDescriptor(int fd);
// Tests replace the call that syncs a descriptor (empty: fsync).
void SetSyncFunctionForTesting(std::function<int(int fd)> sync);

} // namespace plat
