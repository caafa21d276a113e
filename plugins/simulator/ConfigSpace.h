#pragma once
// The PCI/PCI-X exerciser's own configuration: its target windows, latency
// timer and option bits. The device number it answers as is one value for
// the plug-in (none at load) and survives a restart of the exerciser.

#include <cstdint>

namespace sim {

class CDma;
class CExerciserHW;

class CConfigSpace {
public:
    CConfigSpace(CDma* dma, CExerciserHW* hardware) : dma_(dma), hw_(hardware) {}
    virtual ~CConfigSpace() = default;

    // Address space 0 or 2 memory, 1 I/O; others change nothing.
    void SetBase(std::uint32_t base, std::uint32_t space);
    std::uint32_t GetBase(std::uint32_t space) const;
    // Windows 0 memory, 1 I/O, 2 I/O shadow.
    void SetWindow(std::uint32_t word1, std::uint32_t word2, std::uint32_t window);
    void GetWindow(std::uint32_t window, std::uint32_t out[2]) const;
    void SetLatency(std::uint8_t v) { latency_ = v; }
    std::uint8_t GetLatency() const { return latency_; }
    void SetOption1(std::uint32_t v) { option1_ = v; }
    std::uint32_t GetOption1() const { return option1_; }
    void SetOption2(std::uint32_t v) { option2_ = v; }
    std::uint32_t GetOption2() const { return option2_; }

    static bool IsConfigured();
    static std::uint32_t GetDevice();
    static void SetDevice(std::uint32_t device);

    CDma* Dma() const { return dma_; }
    CExerciserHW* Hardware() const { return hw_; }

private:
    std::uint32_t memoryBase_ = 0;
    std::uint32_t ioBase_ = 0;
    std::uint32_t windows_[3][2] = {};
    std::uint8_t latency_ = 0;
    std::uint32_t option1_ = 0;
    std::uint32_t option2_ = 0;
    CDma* dma_;
    CExerciserHW* hw_;
};

} // namespace sim
