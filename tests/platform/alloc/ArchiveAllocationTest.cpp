// Archive reads of lengths and counts from damaged files must fail before
// they allocate what the file claims. This program replaces the global
// operator new to see the largest single allocation, so it runs apart from
// the other tests.

#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_largest{0};

void* Allocate(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        std::size_t seen = g_largest.load(std::memory_order_relaxed);
        while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

// The largest single allocation that f makes.
template <typename F>
std::size_t LargestAllocation(F f)
{
    g_largest.store(0);
    g_counting.store(true);
    f();
    g_counting.store(false);
    return g_largest.load();
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using plat::Archive;
using plat::ArchiveError;
using plat::MemoryStream;

// Allocations of the failing read itself (the error's text and the like)
// stay far below this; a read that trusted the file would ask for gigabytes.
constexpr std::size_t kSmall = 4096;

TEST(ArchiveAllocation, HugeLengthsAndCountsAllocateNoMoreThanTheFileHolds)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool count;   // a count of 4-byte elements instead of a text
    };
    const Case cases[] = {
        // A length byte of 0xFF, a 16-bit 0xFFFF, then the 32-bit length.
        {"text of 0x41FFFFFF bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x41}, false},
        {"text of 0xFFFFFFFF bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x42}, false},
        // The wide marker (0xFF, 0xFFFE), then 0x7FFFFFFF units of two bytes.
        {"wide text of 0x7FFFFFFF units", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0x00},
         false},
        {"count of 0xFFFFFFFF elements", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, true},
    };
    for (const Case& c : cases) {
        MemoryStream in(c.bytes);
        Archive ar(in, Archive::Mode::Load);
        bool threw = false;
        const std::size_t largest = LargestAllocation([&] {
            try {
                if (c.count)
                    ar.ReadCount(4);
                else
                    ar.ReadString();
            } catch (const ArchiveError&) {
                threw = true;
            }
        });
        EXPECT_TRUE(threw) << c.what;
        EXPECT_LE(largest, kSmall) << c.what;
    }
}

TEST(ArchiveAllocation, TheHookSeesAnAllocationOfTheLengthRead)
{
    // A text the file really holds is allocated at its length: the hook
    // above counts what the archive allocates.
    std::vector<std::uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00};   // 65536 bytes follow
    bytes.resize(bytes.size() + 65536, 'x');
    MemoryStream in(bytes);
    Archive ar(in, Archive::Mode::Load);
    const std::size_t largest = LargestAllocation([&] { EXPECT_EQ(ar.ReadString().size(), 65536u); });
    EXPECT_GE(largest, 65536u);
}

} // namespace
