// A device that goes away while the host exerciser works on it: its BAR
// file cut short under a mapping (the access faults with SIGBUS, as the
// pages of a removed function do) or its whole folder gone. Each access
// fails with a clear result; the process goes on, and the other functions
// still work. Over a fake sysfs tree.

#include "FakeSysfs.h"

#include "plugins/pontalis/QbWinDriver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pontalis {
namespace vanishing {

using test::Bar;
using test::FakeSysfs;

constexpr std::uint64_t kBar0 = 0xFE000000;
constexpr std::uint64_t kIoBar = 0xE000;
constexpr std::uint64_t kOtherBar = 0xFD000000;
constexpr std::size_t kBarLength = 0x10000;

class VanishingDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree_.Add(0, 2, 0, 0x8086, 0x1234, {Bar{0, kBar0, kBarLength, false}, Bar{1, kIoBar, 0x100, true}});
        tree_.Add(1, 1, 0, 0x10EE, 0x7011, {Bar{0, kOtherBar, 0x1000, false}});
        ASSERT_TRUE(driver_.Open());
        driver_.AllowWrites(true);
    }
    void TearDown() override { CQbWinDriver::FreeLibrary(); }

    std::string BarFile() const { return tree_.Folder(0, 2, 0) + "resource0"; }
    // The BAR file back at its length (the same file: a mapping sees it).
    void Restore() const { ASSERT_EQ(::truncate(BarFile().c_str(), kBarLength), 0); }
    // The other function still answers.
    void OtherStillWorks()
    {
        std::uint8_t word[4] = {};
        EXPECT_TRUE(driver_.Transfer(6, kOtherBar, 4, 4, word));
        std::uint8_t id[4] = {};
        ASSERT_TRUE(driver_.ConfigTransfer(10, 1, 1, 0, 0, 4, 4, id));
        EXPECT_EQ(id[0] | (id[1] << 8), 0x10EE);
    }

    FakeSysfs tree_;
    test::RootOverride root_{tree_.Root()};
    CQbWinDriver driver_;
};

TEST_F(VanishingDevice, MappingCutShortDuringAnImmediateTransferFails)
{
    struct Case {
        std::uint32_t command;
        std::uint32_t size;
        std::uint64_t offset;
    } cases[] = {{6, 4, 0x2000}, {7, 4, 0x2000}, {6, 8, 0x3FF8}, {7, 1, 0xFFF0}, {6, 2, 0x10}};
    for (const Case& c : cases) {
        // The file is cut to nothing just before the transfer's second unit.
        int units = 0;
        driver_.onAccess = [&](const CQbWinDriver::Access& a) {
            if (a.space == kSpaceMemory && ++units == 2) {
                ASSERT_EQ(::truncate(BarFile().c_str(), 0), 0);
            }
        };
        std::uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        EXPECT_FALSE(driver_.Transfer(c.command, static_cast<std::uint32_t>(kBar0 + c.offset), 16, c.size, data))
            << c.command << " size " << c.size;
        EXPECT_EQ(units, 2) << "the transfer went on after the fault";
        EXPECT_EQ(driver_.RegisteredCount(), 0u);
        driver_.onAccess = nullptr;
        // Cut short, the function's memory cannot be mapped at all.
        EXPECT_FALSE(driver_.Transfer(6, static_cast<std::uint32_t>(kBar0), 4, 4, data));
        OtherStillWorks();
        // Back at its length, the device works again.
        Restore();
        EXPECT_TRUE(driver_.Transfer(c.command, static_cast<std::uint32_t>(kBar0 + c.offset), 16, c.size, data));
    }
}

