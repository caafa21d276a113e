#pragma once
// The host exerciser's access to this machine's PCI bus. No kernel driver
// of our own exists: the kernel's sysfs tree gives the same facts and
// accesses. The functions are the folders of domain 0 under the root
// (/sys/bus/pci/devices, or QB_PONTALIS_SYSFS_ROOT for a fake tree in
// tests); a function's resources come from its "resource" file;
// configuration accesses are pread and pwrite of its "config" file; memory
// transfers are volatile accesses of the data size into a mapping of its
// "resourceN" file, I/O transfers pread and pwrite of that file (8 bytes
// as two 4-byte accesses). Registering a function opens and maps what a
// transfer needs; queued transfers keep that until UnregisterCards.
//
// Writes are refused (nothing is written, WriteRefused() tells) unless the
// owner allowed them. Reads reach live devices too: on real hardware a read
// can clear a device register. Without root, configuration bytes past 64
// and every resource file cannot be opened: the access fails.
//
// Used from one thread (the exerciser's command thread); no lock.

#include "plugins/pontalis/HostScan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pontalis {

// Where the tree is: QB_PONTALIS_SYSFS_ROOT when set, else /sys/bus/pci/devices/.
constexpr const char* kSysfsRootVariable = "QB_PONTALIS_SYSFS_ROOT";
std::string SysfsRoot();

// A buffer for bus mastering (the target window).
struct WdSystemMemory_T {
    std::uint64_t busAddress = 0;
    std::uint8_t* processAddress = nullptr;
    std::uint32_t size = 0;
    std::uint32_t handle = 0;
};

// Spaces and directions of GetCommandInfo.
enum : std::uint32_t { kSpaceMemory = 0, kSpaceIo = 1, kSpaceConfig = 2, kSpaceNone = 3 };
enum : std::uint32_t { kDirRead = 0, kDirWrite = 1, kDirNone = 2 };

class CQbWinDriver {
public:
    // One resource of a function: kind 2 memory, 3 I/O.
    struct Item {
        std::uint32_t kind = 0;
        std::uint64_t start = 0;
        std::uint64_t length = 0;
        unsigned index = 0;   // its "resourceN" file
    };
    struct Card {
        std::uint32_t bus = 0, slot = 0, function = 0;
        std::string folder;
        std::vector<Item> items;
    };

    CQbWinDriver();
    virtual ~CQbWinDriver();
    CQbWinDriver(const CQbWinDriver&) = delete;
    CQbWinDriver& operator=(const CQbWinDriver&) = delete;

    virtual bool Open();
    virtual bool Close();
    virtual bool Transfer(std::uint32_t busCommand, std::uint32_t address, std::uint32_t byteCount,
                          std::uint32_t dataSize, void* data);
    virtual bool AddTransfer(std::uint32_t busCommand, std::uint32_t address, std::uint32_t byteCount,
                             std::uint32_t dataSize, void* data);
    virtual void ResetTransfers();
    virtual void UnregisterCards();
    virtual bool RunTransfers();
    virtual bool FindPciExpressCapability(std::uint32_t* offsetOut, std::uint32_t bus, std::uint32_t slot,
                                          std::uint32_t function);

    bool ScanCards();
    bool ConfigTransfer(std::uint32_t busCommand, std::uint32_t bus, std::uint32_t slot, std::uint32_t function,
                        std::uint32_t reg, std::uint32_t byteCount, std::uint32_t dataSize, void* data);
    bool ConfigTransferEncoded(std::uint32_t busCommand, std::uint32_t configAddress, std::uint32_t byteCount,
                               std::uint32_t dataSize, void* data);
    // The retrain: link control (16 bits at registerOffset, the capability
    // offset + 10h) written with bit 5 and bit 7 as extendedSync says,
    // then its old value written back. The link status half beside it is
    // never written (its status bits clear when written with ones).
    bool WriteLinkControl(std::uint32_t bus, std::uint32_t slot, std::uint32_t function,
                          std::uint32_t registerOffset, std::int32_t extendedSync);

    // One access of a device as made (tests watch them): memory and I/O
    // per unit at its bus address, configuration per request at its byte offset.
    struct Access {
        std::uint32_t space = 0;
        std::uint32_t direction = 0;
        std::uint64_t address = 0;
        std::uint32_t width = 0;
    };
    std::function<void(const Access&)> onAccess;

