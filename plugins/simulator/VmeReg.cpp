/*
 * Turns register reads and writes, window set-up and descriptor starts into 4-byte DMA transfers
 * through one staging word. Each access goes through Move first; after it succeeds, the bridge
 * object is told of a write or asked for the value of a read. Accesses of one object share that
 * staging word, so they must not overlap.
 */
#include "plugins/simulator/VmeReg.h"

#include "plugins/simulator/VmeBridge.h"

#include "plugins/framework/Dma.h"
#include "plugins/framework/ExerciserHW.h"

namespace sim {

namespace {

struct KindRegisters {
    std::uint32_t staging, blockA, blockB;
};
constexpr KindRegisters kKinds[3] = {{0x700100, 0xC0, 0x128}, {0x700200, 0xD0, 0x130}, {0x700300, 0xD0, 0x130}};

} // namespace

CVmeReg::CVmeReg(int kind, CDma* dma, CExerciserHW* hardware, CVmeBridge* bridge)
    : kind_(kind), dma_(dma), hw_(hardware), bridge_(bridge)
{
    // An unknown kind falls back to the registers of kind 0, while kind_ keeps the number passed
    // in.
    const KindRegisters& k = kKinds[kind >= 0 && kind <= 2 ? kind : 0];
    stagingWord_ = k.staging;
    blockA_ = k.blockA;
    blockB_ = k.blockB;
}

CVmeReg::~CVmeReg() = default;

bool CVmeReg::Move(std::uint32_t offset, bool write)
{
    if (!dma_)
        return false;
    // Offset 0xEC becomes configuration address 0x200EC, and 0xF8 becomes memory address
    // 0xA00000F8.
    const bool memory = offset >= kFirstMemoryRegister;
    const std::uint32_t address = memory ? kMemoryBase + offset : kConfigBase + offset;
    const std::uint32_t command =
        write ? (memory ? kMemoryWrite : kConfigWrite) : (memory ? kMemoryRead : kConfigRead);
    return dma_->Transfer(address, stagingWord_, 4, 4, command, 4) == 0;
}

bool CVmeReg::Write(std::uint32_t offset, std::uint32_t value)
{
    // The value must be in the staging word before Move, which transfers from that word.
    hw_->Write(stagingWord_, &value, 4);
    if (!Move(offset, true))
        return false;
    if (bridge_)
        bridge_->Write(offset, value);
    return true;
}

bool CVmeReg::Read(std::uint32_t offset, std::uint32_t* value)
{
    if (!Move(offset, false))
        return false;
    // The bridge answers the read into the staging word.
    if (bridge_) {
        const std::uint32_t answer = bridge_->Read(offset);
        hw_->Write(stagingWord_, &answer, 4);
    }
    *value = hw_->ReadWord(stagingWord_);
    return true;
}

bool CVmeReg::Modify(std::uint32_t offset, std::uint32_t clear, std::uint32_t set)
{
    std::uint32_t v = 0;
    // A failed read suppresses the write, and a bit in both masks ends up set.
    return Read(offset, &v) && Write(offset, (v & ~clear) | set);
}

bool CVmeReg::ProgramWindow(std::uint32_t modifier, std::uint32_t addressLow, std::uint32_t addressHigh)
{
    const std::uint32_t base = addressLow >> 23;
    if (modifier != lastModifier_ || base != lastBase_) {
        lastModifier_ = modifier;
        lastBase_ = base;
        // Modifier 0x3D at address 0x12345678 keeps base 0x12000000, adds 0x7A0000 for the
        // modifier and 0x1C000, and so writes 0x127BC000.
        if (!Write(0x5C, 0) ||
            !Write(0x60, (addressLow & ~0x7E3FFFu) | (modifier * 0x20000u) | 0x1C000u))
            return false;
    }
    if (addressHigh != lastUpper_) {
        lastUpper_ = addressHigh;
        if (!Write(0x124, addressHigh))
            return false;
    }
    return true;
}

bool CVmeReg::StartDescriptor(const VmeDescriptor& d, bool triggered)
{
    // The simulated channel has no trigger input to arm.
    (void)triggered;
    // Control goes out first with bit 0 clear and last with bit 0 set, so addresses and count are
    // in place at the start. A failed write ends the chain before bit 0 is set.
    return Write(blockA_ + 12, d.control & ~1u) && Write(0xE8, 0) && Write(blockB_, d.vmeHigh) &&
                    Write(blockA_, d.vmeLow) && Write(blockA_ + 4, d.local) && Write(blockA_ + 8, d.count) &&
           Write(blockA_ + 12, d.control | 1u);
}

} // namespace sim
