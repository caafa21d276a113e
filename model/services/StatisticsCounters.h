#pragma once
// Indexes of the statistics counters that the software count over a trace
// fills; an index is the position of the counter's definition in the bus's
// counter list.

namespace services {

// Counters PCI and PCI-X share.
namespace parallelcounter {
enum : int {
    Clock = 0, Total = 1, NoTransfers = 2,
    TransactionsNoHwMask = 12, DataNoHwMask = 13, BurstDataNoHwMask = 14, RetriesNoHwMask = 15,
    Transactions = 16, Data = 17, DataBurst = 18, Retry = 19,
    BusXferRateUnknown = 24,
    BurstLenSingle = 25, BurstLen2_7 = 26, BurstLen8_31 = 27, BurstLen32_63 = 28, BurstLen64_127 = 29,
    BurstLen128_511 = 30, BurstLenGt512 = 31,
    TargetAbort = 32, WaitStates = 35, MasterAbort = 36,
};
} // namespace parallelcounter

namespace pcicounter {
enum : int {
    TargetDisconWithData = 33, TargetDisconWithoutData = 34,
    IntAck = 37, Special = 38, IoRd = 39, IoWr = 40, MemRd = 41, MemWr = 42, CfgRd = 43, CfgWr = 44,
    MRdMul = 45, MRdLn = 46, MWrInv = 47,
    DecodeSpeed = 48, InitialWaitStates = 49, NoBursts = 54,
    Count = 55,
};
} // namespace pcicounter

namespace pcixcounter {
enum : int {
    SingleDataPhaseDisconnect = 33, DisconnectAtNextADB = 34,
    IntAck = 37, Special = 38, IoRd = 39, IoWr = 40, MemRdDW = 41, MemWr = 42, AMRdBlk = 43, AMWrBlk = 44,
    CfgRd = 45, CfgWr = 46, SpComp = 47, MRdBlk = 48, MWrBlk = 49,
    DecodeSpeed = 50, InitialWaitStates = 51, NoBursts = 58,
    Count = 59,
};
} // namespace pcixcounter

namespace vmecounter {
enum : int {
    Clock = 0, Total = 1, NoTransfers = 2,
    DTBNoHwMask = 12, DataNoHwMask = 13, BlockDataNoHwMask = 14, RetryNoHwMask = 15,
    DTB = 16, Data = 17, BlockData = 18, Retry = 19, AStoDTACK = 20,
    BlockLenGt128 = 21, BlockLen32_127 = 22, BlockLen8_31 = 23, BlockLen2_7 = 24, BlockLenSingle = 25,
    BlockLenNull = 26, RMW = 27, BussError = 30,
    BusXferRate2ESST = 31, BusXferRate2EVME = 32, BusXferRateMBLT = 33, BusXferRateBLT = 34, BusXferRateSCT = 35,
    BusXferRateBL0 = 36, BusXferRateBLUnknown = 40,
    IntacksOnIRQ1 = 41, IRQ1Clocks = 48, BusRequest0 = 55,
    NoBlocks = 63,
    Count = 64,
};
} // namespace vmecounter

} // namespace services
