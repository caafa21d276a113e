// Generated from the VME field set tables; reviewed by hand. Do not edit the
// rows one by one: their order is the column and row order users see.
#include "model/vme/VmeFieldTable.h"

#include <iterator>

namespace vme {

using fieldset::MnemonicEntry;

const MnemonicEntry kMnemonicsBgL[] = {
    {"---0", 0x0, 0x7},
    {"--1-", 0x1, 0x7},
    {"-2--", 0x2, 0x7},
    {"3---", 0x3, 0x7},
    {"----", 0x4, 0x4},
};

const MnemonicEntry kMnemonicsAddrPh[] = {
    {"APh", 0x1, 0x3},
    {"APh2", 0x2, 0x3},
    {"APh3", 0x3, 0x3},
    {".", 0x0, 0x3},
};

const MnemonicEntry kMnemonicsTransfer[] = {
    {"Start", 0x3, 0x3},
    {"Block", 0x1, 0x3},
    {"Single", 0x2, 0x3},
    {".....", 0x0, 0x3},
};

const MnemonicEntry kMnemonicsAmXam[] = {
    {"2eVME/2eSST", 0x2000, 0x3E00},
    {"2eSST", 0x2010, 0x3EFC},
    {"2eSSTBC", 0x2020, 0x3EFC},
    {"A32D64_2eSST", 0x2011, 0x3FFF},
    {"A64D64_2eSST", 0x2012, 0x3FFF},
    {"A32D64_2eSSTBC", 0x2021, 0x3FFF},
    {"A64D64_2eSSTBC", 0x2022, 0x3FFF},
    {"A32D32_2eSST", 0x2111, 0x3FFF},
    {"A40D32_2eSST", 0x2112, 0x3FFF},
    {"A32D32_2eSSTBC", 0x2121, 0x3FFF},
    {"A40D32_2eSSTBC", 0x2122, 0x3FFF},
    {"2eVME", 0x2000, 0x3EFC},
    {"A32D64_2eVME", 0x2001, 0x3FFF},
    {"A64D64_2eVME", 0x2002, 0x3FFF},
    {"A32D32_2eVME", 0x2101, 0x3FFF},
    {"A40D32_2eVME", 0x2102, 0x3FFF},
    {"A32LCK", 0x500, 0x3F00},
    {"A32nMBLT", 0x800, 0x3F00},
    {"A32nD", 0x900, 0x3F00},
    {"A32nP", 0xA00, 0x3F00},
    {"A32nBLT", 0xB00, 0x3F00},
    {"A32sMBLT", 0xC00, 0x3F00},
    {"A32sD", 0xD00, 0x3F00},
    {"A32sP", 0xE00, 0x3F00},
    {"A32sBLT", 0xF00, 0x3F00},
    {"A64MBLT", 0x0, 0x3F00},
    {"A64D", 0x100, 0x3F00},
    {"A64BLT", 0x300, 0x3F00},
    {"A64LCK", 0x400, 0x3F00},
    {"CR/CSR", 0x2F00, 0x3F00},
    {"A24LCK", 0x3200, 0x3F00},
    {"A24nMBLT", 0x3800, 0x3F00},
    {"A24nD", 0x3900, 0x3F00},
    {"A24nP", 0x3A00, 0x3F00},
    {"A24nBLT", 0x3B00, 0x3F00},
    {"A24sMBLT", 0x3C00, 0x3F00},
    {"A24sD", 0x3D00, 0x3F00},
    {"A24sP", 0x3E00, 0x3F00},
    {"A24sBLT", 0x3F00, 0x3F00},
    {"A16nD", 0x2900, 0x3F00},
    {"A16LCK", 0x2C00, 0x3F00},
    {"A16sD", 0x2D00, 0x3F00},
    {"A40D", 0x3400, 0x3F00},
    {"A40LCK", 0x3500, 0x3F00},
    {"A40BLT", 0x3700, 0x3F00},
};

const MnemonicEntry kMnemonicsSize[] = {
    {"UNAL3L", 0x4, 0x3F},
    {"UNAL3H", 0x2, 0x3F},
    {"WORD", 0x1, 0x37},
    {"UNAL2", 0x8, 0x3F},
    {"UBYTE", 0x3, 0x37},
    {"LBYTE", 0x5, 0x37},
    {"D32", 0x10, 0x10},
    {"D64", 0x20, 0x20},
};

const MnemonicEntry kMnemonicsCycle[] = {
    {"Wr", 0x0, 0x1},
    {"Rd", 0x1, 0x1},
    {"RMW", 0x2, 0x2},
};

const MnemonicEntry kMnemonicsSstXfer[] = {
    {"SST160", 0x0, 0x1F},
    {"SST267", 0x1, 0x1F},
    {"SST320", 0x2, 0x1F},
    {"3USST80", 0x10, 0x1F},
    {"3USST133", 0x11, 0x1F},
    {"3USST160", 0x12, 0x1F},
};

const MnemonicEntry kMnemonicsStatus[] = {
    {"Data", 0xF, 0xF},
    {"BERR", 0x3, 0xF},
    {"Err", 0xB, 0xF},
    {"..", 0x7, 0xF},
    {"ASuspend", 0x4, 0xE},
    {"2eTerm", 0x0, 0xE},
    {"DInvalid", 0xC, 0xE},
    {"ASuspend3U", 0x4, 0xD},
    {"2eTerm3U", 0x0, 0xD},
    {"DInvalid3U", 0xC, 0xD},
};

const MnemonicEntry kMnemonicsIack[] = {
    {"IACKx", 0x0, 0x8},
    {"IACK1", 0x1, 0xF},
    {"IACK2", 0x2, 0xF},
    {"IACK3", 0x3, 0xF},
    {"IACK4", 0x4, 0xF},
    {"IACK5", 0x5, 0xF},
    {"IACK6", 0x6, 0xF},
    {"IACK7", 0x7, 0xF},
    {"Undef", 0x0, 0xF},
    {"-----", 0x8, 0x8},
};

const MnemonicEntry kMnemonicsFail[] = {
    {"AcSy", 0x0, 0x3},
    {"--Sy", 0x2, 0x3},
    {"Ac--", 0x1, 0x3},
    {"----", 0x3, 0x3},
};

const MnemonicEntry kMnemonicsTrigger[] = {
    {"Trig", 0x1, 0x1},
    {"-", 0x0, 0x1},
};

const fieldset::MnemonicListRef kMnemonicLists[] = {
    {nullptr, 0},
    {kMnemonicsBgL, std::size(kMnemonicsBgL)},
    {kMnemonicsAddrPh, std::size(kMnemonicsAddrPh)},
    {kMnemonicsTransfer, std::size(kMnemonicsTransfer)},
    {kMnemonicsAmXam, std::size(kMnemonicsAmXam)},
    {kMnemonicsSize, std::size(kMnemonicsSize)},
    {kMnemonicsCycle, std::size(kMnemonicsCycle)},
    {kMnemonicsSstXfer, std::size(kMnemonicsSstXfer)},
    {kMnemonicsStatus, std::size(kMnemonicsStatus)},
    {kMnemonicsIack, std::size(kMnemonicsIack)},
    {kMnemonicsFail, std::size(kMnemonicsFail)},
    {kMnemonicsTrigger, std::size(kMnemonicsTrigger)},
};
const std::size_t kMnemonicListCount = std::size(kMnemonicLists);

const FieldRow kFieldRows[] = {
    {1, "BgL", FieldClass::MnemonicFieldDefinition, 0x0, "512-514", {3, 0, 0}, {3, 0, 0}, MnemonicList::BgL, "BG(3:0)*, internally latched"},
    {2, "BgL", FieldClass::MnemonicFieldDefinition, 0x18, "201-203", {0, 3, 2}, {0, 3, 2}, MnemonicList::BgL, "BG(3:0)*, internally latched"},
    {3, "RelTime", FieldClass::TimeFieldDefinition, 0x10039, "240-255", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, "Relative Time Tag"},
    {4, "AbsTime", FieldClass::TimeFieldDefinition, 0x39, "256-319", {0, 3, 0}, {0, 3, 0}, MnemonicList::None, "Absolute Time Tag"},
    {5, "AddrPh", FieldClass::MnemonicFieldDefinition, 0x9, "384-385", {2, 0, 0}, {2, 0, 0}, MnemonicList::AddrPh, "AddrPh(1:0)"},
    {6, "AddrPh", FieldClass::MnemonicFieldDefinition, 0x18, "173-174", {0, 2, 2}, {0, 2, 2}, MnemonicList::AddrPh, "AddrPh(1:0)"},
    {7, "Transfer", FieldClass::MnemonicFieldDefinition, 0x8, "707,384", {1, 0, 0}, {1, 0, 0}, MnemonicList::Transfer, "Start, Block"},
    {8, "Transfer", FieldClass::MnemonicFieldDefinition, 0x18, "172-173", {0, 1, 0}, {0, 1, 0}, MnemonicList::Transfer, "Start, Block"},
    {9, "AM/XAM", FieldClass::VMEAmXamFieldDefinition, 0x2001, "288-301", {3, 0, 0}, {3, 0, 0}, MnemonicList::AmXam, "AM(5:0), XAM(7:0)"},
    {10, "AM/XAM", FieldClass::VMEAmXamFieldDefinition, 0x18, "175-182,128-133", {0, 3, 2}, {0, 3, 2}, MnemonicList::AmXam, "AM(5:0), XAM(7:0)"},
    {11, "Address", FieldClass::VMEAdrFieldDefinition, 0x249, "0-63", {1, 0, 0}, {1, 0, 0}, MnemonicList::None, "6U: Address, D(31:0), A(31:1), LWORD* as A0 for 2eVME or 2eSST else DS1* as A0.\n3U: Address, D(15:0), A(23:1), LWORD* as A0 for 2eVME or 2eSST else DS1* as A0"},
    {12, "Address", FieldClass::VMEAdrFieldDefinition, 0x19, "0-63", {0, 1, 0}, {0, 1, 0}, MnemonicList::None, "Address, D(31:0), A(31:1), LWORD* as A0 for 2eVME or 2eSST else DS1* as A0.\nNote: Address is decremeted with 1 for UNAL2 to indicate first byte accessed."},
    {13, "Data", FieldClass::VMEDataFieldDefinition, 0x824D, "64-127", {1, 0, 0}, {1, 0, 0}, MnemonicList::None, "A(31:1), LWORD* and D(31:0)"},
    {14, "Data", FieldClass::VMEDataFieldDefinition, 0x1D, "64-127", {0, 1, 0}, {0, 1, 0}, MnemonicList::None, "A(31:1), LWORD* and D(31:0)"},
    {15, "A[31:0]", FieldClass::VMEA310FieldDefinition, 0x609, "0-31", {2, 0, 0}, {2, 0, 0}, MnemonicList::None, "A[31:1], A0 always 0"},
    {16, "A[31:0]", FieldClass::VMEA310FieldDefinition, 0x19, "0-31", {0, 2, 2}, {0, 2, 2}, MnemonicList::None, "A[31:1], A0 always 0"},
    {17, "D[31:0]", FieldClass::HexFieldDefinition, 0x609, "64-95", {2, 0, 0}, {2, 0, 0}, MnemonicList::None, "D[31:0]"},
    {18, "D[31:0]", FieldClass::HexFieldDefinition, 0x19, "64-95", {0, 2, 2}, {0, 2, 2}, MnemonicList::None, "D[31:0]"},
    {147, "Size", FieldClass::VMESizeFieldDefinition, 0x1, "128-133", {3, 0, 0}, {3, 0, 0}, MnemonicList::Size, "_D64, _D32, A01, DS1*, DS0* and LWORD*."},
    {148, "Size", FieldClass::VMESizeFieldDefinition, 0x18, "142,136,135,1,169,168", {0, 3, 2}, {0, 3, 2}, MnemonicList::Size, "_D64, _D32, A01, DS1*, DS0* and LWORD*."},
    {149, "Cycle", FieldClass::VMECycleFieldDefinition, 0x1, "160-161", {3, 0, 0}, {3, 0, 0}, MnemonicList::Cycle, "RMW and WRITE*."},
    {150, "Cycle", FieldClass::VMECycleFieldDefinition, 0x18, "141,171", {0, 3, 2}, {0, 3, 2}, MnemonicList::Cycle, "RMW and WRITE*."},
    {151, "2eSSTXfer", FieldClass::VME2eSSTXferFieldDefinition, 0x1, "480-483,296", {3, 0, 0}, {0, 0, 0}, MnemonicList::SstXfer, "AM0 and 2eSSTXfer(3:0)"},
    {152, "2eSSTXfer", FieldClass::VME2eSSTXferFieldDefinition, 0x18, "188-191,128", {0, 3, 2}, {0, 0, 0}, MnemonicList::SstXfer, "AM0 and 2eSSTXfer(3:0)"},
    {153, "Status", FieldClass::MnemonicFieldDefinition, 0x1, "192-195", {3, 0, 0}, {3, 0, 0}, MnemonicList::Status, "DataValid, BERR*, RETRY* and RESP*"},
    {154, "Status", FieldClass::MnemonicFieldDefinition, 0x10, "140,139,138,170", {0, 3, 2}, {0, 3, 2}, MnemonicList::Status, "DataValid, BERR*, RETRY* and RESP*"},
    {155, "BG(3:0)*", FieldClass::BinFieldDefinition, 0x1, "320-323", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, "BG(3:0)*"},
    {156, "BG(3:0)*", FieldClass::BinFieldDefinition, 0x19, "143-146", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, "BG(3:0)*"},
    {157, "BR(3:0)*", FieldClass::BinFieldDefinition, 0x1, "352-355", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, "BR(3:0)*"},
    {158, "BR(3:0)*", FieldClass::BinFieldDefinition, 0x19, "147-150", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, "BR(3:0)*"},
    {159, "Iack", FieldClass::MnemonicFieldDefinition, 0x2001, "256-259", {3, 0, 0}, {3, 0, 0}, MnemonicList::Iack, "IACK*, A03, A02 and A01"},
    {160, "Iack", FieldClass::MnemonicFieldDefinition, 0x10, "1-3,160", {0, 3, 2}, {0, 3, 2}, MnemonicList::Iack, "IACK*, A03, A02 and A01"},
    {161, "Fail", FieldClass::MnemonicFieldDefinition, 0x2001, "224-225", {3, 0, 0}, {3, 0, 0}, MnemonicList::Fail, "ACFAIL* and SYSFAIL*"},
    {162, "Fail", FieldClass::MnemonicFieldDefinition, 0x10, "163,162", {0, 3, 2}, {0, 3, 2}, MnemonicList::Fail, "ACFAIL* and SYSFAIL*"},
    {163, "GA", FieldClass::Vme2eHexFieldDefinition, 0x1, "416-420", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, "Geographic Address"},
    {164, "GA", FieldClass::Vme2eHexFieldDefinition, 0x11, "183-187", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, "Geographic Address"},
    {165, "Subunit", FieldClass::Vme2eHexFieldDefinition, 0x1, "448-455", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, "Subunit Number"},
    {166, "Subunit", FieldClass::Vme2eHexFieldDefinition, 0x11, "192-199", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, "Subunit Number"},
    {167, "2eSSTodd", FieldClass::VME2eSSTBinFieldDefinition, 0x10001, "708", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, "2eSST Odd Bit.\n6U: Addr Phase 2 - D(4).\n3U: Addr Phase 2 - D(12)."},
    {168, "2eSSTodd", FieldClass::VME2eSSTBinFieldDefinition, 0x10, "200", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, "2eSST Odd Bit.\n6U: Addr Phase 2 - D(4).\n3U: Addr Phase 2 - D(12)."},
    {169, "AStoData", FieldClass::VMEDsToDataFieldDefinition, 0x19, "204-209", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, "Latency from AS* to Data"},
    {170, "2eCycleCount", FieldClass::Vme2eHexFieldDefinition, 0x1, "576-583", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, "Remaining pair of cycles of the transfer"},
    {171, "2eCycleCount", FieldClass::Vme2eHexFieldDefinition, 0x11, "210-217", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, "Remaining pair of cycles of the transfer"},
    {172, "AS*", FieldClass::BinFieldDefinition, 0x10001, "640", {3, 0, 0}, {2, 0, 0}, MnemonicList::None, ""},
    {173, "AS*", FieldClass::BinFieldDefinition, 0x10, "134", {0, 3, 2}, {0, 2, 2}, MnemonicList::None, ""},
    {174, "DS1*", FieldClass::BinFieldDefinition, 0x10001, "641", {3, 0, 0}, {2, 0, 0}, MnemonicList::None, ""},
    {175, "DS1*", FieldClass::BinFieldDefinition, 0x10, "135", {0, 3, 2}, {0, 2, 2}, MnemonicList::None, ""},
    {176, "DS0*", FieldClass::BinFieldDefinition, 0x10001, "642", {3, 0, 0}, {2, 0, 0}, MnemonicList::None, ""},
    {177, "DS0*", FieldClass::BinFieldDefinition, 0x10, "136", {0, 3, 2}, {0, 2, 2}, MnemonicList::None, ""},
    {178, "DTACK*", FieldClass::BinFieldDefinition, 0x10001, "643", {3, 0, 0}, {2, 0, 0}, MnemonicList::None, ""},
    {179, "DTACK*", FieldClass::BinFieldDefinition, 0x10, "137", {0, 3, 2}, {0, 2, 2}, MnemonicList::None, ""},
    {180, "WRITE*", FieldClass::BinFieldDefinition, 0x10001, "647", {3, 0, 0}, {2, 0, 0}, MnemonicList::None, ""},
    {181, "WRITE*", FieldClass::BinFieldDefinition, 0x18, "141", {0, 3, 2}, {0, 2, 2}, MnemonicList::None, ""},
    {182, "BERR*", FieldClass::BinFieldDefinition, 0x10001, "644", {3, 0, 0}, {2, 0, 0}, MnemonicList::None, ""},
    {183, "BERR*", FieldClass::BinFieldDefinition, 0x10, "138", {0, 3, 2}, {0, 2, 2}, MnemonicList::None, ""},
    {184, "RETRY*", FieldClass::BinFieldDefinition, 0x10001, "645", {3, 0, 0}, {2, 0, 0}, MnemonicList::None, ""},
    {185, "RETRY*", FieldClass::BinFieldDefinition, 0x10, "139", {0, 3, 2}, {0, 2, 2}, MnemonicList::None, ""},
    {186, "RESP*", FieldClass::BinFieldDefinition, 0x10001, "646", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {187, "RESP*", FieldClass::BinFieldDefinition, 0x10, "140", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {188, "LWORD*", FieldClass::BinFieldDefinition, 0x10001, "648", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {189, "LWORD*", FieldClass::BinFieldDefinition, 0x18, "142", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {190, "BBSY*", FieldClass::BinFieldDefinition, 0x10001, "649", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {191, "BBSY*", FieldClass::BinFieldDefinition, 0x10, "151", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {192, "BCLR*", FieldClass::BinFieldDefinition, 0x10001, "650", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {193, "BCLR*", FieldClass::BinFieldDefinition, 0x10, "152", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {194, "IRQ[7:1]*", FieldClass::BinFieldDefinition, 0x10001, "651-657", {3, 0, 0}, {1, 0, 0}, MnemonicList::None, ""},
    {195, "IRQ[7:1]*", FieldClass::BinFieldDefinition, 0x18, "153-159", {0, 3, 2}, {0, 1, 0}, MnemonicList::None, ""},
    {210, "IACK*", FieldClass::BinFieldDefinition, 0x10001, "658", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {211, "IACK*", FieldClass::BinFieldDefinition, 0x10, "160", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {212, "IACKIO*", FieldClass::BinFieldDefinition, 0x10001, "659", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {213, "IACKIO*", FieldClass::BinFieldDefinition, 0x10, "161", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {214, "ACFAIL*", FieldClass::BinFieldDefinition, 0x10001, "660", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {215, "ACFAIL*", FieldClass::BinFieldDefinition, 0x18, "162", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {216, "SYSFAIL*", FieldClass::BinFieldDefinition, 0x10001, "661", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {217, "SYSFAIL*", FieldClass::BinFieldDefinition, 0x18, "163", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {218, "SYSCLOCK*", FieldClass::BinFieldDefinition, 0x10001, "662", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {219, "SYSCLOCK*", FieldClass::BinFieldDefinition, 0x10, "164", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {220, "SYSRESET*", FieldClass::BinFieldDefinition, 0x10001, "663", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {221, "SYSRESET*", FieldClass::BinFieldDefinition, 0x18, "165", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {222, "SERA", FieldClass::BinFieldDefinition, 0x10001, "664", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {223, "SERA", FieldClass::BinFieldDefinition, 0x10, "166", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {224, "SERB", FieldClass::BinFieldDefinition, 0x10001, "665", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {225, "SERB", FieldClass::BinFieldDefinition, 0x10, "167", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {226, "PCHKtrg", FieldClass::MnemonicFieldDefinition, 0x1, "668", {3, 0, 0}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {227, "PCHKtrg", FieldClass::MnemonicFieldDefinition, 0x10, "220", {0, 3, 2}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {228, "EXERtrg", FieldClass::MnemonicFieldDefinition, 0x1, "669", {3, 0, 0}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {229, "EXERtrg", FieldClass::MnemonicFieldDefinition, 0x10, "221", {0, 3, 2}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {230, "P2trg", FieldClass::MnemonicFieldDefinition, 0x1, "667", {3, 0, 0}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {231, "P2trg", FieldClass::MnemonicFieldDefinition, 0x10, "219", {0, 3, 2}, {0, 0, 0}, MnemonicList::Trigger, ""},
    {264, "_D64", FieldClass::BinFieldDefinition, 0x0, "704", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {265, "_D64", FieldClass::BinFieldDefinition, 0x10, "168", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {266, "_D32", FieldClass::BinFieldDefinition, 0x0, "705", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {267, "_D32", FieldClass::BinFieldDefinition, 0x10, "169", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {268, "DataValid", FieldClass::BinFieldDefinition, 0x0, "709", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {269, "DataValid", FieldClass::BinFieldDefinition, 0x10, "170", {0, 3, 2}, {0, 0, 0}, MnemonicList::None, ""},
    {270, "RMW", FieldClass::BinFieldDefinition, 0x0, "706", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {271, "RMW", FieldClass::BinFieldDefinition, 0x10, "171", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {272, "Block", FieldClass::BinFieldDefinition, 0x0, "707", {3, 0, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {273, "Block", FieldClass::BinFieldDefinition, 0x10, "172", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, ""},
    {274, "AbstimeOverflow", FieldClass::BinFieldDefinition, 0x38, "223", {0, 3, 0}, {0, 0, 0}, MnemonicList::None, ""},
};
const std::size_t kFieldRowCount = std::size(kFieldRows);

// A0-A31, D0-D31, IRQ1-IRQ7 and EXT0-EXT15.
const fieldset::FieldRun kFieldRuns[] = {
    {19, 0, 32, "A%d", 0x9, 0, kTiming, 0x19, 0, 0, kTiming, kTiming},
    {83, 0, 32, "D%d", 0x9, 64, kTiming, 0x19, 64, 64, kTiming, kTiming},
    {196, 1, 7, "IRQ%d", 0x10001, 650, kState | kTiming, 0x18, 152, 152, kState | kTiming, kTiming},
    {232, 0, 16, "EXT%d", 0x10001, 672, kState | kTiming, 0x19, 224, 224, kState | kTiming, kTiming},
};
const std::size_t kFieldRunCount = std::size(kFieldRuns);

// Lists A to L in the order they are handed over.
const fieldset::RelatedList kRelatedLists[] = {
    // A, 12 Address (trace): Iack, AM/XAM, Size
    {{12}, {160, 10, 148}},
    // B, 14 Data (trace): Iack, AM/XAM, Size, Status
    {{14}, {160, 10, 148, 154}},
    // C, 10 AM/XAM (trace): Address, AS*, Data, Iack
    {{10}, {12, 173, 14, 160}},
    // D, 148 Size (trace): Data, AS*, AM/XAM, Iack
    {{148}, {14, 173, 10, 160}},
    // E, 150 Cycle (trace): AS*
    {{150}, {173}},
    // F, 4 AbsTime: AbstimeOverflow
    {{4}, {274}},
    // G, 169 AStoData: Transfer
    {{169}, {8}},
    // H, 152 2eSSTXfer, 164 GA, 166 Subunit, 171 2eCycleCount, 168 2eSSTodd (all trace): AM/XAM
    {{152, 164, 166, 171, 168}, {10}},
    // I, 11 Address (event): Iack, AM/XAM, Size
    {{11}, {159, 9, 147}},
    // J, 13 Data (event): Iack, AM/XAM, Size
    {{13}, {159, 9, 147}},
    // K, 9 AM/XAM (event): Address, 1 empty, Data, Iack
    {{9}, {11, 0, 13, 159}},
    // L, 147 Size (event): Data, AS*, 2 empty, Iack
    {{147}, {13, 172, 0, 159}},
};
const std::size_t kRelatedListCount = std::size(kRelatedLists);

const char* const kTimingRates[] = {
    "133", "116.66", "100", "87.5", "83.33", "75", "66.66", "62.5", "50", "37.5", "33.33", "25", "8.33", "6.25",
};
const std::size_t kTimingRateCount = std::size(kTimingRates);

} // namespace vme
