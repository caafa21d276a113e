#pragma once
// Interrupt service thread of the analyzer FPGA: four handler slots, set and
// cleared by the modules' owner.

#include "plugins/framework/InterruptServiceThread.h"

#include <array>
#include <mutex>

namespace sim {

class CAnaFpgaIst : public CInterruptServiceThread {
public:
    static constexpr int kSlots = 4;

    explicit CAnaFpgaIst(int boardKind) : CInterruptServiceThread(2), boardKind_(boardKind) {}
    const char* GetName() const override { return "AnaFpgaIst"; }
    void Service() override {}

    // Slot numbers outside 0 to 3 are ignored.
    void SetHandler(int slot, IInterruptHandler* handler);
    void ClearHandler(int slot) { SetHandler(slot, nullptr); }
    IInterruptHandler* Handler(int slot) const;
    int BoardKind() const { return boardKind_; }

private:
    int boardKind_;
    mutable std::mutex lock_;
    std::array<IInterruptHandler*, kSlots> handlers_{};
};

} // namespace sim
