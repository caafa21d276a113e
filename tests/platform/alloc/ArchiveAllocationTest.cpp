// Archive reads of lengths and counts from damaged files must fail before
// they allocate what the file claims. This program replaces the global
// operator new to see the largest single allocation (support/LargestAllocation.h),
// so it runs apart from the other tests.

#include "platform/Archive.h"
#include "support/LargestAllocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using plat::Archive;
using plat::ArchiveError;
using plat::MemoryStream;
using qbtest::LargestAllocation;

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