    // Writes (memory, I/O, configuration) are refused until allowed.
    void AllowWrites(bool allow) { writesAllowed_ = allow; }
    bool WritesAllowed() const { return writesAllowed_; }
    // The last failed operation failed because it would have written.
    bool WriteRefused() const { return writeRefused_; }

    const std::vector<Card>& Cards() const { return cards_; }
    std::size_t RegisteredCount() const { return registered_.size(); }
    std::size_t QueuedCount() const { return queue_.size(); }

    static bool InitializeLibrary();
    static bool FreeLibrary();
    static bool IsOpen();
    static bool AllocateSystemMemory(WdSystemMemory_T& memory);
    static void FreeSystemMemory(WdSystemMemory_T memory);
    // Tests: the largest buffer AllocateSystemMemory gives (0: no cap).
    static void SetSystemMemoryCapForTesting(std::uint32_t bytes);
    // The size the last AllocateSystemMemory asked for.
    static std::uint32_t LastSystemMemoryRequest();

    static std::optional<std::vector<std::uint8_t>> ScanDevices(int fullHeader, std::uint32_t ownSerial);
    static std::optional<std::vector<std::uint8_t>> ScanExtendedPciExpressConfigSpace(std::uint32_t bus,
                                                                                      std::uint32_t slot,
                                                                                      std::uint32_t function);
    static std::optional<std::vector<std::uint8_t>> ScanVPDCapabilities(std::uint32_t bus, std::uint32_t slot,
                                                                        std::uint32_t function,
                                                                        std::uint32_t capabilityOffset);

    // Every file of the tree is opened through this (tests watch the flags);
    // an empty function restores open(2).
    using OpenFunction = std::function<int(const char* path, int flags)>;
    static void SetOpenForTesting(OpenFunction open);

    // The transfer code of a bus command and data size (0 when there is none).
    static std::uint32_t GetCommandInfo(std::uint32_t busCommand, std::uint32_t dataSize, std::uint32_t* space,
                                        std::uint32_t* direction);
    // bus, device, function, register of a configuration address; false when it names no device.
    static bool DecodeConfigAddress(std::uint32_t configAddress, std::uint32_t* bus, std::uint32_t* device,
                                    std::uint32_t* function, std::uint32_t* reg);

private:
    // One opened resource of a registered card.
    struct Mapped {
        int fd = -1;
        std::uint8_t* base = nullptr;   // memory: the mapping ...
        std::size_t length = 0;
        std::uint64_t first = 0;        // ... of the resource from this offset on
        bool writable = false;
    };
    struct Registered {
        std::size_t card = 0;
        std::vector<Mapped> items;   // one per card item
    };
    struct Queued {
        std::uint32_t space = 0;
        std::uint32_t direction = 0;
        std::uint32_t dataSize = 0;
        std::size_t registered = 0;
        std::size_t item = 0;
        std::uint64_t offset = 0;
        std::uint32_t byteCount = 0;
        void* data = nullptr;
    };

    // The card and item whose resource of the space holds the address.
    bool FindResource(std::uint32_t space, std::uint32_t address, std::size_t* card, std::size_t* item) const;
    bool Register(std::size_t card, Registered* out);
    void Unregister(Registered& r);
    // Opens (and for memory maps) one item of a registration for the
    // direction: the pages of byteCount bytes at offset, or (queued
    // transfers, which run again) the whole resource.
    bool Prepare(Registered& r, std::size_t item, std::uint32_t direction, std::uint64_t offset,
                 std::uint64_t byteCount, bool whole);
    bool Execute(Registered& r, const Queued& q);
    const Card* FindCard(std::uint32_t bus, std::uint32_t slot, std::uint32_t function) const;
    bool ConfigAccess(const Card& card, std::uint32_t offset, std::uint32_t byteCount, bool read, void* data);
    bool RefuseWrite(std::uint32_t direction);

    std::vector<Card> cards_;
    std::vector<Registered> registered_;
    std::vector<Queued> queue_;
    bool writesAllowed_ = false;
    bool writeRefused_ = false;
};

} // namespace pontalis
