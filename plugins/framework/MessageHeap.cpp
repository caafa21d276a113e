#include "plugins/framework/MessageHeap.h"

#include <atomic>
#include <new>

namespace sim {
namespace {
std::atomic<std::size_t> g_capacity{0};
std::atomic<std::size_t> g_used{0};
} // namespace

CMessageHeap::CMessageHeap(std::size_t capacity) { g_capacity.store(capacity); }

CMessageHeap::~CMessageHeap() { g_capacity.store(0); }

void* CMessageHeap::Allocate(std::size_t size)
{
    std::size_t used = g_used.load();
    do {
        const std::size_t capacity = g_capacity.load();
        if (used > capacity || size > capacity - used)
            return nullptr;
    } while (!g_used.compare_exchange_weak(used, used + size));
    void* block = ::operator new(size, std::nothrow);
    if (!block)
        g_used.fetch_sub(size);
    return block;
}

void CMessageHeap::Free(void* block, std::size_t size)
{
    if (!block)
        return;
    ::operator delete(block);
    g_used.fetch_sub(size);
}

std::size_t CMessageHeap::Used() { return g_used.load(); }

} // namespace sim
