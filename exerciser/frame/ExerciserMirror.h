#pragma once
// Where the exerciser window mirrors its indicators, so that they stay
// visible when the window is hidden: the main window's status log (line 3
// of the Current Status rows and its LED) and the exerciser's DMA,
// interrupt and target states. The program registers the main frame's
// implementation; without one the basic mirror keeps the last values
// (tests read them). GUI thread only.

#include "exerciser/frame/ExerciserStatusPanes.h"

#include <array>
#include <cstdint>
#include <string>

namespace exer {

class IExerciserMirror {
public:
    virtual ~IExerciserMirror() = default;
    virtual void SetStatusBitmap(int line, unsigned bitmap) = 0;
    virtual void SetDmaStatus(int channel, std::uint32_t state) = 0;
    virtual void SetInterruptStatus(const std::array<std::uint32_t, 4>& lines) = 0;
    virtual void SetVmeInterruptStatus(const std::array<std::uint32_t, 7>& levels, std::uint8_t extra) = 0;
    virtual void SetTargetStatus(const TargetWindow& memory, const TargetWindow& io, std::uint32_t v1,
                                 std::uint32_t v2) = 0;
    virtual void SetTargetBarStatus(const std::array<BarRecord, 6>& bars, bool memory, bool io) = 0;
    virtual void SetVmeMemoryStatus(const TargetWindow& memory, bool a64, bool a32, bool a24, bool a16) = 0;
};

// Keeps what it was told.
class CBasicExerciserMirror : public IExerciserMirror {
public:
    void SetStatusBitmap(int line, unsigned bitmap) override {
        lastLine = line;
        bitmapId = bitmap;
        ++bitmapCalls;
    }
    void SetDmaStatus(int channel, std::uint32_t state) override { (channel == 2 ? dma2 : dma1) = state; ++dmaCalls; }
    void SetInterruptStatus(const std::array<std::uint32_t, 4>& l) override { pci = l; }
    void SetVmeInterruptStatus(const std::array<std::uint32_t, 7>& l, std::uint8_t e) override {
        vme = l;
        vmeExtra = e;
    }
    void SetTargetStatus(const TargetWindow& m, const TargetWindow& i, std::uint32_t, std::uint32_t) override {
        memory = m;
        io = i;
    }
    void SetTargetBarStatus(const std::array<BarRecord, 6>& b, bool, bool) override { bars = b; }
    void SetVmeMemoryStatus(const TargetWindow& m, bool, bool, bool, bool) override { memory = m; }

    int lastLine = -1;
    unsigned bitmapId = 0;
    int bitmapCalls = 0;
    std::uint32_t dma1 = 2, dma2 = 2;
    int dmaCalls = 0;
    std::array<std::uint32_t, 4> pci{};
    std::array<std::uint32_t, 7> vme{};
    std::uint8_t vmeExtra = 0;
    TargetWindow memory, io;
    std::array<BarRecord, 6> bars{};
};

// The registered mirror, or a basic one when none is registered.
IExerciserMirror& ExerciserMirror();
void SetExerciserMirror(IExerciserMirror* mirror);   // the caller keeps it

} // namespace exer
