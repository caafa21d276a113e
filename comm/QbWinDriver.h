#pragma once
// The host PC driver layer: allocation of bus-addressed host memory for the
// exerciser's PC memory target. Its backend is the simulated pool (see
// CSimulatedHostMemory); the operations are those the program calls.

#include "comm/SimulatedHostMemory.h"
#include "comm/WdSystemMemory.h"

class CQbWinDriver {
public:
    static bool InitializeLibrary();
    static void FreeLibrary();
    // Between InitializeLibrary and FreeLibrary.
    static bool IsLibraryInitialized();
    // Whether this system has memory a device can reach by bus mastering
    // (none without a kernel driver that locks it; then nothing is allocated).
    static bool HasBusMemory();
    // memory.size set by the caller; non-zero result: address and handle filled in.
    static int AllocateSystemMemory(WdSystemMemory_T& memory);
    static void FreeSystemMemory(WdSystemMemory_T memory);
    // The simulated backend (tests set its capacity and base).
    static CSimulatedHostMemory& Backend();
};
