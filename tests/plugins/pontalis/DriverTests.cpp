// The host exerciser's bus access over a fake sysfs tree: the transfer
// code table, configuration addresses, the capability walk, memory, I/O
// and configuration transfers, queued transfers, the write switch and the
// target window's buffers. Expected values are written out by hand from
// the transfer code table and the tree the test laid out.

#include "FakeSysfs.h"

#include "plugins/framework/ExerciserHW.h"
#include "plugins/pontalis/HostWinDriverInterface.h"
#include "plugins/pontalis/QbWinDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace pontalis {
namespace {

using test::Bar;
using test::FakeSysfs;

// Start of the 64 KiB memory BAR of 00:02.0. Tests add offsets to it, so FE000100h on the bus is
// byte 100h of that function's resource0 file.
constexpr std::uint64_t kBar0 = 0xFE000000;
constexpr std::uint64_t kIoBar = 0xE000;

// Opens one driver on a tree of two functions with bus writes allowed. The tree has to be complete
// before Open, because the card list and the BAR ranges are taken from it.
class Driver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 00:02.0 has a memory BAR at FE000000h to FE00FFFFh and an I/O BAR at E000h to E0FFh. The
        // second function sits on bus 1, so tests can tell bus numbers and registrations apart.
        tree_.Add(0, 2, 0, 0x8086, 0x1234, {Bar{0, kBar0, 0x10000, false}, Bar{1, kIoBar, 0x100, true}});
        tree_.Add(1, 1, 0, 0x10EE, 0x7011, {Bar{0, 0xFD000000, 0x1000, false}});
        ASSERT_TRUE(driver_.Open());
        driver_.AllowWrites(true);
    }
    // Runs before the members are destroyed, so the driver and its tree still exist when the
    // library is released.
    void TearDown() override { CQbWinDriver::FreeLibrary(); }

    // Declaration order matters: root_ takes its path from tree_, and destruction in reverse
    // unsets the variable before the folder is removed.
    FakeSysfs tree_;
    test::RootOverride root_{tree_.Root()};
    CQbWinDriver driver_;
};

// Commands 2 and 3 are I/O, 6 and 7 memory, 10 and 11 configuration. A code of 0 alone is no
// failure: configuration commands also give 0 and are told from unknown ones by their space. The
// 8-byte codes (26, 27, 46, 47) stand after the smaller sizes, not in line with them.
TEST(DriverTable, TransferCodesPerCommandAndSize)
{
    struct Case {
        std::uint32_t command, size, code, space, direction;
    } cases[] = {
        {2, 1, 20, kSpaceIo, kDirRead},      {2, 2, 21, kSpaceIo, kDirRead},      {2, 4, 22, kSpaceIo, kDirRead},
        {2, 8, 26, kSpaceIo, kDirRead},      {3, 1, 23, kSpaceIo, kDirWrite},     {3, 2, 24, kSpaceIo, kDirWrite},
        {3, 4, 25, kSpaceIo, kDirWrite},     {3, 8, 27, kSpaceIo, kDirWrite},     {6, 1, 40, kSpaceMemory, kDirRead},
        {6, 2, 41, kSpaceMemory, kDirRead},  {6, 4, 42, kSpaceMemory, kDirRead},  {6, 8, 46, kSpaceMemory, kDirRead},
        {7, 1, 43, kSpaceMemory, kDirWrite}, {7, 2, 44, kSpaceMemory, kDirWrite}, {7, 4, 45, kSpaceMemory, kDirWrite},
        {7, 8, 47, kSpaceMemory, kDirWrite}, {10, 4, 0, kSpaceConfig, kDirRead},  {11, 4, 0, kSpaceConfig, kDirWrite},
        {6, 3, 0, kSpaceNone, kDirNone},     {12, 4, 0, kSpaceNone, kDirNone},    {0, 4, 0, kSpaceNone, kDirNone},
    };
    for (const Case& c : cases) {
        // Seeded with a value that no row expects, so a call that left its outputs untouched would
        // show, also for the unknown commands.
        std::uint32_t space = 9, direction = 9;
        EXPECT_EQ(CQbWinDriver::GetCommandInfo(c.command, c.size, &space, &direction), c.code)
            << c.command << " size " << c.size;
        EXPECT_EQ(space, c.space) << c.command << " size " << c.size;
        EXPECT_EQ(direction, c.direction) << c.command << " size " << c.size;
    }
}

