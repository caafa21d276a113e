// The check functions the scripts call by name in a condition (FUNC_CO0,
// FUNC_CO6, FUNC_CO10, FUNC_CO15C, FUNC_DC0, FUNC_DS0): they answer the
// configuration header, command and status register rows of the check
// list and leave texts for the test's result.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceReport.h"

#include "model/pcie/CPCIePayloadFieldDefinition.h"
#include "model/pcie/NameFileCache.h"
#include "model/pcie/PcieClassCodes.h"
#include "platform/Text.h"

namespace compliance {

namespace {

// IDs 0 to 7 share one table; from 8 on the table depends on the revision and is indexed by id -
// 8. ID 0x10 is entry 8, "PCI Express", under revision 2, but "Reserved" under revision 1, whose
// table ends at 12. Any other revision names nothing above 7. The bounds 13 and 18 must follow the
// table lengths.
const char* CapabilityName(std::uint32_t id, int revision)
{
    static const char* const kCommon[] = {"Reserved",    "PCI Power Management Interface",
                                          "AGP",         "VDP",
                                          "Slot Identification", "Message Signaled Interrupts",
                                          "CompactPCI Hot Swap", "PCI-X"};
    if (id < 8)
        return kCommon[id];
    if (revision == 1) {
        static const char* const k23[] = {"Reserved for AMD", "Vendor Specific", "Debug Port",
                                          "CompactPCI central resource control", "PCI Hot-Plug"};
        return id < 13 ? k23[id - 8] : "Reserved";
    }
    if (revision == 2) {
        static const char* const k30[] = {"HyperTransport", "Vendor Specific", "Debug Port",
                                          "CompactPCI central resource control", "PCI Hot-Plug",
                                          "PCI Bridge Subsystem Vendor ID", "AGP 8x", "Secure Device",
                                          "PCI Express", "MSI-X"};
        return id < 18 ? k30[id - 8] : "Reserved";
    }
    return "Reserved";
}

// The answer of a role for a bit: No without the role, else Yes when set, else N/A.
int RoleAnswer(bool role, bool bit) { return !role ? kNo : bit ? kYes : kNotApplicable; }
// For a bit that does not concern the role: holding the role makes the row N/A, lacking it makes
// it No.
int RoleNa(bool role) { return role ? kNotApplicable : kNo; }

// Yields N/A only if each role the device holds answers N/A, otherwise No; it never yields Yes.
// With both roles, target Yes and master N/A give No. With neither role the last return decides,
// and the master answer is then No in the rows built below.
int Combined(bool t, bool m, const CompCheckRegisterRow& row)
{
    if (t && m)
        return row.target == kNotApplicable && row.master == kNotApplicable ? kNotApplicable : kNo;
    if (t)
        return row.target == kNotApplicable ? kNotApplicable : kNo;
    return row.master == kNotApplicable ? kNotApplicable : kNo;
}

} // namespace

// The return value only tells whether the name is known; the check's verdict goes to value. A
// failed check therefore still returns true, and an unknown name leaves value untouched.
bool CComplianceTestExecuter::RunCheckFunction(std::string_view name, std::uint64_t& value)
{
    if (name == "FUNC_CO0")
        value = CheckConfigHeader();
    else if (name == "FUNC_CO6")
        value = CheckVendorId();
    else if (name == "FUNC_CO10")
        value = CheckClassCode();
    else if (name == "FUNC_CO15C")
        value = CheckCapabilityList();
    else if (name == "FUNC_DC0")
        value = CheckCommandRegister();
    else if (name == "FUNC_DS0")
        value = CheckStatusRegister();
    else
        return false;
    return true;
}

// Handles one header dword per call: vars_[1] is its value, vars_[2] non-zero means it is present,
// vars_[3] is its offset. The rows build up in the report over the calls for the different
// offsets. The result is 1 in every case, since the answers stand in the rows.
int CComplianceTestExecuter::CheckConfigHeader()
{
    if (!report_)
        return 1;
    const std::uint32_t v = static_cast<std::uint32_t>(vars_[1]);
    const bool present = static_cast<std::uint32_t>(vars_[2]) != 0;
    const std::uint32_t offset = static_cast<std::uint32_t>(vars_[3]);
    // Lowest byte first: at offset 0x0C the value 0x00010810 gives b0 = 0x10 (cache line size), b1
    // = 0x08 (latency timer), b2 = 0x01 (header type) and b3 = 0 (BIST).
    const std::uint32_t b0 = v & 0xFF, b1 = (v >> 8) & 0xFF, b2 = (v >> 16) & 0xFF, b3 = v >> 24;
    auto& h = report_->configHeader;
    report_->configHeaderRun = true;
    // An absent dword turns whatever answer was worked out into No, so the cases below need not
    // test for presence themselves.
    auto set = [&](int row, int answer) { h[static_cast<std::size_t>(row)] = present ? answer : kNo; };
    switch (offset) {
    case 0x00:
        set(kRowVendorId, (v & 0xFFFF) == 0xFFFF ? kNo : kYes);
        set(kRowDeviceId, kYes);
        break;
    case 0x04:
        set(kRowCommand, kYes);
        set(kRowStatus, kYes);
        break;
    case 0x08: {
        set(kRowRevisionId, kYes);
        // CheckClassCode reads the same vars_[1], so it works here without further setup, but it
        // also needs the saved configuration space.
        if (present) {
            set(kRowClassCode, CheckClassCode() ? kYes : kNo);
            // Only the row answer is wanted from CheckClassCode. Its pass or fail text would
            // otherwise stay behind as the text of this test.
            passText_.clear();
            failText_.clear();
        } else {
            set(kRowClassCode, kNo);
        }
        break;
    }
    case 0x0C:
        set(kRowCacheLineSize, b0 == 0 ? kNotApplicable : kYes);
        set(kRowLatencyTimer, b1 != 0 ? kYes : kNotApplicable);
        set(kRowHeaderType, (b2 & 0x7F) > 2 ? kNo : kYes);
        set(kRowBist, b3 == 0 ? kNo : kYes);
        break;
    // The six base address registers share one row, and the answer comes from the enabled spaces,
    // not from v. Each call overwrites the row, so the last offset checked decides, including a No
    // for an absent dword.
    case 0x10: case 0x14: case 0x18: case 0x1C: case 0x20: case 0x24:
        set(kRowBars, iutIoEnabled_ || iutMemEnabled_ ? kYes : kNotApplicable);
        break;
    case 0x28: set(kRowCardbusCis, v == 0 ? kNotApplicable : kYes); break;
    case 0x2C:
        set(kRowSubsystemVendorId, (v & 0xFFFF) == 0xFFFF ? kNo : kYes);
        set(kRowSubsystemId, kYes);
        break;
    case 0x30: set(kRowExpansionRom, v == 0 ? kNotApplicable : kYes); break;
    case 0x34:
        set(kRowCapabilitiesPointer, b0 == 0 ? kNo : kYes);
        set(kRowReserved, kYes);
        break;
    case 0x38: set(kRowReserved, kYes); break;
    case 0x3C:
        set(kRowInterruptLine, b0 == 0xFF ? kNotApplicable : kYes);
        set(kRowInterruptPin, b1 > 4 ? kNo : b1 == 0 ? kNotApplicable : kYes);
        set(kRowMinGnt, b2 != 0 ? kYes : kNotApplicable);
        set(kRowMaxLat, b3 == 0 ? kNo : kYes);
        break;
    default: break;
    }
    return 1;
}

// Fails for 0xFFFF and for an ID without a name in pcivendors.ini. The name is only tested for
// being empty and is not put into a text.
int CComplianceTestExecuter::CheckVendorId()
{
    const std::uint32_t id = static_cast<std::uint32_t>(vars_[1]) & 0xFFFF;
    if (id == 0xFFFF) {
        failText_ = "Vendor ID 0xFFFF is an invalid value for Vendor ID";
        return 0;
    }
    // The key is padded to four upper-case hex digits, so 0x1AF is looked up as "01AF".
    const std::string key = plat::Format("%04X", id);
    std::string name = pcie::CachedProfileString("PCIVendors", key, "", CPCIePayloadFieldDefinition::NameFileFolder() + "pcivendors.ini");
    if (name.size() > 99)
        name.resize(99);
    if (name.empty()) {
        failText_ = plat::Format("Vendor ID 0x%X is not a number allocated by the PCI SIG", id);
        return 0;
    }
    return 1;
}

// The upper three bytes of the dword are the class code; the low byte, the revision ID, is
// ignored. 0x01060100 gives base 1, sub-class 6 and interface 1. Either passText_ or failText_ is
// set, and the other keeps its content.
int CComplianceTestExecuter::CheckClassCode()
{
    // Without a saved configuration space vars_[1] is not looked at; the check fails with the
    // fixed codes 0xFF, 0, 0 in the text.
    if (!configSpaceSaved_) {
        failText_ = plat::Format("Illegal Class Code, Base Class: 0x%X, Sub-Class: 0x%X, Prog. I/F: 0x%X", 0xFF, 0, 0);
        return 0;
    }
    const std::uint32_t v = static_cast<std::uint32_t>(vars_[1]);
    const std::uint8_t base = static_cast<std::uint8_t>(v >> 24);
    const std::uint8_t sub = static_cast<std::uint8_t>(v >> 16);
    const std::uint8_t iface = static_cast<std::uint8_t>(v >> 8);
    const pcie::ClassCode& e = pcie::FindClassCode(base, sub, iface);
    // The entry found is compared with the codes again, so one that belongs to other codes counts
    // as a miss. anyInterface waives only the interface comparison.
    const bool match = e.baseClass == base && e.subClass == sub && (e.anyInterface != 0 || e.interface == iface);
    if (!match) {
        failText_ = plat::Format("Illegal Class Code, Base Class: 0x%X, Sub-Class: 0x%X, Prog. I/F: 0x%X", base, sub,
                                 iface);
        return 0;
    }
    if (e.interfaceText && *e.interfaceText)
        passText_ = plat::Format("Base Class: 0x%X (%s), Sub-Class: 0x%X (%s), Prog. I/F: 0x%X (%s)", base, e.baseText,
                                 sub, e.subText, iface, e.interfaceText);
    else
        passText_ = plat::Format("Base Class: 0x%X (%s), Sub-Class: 0x%X (%s), Prog. I/F: 0x%X", base, e.baseText, sub,
                                 e.subText, iface);
    return 1;
}

// Follows the list through the saved bytes from the pointer in vars_[1]. With 01 50 at 0x40 and 05
// 00 at 0x50, pointer 0x40 gives "0x1 (PCI Power Management Interface), 0x5 (Message Signaled
// Interrupts)".
int CComplianceTestExecuter::CheckCapabilityList()
{
    std::uint32_t pointer = static_cast<std::uint32_t>(vars_[1]) & 0xFF;
    // Values 0 to 3 would become 0 once the low two bits are masked, which means no list. This is
    // the only failing case, and it sets no text.
    if (pointer <= 3)
        return 0;
    std::string list;
    // Every pointer is a dword inside the 256 saved bytes; a list that comes
    // back to an entry it has shown ends there.
    bool seen[64] = {};
    // Masking the low two bits keeps pointer / 4 within 0 to 63, the range of seen.
    pointer &= 0xFC;
    while (pointer != 0 && configSpace_.size() >= pointer + 4u && !seen[pointer / 4]) {
        seen[pointer / 4] = true;
        const std::uint32_t id = configSpace_[pointer];
        const std::uint32_t next = configSpace_[pointer + 1] & 0xFCu;
        // The current entry is already marked, so one that points to itself ends the list without
        // a comma.
        const bool more = next != 0 && !seen[next / 4];
        list += plat::Format(more ? " 0x%X (%s)," : " 0x%X (%s)", id, CapabilityName(id, specRevision_));
        pointer = next;
    }
    // Each entry starts with a space, and the first one is dropped. The test for empty is needed
    // because substr(1) throws on an empty string.
    passText_ = list.empty() ? list : list.substr(1);
    return 1;
}

// Row i answers command bit i for bits 0 to 9, and the last row covers the reserved bits. Each row
// is filled as combined, target, master, with combined left at 0 until both role answers stand.
int CComplianceTestExecuter::CheckCommandRegister()
{
    if (!report_)
        return 1;
    const std::uint32_t c = static_cast<std::uint32_t>(vars_[1]) & 0xFFFF;
    auto bit = [c](int i) { return ((c >> i) & 1u) != 0; };
    const bool t = IsTargetRole(c);
    const bool m = iutMaster_ && bit(2);
    // Any revision other than 1 and 2 gets the layout in which bit 7 is answered and bit 10 is
    // reserved. Revisions 1 and 2 answer No for bit 7 and give bit 10 a row of its own, hence 12
    // rows instead of 11.
    const bool r22 = specRevision_ != 1 && specRevision_ != 2;
    const int rows = r22 ? 11 : 12;
    auto& table = report_->command;
    table[0] = {0, !t ? kNo : (bit(0) && iutIoEnabled_ ? kYes : kNotApplicable), RoleNa(m)};
    table[1] = {0, !t ? kNo : (bit(1) && iutMemEnabled_ ? kYes : kNotApplicable), RoleNa(m)};
    table[2] = {0, RoleNa(t), m ? kYes : kNo};
    table[3] = {0, RoleAnswer(t, bit(3)), RoleNa(m)};
    table[4] = {0, RoleNa(t), RoleAnswer(m, bit(4))};
    table[5] = {0, RoleAnswer(t, bit(5)), RoleNa(m)};
    table[6] = {0, RoleAnswer(t, bit(6)), RoleAnswer(m, bit(6))};
    table[7] = r22 ? CompCheckRegisterRow{0, RoleAnswer(t, bit(7)), RoleAnswer(m, bit(7))}
                   : CompCheckRegisterRow{0, kNo, kNo};
    table[8] = {0, RoleAnswer(t, bit(8)), RoleAnswer(m, bit(8))};
    table[9] = {0, RoleNa(t), RoleAnswer(m, bit(9))};
    // 0x0406 shifted by 10 is 1, so the reserved row says No; shifted by 11 it is 0, and bit 10 is
    // answered in its own row.
    const std::uint32_t reserved = r22 ? (c >> 10) : (c >> 11);
    if (!r22)
        table[10] = {0, RoleNa(t), RoleAnswer(m, bit(10))};
    table[static_cast<std::size_t>(rows - 1)] = {0, t && reserved == 0 ? kNotApplicable : kNo,
                                                 m && reserved == 0 ? kNotApplicable : kNo};
    for (int i = 0; i < rows; ++i)
        table[static_cast<std::size_t>(i)].combined = Combined(t, m, table[static_cast<std::size_t>(i)]);
    report_->commandRows = rows;
    return 1;
}

// The target role needs something to respond with (I/O, memory or ROM) and at least one of command
// bits 0 and 1 set. A command of 0x0004 enables only the master and gives false.
bool CComplianceTestExecuter::IsTargetRole(std::uint32_t command) const
{
    return (iutIoEnabled_ || iutMemEnabled_ || romDefined_) && (command & 3u) != 0;
}

// vars_[1] holds the whole dword at offset 4: the command, which decides the roles, in the low
// half and the status in the high half.
int CComplianceTestExecuter::CheckStatusRegister()
{
    if (!report_)
        return 1;
    const std::uint32_t v = static_cast<std::uint32_t>(vars_[1]);
    const std::uint32_t c = v & 0xFFFF;
    const std::uint32_t s = v >> 16;
    auto bit = [s](int i) { return ((s >> i) & 1u) != 0; };
    const bool t = IsTargetRole(c);
    const bool m = iutMaster_ && (c & 4u) != 0;
    const bool devselReserved = bit(9) && bit(10);
    const bool r22 = specRevision_ != 1 && specRevision_ != 2;
    // The row for bit 3 exists only for revisions 1 and 2 and shifts all later rows by one: bit 4
    // is row 2 there and row 1 otherwise. report_->status must hold up to 13 rows.
    std::vector<CompCheckRegisterRow> rows;
    const bool reservedLow = (s & 0xF) == 0;
    rows.push_back({0, t && reservedLow ? kNotApplicable : kNo, m && reservedLow ? kNotApplicable : kNo});
    if (!r22)
        rows.push_back({0, RoleNa(t), !m ? kNo : bit(3) ? kYes : kNotApplicable});
    rows.push_back({0, RoleAnswer(t, bit(4)), !m ? kNo : bit(4) ? kYes : kNotApplicable});
    rows.push_back({0, RoleAnswer(t, bit(5)), RoleAnswer(m, bit(5))});
    rows.push_back({0, !t || bit(6) ? kNo : kNotApplicable, !m || bit(6) ? kNo : kNotApplicable});
    rows.push_back({0, RoleAnswer(t, bit(7)), RoleNa(m)});
    rows.push_back({0, RoleNa(t), kNo});
    rows.push_back({0, !t || devselReserved ? kNo : kYes, RoleNa(m)});
    rows.push_back({0, kNo, RoleNa(m)});
    rows.push_back({0, RoleNa(t), kNo});
    // The master answer comes from vars_[2], not from the register, so the script must set it
    // before the call. Here only the value 1 counts.
    rows.push_back({0, RoleNa(t), !m ? kNo : vars_[2] == 1 ? kYes : kNotApplicable});
    rows.push_back({0, kNo, kNo});
    rows.push_back({0, kNo, kNo});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].combined = Combined(t, m, rows[i]);
        report_->status[i] = rows[i];
    }
    report_->statusRows = static_cast<int>(rows.size());
    // The verdict comes after the rows are stored, so the report is complete even when the check
    // fails.
    if (t && devselReserved) {
        failText_ = "DEVSEL Timing (bit 9..10), are set to reserved value 11b";
        return 0;
    }
    return 1;
}

} // namespace compliance
