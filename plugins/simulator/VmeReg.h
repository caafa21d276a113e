#pragma once
// Access to the PCI-to-VME bridge's registers for one transfer engine. The
// bridge sits on the exerciser's own PCI bus: every register access is a
// 4-byte master transfer of the engine's DMA channel through the engine's
// staging word (configuration cycles below 0xF0, memory cycles at
// 0xA0000000 + offset above).

#include <array>
#include <cstdint>

namespace sim {

class CDma;
class CExerciserHW;
class CVmeBridge;

// One element of a descriptor list (seven words).
struct VmeDescriptor {
    std::uint32_t vmeLow = 0;
    std::uint32_t vmeHigh = 0;
    std::uint32_t local = 0;
    std::uint32_t count = 0;
    std::uint32_t control = 0;
    std::uint32_t word5 = 1;
    std::uint32_t slaveSelect = 0;
};
static_assert(sizeof(VmeDescriptor) == 28);

class CVmeReg {
public:
    static constexpr std::uint32_t kConfigBase = 0x20000;
    static constexpr std::uint32_t kMemoryBase = 0xA0000000u;
    static constexpr std::uint32_t kFirstMemoryRegister = 0xF0;
    // Bus commands of the master transfers.
    static constexpr std::uint32_t kConfigRead = 10, kConfigWrite = 11, kMemoryRead = 2, kMemoryWrite = 3;

    CVmeReg(int kind, CDma* dma, CExerciserHW* hardware, CVmeBridge* bridge);
    virtual ~CVmeReg();
    CVmeReg(const CVmeReg&) = delete;
    CVmeReg& operator=(const CVmeReg&) = delete;

    // False when the master transfer failed.
    bool Write(std::uint32_t offset, std::uint32_t value);
    bool Read(std::uint32_t offset, std::uint32_t* value);
    // Read, then write (value & ~clear) | set.
    bool Modify(std::uint32_t offset, std::uint32_t clear, std::uint32_t set);
    // The window of the single cycles: base (bits 23 up) and modifier,
    // and the upper address word, written only when they change.
    bool ProgramWindow(std::uint32_t modifier, std::uint32_t addressLow, std::uint32_t addressHigh);
    // Starts one descriptor through the kind's descriptor registers.
    bool StartDescriptor(const VmeDescriptor& d, bool triggered);

    std::uint32_t StagingWord() const { return stagingWord_; }
    std::uint32_t BlockA() const { return blockA_; }
    std::uint32_t BlockB() const { return blockB_; }
    int Kind() const { return kind_; }

private:
    bool Move(std::uint32_t offset, bool write);

    int kind_;
    CDma* dma_;
    CExerciserHW* hw_;
    CVmeBridge* bridge_;
    std::uint32_t stagingWord_;
    std::uint32_t blockA_;
    std::uint32_t blockB_;
    std::uint32_t lastModifier_ = 0xFFFFFFFFu;
    std::uint32_t lastBase_ = 0xFFFFFFFFu;
    std::uint32_t lastUpper_ = 0xFFFFFFFFu;
};

} // namespace sim
