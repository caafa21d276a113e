#pragma once
// The exerciser's hardware: its 16 MiB memory (local memory, then the DMA
// channels' staging areas) and the registers the simulation keeps. Register
// operations the simulation does not model accept their input and read 0.
// Every memory access is bounded by the memory; callers check requests
// with InRange first and report what falls outside.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace sim {

constexpr std::uint32_t kExerciserMemorySize = 0x1000000; // 16 MiB
constexpr std::uint32_t kPciLocalMemorySize = 0x800000;  // 8 MiB
constexpr std::uint32_t kE2LocalMemorySize = 8192;

// The option setters of the register interface; the simulation keeps none.
enum class HwOption : int {
    Latency,
    BusWidth64,
    IgnoreInitialLatency,
    SplitResponse,
    MasterRetry,
    RetryEnable,
    RetryDelay,
    DecodeSpeed,
    ForcedWaitStates,
    ForcedTargetTermination,
    SplitCompletionError,
    DisconnectDelay,
    ForcedParity,
    ErrorAssertion,
    LocalMemorySelect,
    AccessMode,
};

// One BAR as the host exchanges it: {type, base low, base high, mask low, mask high}.
struct BarEntry {
    std::uint32_t type = 0;
    std::uint32_t baseLow = 0;
    std::uint32_t baseHigh = 0;
    std::uint32_t maskLow = 0;
    std::uint32_t maskHigh = 0;
};

class CExerciserHW {
public:
    enum Kind : int { Pci = 0, PciX = 1, PciXE2 = 2 };

    explicit CExerciserHW(int kind, std::uint32_t localMemorySize = kPciLocalMemorySize);
    virtual ~CExerciserHW();
    CExerciserHW(const CExerciserHW&) = delete;
    CExerciserHW& operator=(const CExerciserHW&) = delete;

    // Allocates and zeroes the memory, then InitRegisters; false when the
    // memory cannot be had.
    virtual bool Init();
    virtual bool FreeMemory();
    virtual void InitRegisters();
    virtual void ResetHook(std::uint32_t, std::uint32_t) {}
    // The interrupt line register: the command thread's interrupt commands
    // and the module's interrupt exercise both reach it.
    virtual void WriteInterruptLines(std::uint32_t value) { interruptLines_.store(value & 0xFu, std::memory_order_relaxed); }
    virtual std::uint32_t ReadInterruptLines() const { return interruptLines_.load(std::memory_order_relaxed); }
    virtual void SignalError(std::uint32_t) {}
    virtual void SetConfigWord(int word) { configWord_ = word; }
    virtual void SetOption(HwOption, std::uint32_t) {}
    virtual std::uint32_t GetOption(HwOption) const { return 0; }
    // BARs and target bases: only the E2 model keeps them.
    virtual void ProgramBar(std::uint32_t, const BarEntry&) {}
    virtual void SetTargetBase(std::uint32_t, std::uint32_t) {}
    virtual std::uint32_t GetTargetBase(std::uint32_t) const { return 0; }
    virtual bool BlockReadFlag() const { return true; }
    virtual BarEntry ReadBar(std::uint32_t) const { return {}; }
    virtual bool HasLatchedWord() const { return false; }
    virtual void ClearLatchedWord() {}
    virtual std::uint32_t ReadLatchedWord() const { return 0; }

    int GetKind() const { return kind_; }
    int ConfigWord() const { return configWord_; }
    std::uint32_t LocalMemorySize() const { return localMemorySize_; }
    std::uint32_t SecondSize() const { return 256; }

    // Memory. InRange: [address, address + length) lies in the memory
    // (no 32-bit wrap). Accesses outside it read 0 and write nothing.
    static bool InRange(std::uint32_t address, std::uint32_t length)
    {
        return address <= kExerciserMemorySize && length <= kExerciserMemorySize - address;
    }
    bool HasMemory() const { return memory_ != nullptr; }
    std::uint8_t* Memory() { return memory_.get(); }
    const std::uint8_t* Memory() const { return memory_.get(); }

    std::uint8_t ReadByte(std::uint32_t address) const;
    // The 16-bit value at an even address; 0 at an odd one.
    std::uint16_t ReadHalf(std::uint32_t address) const;
    std::uint32_t ReadWord(std::uint32_t address) const;
    void WriteByte(std::uint32_t address, std::uint8_t value);
    bool Read(void* buffer, std::uint32_t address, std::uint32_t length) const;
    bool Write(std::uint32_t address, const void* data, std::uint32_t length);
    // Copies length bytes whose last bytes end at the two end addresses, from the top down.
    bool CopyBackward(std::uint32_t destinationEnd, std::uint32_t sourceEnd, std::uint32_t length);
    // Copies within the memory; overlapping ranges copy as if through a buffer.
    bool Copy(std::uint32_t destination, std::uint32_t source, std::uint32_t length);

    static bool TestBit(std::uint32_t word, unsigned bit) { return bit < 32 && ((word >> bit) & 1u); }
    static std::uint32_t BitMask(unsigned first, unsigned last);
    static std::uint32_t Bits(std::uint32_t word, unsigned first, unsigned last)
    {
        return first > 31 ? 0 : (word & BitMask(first, last)) >> first;
    }

private:
    int kind_;
    std::unique_ptr<std::uint8_t[]> memory_;
    std::uint32_t localMemorySize_;
    std::atomic<std::uint32_t> interruptLines_{0xF};
    int configWord_ = 0;
};

class CExerciserPciHW : public CExerciserHW {
public:
    CExerciserPciHW() : CExerciserHW(Pci) {}
};

class CExerciserPciXHW : public CExerciserHW {
public:
    CExerciserPciXHW() : CExerciserHW(PciX) {}
};

// The PCI-X E2 exerciser: 8 KiB of local memory and a BAR model.
class CExerciserE2HW : public CExerciserHW {
public:
    CExerciserE2HW();

    void InitRegisters() override;
    void ProgramBar(std::uint32_t index, const BarEntry& bar) override;
    BarEntry ReadBar(std::uint32_t index) const override;
    // Address space 0 or 2 memory, 1 I/O.
    void SetTargetBase(std::uint32_t base, std::uint32_t space) override;
    std::uint32_t GetTargetBase(std::uint32_t space) const override;

private:
    struct Bar {
        std::uint32_t nibble = 0;
        std::uint32_t mask = 0;
        bool enabled = false;
        std::uint64_t base = 0;
    };
    void Reset();

    std::array<Bar, 6> bars_{};
    std::uint32_t memoryBase_ = 0;
    std::uint32_t ioBase_ = 0;
};

} // namespace sim
