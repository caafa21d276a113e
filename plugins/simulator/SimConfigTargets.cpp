#include "plugins/simulator/SimConfigTargets.h"

#include "plugins/framework/ConfigAddress.h"
#include "plugins/framework/DmaReg.h"
#include "plugins/simulator/ScanFile.h"

#include "comm/DeviceCommands.h"

#include <cstring>

namespace sim {

namespace {

using qb::comm::ReadLe32;
using qb::comm::WriteLe32;

unsigned Layout(std::uint8_t headerType)
{
    const unsigned t = headerType & 0x7Fu;
    return t == 1 || t == 2 ? t : 0;
}

// A size that is a power of two, or 0 (the register is not implemented).
std::uint32_t PowerOfTwo(std::uint32_t size) { return size != 0 && (size & (size - 1)) == 0 ? size : 0; }

// The address bits of a BAR of this size and type that software writes.
std::uint32_t BarAddressMask(std::uint32_t value, std::uint32_t size)
{
    size = PowerOfTwo(size);
    if (size == 0)
        return 0;
    const std::uint32_t typeBits = (value & 1u) ? 0x3u : 0xFu;
    return ~(size - 1) & ~typeBits;
}

// Power-on masks of the capability structures: a VPD capability's address
// and data registers are read/write; every other capability register is
// read-only here.
void CapabilityMasks(const std::uint8_t* config, std::array<std::uint8_t, 256>& writable)
{
    if ((config[0x06] & 0x10u) == 0)
        return;
    bool seen[64] = {};
    std::uint32_t at = config[0x34] & 0xFCu;
    while (at >= 0x40 && at <= 0xF8 && !seen[at / 4]) {
        seen[at / 4] = true;
        if (config[at] == 0x03)
            for (std::uint32_t i = 2; i < 8; ++i)
                writable[at + i] = 0xFF;
        at = config[at + 1] & 0xFCu;
    }
}

} // namespace

CSimConfigFunction::CSimConfigFunction(const std::uint8_t* config, const std::uint32_t* barSizes,
                                       std::uint32_t romSize)
{
    std::memcpy(powerOn.data(), config, 256);
    const unsigned layout = Layout(config[0x0E]);
    // Command: I/O space, memory space, bus master, parity error response,
    // SERR# enable, interrupt disable.
    writable[0x04] = 0x47;
    writable[0x05] = 0x05;
    // Status: the error bits 8 and 11-15 clear on a written 1.
    clearOnOne[0x07] = 0xF9;
    // Latency timer: a master's (it has one at power-on) is read/write.
    writable[0x0D] = config[0x0D] != 0 ? 0xFF : 0x00;
    // BIST: the start bit, when BIST is supported.
    writable[0x0F] = (config[0x0F] & 0x80u) ? 0x40 : 0x00;
    const unsigned bars = layout == 0 ? 6 : layout == 1 ? 2 : 0;
    bool upper = false;
    for (unsigned i = 0; i < bars; ++i) {
        const std::uint32_t value = ReadLe32(config + 0x10 + 4 * i);
        std::uint32_t mask = 0;
        if (upper) {
            // The upper half of a 64-bit BAR: the size's upper bits (0: below 4 GiB).
            mask = barSizes[i] != 0 ? ~(PowerOfTwo(barSizes[i]) - 1) : 0xFFFFFFFFu;
            upper = false;
        } else {
            mask = BarAddressMask(value, barSizes[i]);
            upper = mask != 0 && (value & 0x7u) == 0x4u;
        }
        WriteLe32(writable.data() + 0x10 + 4 * i, mask);
    }
    const unsigned rom = layout == 0 ? 0x30 : layout == 1 ? 0x38 : 0;
    this->romSize = rom != 0 ? PowerOfTwo(romSize) : 0;
    if (rom != 0 && PowerOfTwo(romSize) != 0)
        WriteLe32(writable.data() + rom, (~(PowerOfTwo(romSize) - 1) & 0xFFFFF800u) | 1u);
    writable[0x3C] = 0xFF;   // interrupt line
    if (layout == 1) {
        for (unsigned r = 0x18; r <= 0x1B; ++r)   // bus numbers, secondary latency timer
            writable[r] = 0xFF;
        writable[0x1C] = writable[0x1D] = 0xF0;   // I/O base and limit
        clearOnOne[0x1F] = 0xF9;                  // secondary status
        for (unsigned r = 0x20; r <= 0x27; ++r)   // memory and prefetchable windows
            writable[r] = (r % 2 == 0) ? 0xF0 : 0xFF;
        for (unsigned r = 0x28; r <= 0x33; ++r)   // their upper halves
            writable[r] = 0xFF;
        writable[0x3E] = 0xFF;                    // bridge control
        writable[0x3F] = 0x0F;
    }
    CapabilityMasks(config, writable);
    bytes = powerOn;
}

std::uint32_t CSimConfigFunction::Read(unsigned reg) const { return ReadLe32(bytes.data() + 4 * (reg & 0x3Fu)); }

void CSimConfigFunction::Write(unsigned reg, std::uint32_t value, std::uint32_t byteEnables)
{
    const unsigned base = 4 * (reg & 0x3Fu);
    for (unsigned i = 0; i < 4; ++i) {
        if ((byteEnables & (1u << i)) == 0)
            continue;
        const unsigned at = base + i;
        const std::uint8_t v = static_cast<std::uint8_t>(value >> (8 * i));
        std::uint8_t next = static_cast<std::uint8_t>((bytes[at] & ~writable[at]) | (v & writable[at]));
        next = static_cast<std::uint8_t>(next & ~(v & clearOnOne[at]));
        if (at == 0x0C) {
            const bool power = v != 0 && (v & (v - 1)) == 0;
            unsigned bit = 0;
            while (power && (1u << bit) != v)
                ++bit;
            next = v == 0 || (power && (cacheLineSizes & (1u << bit))) || cacheLineSizes == kAnyCacheLine ? v : 0;
        }
        bytes[at] = next;
    }
}

bool CSimConfigFunction::RomRead(std::uint64_t address, std::uint32_t& value) const
{
    if (romSize == 0)
        return false;
    const unsigned rom = Layout(bytes[0x0E]) == 1 ? 0x38 : 0x30;
    const std::uint32_t bar = ReadLe32(bytes.data() + rom);
    const std::uint64_t base = bar & ~(romSize - 1) & 0xFFFFF800u;
    const bool memory = (bytes[0x04] & 0x02u) != 0;
    if (!memory || (!(bar & 1u) && !romIgnoresEnable) || address < base || address - base >= romSize)
        return false;
    // The image: the signature, then the offset of each dword.
    const std::uint64_t offset = (address - base) & ~std::uint64_t{3};
    value = offset == 0 ? 0x0000AA55u : static_cast<std::uint32_t>(offset);
    return true;
}

bool CSimConfigBus::MemoryRead(std::uint64_t address, std::uint8_t* data)
{
    std::uint32_t value = 0;
    for (const Slot& s : slots_) {
        if (s.space.RomRead(address, value)) {
            WriteLe32(data, value);
            return true;
        }
    }
    return false;
}

bool CSimConfigBus::Load(const std::uint8_t* scan, std::size_t size)
{
    Clear();
    loaded_ = true;
    if (!scan || size < 4)
        return false;
    const std::uint32_t count = ReadLe32(scan);
    std::size_t at = 4;
    std::vector<Slot> slots;
    for (std::uint32_t n = 0; n < count; ++n) {
        if (size - at < 32)
            return false;
        const std::uint8_t* e = scan + at;
        const unsigned layout = Layout(e[16 + 0x0E]);
        const std::size_t length = layout == 1 ? 288 : layout == 2 ? 272 : 304;
        if (size - at < length)
            return false;
        std::uint8_t config[256] = {};
        std::uint32_t sizes[6] = {};
        std::memcpy(config, e + 16, 16);
        std::uint32_t rom = 0;
        if (layout == 2) {
            std::memcpy(config + 0x10, e + 32, 240);
        } else {
            const unsigned bars = layout == 0 ? 6 : 2;
            for (unsigned i = 0; i < bars; ++i) {
                std::memcpy(config + 0x10 + 4 * i, e + 32 + 8 * i, 4);
                sizes[i] = ReadLe32(e + 36 + 8 * i);
            }
            const unsigned first = 0x10 + 4 * bars;
            const std::size_t from = first + (layout == 1 ? 24 : 40);
            std::memcpy(config + first, e + from, 0x100 - first);
            rom = ReadLe32(e + (layout == 1 ? 284 : 300));
        }
        slots.push_back({ReadLe32(e + 4), ReadLe32(e + 8), ReadLe32(e + 12), CSimConfigFunction(config, sizes, rom)});
        at += length;
    }
    slots_ = std::move(slots);
    return true;
}

void CSimConfigBus::LoadScanFile(const std::string& folder, int busType)
{
    const auto file = ReadScanFile(ScanFilePath(folder, busType), nullptr);
    if (!file || !Load(file->scanData.data(), file->scanData.size()))
        Clear();
    loaded_ = true;
}

void CSimConfigBus::Clear()
{
    slots_.clear();
    loaded_ = false;
}

void CSimConfigBus::Reset()
{
    for (Slot& s : slots_)
        s.space.Reset();
}

CSimConfigFunction* CSimConfigBus::Find(std::uint32_t bus, std::uint32_t device, std::uint32_t function)
{
    for (Slot& s : slots_)
        if (s.bus == bus && s.device == device && s.function == function)
            return &s.space;
    return nullptr;
}

std::uint32_t CSimConfigBus::ConfigCycle(std::uint32_t busMode, std::uint32_t address, bool write, std::uint8_t* data,
                                         std::uint32_t byteEnables)
{
    std::uint32_t bus = 0, device = 0;
    if (address & 1u) {
        bus = (address >> 16) & 0xFFu;
        device = (address >> 11) & 0x1Fu;
    } else {
        device = DecodeConfigDevice(busMode, address);
    }
    const std::uint32_t function = (address >> 8) & 0x7u;
    const unsigned reg = (address >> 2) & 0x3Fu;
    CSimConfigFunction* f = device == kNoDevice ? nullptr : Find(bus, device, function);
    if (!f) {
        if (!write)
            WriteLe32(data, 0xFFFFFFFFu);
        return kExrMasterAbort;
    }
    if (write)
        f->Write(reg, ReadLe32(data), byteEnables);
    else
        WriteLe32(data, f->Read(reg));
    return kExrDone;
}

} // namespace sim
