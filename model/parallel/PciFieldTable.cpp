// Generated from the PCI field set tables; reviewed by hand. Do not edit the rows
// one by one: their order is the column and row order users see.
#include "model/parallel/PciFieldTable.h"

#include <iterator>

namespace pci {

const MnemonicEntry kMnemonicsState[] = {
    {"Addr", 0x127, 0x167},
    {"AddrL", 0x1A7, 0x1E7},
    {"AddrH", 0xA7, 0x1E7},
    {"W", 0x21, 0x1F9},
    {"IW", 0x20, 0x39},
    {"TW", 0x3, 0x3B},
    {"Data", 0x2, 0x3B},
    {"Tdwd", 0x0, 0x3F},
    {"Tdwod", 0x1, 0x5F},
    {"Retry", 0x11, 0x3F},
    {"MAbort", 0x8, 0x8},
    {"TAbort", 0x5, 0x3F},
    {".........", 0x60, 0x68},
};
const MnemonicEntry kMnemonicsCommand[] = {
    {"Memory", 0x4, 0x4},
    {"Config", 0xA, 0xE},
    {"I/O", 0x2, 0xE},
    {"IntAck", 0x0, 0xF},
    {"Special", 0x1, 0xF},
    {"I/ORd", 0x2, 0xF},
    {"I/OWr", 0x3, 0xF},
    {"Res1", 0x4, 0xF},
    {"Res2", 0x5, 0xF},
    {"MemRd", 0x6, 0xF},
    {"MemWr", 0x7, 0xF},
    {"Res3", 0x8, 0xF},
    {"Res4", 0x9, 0xF},
    {"ConfRd", 0xA, 0xF},
    {"ConfWr", 0xB, 0xF},
    {"MRdMul", 0xC, 0xF},
    {"MRdLn", 0xE, 0xF},
    {"MWrInv", 0xF, 0xF},
};
const MnemonicEntry kMnemonicsCommandDac[] = {
    {"Memory", 0x4, 0x4},
    {"Config", 0xA, 0xE},
    {"I/O", 0x2, 0xE},
    {"IntAck", 0x0, 0xF},
    {"Special", 0x1, 0xF},
    {"I/ORd", 0x2, 0xF},
    {"I/OWr", 0x3, 0xF},
    {"Res1", 0x4, 0xF},
    {"Res2", 0x5, 0xF},
    {"MemRd", 0x6, 0xF},
    {"MemWr", 0x7, 0xF},
    {"Res3", 0x8, 0xF},
    {"Res4", 0x9, 0xF},
    {"ConfRd", 0xA, 0xF},
    {"ConfWr", 0xB, 0xF},
    {"MRdMul", 0xC, 0xF},
    {"MRdLn", 0xE, 0xF},
    {"MWrInv", 0xF, 0xF},
    {"DAC", 0xD, 0xF},
};
const MnemonicEntry kMnemonicsTransfer[] = {
    {".....", 0x0, 0x1},
    {"Start", 0x3, 0x3},
    {"Burst", 0x1, 0x3},
};
const MnemonicEntry kMnemonicsStatus[] = {
    {"....", 0x0, 0x8},
    {"TAbort", 0x5, 0x1F},
    {"MAbort", 0xF, 0x1F},
    {"Retry", 0x11, 0x1F},
    {"Tdwod", 0x1, 0x1F},
    {"Tdwd", 0x0, 0x1F},
    {"Data", 0x2, 0x1B},
};
const MnemonicEntry kMnemonicsInterrupts[] = {
    {"---A", 0xE, 0xF},
    {"--B-", 0xD, 0xF},
    {"-C--", 0xB, 0xF},
    {"D---", 0x7, 0xF},
    {"--BA", 0xC, 0xF},
    {"-C-A", 0xA, 0xF},
    {"D--A", 0x6, 0xF},
    {"-CB-", 0x9, 0xF},
    {"D-B-", 0x5, 0xF},
    {"DC--", 0x3, 0xF},
    {"-CBA", 0x8, 0xF},
    {"D-BA", 0x4, 0xF},
    {"DC-A", 0x2, 0xF},
    {"DCB-", 0x1, 0xF},
    {"DCBA", 0x0, 0xF},
    {"----", 0xF, 0xF},
};
const MnemonicEntry kMnemonicsDecode[] = {
    {"FAST", 0x1, 0x7},
    {"MED", 0x2, 0x7},
    {"SLOW", 0x3, 0x7},
    {"SUB", 0x4, 0x7},
    {"ILL0", 0x0, 0x7},
    {"ILL5", 0x5, 0x7},
    {"ILL6", 0x6, 0x7},
    {"ILL7", 0x7, 0x7},
};
const MnemonicEntry kMnemonicsTrigger[] = {
    {"Trig", 0x1, 0x1},
    {"-", 0x0, 0x1},
};

const MnemonicListRef kMnemonicLists[] = {
    {nullptr, 0},
    {kMnemonicsState, std::size(kMnemonicsState)},
    {kMnemonicsCommand, std::size(kMnemonicsCommand)},
    {kMnemonicsCommandDac, std::size(kMnemonicsCommandDac)},
    {kMnemonicsTransfer, std::size(kMnemonicsTransfer)},
    {kMnemonicsStatus, std::size(kMnemonicsStatus)},
    {kMnemonicsInterrupts, std::size(kMnemonicsInterrupts)},
    {kMnemonicsDecode, std::size(kMnemonicsDecode)},
    {kMnemonicsTrigger, std::size(kMnemonicsTrigger)},
};

const FieldRow kFieldRows[] = {
    {1, "State", FieldClass::PCIStateFieldDefinition, 0x1, "224-232", {6, 0, 0}, {6, 0, 0}, MnemonicList::State, "Start, DAC, FRAME#, IRDY#, Retry, MAbort, DEVSEL#, STOP#, TRDY#"},
    {2, "State", FieldClass::PCIStateFieldDefinition, 0x18, "183,184,181,210,209,180,178,196,207", {0, 6, 6}, {0, 6, 6}, MnemonicList::State, "Start, DAC, FRAME#, IRDY#, Retry, MAbort, DEVSEL#, STOP#, TRDY#"},
    {3, "MAbort", FieldClass::BinFieldDefinition, 0x0, "227", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {4, "MAbort", FieldClass::BinFieldDefinition, 0x10, "210", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {5, "RelTime", FieldClass::TimeFieldDefinition, 0x10039, "228-243", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, "Relative Time Tag"},
    {6, "AbsTime", FieldClass::TimeFieldDefinition, 0x39, "256-319", {0, 7, 0}, {0, 7, 0}, MnemonicList::None, "Absolute Time Tag"},
    {7, "Address", FieldClass::PCIAdrFieldDefinition, 0x249, "0-63", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "AD[63:0] sampled in address phase"},
    {8, "Address", FieldClass::PCIAdrFieldDefinition, 0x19, "0-63", {0, 3, 0}, {0, 3, 0}, MnemonicList::None, "AD[63:0] sampled in address phase"},
    {9, "Data", FieldClass::PCIDataFieldDefinition, 0x24D, "64-127", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "AD[63:0] sampled in data phase"},
    {10, "Data", FieldClass::PCIDataFieldDefinition, 0x1D, "64-127", {0, 3, 0}, {0, 3, 0}, MnemonicList::None, "AD[63:0] sampled in data phase"},
    {11, "AD[63:0]", FieldClass::PCIADFieldDefinition, 0x24D, "64-127", {4, 0, 0}, {4, 0, 0}, MnemonicList::None, "AD[63:0] sampled for each clock"},
    {12, "AD[63:0]", FieldClass::PCIADFieldDefinition, 0x64D, "64-127", {2, 0, 0}, {0, 0, 0}, MnemonicList::None, "AD[63:0] sampled for each clock"},
    {13, "AD[63:0]", FieldClass::PCIADFieldDefinition, 0x1D, "64-127", {0, 4, 6}, {0, 4, 6}, MnemonicList::None, "AD[63:0] sampled for each clock"},
    {142, "Command", FieldClass::PCICommandFieldDefinition, 0x1, "160-163", {3, 0, 0}, {3, 0, 0}, MnemonicList::Command, "C/BE[3:0]# sampled in address phase"},
    {143, "Command", FieldClass::PCICommandFieldDefinition, 0x19, "164-167", {0, 3, 0}, {0, 3, 0}, MnemonicList::Command, "C/BE[3:0]# sampled in address phase"},
    {144, "BE#", FieldClass::BEFieldDefinition, 0x1, "192-199", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "C/BE[7:0]# sampled in data phase"},
    {145, "BE#", FieldClass::BEFieldDefinition, 0x11, "170-177", {0, 3, 0}, {0, 3, 0}, MnemonicList::None, "C/BE[7:0]# sampled in data phase"},
    {146, "C/BE[7:0]#", FieldClass::CBEFieldDefinition, 0x2001, "192-199", {4, 0, 0}, {4, 0, 0}, MnemonicList::CommandDac, "C/BE[7:0]# sampled for each clock"},
    {147, "C/BE[7:0]#", FieldClass::CBEFieldDefinition, 0x2401, "192-199", {2, 0, 0}, {0, 0, 0}, MnemonicList::CommandDac, "C/BE[7:0]# sampled for each clock"},
    {148, "C/BE[7:0]#", FieldClass::CBEFieldDefinition, 0x19, "170-177", {0, 4, 6}, {0, 4, 6}, MnemonicList::CommandDac, "C/BE[7:0]# sampled for each clock"},
    {165, "Transfer", FieldClass::MnemonicFieldDefinition, 0x1, "128-129", {1, 0, 0}, {1, 0, 0}, MnemonicList::Transfer, "Start, Burst"},
    {166, "Transfer", FieldClass::MnemonicFieldDefinition, 0x18, "208,207", {0, 1, 0}, {0, 1, 0}, MnemonicList::Transfer, "Start, Burst"},
    {167, "Status", FieldClass::MnemonicFieldDefinition, 0x1, "224-228", {1, 0, 0}, {1, 0, 0}, MnemonicList::Status, "Retry, MAbort, DEVSEL#, STOP#, TRDY#"},
    {168, "Status", FieldClass::MnemonicFieldDefinition, 0x10, "183,184,181,210,209", {0, 1, 0}, {0, 1, 0}, MnemonicList::Status, "Retry, MAbort, DEVSEL#, STOP#, TRDY#"},
    {169, "REQ64#", FieldClass::BinFieldDefinition, 0x10001, "545", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {170, "REQ64#", FieldClass::BinFieldDefinition, 0x10, "179", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {171, "ACK64#", FieldClass::BinFieldDefinition, 0x10001, "548", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {172, "ACK64#", FieldClass::BinFieldDefinition, 0x10, "182", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {173, "FRAME#", FieldClass::BinFieldDefinition, 0x10001, "544", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {174, "FRAME#", FieldClass::BinFieldDefinition, 0x10, "178", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {175, "IRDY#", FieldClass::BinFieldDefinition, 0x10001, "546", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {176, "IRDY#", FieldClass::BinFieldDefinition, 0x10, "180", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {177, "DEVSEL#", FieldClass::BinFieldDefinition, 0x10001, "547", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {178, "DEVSEL#", FieldClass::BinFieldDefinition, 0x10, "181", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {179, "TRDY#", FieldClass::BinFieldDefinition, 0x10001, "549", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {180, "TRDY#", FieldClass::BinFieldDefinition, 0x10, "183", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {181, "STOP#", FieldClass::BinFieldDefinition, 0x10001, "550", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {182, "STOP#", FieldClass::BinFieldDefinition, 0x10, "184", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {183, "LOCK#", FieldClass::BinFieldDefinition, 0x10001, "551", {6, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {184, "LOCK#", FieldClass::BinFieldDefinition, 0x10, "185", {0, 6, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {185, "IDSEL", FieldClass::BinFieldDefinition, 0x10001, "552", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {186, "IDSEL", FieldClass::BinFieldDefinition, 0x10, "186", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {187, "IDSELB", FieldClass::BinFieldDefinition, 0x10801, "553", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {188, "IDSELB", FieldClass::BinFieldDefinition, 0x810, "187", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {189, "PAR", FieldClass::BinFieldDefinition, 0x10001, "554", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {190, "PAR", FieldClass::BinFieldDefinition, 0x10, "188", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {191, "PAR64", FieldClass::BinFieldDefinition, 0x10001, "555", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {192, "PAR64", FieldClass::BinFieldDefinition, 0x10, "189", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {193, "PERR#", FieldClass::BinFieldDefinition, 0x10001, "556", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {194, "PERR#", FieldClass::BinFieldDefinition, 0x10, "190", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {195, "SERR#", FieldClass::BinFieldDefinition, 0x10001, "557", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {196, "SERR#", FieldClass::BinFieldDefinition, 0x10011, "191", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {197, "RST#", FieldClass::BinFieldDefinition, 0x10001, "558", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {198, "RST#", FieldClass::BinFieldDefinition, 0x10, "192", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {199, "INTx#", FieldClass::MnemonicFieldDefinition, 0x1, "512-515", {7, 0, 0}, {0, 0, 0}, MnemonicList::Interrupts, "INTD#, INTC#, INTB#, INTA#"},
    {200, "INTx#", FieldClass::MnemonicFieldDefinition, 0x11, "199-202", {0, 7, 6}, {0, 0, 0}, MnemonicList::Interrupts, "INTD#, INTC#, INTB#, INTA#"},
    {201, "INTA#", FieldClass::BinFieldDefinition, 0x10001, "565", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {202, "INTA#", FieldClass::BinFieldDefinition, 0x10, "199", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {203, "INTB#", FieldClass::BinFieldDefinition, 0x10001, "566", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {204, "INTB#", FieldClass::BinFieldDefinition, 0x10, "200", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {205, "INTC#", FieldClass::BinFieldDefinition, 0x10001, "567", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {206, "INTC#", FieldClass::BinFieldDefinition, 0x10, "201", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {207, "INTD#", FieldClass::BinFieldDefinition, 0x10001, "568", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {208, "INTD#", FieldClass::BinFieldDefinition, 0x10, "202", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {209, "Decode", FieldClass::DecodeFieldDefinition, 0x1, "448-450", {1, 0, 0}, {0, 0, 0}, MnemonicList::Decode, ""},
    {210, "Decode", FieldClass::DecodeFieldDefinition, 0x19, "217-219", {0, 7, 6}, {0, 0, 0}, MnemonicList::Decode, ""},
    {211, "ITLatency", FieldClass::TimeFieldDefinition, 0x19, "211-216", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, "Initial Targent Latency, the time or number of clock cycles from FRAME# to TRDY#"},
    {212, "Wait", FieldClass::WaitFieldDefinition, 0x19, "211-216", {0, 1, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {213, "GNT#", FieldClass::BinFieldDefinition, 0x10001, "559", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {214, "GNT#", FieldClass::BinFieldDefinition, 0x18, "193", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {215, "GNTB#", FieldClass::BinFieldDefinition, 0x10801, "560", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {216, "GNTB#", FieldClass::BinFieldDefinition, 0x818, "194", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {217, "REQ#", FieldClass::BinFieldDefinition, 0x10001, "563", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {218, "REQ#", FieldClass::BinFieldDefinition, 0x10, "197", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {219, "REQB#", FieldClass::BinFieldDefinition, 0x10801, "564", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {220, "REQB#", FieldClass::BinFieldDefinition, 0x810, "198", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {221, "PME#", FieldClass::BinFieldDefinition, 0x50001, "572", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {222, "PME#", FieldClass::BinFieldDefinition, 0x40010, "206", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {223, "PCHKtrg", FieldClass::MnemonicFieldDefinition, 0x1, "613", {7, 0, 0}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {224, "PCHKtrg", FieldClass::MnemonicFieldDefinition, 0x10, "244", {0, 7, 6}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {225, "EXERtrg", FieldClass::MnemonicFieldDefinition, 0x1, "614", {7, 0, 0}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {226, "EXERtrg", FieldClass::MnemonicFieldDefinition, 0x10, "245", {0, 7, 6}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {227, "INTS", FieldClass::BinFieldDefinition, 0x11001, "569", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {228, "INTS", FieldClass::BinFieldDefinition, 0x1010, "203", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {229, "INTP", FieldClass::BinFieldDefinition, 0x11001, "570", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {230, "INTP", FieldClass::BinFieldDefinition, 0x1010, "204", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {231, "ENUM#", FieldClass::BinFieldDefinition, 0x11001, "571", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {232, "ENUM#", FieldClass::BinFieldDefinition, 0x1010, "205", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {265, "D64", FieldClass::BinFieldDefinition, 0x400, "612", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {266, "D64", FieldClass::BinFieldDefinition, 0x10, "169", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {267, "A64", FieldClass::BinFieldDefinition, 0x400, "611", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {268, "A64", FieldClass::BinFieldDefinition, 0x10, "168", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {269, "DAC", FieldClass::BinFieldDefinition, 0x400, "617", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {270, "DAC", FieldClass::BinFieldDefinition, 0x10, "196", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {271, "Start", FieldClass::BinFieldDefinition, 0x10, "207", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {272, "Burst", FieldClass::BinFieldDefinition, 0x10, "128", {6, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {273, "Burst", FieldClass::BinFieldDefinition, 0x10, "208", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {274, "AbstimeOverflow", FieldClass::BinFieldDefinition, 0x10, "247", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
};
const std::size_t kFieldRowCount = std::size(kFieldRows);


// AD0-AD63, C/BE0#-C/BE7# and EXT0-EXT15.
const FieldRun kFieldRuns[] = {
    {14, 0, 64, "AD%d", 0x1, 64, kClock, 0x11, 64, 64, kClock, kClock},
    {149, 0, 8, "C/BE%d#", 0x1, 192, kClock, 0x11, 170, 170, kClock, kStandard | kClock},
    {233, 0, 16, "EXT%d", 0x10001, 576, kTransfer | kStandard | kClock, 0x19, 220, 240,
     kTransfer | kStandard | kClock, kStandard | kClock},
};
const std::size_t kFieldRunCount = std::size(kFieldRuns);

const RelatedList kRelatedLists[] = {
    // event State: Address, Data, Command, BE#
    {{1}, {7, 9, 142, 144}},
    // event Address, Data, Command, BE#: State, Command
    {{7, 9, 142, 144}, {1, 142}},
    // trace Address: A64, Command, State
    {{8}, {268, 143, 2}},
    // trace Data: IRDY#, TRDY#, Command, BE#, D64, Address
    {{10}, {176, 180, 143, 145, 266, 8}},
    // trace AD[63:0]: State, Command, BE#, D64
    {{13}, {2, 143, 145, 266}},
    // trace Command, BE#, C/BE[7:0]#, Decode: State, Command, (empty), D64
    {{143, 145, 148, 210}, {2, 143, 0, 266}},
    // ITLatency, Wait: Transfer, A64, Decode, RelTime
    {{211, 212}, {166, 268, 210, 5}},
    // AbsTime: AbstimeOverflow
    {{6}, {274}},
};
const std::size_t kRelatedListCount = std::size(kRelatedLists);

} // namespace pci
