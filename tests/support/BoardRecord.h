#pragma once
// The board record a test's instrument reports: the main frame's initial
// record with the fields the tests choose. Fields a test needs beyond these
// it sets on the record returned.

#include "comm/HwInfo.h"

#include <cstdint>

namespace qbtest {

struct Board {
    std::uint32_t kind = kHwInfoNoKind;
    std::int32_t product = 0;
    std::int32_t bus = 5;                               // the initial record's
    std::uint32_t capabilities = kHwCapNoExerciser;     // the initial record's
    bool fpgasLoaded = false;                           // main and carrier FPGA state 1
};

inline HwInfo_T BoardRecord(const Board& board)
{
    HwInfo_T r = MakeInitialHwInfo();
    r.kind = board.kind;
    r.productType = board.product;
    r.busType = board.bus;
    r.capabilityFlags = board.capabilities;
    if (board.fpgasLoaded)
        r.mainFpgaState = r.carrierFpgaState = 1;
    return r;
}

// A simulator board (a plug-in: no firmware images to compare) of this bus
// and product, its FPGAs loaded, sampling every 30 ns.
inline HwInfo_T SimulatorBoardRecord(std::int32_t bus, std::int32_t product = kProductXmc)
{
    HwInfo_T r = BoardRecord(
        {.kind = kHwInfoKind, .product = product, .bus = bus, .capabilities = kHwCapSimulator, .fpgasLoaded = true});
    r.clockPeriodPs = 30000;
    return r;
}

} // namespace qbtest