// Two encodings, told apart by the low two bits. With 00 the bus is 0 and exactly one bit from 11
// up selects the device: 80000000h is bit 31, so device 20. With 01 the fields are plain numbers:
// 00010801h is bus 1, device 1. The register is a dword index, so 3Ch gives 15.
TEST(DriverTable, ConfigurationAddresses)
{
    struct Case {
        std::uint32_t address;
        bool ok;
        std::uint32_t bus, device, function, reg;
    } cases[] = {
        {0x00000800, true, 0, 0, 0, 0},    {0x00001800, false, 0, 0, 0, 0}, {0x00010801, true, 1, 1, 0, 0},
        {0x00000000, false, 0, 0, 0, 0},   {0x80000000, true, 0, 20, 0, 0}, {0x00001000 | 0x300 | 0x3C, true, 0, 1, 3, 15},
        {0x00FFFFFD, true, 0xFF, 31, 7, 63},
    };
    for (const Case& c : cases) {
        std::uint32_t bus = 99, device = 99, function = 99, reg = 99;
        ASSERT_EQ(CQbWinDriver::DecodeConfigAddress(c.address, &bus, &device, &function, &reg), c.ok) << std::hex << c.address;
        // For a rejected address the outputs are not part of what is checked.
        if (!c.ok)
            continue;
        EXPECT_EQ(bus, c.bus) << std::hex << c.address;
        EXPECT_EQ(device, c.device) << std::hex << c.address;
        EXPECT_EQ(function, c.function) << std::hex << c.address;
        EXPECT_EQ(reg, c.reg) << std::hex << c.address;
    }
}

// Cards come in bus order. Each item carries its kind, 2 for a memory range and 3 for an I/O
// range, and the length worked out from the first and last address in the resource file.
TEST_F(Driver, CardListFromTheTree)
{
    ASSERT_EQ(driver_.Cards().size(), 2u);
    const auto& c = driver_.Cards()[0];
    EXPECT_EQ(c.bus, 0u);
    EXPECT_EQ(c.slot, 2u);
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_EQ(c.items[0].kind, 2u);
    EXPECT_EQ(c.items[0].start, kBar0);
    EXPECT_EQ(c.items[0].length, 0x10000u);
    EXPECT_EQ(c.items[1].kind, 3u);
    EXPECT_EQ(c.items[1].start, kIoBar);
    EXPECT_EQ(driver_.Cards()[1].bus, 1u);
}

TEST_F(Driver, MemoryWriteOfEightBytesAtSizeFourLandsAtTheBarOffset)
{
    std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<CQbWinDriver::Access> stores;
    // Records each unit as the driver moves it, which shows the access width that the file
    // contents alone cannot.
    driver_.onAccess = [&](const CQbWinDriver::Access& a) { stores.push_back(a); };
    ASSERT_TRUE(driver_.Transfer(7, kBar0 + 0x100, 8, 4, data));
    // The callback holds a reference to a local vector while driver_ outlives the test body, so it
    // is taken off before the vector goes. The read below is also kept out of the record.
    driver_.onAccess = nullptr;
    // Two 4-byte stores, at the BAR offset and the next word.
    ASSERT_EQ(stores.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(stores[i].space, kSpaceMemory);
        EXPECT_EQ(stores[i].direction, kDirWrite);
        EXPECT_EQ(stores[i].address, kBar0 + 0x100 + 4 * i);
        EXPECT_EQ(stores[i].width, 4u);
    }
    const auto bar = tree_.Resource(0, 2, 0, 0);
    // Get32 assembles little-endian, so the bytes 1, 2, 3, 4 read as 04030201h. The words at FCh
    // and 108h check that nothing spilled to either side.
    EXPECT_EQ(FakeSysfs::Get32(bar, 0x100), 0x04030201u);
    EXPECT_EQ(FakeSysfs::Get32(bar, 0x104), 0x08070605u);
    EXPECT_EQ(FakeSysfs::Get32(bar, 0xFC), 0u);
    EXPECT_EQ(FakeSysfs::Get32(bar, 0x108), 0u);
    std::uint8_t back[8] = {};
    // Reads the same range as one 8-byte unit: the byte order must not depend on the width used
    // for the write.
    ASSERT_TRUE(driver_.Transfer(6, kBar0 + 0x100, 8, 8, back));
    EXPECT_EQ(0, std::memcmp(back, data, 8));
    // Immediate transfers register and unregister: nothing stays open.
    EXPECT_EQ(driver_.RegisteredCount(), 0u);
}