TEST_F(VanishingDevice, QueuedTransfersOfAVanishedMappingFail)
{
    std::uint8_t a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2};
    ASSERT_TRUE(driver_.AddTransfer(7, static_cast<std::uint32_t>(kBar0 + 0x100), 4, 4, a));
    ASSERT_TRUE(driver_.AddTransfer(6, static_cast<std::uint32_t>(kOtherBar), 4, 4, b));
    ASSERT_TRUE(driver_.RunTransfers());
    ASSERT_EQ(::truncate(BarFile().c_str(), 0), 0);
    EXPECT_FALSE(driver_.RunTransfers());
    EXPECT_FALSE(driver_.RunTransfers());   // and again: still no crash
    driver_.UnregisterCards();
    // Once the file is back, a new queue runs.
    Restore();
    ASSERT_TRUE(driver_.AddTransfer(7, static_cast<std::uint32_t>(kBar0 + 0x100), 4, 4, a));
    EXPECT_TRUE(driver_.RunTransfers());
    EXPECT_EQ(FakeSysfs::Get32(tree_.Resource(0, 2, 0, 0), 0x100), 0x01010101u);
    driver_.UnregisterCards();
}

TEST_F(VanishingDevice, RemovedFunctionFailsEveryAccess)
{
    std::uint8_t data[8] = {};
    // A queue that holds the function's files open, then the function goes.
    ASSERT_TRUE(driver_.AddTransfer(6, static_cast<std::uint32_t>(kBar0), 4, 4, data));
    ASSERT_EQ(std::system(("rm -rf '" + tree_.Folder(0, 2, 0) + "'").c_str()), 0);
    EXPECT_FALSE(driver_.Transfer(6, static_cast<std::uint32_t>(kBar0), 4, 4, data));
    EXPECT_FALSE(driver_.Transfer(7, static_cast<std::uint32_t>(kBar0), 4, 4, data));
    EXPECT_FALSE(driver_.Transfer(2, static_cast<std::uint32_t>(kIoBar), 4, 4, data));
    EXPECT_FALSE(driver_.Transfer(3, static_cast<std::uint32_t>(kIoBar), 8, 8, data));
    EXPECT_FALSE(driver_.ConfigTransfer(10, 0, 2, 0, 0, 4, 4, data));
    EXPECT_FALSE(driver_.ConfigTransfer(11, 0, 2, 0, 1, 4, 4, data));
    std::uint32_t offset = 9;
    EXPECT_FALSE(driver_.FindPciExpressCapability(&offset, 0, 2, 0));
    EXPECT_FALSE(driver_.WriteLinkControl(0, 2, 0, 0x50, 1));
    std::uint8_t more[4] = {};
    EXPECT_FALSE(driver_.AddTransfer(7, static_cast<std::uint32_t>(kBar0 + 4), 4, 4, more));
    EXPECT_EQ(driver_.QueuedCount(), 0u);
    OtherStillWorks();
    // The scan lists only what is left.
    const auto records = CQbWinDriver::ScanDevices(1, 0);
    ASSERT_TRUE(records.has_value());
    ASSERT_GE(records->size(), 4u);
    EXPECT_EQ(FakeSysfs::Get32(*records, 0), 1u);
}

// A fault outside every guarded transfer still ends the process (the
// guard takes only the faults of its own accesses).
TEST_F(VanishingDevice, OtherBusFaultsStillEndTheProcess)
{
    std::uint8_t data[4] = {};
    ASSERT_TRUE(driver_.Transfer(6, static_cast<std::uint32_t>(kBar0), 4, 4, data));   // the guard is in place
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = tree_.Folder(1, 1, 0) + "resource0";
    // SIGBUS itself, or a sanitizer's abort or error exit after it reported
    // the fault (3 is the child's own: no mapping to fault on; 0 it went on).
    const auto busFault = [](int status) {
        if (WIFSIGNALED(status))
            return WTERMSIG(status) == SIGBUS || WTERMSIG(status) == SIGABRT;
        return WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3;
    };
    EXPECT_EXIT(
        {
            const int fd = ::open(path.c_str(), O_RDWR);
            void* map = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
            if (fd < 0 || map == MAP_FAILED || ::ftruncate(fd, 0) != 0)
                std::_Exit(3);
            std::printf("%u\n", *static_cast<volatile std::uint32_t*>(map));
            std::_Exit(0);
        },
        busFault, "");
}

} // namespace vanishing
} // namespace pontalis
