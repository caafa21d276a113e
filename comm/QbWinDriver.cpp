/*
 * Forwards host memory requests to one shared simulated pool and keeps a process-wide flag that
 * records whether the library was initialized.
 */
#include "comm/QbWinDriver.h"

namespace {
bool libraryInitialized = false;
}  // namespace

bool CQbWinDriver::InitializeLibrary() {
    libraryInitialized = true;
    return true;
}

void CQbWinDriver::FreeLibrary() { libraryInitialized = false; }

bool CQbWinDriver::IsLibraryInitialized() { return libraryInitialized; }

bool CQbWinDriver::HasBusMemory() { return Backend().HasMemory(); }

int CQbWinDriver::AllocateSystemMemory(WdSystemMemory_T& memory) { return Backend().Allocate(memory) ? 1 : 0; }

void CQbWinDriver::FreeSystemMemory(WdSystemMemory_T memory) {
    if (memory.handle) Backend().Free(memory);
}

CSimulatedHostMemory& CQbWinDriver::Backend() {
    // Built on the first call and shared by every later one.
    static CSimulatedHostMemory backend;
    return backend;
}
