#pragma once
// Interrupt service thread of the analyzer FPGA: four handler slots, set and
// cleared by the modules' owner.

#include "plugins/framework/InterruptHandlerSlots.h"
#include "plugins/framework/InterruptServiceThread.h"

namespace sim {

class CAnaFpgaIst : public CInterruptServiceThread, public CInterruptHandlerSlots<4> {
public:
    explicit CAnaFpgaIst(int boardKind) : CInterruptServiceThread(2), boardKind_(boardKind) {}
    const char* GetName() const override { return "AnaFpgaIst"; }
    void Service() override {}

    int BoardKind() const { return boardKind_; }

private:
    int boardKind_;
};

} // namespace sim
