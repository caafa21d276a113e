#pragma once
// The interrupt service thread of one XMC analyzer FPGA: three handler
// slots (0 analyzer, 1 protocol checker, 2 statistics). The emulated FPGAs
// raise no interrupts, so its service routine does nothing.

#include "plugins/framework/InterruptHandlerSlots.h"
#include "plugins/framework/InterruptServiceThread.h"

namespace sim {

class CXmcFpgaIst : public CInterruptServiceThread, public CInterruptHandlerSlots<3> {
public:
    // Kind 1 gives interrupt 20, 2 gives 22, 3 gives 23, 4 gives 21.
    static int InterruptNumberOf(int kind);

    CXmcFpgaIst(int fpgaId, int kind) : CInterruptServiceThread(Numbered{InterruptNumberOf(kind)}), fpgaId_(fpgaId) {}
    const char* GetName() const override { return "XmcFpgaIst"; }
    void Service() override {}

    int FpgaId() const { return fpgaId_; }

private:
    int fpgaId_;
};

} // namespace sim
