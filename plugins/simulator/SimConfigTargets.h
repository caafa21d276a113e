#pragma once
// The PCI functions the simulated exerciser reaches with configuration
// cycles. Each keeps its configuration space as a device does: the IDs,
// class code, header type and capability list read-only; the Command
// register with its implemented bits only; the Status error bits cleared by
// writing 1; BARs and the expansion ROM BAR decoding their size, so that
// writing all ones reads back the size mask; the cache line size taking only
// the line sizes it supports. The functions and their power-on contents come
// from the configuration scan file the simulator answers its scan from.

#include "plugins/framework/Dma.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class CSimConfigFunction {
public:
    // From configuration bytes 00h-FFh, the sizes of the six (type 0) or
    // two (type 1) BARs, and the expansion ROM size (0: none).
    CSimConfigFunction(const std::uint8_t* config, const std::uint32_t* barSizes, std::uint32_t romSize);

    // Register reg (dword index 0-63).
    std::uint32_t Read(unsigned reg) const;
    // Writes the bytes whose bit is set in byteEnables (bit 0: byte 0).
    void Write(unsigned reg, std::uint32_t value, std::uint32_t byteEnables = 0xF);
    // Back to the power-on contents.
    void Reset() { bytes = powerOn; }

    // Cache line sizes (in dwords) the function supports, one bit per power
    // of two; another value written reads back 0. kAnyCacheLine keeps any.
    static constexpr std::uint32_t kAnyCacheLine = 0xFFFFFFFFu;

    std::array<std::uint8_t, 256> powerOn{};
    std::array<std::uint8_t, 256> bytes{};
    std::array<std::uint8_t, 256> writable{};   // bits a write sets as written
    std::array<std::uint8_t, 256> clearOnOne{}; // bits a 1 clears, a 0 leaves
    std::uint32_t cacheLineSizes = (1u << 3) | (1u << 4) | (1u << 5);
    // The expansion ROM: its size, and whether it decodes without its
    // enable bit (a fault; a sound ROM decodes only with the enable bit and
    // Memory Space on). Its image starts with the signature 55h AAh.
    std::uint32_t romSize = 0;
    bool romIgnoresEnable = false;
    // The ROM's dword at a bus address, when the ROM decodes it.
    bool RomRead(std::uint64_t address, std::uint32_t& value) const;
};

class CSimConfigBus : public IConfigTarget {
public:
    struct Slot {
        std::uint32_t bus = 0, device = 0, function = 0;
        CSimConfigFunction space;
    };

    // The functions of a configuration scan reply (u32 count, then one scan
    // entry per function); false, and no function, when it is not one.
    bool Load(const std::uint8_t* scan, std::size_t size);
    // From the scan file of the simulator's data folder for its bus type.
    void LoadScanFile(const std::string& folder, int busType);
    bool Loaded() const { return loaded_; }
    void Clear();
    void Reset();
    CSimConfigFunction* Find(std::uint32_t bus, std::uint32_t device, std::uint32_t function);
    std::vector<Slot>& Slots() { return slots_; }

    // A 4-byte configuration cycle at a configuration address of the bus
    // mode (0 PCI, 1 PCI-X): reads fill data; no function answers with a
    // master abort (reads give all ones).
    std::uint32_t ConfigCycle(std::uint32_t busMode, std::uint32_t address, bool write, std::uint8_t* data,
                              std::uint32_t byteEnables) override;
    bool MemoryRead(std::uint64_t address, std::uint8_t* data) override;

private:
    std::vector<Slot> slots_;
    bool loaded_ = false;
};

} // namespace sim
