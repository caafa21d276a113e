#pragma once
// The largest single allocation a stretch of a test makes, on any thread.
// LargestAllocation.cpp replaces the global operator new and delete to see
// it; a program gets that file by linking qb_test_largest_allocation (one
// definition of the operators per program). Such a program runs apart from
// the other tests, which keep the library's own operators.

#include <cstddef>

namespace qbtest {

// Starts counting from zero: every thread's allocations are seen until
// StopCountingAllocations, which gives the largest single one.
void StartCountingAllocations();
std::size_t StopCountingAllocations();

// The largest single allocation made, on any thread, while f runs.
template <typename F>
std::size_t LargestAllocation(F&& f)
{
    StartCountingAllocations();
    try {
        f();
    } catch (...) {
        StopCountingAllocations();
        throw;
    }
    return StopCountingAllocations();
}

} // namespace qbtest
