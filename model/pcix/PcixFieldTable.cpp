// Generated from the PCI-X field set tables; reviewed by hand. Do not edit the
// rows one by one: their order is the column and row order users see.
#include "model/pcix/PcixFieldTable.h"

#include <iterator>

namespace pcix {

using fieldset::MnemonicEntry;

const MnemonicEntry kMnemonicsState[] = {
    {"Addr", 0x127, 0x167},
    {"AddrL", 0x1A7, 0x1E7},
    {"AddrH", 0xA7, 0x1E7},
    {"Attrib", 0x10, 0x50},
    {"TResp", 0x23, 0x1F3},
    {"DevWait", 0x7, 0x67},
    {"Wait", 0x3, 0x27},
    {"SpResp", 0x6, 0x27},
    {"Data", 0x2, 0x27},
    {"SDtaPhD", 0x4, 0x27},
    {"DNxtADB", 0x0, 0x27},
    {"Retry", 0x1, 0x27},
    {"TAbort", 0x5, 0x27},
    {"MAbort", 0x8, 0x8},
    {".........", 0x60, 0x68},
};

const MnemonicEntry kMnemonicsTransfer[] = {
    {".....", 0x0, 0x1},
    {"Start", 0x3, 0x3},
    {"Burst", 0x1, 0x3},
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
    {"MemRdDW", 0x6, 0xF},
    {"MemWr", 0x7, 0xF},
    {"AMRdBlk", 0x8, 0xF},
    {"AMWrBlk", 0x9, 0xF},
    {"ConfRd", 0xA, 0xF},
    {"ConfWr", 0xB, 0xF},
    {"SpComp", 0xC, 0xF},
    {"MRdBlk", 0xE, 0xF},
    {"MWrBlk", 0xF, 0xF},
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
    {"MemRdDW", 0x6, 0xF},
    {"MemWr", 0x7, 0xF},
    {"AMRdBlk", 0x8, 0xF},
    {"AMWrBlk", 0x9, 0xF},
    {"ConfRd", 0xA, 0xF},
    {"ConfWr", 0xB, 0xF},
    {"SpComp", 0xC, 0xF},
    {"MRdBlk", 0xE, 0xF},
    {"MWrBlk", 0xF, 0xF},
    {"DAC", 0xD, 0xF},
};

const MnemonicEntry kMnemonicsStatus[] = {
    {"....", 0x0, 0x8},
    {"MAbort", 0xF, 0xF},
    {"SpResp", 0x6, 0xF},
    {"TAbort", 0x5, 0xF},
    {"SDtaPhD", 0x4, 0xF},
    {"Data", 0x2, 0xF},
    {"Retry", 0x1, 0xF},
    {"DNxtADB", 0x0, 0xF},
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
    {"A", 0x2, 0x7},
    {"B", 0x3, 0x7},
    {"C", 0x4, 0x7},
    {"SUB", 0x6, 0x7},
    {"ILL0", 0x0, 0x7},
    {"ILL1", 0x1, 0x7},
    {"ILL5", 0x5, 0x7},
    {"ILL7", 0x7, 0x7},
};

const MnemonicEntry kMnemonicsTrigger[] = {
    {"Trig", 0x1, 0x1},
    {"-", 0x0, 0x1},
};

const MnemonicEntry kMnemonicsSCMsgClass[] = {
    {"CompErr", 0x2, 0xF},
    {"BridgeErr", 0x1, 0xF},
};

const fieldset::MnemonicListRef kMnemonicLists[] = {
    {nullptr, 0},
    {kMnemonicsState, std::size(kMnemonicsState)},
    {kMnemonicsTransfer, std::size(kMnemonicsTransfer)},
    {kMnemonicsCommand, std::size(kMnemonicsCommand)},
    {kMnemonicsCommandDac, std::size(kMnemonicsCommandDac)},
    {kMnemonicsStatus, std::size(kMnemonicsStatus)},
    {kMnemonicsInterrupts, std::size(kMnemonicsInterrupts)},
    {kMnemonicsDecode, std::size(kMnemonicsDecode)},
    {kMnemonicsTrigger, std::size(kMnemonicsTrigger)},
    {kMnemonicsSCMsgClass, std::size(kMnemonicsSCMsgClass)},
};
const std::size_t kMnemonicListCount = std::size(kMnemonicLists);

const FieldRow kFieldRows[] = {
    {1, "State", FieldClass::PCIXStateFieldDefinition, 0x101, "224-232", {6, 0, 0}, {6, 0, 0}, MnemonicList::State, "Start, DAC, FRAME#, IRDY#, Attrib, MAbort, DEVSEL#, STOP#, TRDY#"},
    {2, "State", FieldClass::MnemonicFieldDefinition, 0x18, "183-184,181,210,209,180,178,196,207", {0, 6, 6}, {0, 6, 6}, MnemonicList::State, "Start, DAC, FRAME#, IRDY#, Attrib, MAbort, DEVSEL#, STOP#, TRDY#"},
    {3, "MAbort", FieldClass::BinFieldDefinition, 0x10, "210", {0, 6, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {4, "RelTime", FieldClass::TimeFieldDefinition, 0x10039, "228-243", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, "Relative Time Tag"},
    {5, "AbsTime", FieldClass::TimeFieldDefinition, 0x39, "256-319", {0, 7, 0}, {0, 7, 0}, MnemonicList::None, "Absolute Time Tag"},
    {6, "Transfer", FieldClass::MnemonicFieldDefinition, 0x1, "128-129", {1, 0, 0}, {1, 0, 0}, MnemonicList::Transfer, "Start, Burst"},
    {7, "Transfer", FieldClass::MnemonicFieldDefinition, 0x18, "208,207", {0, 1, 0}, {0, 1, 0}, MnemonicList::Transfer, "Start, Burst"},
    {8, "Address", FieldClass::PCIXAdrFieldDefinition, 0x249, "0-63", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "AD[63:0] sampled in address phase"},
    {9, "Address", FieldClass::PCIXAdrFieldDefinition, 0x19, "0-63", {0, 3, 0}, {0, 3, 0}, MnemonicList::None, "AD[63:0] sampled in address phase"},
    {10, "Data", FieldClass::PCIXDataFieldDefinition, 0x24D, "64-127", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "AD[63:0] sampled in data phase"},
    {11, "Data", FieldClass::PCIXDataFieldDefinition, 0x1D, "64-127", {0, 3, 0}, {0, 3, 0}, MnemonicList::None, "AD[63:0] sampled in data phase"},
    {12, "AD[63:0]", FieldClass::PCIXADFieldDefinition, 0x24D, "64-127", {4, 0, 0}, {4, 0, 0}, MnemonicList::None, "AD[63:0] sampled for each clock"},
    {13, "AD[63:0]", FieldClass::PCIXADFieldDefinition, 0x64D, "64-127", {2, 0, 0}, {0, 0, 0}, MnemonicList::None, "AD[63:0] sampled for each clock"},
    {14, "AD[63:0]", FieldClass::PCIXADFieldDefinition, 0x1D, "64-127", {0, 4, 6}, {0, 4, 6}, MnemonicList::None, "AD[63:0] sampled for each clock"},
    {143, "Command", FieldClass::CommandFieldDefinition, 0x101, "160-163", {3, 0, 0}, {3, 0, 0}, MnemonicList::Command, "C/BE[3:0]# sampled in address phase"},
    {144, "Command", FieldClass::CommandFieldDefinition, 0x19, "164-167", {0, 3, 0}, {0, 3, 0}, MnemonicList::Command, "C/BE[3:0]# sampled in address phase"},
    {145, "CmdDWORD", FieldClass::CmdDwordFieldDefinition, 0x100, "561", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "Internal generated bit, 1 when DWORD command"},
    {146, "CmdDWORD", FieldClass::BinFieldDefinition, 0x10, "195", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, "Internal generated bit, 1 when DWORD command"},
    {147, "C/BE[7:0]#", FieldClass::CBEFieldDefinition, 0x2001, "192-199", {4, 0, 0}, {4, 0, 0}, MnemonicList::CommandDac, "C/BE[7:0]# sampled for each clock"},
    {148, "C/BE[7:0]#", FieldClass::CBEFieldDefinition, 0x2401, "192-199", {2, 0, 0}, {0, 0, 0}, MnemonicList::CommandDac, "C/BE[7:0]# sampled for each clock"},
    {149, "C/BE[7:0]#", FieldClass::CBEFieldDefinition, 0x19, "170-177", {0, 4, 6}, {0, 4, 6}, MnemonicList::CommandDac, "C/BE[7:0]# sampled for each clock"},
    {166, "ReqID", FieldClass::ReqIDFieldDefinition, 0x1, "352-367", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "AD[23:8] sampled in attribute phase or AD[23:8] sampled in addres phase when split complition"},
    {167, "ReqID", FieldClass::ReqIDFieldDefinition, 0x19, "140-155", {0, 7, 0}, {0, 7, 0}, MnemonicList::None, "AD[23:8] sampled in attribute phase or AD[23:8] sampled in addres phase when split complition"},
    {168, "CompID", FieldClass::CompIDFieldDefinition, 0x1, "352-367", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "AD[23:8] sampled in attribute phase when split complition"},
    {169, "CompID", FieldClass::CompIDFieldDefinition, 0x19, "140-155", {0, 7, 0}, {0, 7, 0}, MnemonicList::None, "AD[23:8] sampled in attribute phase when split complition"},
    {170, "Tag", FieldClass::TagFieldDefinition, 0x1, "384-388", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "AD[28:24] sampled in attribute phase or AD[28:24] sampled in addres phase when split complition"},
    {171, "Tag", FieldClass::TagFieldDefinition, 0x19, "156-163", {0, 7, 0}, {0, 7, 0}, MnemonicList::None, "AD[28:24] sampled in attribute phase or AD[28:24] sampled in addres phase when split complition"},
    {172, "ByteCnt", FieldClass::ByteCntFieldDefinition, 0x1, "320-331", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "BE[3:0]# + AD[7:0] sampled in attribute phase"},
    {173, "ByteCnt", FieldClass::ByteCntFieldDefinition, 0x19, "128-139", {0, 7, 0}, {0, 7, 0}, MnemonicList::None, "BE[3:0]# + AD[7:0] sampled in attribute phase"},
    {174, "AttrBE#", FieldClass::AttrBEFieldDefinition, 0x20009, "328-331", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "BE[3:0]# for DWORD commands sampled in attribute phase"},
    {175, "AttrBE#", FieldClass::AttrBEFieldDefinition, 0x20019, "136-139", {0, 7, 0}, {0, 7, 0}, MnemonicList::None, "BE[3:0]# for DWORD commands sampled in attribute phase"},
    {176, "BE#", FieldClass::BEFieldDefinition, 0x1, "192-199", {3, 0, 0}, {3, 0, 0}, MnemonicList::None, "C/BE[7:0]# sampled in data phase"},
    {177, "BE#", FieldClass::BEFieldDefinition, 0x11, "170-177", {0, 3, 0}, {0, 3, 0}, MnemonicList::None, "C/BE[7:0]# sampled in data phase"},
    {178, "Status", FieldClass::MnemonicFieldDefinition, 0x1, "224-227", {1, 0, 0}, {1, 0, 0}, MnemonicList::Status, "MAbort, DEVSEL#, STOP#, TRDY#"},
    {179, "Status", FieldClass::MnemonicFieldDefinition, 0x10, "183-184,181,210", {0, 1, 0}, {0, 1, 0}, MnemonicList::Status, "MAbort, DEVSEL#, STOP#, TRDY#"},
    {180, "REQ64#", FieldClass::BinFieldDefinition, 0x10001, "545", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {181, "REQ64#", FieldClass::BinFieldDefinition, 0x10, "179", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {182, "ACK64#", FieldClass::BinFieldDefinition, 0x10001, "548", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {183, "ACK64#", FieldClass::BinFieldDefinition, 0x10, "182", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {184, "FRAME#", FieldClass::BinFieldDefinition, 0x10001, "544", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {185, "FRAME#", FieldClass::BinFieldDefinition, 0x10, "178", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {186, "IRDY#", FieldClass::BinFieldDefinition, 0x10001, "546", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {187, "IRDY#", FieldClass::BinFieldDefinition, 0x10, "180", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {188, "DEVSEL#", FieldClass::BinFieldDefinition, 0x10001, "547", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {189, "DEVSEL#", FieldClass::BinFieldDefinition, 0x10, "181", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {190, "TRDY#", FieldClass::BinFieldDefinition, 0x10001, "549", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {191, "TRDY#", FieldClass::BinFieldDefinition, 0x10, "183", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {192, "STOP#", FieldClass::BinFieldDefinition, 0x10001, "550", {6, 0, 0}, {6, 0, 0}, MnemonicList::None, ""},
    {193, "STOP#", FieldClass::BinFieldDefinition, 0x10, "184", {0, 6, 6}, {0, 6, 6}, MnemonicList::None, ""},
    {194, "LOCK#", FieldClass::BinFieldDefinition, 0x10001, "551", {6, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {195, "LOCK#", FieldClass::BinFieldDefinition, 0x10, "185", {0, 6, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {196, "IDSEL", FieldClass::BinFieldDefinition, 0x10001, "552", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {197, "IDSEL", FieldClass::BinFieldDefinition, 0x10, "186", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {198, "IDSELB", FieldClass::BinFieldDefinition, 0x10801, "553", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {199, "IDSELB", FieldClass::BinFieldDefinition, 0x810, "187", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {200, "PAR", FieldClass::BinFieldDefinition, 0x10001, "554", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {201, "PAR", FieldClass::BinFieldDefinition, 0x10, "188", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {202, "PAR64", FieldClass::BinFieldDefinition, 0x10001, "555", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {203, "PAR64", FieldClass::BinFieldDefinition, 0x10, "189", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {204, "PERR#", FieldClass::BinFieldDefinition, 0x10001, "556", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {205, "PERR#", FieldClass::BinFieldDefinition, 0x10, "190", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {206, "SERR#", FieldClass::BinFieldDefinition, 0x10001, "557", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {207, "SERR#", FieldClass::BinFieldDefinition, 0x10, "191", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {208, "RST#", FieldClass::BinFieldDefinition, 0x10001, "558", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {209, "RST#", FieldClass::BinFieldDefinition, 0x10, "192", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {210, "INTx#", FieldClass::MnemonicFieldDefinition, 0x1, "512-515", {7, 0, 0}, {0, 0, 0}, MnemonicList::Interrupts, "INTD#, INTC#, INTB#, INTA#"},
    {211, "INTx#", FieldClass::MnemonicFieldDefinition, 0x11, "199-202", {0, 7, 6}, {0, 0, 0}, MnemonicList::Interrupts, "INTD#, INTC#, INTB#, INTA#"},
    {212, "INTA#", FieldClass::BinFieldDefinition, 0x10001, "565", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {213, "INTA#", FieldClass::BinFieldDefinition, 0x10, "199", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {214, "INTB#", FieldClass::BinFieldDefinition, 0x10001, "566", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {215, "INTB#", FieldClass::BinFieldDefinition, 0x10, "200", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {216, "INTC#", FieldClass::BinFieldDefinition, 0x10001, "567", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {217, "INTC#", FieldClass::BinFieldDefinition, 0x10, "201", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {218, "INTD#", FieldClass::BinFieldDefinition, 0x10001, "568", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {219, "INTD#", FieldClass::BinFieldDefinition, 0x10, "202", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {220, "Decode", FieldClass::DecodeFieldDefinition, 0x1, "448-450", {1, 0, 0}, {0, 0, 0}, MnemonicList::Decode, ""},
    {221, "Decode", FieldClass::DecodeFieldDefinition, 0x19, "217-219", {0, 7, 6}, {0, 0, 0}, MnemonicList::Decode, ""},
    {222, "ITLatency", FieldClass::BinFieldDefinition, 0x19, "211-216", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, "Initial Targent Latency, the time or number of clock cycles from FRAME# to TRDY#"},
    {223, "Wait", FieldClass::WaitFieldDefinition, 0x19, "211-216", {0, 1, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {224, "GNT#", FieldClass::BinFieldDefinition, 0x10001, "559", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {225, "GNT#", FieldClass::BinFieldDefinition, 0x18, "193", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {226, "GNTB#", FieldClass::BinFieldDefinition, 0x10801, "560", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {227, "GNTB#", FieldClass::BinFieldDefinition, 0x818, "194", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {228, "REQ#", FieldClass::BinFieldDefinition, 0x10001, "563", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {229, "REQ#", FieldClass::BinFieldDefinition, 0x10, "197", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {230, "REQB#", FieldClass::BinFieldDefinition, 0x10801, "564", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {231, "REQB#", FieldClass::BinFieldDefinition, 0x810, "198", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {232, "PME#", FieldClass::BinFieldDefinition, 0x50001, "572", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {233, "PME#", FieldClass::BinFieldDefinition, 0x40010, "206", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {234, "PCHKtrg", FieldClass::MnemonicFieldDefinition, 0x1, "613", {7, 0, 0}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {235, "PCHKtrg", FieldClass::MnemonicFieldDefinition, 0x10, "244", {0, 7, 6}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {236, "EXERtrg", FieldClass::MnemonicFieldDefinition, 0x1, "614", {7, 0, 0}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {237, "EXERtrg", FieldClass::MnemonicFieldDefinition, 0x10, "245", {0, 7, 6}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {238, "INTS", FieldClass::BinFieldDefinition, 0x11001, "569", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {239, "INTS", FieldClass::BinFieldDefinition, 0x1010, "203", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {240, "INTP", FieldClass::BinFieldDefinition, 0x11001, "570", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {241, "INTP", FieldClass::BinFieldDefinition, 0x1010, "204", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {242, "RO", FieldClass::ROFieldDefinition, 0x0, "608", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {243, "RO", FieldClass::ROFieldDefinition, 0x18, "161", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {244, "SCM", FieldClass::SCMFieldDefinition, 0x0, "608", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {245, "SCM", FieldClass::SCMFieldDefinition, 0x18, "161", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {246, "NS", FieldClass::NSFieldDefinition, 0x0, "609", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {247, "NS", FieldClass::NSFieldDefinition, 0x18, "162", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {248, "SCE", FieldClass::SCEFieldDefinition, 0x0, "609", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {249, "SCE", FieldClass::SCEFieldDefinition, 0x18, "162", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {250, "BCM", FieldClass::BCMFieldDefinition, 0x0, "610", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {251, "BCM", FieldClass::BCMFieldDefinition, 0x18, "163", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {252, "SCMsgClass", FieldClass::SCMsgClassFieldDefinition, 0x19, "92-95", {0, 7, 0}, {0, 0, 0}, MnemonicList::SCMsgClass, ""},
    {253, "SCMsg", FieldClass::SCMsgFieldDefinition, 0x19, "84-91", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {254, "SCRemByteCnt", FieldClass::SCRemByteCntFieldDefinition, 0x19, "64-75", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {255, "ENUM#", FieldClass::BinFieldDefinition, 0x11001, "571", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {256, "ENUM#", FieldClass::BinFieldDefinition, 0x1010, "205", {0, 7, 6}, {0, 0, 0}, MnemonicList::None, ""},
    {289, "D64", FieldClass::BinFieldDefinition, 0x400, "612", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {290, "D64", FieldClass::BinFieldDefinition, 0x10, "169", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {291, "A64", FieldClass::BinFieldDefinition, 0x400, "611", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {292, "A64", FieldClass::BinFieldDefinition, 0x10, "168", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {293, "DAC", FieldClass::BinFieldDefinition, 0x400, "617", {7, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {294, "DAC", FieldClass::BinFieldDefinition, 0x10, "196", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {295, "Start", FieldClass::BinFieldDefinition, 0x10, "207", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {296, "Attrib", FieldClass::BinFieldDefinition, 0x10, "209", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {297, "Burst", FieldClass::BinFieldDefinition, 0x10, "128", {6, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {298, "Burst", FieldClass::BinFieldDefinition, 0x10, "208", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {299, "AbstimeOverflow", FieldClass::BinFieldDefinition, 0x10, "247", {0, 7, 0}, {0, 0, 0}, MnemonicList::None, ""},
};
const std::size_t kFieldRowCount = std::size(kFieldRows);

// AD0-AD63, C/BE0#-C/BE7# and EXT0-EXT15.
const fieldset::FieldRun kFieldRuns[] = {
    {15, 0, 64, "AD%d", 0x1, 64, kClock, 0x11, 64, 64, kClock, kClock},
    {150, 0, 8, "C/BE%d#", 0x1, 192, kClock, 0x11, 170, 170, kClock, kStandard | kClock},
    {257, 0, 16, "EXT%d", 0x10001, 576, kTransfer | kStandard | kClock, 0x19, 220, 240,
     kTransfer | kStandard | kClock, kStandard | kClock},
};
const std::size_t kFieldRunCount = std::size(kFieldRuns);

// Lists A to Q in order. Index 2 of the Address, Tag and RO lists is the
// trace-side Address (row 9): the event side reads only its positions.
const fieldset::RelatedList kRelatedLists[] = {
    // A: Address, Data, Command, BE#, CmdDWORD, AttrBE#, ByteCnt, Tag, CompID, ReqID, RO, NS, SCM, SCE, BCM
    {{1}, {8, 10, 143, 176, 145, 174, 172, 170, 168, 166, 242, 246, 244, 248, 250}},
    // B: AbstimeOverflow
    {{5}, {299}},
    // C: State, Command, Address
    {{8, 10, 166}, {1, 143, 9}},
    // D: A64, Command, State
    {{9}, {292, 144, 2}},
    // E: Status, ByteCnt, Command, D64, Address, CmdDWORD, BE#, State, SCE, SCM
    {{11, 14}, {179, 173, 144, 290, 9, 146, 177, 2, 249, 245}},
    // F: ReqID, CompID, Tag, AttrBE#, ByteCnt, RO, NS, SCM, SCE, BCM, CmdDWORD, State
    {{143}, {166, 168, 170, 174, 172, 242, 246, 244, 248, 250, 145, 1}},
    // G: State, Command, 2 empty, D64
    {{144, 149, 169, 173, 175, 177, 221, 245, 249, 251}, {2, 144, 0, 290}},
    // H: State, Command, CmdDWORD
    {{145, 172, 174}, {1, 143, 145}},
    // I: State, Command, Address
    {{167, 171, 243, 247}, {2, 144, 9}},
    // J: State, Command, CmdDWORD, NS, AttrBE#
    {{168, 244, 248, 250}, {1, 143, 145, 246, 174}},
    // K: State, Command, Address
    {{170}, {1, 143, 9}},
    // L: State
    {{176}, {1}},
    // M: Transfer, A64, Decode, RelTime
    {{223}, {7, 292, 221, 4}},
    // N: State, Command, Address
    {{242}, {1, 143, 9}},
    // O: CompID, SCM, SCE, BCM, 4 empty, Command, State
    {{246}, {168, 244, 248, 250, 0, 143, 1}},
    // P: State, Command, SCM
    {{252, 254}, {2, 144, 245}},
    // Q: State, Command, SCM, SCMsgClass
    {{253}, {2, 144, 245, 252}},
};
const std::size_t kRelatedListCount = std::size(kRelatedLists);

} // namespace pcix
