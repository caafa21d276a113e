#pragma once
// Device memory that goes away under a mapping: a function removed from
// the bus (or a fake tree's BAR file cut short) turns the next access of
// its mapped pages into SIGBUS. A guarded access catches that fault when it
// hits the range it guards and returns false instead of ending the process;
// every other SIGBUS goes on to the handler that was there before (the
// program's crash handler), as before.
//
// The guarded function runs on the calling thread; it must leave nothing
// to clean up when it is cut short (no objects with destructors, no locks).

#include <cstddef>

namespace pontalis {

using GuardedFunction = void (*)(void* context);

// Runs fn(context); false when it raised SIGBUS inside [first, first + length).
bool RunGuarded(const volatile void* first, std::size_t length, GuardedFunction fn, void* context);

} // namespace pontalis
