#pragma once
// The board application's private heap for message records: a fixed budget
// (1 MiB) so that the number of records outstanding at once is bounded.
// The budget is process-wide and outlives the heap object, so a record that
// is freed late is still accounted correctly.

#include <cstddef>

namespace sim {

class CMessageHeap {
public:
    static constexpr std::size_t kDefaultSize = 1048576;

    // Opens the budget for records; one heap at a time.
    explicit CMessageHeap(std::size_t capacity = kDefaultSize);
    ~CMessageHeap();
    CMessageHeap(const CMessageHeap&) = delete;
    CMessageHeap& operator=(const CMessageHeap&) = delete;

    // A block counted against the budget; nullptr when it is used up, when no
    // heap exists or memory runs out.
    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size);
    static std::size_t Used();
};

} // namespace sim