TEST_F(Driver, FailuresMakeNoAccess)
{
    // Non-zero filler, so that a single stray store would show in a BAR file that starts out as
    // zeros.
    std::uint8_t data[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_FALSE(driver_.Transfer(7, kBar0, 4, 3, data));          // no code for size 3
    EXPECT_FALSE(driver_.Transfer(12, kBar0, 4, 4, data));         // no space
    EXPECT_FALSE(driver_.Transfer(7, kBar0 + 0x10000, 4, 4, data)); // past the BAR
    // FFFCh + 8 is 10004h, four bytes too far. The first 4-byte unit alone would fit, so the whole
    // range has to be checked before the first store.
    EXPECT_FALSE(driver_.Transfer(7, kBar0 + 0xFFFC, 8, 4, data));  // runs past its end
    EXPECT_FALSE(driver_.Transfer(3, kBar0, 4, 4, data));          // memory address as I/O
    const auto bar = tree_.Resource(0, 2, 0, 0);
    // Counts the zero bytes: the BAR is untouched if there are as many as the file is long.
    EXPECT_EQ(std::count(bar.begin(), bar.end(), 0), static_cast<std::ptrdiff_t>(bar.size()));
    // A BAR file shorter than its range is never mapped (an access past its end would fault).
    plat::WriteFileAtomic(tree_.Folder(1, 1, 0) + "resource0", data, 8);
    // The file now has 8 bytes against a declared range of 1000h. The four bytes asked for would
    // fit, yet the transfer fails, as the check is on the whole BAR and not on the part in use.
    EXPECT_FALSE(driver_.Transfer(6, 0xFD000000, 4, 4, data));
}

TEST_F(Driver, IoTransfersReadAndWriteTheResourceFile)
{
    std::uint8_t data[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    ASSERT_TRUE(driver_.Transfer(3, kIoBar + 0x10, 8, 8, data));
    const auto io = tree_.Resource(0, 2, 0, 1);
    EXPECT_EQ(FakeSysfs::Get32(io, 0x10), 0x44332211u);
    EXPECT_EQ(FakeSysfs::Get32(io, 0x14), 0x88776655u);
    std::uint8_t back[2] = {};
    // Offset 12h is two bytes into the data written at 10h, so a 2-byte read returns its third and
    // fourth bytes, 33h and 44h.
    ASSERT_TRUE(driver_.Transfer(2, kIoBar + 0x12, 2, 2, back));
    EXPECT_EQ(back[0], 0x33);
    EXPECT_EQ(back[1], 0x44);
}

TEST_F(Driver, WritesAreRefusedUntilAllowed)
{
    // Undoes what SetUp allowed. Each entry point that can write is then tried in turn.
    driver_.AllowWrites(false);
    std::uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(driver_.Transfer(7, kBar0, 4, 4, data));
    // Separates a refusal by the switch from other failures, which return false as well.
    EXPECT_TRUE(driver_.WriteRefused());
    EXPECT_FALSE(driver_.Transfer(3, kIoBar, 4, 4, data));
    EXPECT_TRUE(driver_.WriteRefused());
    EXPECT_FALSE(driver_.ConfigTransfer(11, 0, 2, 0, 1, 4, 4, data));
    EXPECT_TRUE(driver_.WriteRefused());
    EXPECT_FALSE(driver_.AddTransfer(7, kBar0, 4, 4, data));
    EXPECT_TRUE(driver_.WriteRefused());
    EXPECT_FALSE(driver_.WriteLinkControl(0, 2, 0, 0x50, 1));
    EXPECT_TRUE(driver_.WriteRefused());
    const auto bar = tree_.Resource(0, 2, 0, 0);
    EXPECT_EQ(FakeSysfs::Get32(bar, 0), 0u);
    // Register 1 of the configuration transfer is byte offset 4, which must still be 0.
    EXPECT_EQ(FakeSysfs::Get32(tree_.Config(0, 2, 0), 4), 0u);
    // Reads still go.
    tree_.Poke(0, 2, 0, 0, 0, {9, 8, 7, 6});
    ASSERT_TRUE(driver_.Transfer(6, kBar0, 4, 4, data));
    // The flag describes the latest call, so a read that goes through clears it.
    EXPECT_FALSE(driver_.WriteRefused());
    EXPECT_EQ(data[0], 9);
    EXPECT_EQ(data[3], 6);
}

TEST_F(Driver, ConfigurationAccessesByRegisterAndEncodedAddress)
{
    std::uint8_t id[4] = {};
    // The low bits 01 select the encoding with plain bus and device numbers.
    ASSERT_TRUE(driver_.ConfigTransferEncoded(10, 0x00010801, 4, 4, id));   // bus 1, device 1
    EXPECT_EQ(id[0] | (id[1] << 8), 0x10EE);
    EXPECT_EQ(id[2] | (id[3] << 8), 0x7011);
    // Bus 0: device 2 is IDSEL bit 13.
    ASSERT_TRUE(driver_.Transfer(10, 0x00002000, 4, 4, id));
    EXPECT_EQ(id[0] | (id[1] << 8), 0x8086);
    EXPECT_FALSE(driver_.Transfer(10, 0x00001800, 4, 4, id));   // two IDSEL bits
    // Bit 11 alone is a valid address and decodes to device 0, so this fails at the lookup and not
    // in the decoding as the line above does.
    EXPECT_FALSE(driver_.Transfer(10, 0x00000800, 4, 4, id));   // device 0: not in the tree
    const std::uint8_t value[4] = {0x78, 0x56, 0x34, 0x12};
    // The register argument counts dwords: 10h is byte offset 40h. The buffer parameter is not
    // const because reads fill it, hence the cast for a write.
    ASSERT_TRUE(driver_.ConfigTransfer(11, 0, 2, 0, 0x10, 4, 4, const_cast<std::uint8_t*>(value)));
    EXPECT_EQ(FakeSysfs::Get32(tree_.Config(0, 2, 0), 0x40), 0x12345678u);
}

TEST_F(Driver, PciExpressCapabilityWalk)
{
    // A private copy of the configuration space. Edits reach the driver only through WriteConfig.
    auto config = tree_.Config(0, 2, 0);
    // Starts at an odd value to show that a failed search sets the offset to 0.
    std::uint32_t offset = 77;
    // Pointer 0: no list.
    EXPECT_FALSE(driver_.FindPciExpressCapability(&offset, 0, 2, 0));
    EXPECT_EQ(offset, 0u);
    // 40h power management -> 50h MSI -> 60h PCI Express.
    config[0x34] = 0x40;
    config[0x40] = 0x01; config[0x41] = 0x50;
    config[0x50] = 0x05; config[0x51] = 0x60;
    config[0x60] = 0x10; config[0x61] = 0x00;
    tree_.WriteConfig(0, 2, 0, config);
    ASSERT_TRUE(driver_.FindPciExpressCapability(&offset, 0, 2, 0));
    EXPECT_EQ(offset, 0x60u);
    // An id of 0 ends the walk.
    config[0x50] = 0x00;
    // 50h still points on to 60h, but the walk stops at the id of 0 and never gets to the PCI
    // Express entry.
    tree_.WriteConfig(0, 2, 0, config);
    EXPECT_FALSE(driver_.FindPciExpressCapability(&offset, 0, 2, 0));
    // A loop: more than 20 entries fail.
    config[0x50] = 0x05; config[0x51] = 0x40;
    tree_.WriteConfig(0, 2, 0, config);
    EXPECT_FALSE(driver_.FindPciExpressCapability(&offset, 0, 2, 0));
    // A function not in the card list.
    EXPECT_FALSE(driver_.FindPciExpressCapability(&offset, 0, 9, 0));
}

TEST_F(Driver, LinkControlRetrainRestoresTheOldValue)
{
    auto config = tree_.Config(0, 2, 0);
    config[0x70] = 0x03;   // link control: ASPM bits
    config[0x72] = 0xFF;   // link status, never written
    config[0x73] = 0xC0;
    tree_.WriteConfig(0, 2, 0, config);
    // Takes the register's offset directly, so this tree needs no capability list.
    ASSERT_TRUE(driver_.WriteLinkControl(0, 2, 0, 0x70, 1));
    const auto after = tree_.Config(0, 2, 0);
    EXPECT_EQ(after[0x70], 0x03);
    // Link status shares a dword with link control (72h and 70h). A 4-byte write would reach it
    // too, and some of its bits are cleared by writing ones.
    EXPECT_EQ(after[0x72], 0xFF);
    EXPECT_EQ(after[0x73], 0xC0);
}

// A registration belongs to a function, not to a transfer: the first two adds go to 00:02.0 and
// share one, the third adds one for 01:01.0. That makes 2 registrations for 3 queued transfers.
TEST_F(Driver, QueuedTransfersRegisterEachFunctionOnce)
{
    std::uint8_t a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2}, c[4] = {3, 3, 3, 3};
    ASSERT_TRUE(driver_.AddTransfer(7, kBar0, 4, 4, a));
    ASSERT_TRUE(driver_.AddTransfer(7, kBar0 + 8, 4, 4, b));
    ASSERT_TRUE(driver_.AddTransfer(7, 0xFD000000, 4, 4, c));
    EXPECT_EQ(driver_.RegisteredCount(), 2u);
    EXPECT_EQ(driver_.QueuedCount(), 3u);
    ASSERT_TRUE(driver_.RunTransfers());
    ASSERT_TRUE(driver_.RunTransfers());   // the queue stays
    EXPECT_EQ(FakeSysfs::Get32(tree_.Resource(0, 2, 0, 0), 8), 0x02020202u);
    EXPECT_EQ(FakeSysfs::Get32(tree_.Resource(1, 1, 0, 0), 0), 0x03030303u);
    // A failing add empties queue and registrations.
    EXPECT_FALSE(driver_.AddTransfer(7, 0x1000, 4, 4, a));
    EXPECT_EQ(driver_.RegisteredCount(), 0u);
    EXPECT_EQ(driver_.QueuedCount(), 0u);
    EXPECT_TRUE(driver_.RunTransfers());   // an empty queue moves nothing
    // The word from the earlier runs stays. Dropping the queue does not undo what it moved.
    EXPECT_EQ(FakeSysfs::Get32(tree_.Resource(0, 2, 0, 0), 0), 0x01010101u);
}

TEST_F(Driver, SystemMemoryRoundsUpToPages)
{
    WdSystemMemory_T m;
    m.size = 5000;
    ASSERT_TRUE(CQbWinDriver::AllocateSystemMemory(m));
    // 5000 bytes need two pages of 4096, so 8192 are requested, and the caller's record is updated
    // to that size.
    EXPECT_EQ(CQbWinDriver::LastSystemMemoryRequest(), 8192u);
    EXPECT_EQ(m.size, 8192u);
    EXPECT_EQ(m.busAddress, 0u);
    EXPECT_NE(m.handle, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m.processAddress) % 4096, 0u);
    CQbWinDriver::FreeSystemMemory(m);
    WdSystemMemory_T none;
    // A record without a size asks for nothing and must fail rather than return an empty buffer.
    EXPECT_FALSE(CQbWinDriver::AllocateSystemMemory(none));
}

