// The host memory allocation dialog over the simulated driver pool, offscreen.
#include "DialogTestSupport.h"

#include "comm/QbWinDriver.h"
#include "comm/ui/SystemMemoryAllocation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixture that gives each test the default simulated memory pool. The pool is reached through a
// static accessor and so is shared by the whole process; it is set up before a test and put back
// afterwards, because the tests change its base and capacity.
class SystemMemoryAllocationTest : public qbtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CQbWinDriver::Backend().Configure(CSimulatedHostMemory::kDefaultBase, CSimulatedHostMemory::kDefaultCapacity);
    }
    void TearDown() override {
        CQbWinDriver::Backend().Configure(CSimulatedHostMemory::kDefaultBase, CSimulatedHostMemory::kDefaultCapacity);
        DialogTest::TearDown();
    }
    // Gives the list position of a size label. The order must match the combo box: position i
    // stands for 64K doubled i times, so "1M" is 4. An unknown label gives -1, which leaves a
    // QComboBox with no selection.
    static int IndexOf(const char* label) {
        const char* labels[] = {"64K", "128K", "256K", "512K", "1M", "2M", "4M", "8M"};
        for (int i = 0; i < 8; ++i)
            if (std::string(labels[i]) == label) return i;
        return -1;
    }
};

TEST_F(SystemMemoryAllocationTest, AllocationBacksOffByHalving) {
    struct Case { const char* choice; std::uint32_t capacity; std::uint32_t size; const char* box; };
    // With 3 MiB of pool, 8M is halved to 4M and then to 2M, which fits. In the last row a 32K
    // block would fit, but 0 is expected, so the halving ends at 64K, the smallest size in the
    // list. A request met in full shows no box.
    const Case cases[] = {
        {"8M", 3u << 20, 2u << 20, "Could only allocate 2MByte"},
        {"128K", 64u << 10, 64u << 10, "Could only allocate 64KByte"},
        {"1M", 1u << 20, 1u << 20, nullptr},
        {"512K", 32u << 10, 0, "Could not allocate memory!"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        CQbWinDriver::Backend().Configure(0x80000000ull, c.capacity);
        WdSystemMemory_T memory;
        CSystemMemoryAllocation dialog(memory);
        dialog.SizeList()->setCurrentIndex(IndexOf(c.choice));
        dialog.Allocate();
        // The dialog is accepted even when nothing could be allocated; the caller tells failure by
        // a size and handle of 0.
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.choice;
        EXPECT_EQ(memory.size, c.size) << c.choice;
        EXPECT_EQ(memory.handle != 0, c.size != 0) << c.choice;
        if (c.box) {
            // ASSERT stops the test here if there is no box, so that boxes[0] is not read from an
            // empty list.
            ASSERT_EQ(boxes.size(), 1u) << c.choice;
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "System Memory Allocation");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (c.size) { EXPECT_EQ(memory.pciAddress, 0x80000000ull); }
    }
}

TEST_F(SystemMemoryAllocationTest, AllocateFreesFirstAndRangesBelowAndAbove4GiB) {
    // The base lies 1 MiB below the 4 GiB line. A 1M block ends exactly at FFFFFFFF and is shown
    // with 8 digits, while a 4M block ends at 1002FFFFF, so both of its ends are shown with 16.
    CQbWinDriver::Backend().Configure(0xFFF00000ull, 4u << 20);
    WdSystemMemory_T memory;
    {
        CSystemMemoryAllocation dialog(memory);
        EXPECT_EQ(dialog.RangeField()->text(), "No memory allocated");
        EXPECT_FALSE(dialog.FreeButton()->isEnabled());
        dialog.SizeList()->setCurrentIndex(IndexOf("1M"));
        dialog.Allocate();
    }
    EXPECT_EQ(memory.size, 1u << 20);
    EXPECT_EQ(CSystemMemoryAllocation::RangeText(memory), "FFF00000 - FFFFFFFF");
    {
        CSystemMemoryAllocation dialog(memory);   // the record's size is preselected
        EXPECT_EQ(dialog.SizeList()->currentIndex(), IndexOf("1M"));
        EXPECT_TRUE(dialog.FreeButton()->isEnabled());
        dialog.SizeList()->setCurrentIndex(IndexOf("4M"));
        dialog.Allocate();   // the whole pool: only possible after the old block was freed
    }
    EXPECT_EQ(memory.size, 4u << 20);
    // One block, not two, shows that the second allocation replaced the first.
    EXPECT_EQ(CQbWinDriver::Backend().BlockCount(), 1u);
    EXPECT_EQ(CSystemMemoryAllocation::RangeText(memory), "00000000FFF00000 - 00000001002FFFFF");
    {
        CSystemMemoryAllocation dialog(memory);
        dialog.Free();
    }
    EXPECT_EQ(memory.size, 0u);
    EXPECT_EQ(memory.handle, 0u);
    EXPECT_EQ(CQbWinDriver::Backend().BlockCount(), 0u);
    // A low base checks the leading zeros: 64K is 0x10000 bytes, so the last address is 00100000 +
    // FFFF = 0010FFFF.
    CQbWinDriver::Backend().Configure(0x00100000ull, 4u << 20);
    CSystemMemoryAllocation dialog(memory);
    dialog.SizeList()->setCurrentIndex(IndexOf("64K"));
    dialog.Allocate();
    EXPECT_EQ(dialog.RangeText(memory), "00100000 - 0010FFFF");
    // Cancel leaves the caller's record alone.
    WdSystemMemory_T copy = memory;
    CSystemMemoryAllocation cancelled(copy);
    cancelled.reject();
    EXPECT_EQ(copy.handle, memory.handle);
}

} // namespace
