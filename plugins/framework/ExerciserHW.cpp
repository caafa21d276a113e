/*
 * Backs a simulated bus exerciser with one zeroed block of memory and a small set of registers.
 * Init has to succeed before memory accesses do anything; until then reads give 0 or false and
 * writes are dropped. Multi-byte accesses and copies check their whole range first, so a request
 * that runs past the end moves nothing. The E2 model adds six BARs and two target bases, which
 * live apart from the memory and are encoded on programming and decoded again on reading.
 */
#include "plugins/framework/ExerciserHW.h"

#include <cstring>
#include <new>

namespace sim {

CExerciserHW::CExerciserHW(int kind, std::uint32_t localMemorySize)
    : kind_(kind), localMemorySize_(localMemorySize)
{
}

CExerciserHW::~CExerciserHW() = default;

bool CExerciserHW::Init()
{
    memory_.reset(new (std::nothrow) std::uint8_t[kExerciserMemorySize]());
    if (!memory_) {
        FreeMemory();
        return false;
    }
    // Virtual, so the E2 model's registers are set up here too. Its BARs are not touched: a second
    // Init clears the memory but keeps what the host programmed.
    InitRegisters();
    return true;
}

bool CExerciserHW::FreeMemory()
{
    memory_.reset();
    return true;
}

void CExerciserHW::InitRegisters()
{
    interruptLines_ = 0xF;
    SetOption(HwOption::AccessMode, 255);
}

std::uint32_t CExerciserHW::BitMask(unsigned first, unsigned last)
{
    if (first > 31 || last < first)
        return 0;
    // Bit 31 is split off because shifting a 32-bit value by 32 is undefined. Bits 4 to 7 give
    // 0xFF & ~0xF = 0xF0.
    const std::uint32_t upTo = last >= 31 ? 0xFFFFFFFFu : ((1u << (last + 1)) - 1u);
    return upTo & ~((1u << first) - 1u);
}

std::uint8_t CExerciserHW::ReadByte(std::uint32_t address) const
{
    return memory_ && address < kExerciserMemorySize ? memory_[address] : 0;
}

std::uint16_t CExerciserHW::ReadHalf(std::uint32_t address) const
{
    if ((address & 1u) || !memory_ || !InRange(address, 2))
        return 0;
    std::uint16_t v;
    std::memcpy(&v, memory_.get() + address, 2);
    return v;
}

std::uint32_t CExerciserHW::ReadWord(std::uint32_t address) const
{
    // Read leaves the buffer alone when it refuses, so this 0 is the result for an address out of
    // range.
    std::uint32_t v = 0;
    Read(&v, address, 4);
    return v;
}

void CExerciserHW::WriteByte(std::uint32_t address, std::uint8_t value)
{
    if (memory_ && address < kExerciserMemorySize)
        memory_[address] = value;
}

bool CExerciserHW::Read(void* buffer, std::uint32_t address, std::uint32_t length) const
{
    if (!memory_ || !InRange(address, length))
        return false;
    std::memcpy(buffer, memory_.get() + address, length);
    return true;
}

bool CExerciserHW::Write(std::uint32_t address, const void* data, std::uint32_t length)
{
    if (!memory_ || !InRange(address, length))
        return false;
    std::memcpy(memory_.get() + address, data, length);
    return true;
}

bool CExerciserHW::CopyBackward(std::uint32_t destinationEnd, std::uint32_t sourceEnd, std::uint32_t length)
{
    if (length == 0)
        return true;
    // The end addresses are inclusive: end 9 with length 4 covers 6 to 9. This check keeps the
    // start from going below 0, and also refuses end 0xFFFFFFFF, where the + 1 wraps to 0.
    if (destinationEnd + 1 < length || sourceEnd + 1 < length)
        return false;
    return Copy(destinationEnd + 1 - length, sourceEnd + 1 - length, length);
}

bool CExerciserHW::Copy(std::uint32_t destination, std::uint32_t source, std::uint32_t length)
{
    if (!memory_ || !InRange(destination, length) || !InRange(source, length))
        return false;
    // The ranges may overlap, which memcpy does not allow.
    std::memmove(memory_.get() + destination, memory_.get() + source, length);
    return true;
}

CExerciserE2HW::CExerciserE2HW() : CExerciserHW(PciXE2, kE2LocalMemorySize) { Reset(); }

void CExerciserE2HW::Reset()
{
    bars_ = {};
    bars_[0] = {12, 8191, true, 0};
    bars_[1] = {0, 0, false, 0};
    bars_[2] = {1, 255, true, 0};
    for (std::size_t i = 3; i < bars_.size(); ++i)
        bars_[i] = {0, 0xFFFFFFFFu, false, 0};
}

void CExerciserE2HW::InitRegisters()
{
    SetOption(HwOption::LocalMemorySelect, 1);
    CExerciserHW::InitRegisters();
}

void CExerciserE2HW::ProgramBar(std::uint32_t index, const BarEntry& bar)
{
    if (index >= bars_.size())
        return;
    Bar& b = bars_[index];
    b.enabled = true;
    b.mask = bar.maskLow;
    switch (bar.type) {
    // The nibble stays as it was; ReadBar reports type 0 from the enabled flag alone.
    case 0: b.enabled = false; break;
    case 1: b.nibble = 8; break;
    case 2: b.nibble = 0; break;
    case 3:
    case 4:
        b.nibble = bar.type == 3 ? 12 : 4;
        if (index + 1 < bars_.size()) {
            // A wide BAR takes the next entry for its upper mask, so that entry reads back as type
            // 0. Programming it afterwards replaces the upper mask.
            Bar& upper = bars_[index + 1];
            upper.enabled = false;
            upper.nibble = 0;
            upper.mask = bar.maskHigh;
        }
        break;
    case 5: b.nibble = 1; break;
    default: break;
    }
    b.base = (static_cast<std::uint64_t>(bar.baseHigh) << 32) | bar.baseLow;
}

BarEntry CExerciserE2HW::ReadBar(std::uint32_t index) const
{
    BarEntry out;
    if (index >= bars_.size())
        return out;
    const Bar& b = bars_[index];
    std::uint32_t type;
    // Bit 0 is tested first, as it decides type 5 whatever the other bits hold.
    if (b.nibble & 1u)
        type = 5;
    else if (b.nibble & 4u)
        type = (b.nibble & 8u) ? 3 : 4;
    else
        type = (b.nibble & 8u) ? 1 : 2;
    if (!b.enabled)
        type = 0;
    out.type = type;
    out.maskLow = b.mask;
    const bool wide = (type == 3 || type == 4) && index + 1 < bars_.size();
    out.maskHigh = wide ? bars_[index + 1].mask : 0;
    const std::uint64_t mask = (static_cast<std::uint64_t>(out.maskHigh) << 32) | out.maskLow;
    // Address bits under the mask read as 0: base 0x12345678 with mask 0x1FFF gives 0x12344000.
    const std::uint64_t base = b.base & ~mask;
    out.baseLow = static_cast<std::uint32_t>(base);
    out.baseHigh = static_cast<std::uint32_t>(base >> 32);
    return out;
}

void CExerciserE2HW::SetTargetBase(std::uint32_t base, std::uint32_t space)
{
    if (space == 0 || space == 2)
        memoryBase_ = base;
    else if (space == 1)
        ioBase_ = base;
}

std::uint32_t CExerciserE2HW::GetTargetBase(std::uint32_t space) const
{
    return space == 0 || space == 2 ? memoryBase_ : space == 1 ? ioBase_ : 0;
}

} // namespace sim