TEST_F(Driver, LocalAddressesAndResults)
{
    sim::CExerciserPciHW hw;
    ASSERT_TRUE(hw.Init());
    CHostWinDriverInterface bound(&hw);
    ASSERT_TRUE(bound.Open());
    bound.AllowWrites(true);
    const std::uint32_t word = 0xCAFEF00D;
    // Puts the word into the exerciser's own staging memory. TransferLocal then carries it from
    // there to the bus.
    hw.Write(kStagingBase + 4, &word, 4);
    EXPECT_EQ(bound.TransferLocal(kBar0 + 4, 0, kStagingBase + 4, 4, 0, 7, 4), kResultDone);
    EXPECT_EQ(FakeSysfs::Get32(tree_.Resource(0, 2, 0, 0), 4), 0xCAFEF00Du);
    // Below 800000h is the target window: none yet.
    EXPECT_EQ(bound.TransferLocal(kBar0, 0, 0, 4, 0, 6, 4), kResultFailed);
    WdSystemMemory_T window;
    window.size = 0x10000;
    // With a window of 64 KiB locked, local address 0 has memory behind it, and the read that
    // failed above goes through.
    ASSERT_TRUE(bound.LockWindow(window));
    EXPECT_EQ(bound.TransferLocal(kBar0, 0, 0, 4, 0, 6, 4), kResultDone);
    bound.AllowWrites(false);
    EXPECT_EQ(bound.TransferLocal(kBar0, 0, kStagingBase, 4, 0, 7, 4), kResultWritesOff);
    // Four bytes from two below 1000000h end past the local address range. It is a read, so the
    // write switch, still off here, cannot be the reason.
    EXPECT_EQ(bound.TransferLocal(kBar0, 0, 0x1000000 - 2, 4, 0, 6, 4), kResultFailed);
    EXPECT_EQ(CHostWinDriverInterface::IsReadCommand(6), true);
    EXPECT_EQ(CHostWinDriverInterface::IsReadCommand(7), false);
    // 4 MiB against a cap of 2 MiB: LockWindow fails outright and does not try a smaller size by
    // itself.
    CQbWinDriver::SetSystemMemoryCapForTesting(0x200000);
    WdSystemMemory_T big;
    big.size = 0x400000;
    EXPECT_FALSE(bound.LockWindow(big));
    // The cap is static and would carry over into later tests.
    CQbWinDriver::SetSystemMemoryCapForTesting(0);
}

} // namespace
} // namespace pontalis
