#include "comm/QbWinDriver.h"

bool CQbWinDriver::InitializeLibrary() { return true; }

void CQbWinDriver::FreeLibrary() {}

int CQbWinDriver::AllocateSystemMemory(WdSystemMemory_T& memory) { return Backend().Allocate(memory) ? 1 : 0; }

void CQbWinDriver::FreeSystemMemory(WdSystemMemory_T memory) {
    if (memory.handle) Backend().Free(memory);
}

CSimulatedHostMemory& CQbWinDriver::Backend() {
    static CSimulatedHostMemory backend;
    return backend;
}
