// The PCI protocol-checker rules, in tree order.

#include "model/services/ProtocolRuleTree.h"

#include <iterator>

namespace services {

// A row with number -1 opens a group, and the rows after it belong to that group until the next
// -1, so moving a row across such a line changes its group. Order inside a group is free of the
// numbers: 34 stands after 38, and 8 after 41. Rule numbers occur once each and have gaps (13, 17
// and 18 are absent), so a row's position can't be used as its number. The last two fields are one
// text in two parts; wherever a second part follows, the first ends in a space, often in
// mid-sentence, as in rule 20. A nullptr means there is no second part.
const RuleRow kPciRuleRows[] = {
    {-1, "Initiator", "Initiator Violations Group", nullptr},
    {9, "Illegal IRDY Assertion", "IRDY# must be deasserted in Turn-a-Round cycle (address phase).", nullptr},
    {10, "Illegal A1, A0 Mem Cmds", "Memory Commands without AD[1:0] equal to 00 and 10 must disconnect. ",
     "All 2.1 compliant devices with AD[1:0] equal to 01 and 11 must terminate the data transfer after the first "
     "data transfer."},
    {11, "Missing Master-Abort",
     "Master must terminate cycle when DEVSEL# is not asserted on 4th clock after first FRAME#.", nullptr},
    {12, "Illegal Linear Addr Inc",
     "MEMORY WRITE & INVALIDATE command can only use the linear address incrementing mode (AD[1:0] = 00).", nullptr},
    {14, "BE[3:0] Change in Data",
     "BE[3:0] must be valid regardless of IRDY# state. Byte Enables must be valid throughout each data phase "
     "independent of the state of IRDY#. ",
     "IRDY# can be deasserted to add wait states but Byte Enables must remain valid prior to actual data transfer."},
    {15, "Illegal LOCK Assertion",
     "(1) LOCK# must be asserted the clock following the address phase and kept asserted to maintain control. (2) "
     "LOCK# must be released whenever an access ",
     "is terminated by Target-Abort or Master-Abort. (3) Once lock is established, the target remains locked until "
     "both FRAME# and LOCK# are sampled deasserted or the target signals Target-Abort."},
    {20, "Illegal STOP to FRAME Off", "When STOP# is asserted with FRAME# active, master must deassert FRAME# ",
     "as soon as it can drive IRDY#."},
    {24, "FRAME Off Before IRDY", "FRAME# deasserted before IRDY# is asserted.", nullptr},
    {28, "Illegal FRAME Reassertion", "Once FRAME# is deasserted it cannot be reasserted during the same transaction.",
     nullptr},
    {29, "Illegal FRAME or IRDY Chg",
     "Once the master has asserted IRDY# it cannot change FRAME# or withdraw IRDY# until ",
     "the current data phase completes."},
    {31, "Illegal FRAME to IRDY", "IRDY# timing violation, IRDY# must be asserted within 8 clocks of FRAME#", nullptr},
    {36, "FRAME Off in DAC", "FRAME# must remain asserted for the cycle following the Dual Address Command (DAC).",
     nullptr},
    {38, "First LOCK Not Read", "The first transaction of a LOCK# operation must be a read transaction.", nullptr},
    {34, "Ill Master-Abort", "If DEVSEL# is asserted, Master-Abort is not permissible.", nullptr},

    {-1, "Target", "Target Violations Group", nullptr},
    {19, "Abnormal STOP",
     "(1) STOP# fails to be deasserted the cycle immediately after FRAME# is sampled deasserted. (2) When STOP# is "
     "low, FRAME# and IRDY# cannot both be high. ",
     "(3) Once STOP# is asserted, it must remain asserted until FRAME# is deasserted."},
    {21, "Target Protocol Error",
     "(1) DEVSEL# cannot be deasserted while STOP# is asserted. (2) TRDY# active on Target-Abort. (3) TARGET must "
     "issue DEVSEL# before any other response. ",
     "STOP# asserted in command cycle. TRDY# asserted without DEVSEL#."},
    {22, "Illegal TRDY Assertion", "TRDY# must be deasserted in Turn-a-Round cycle. ",
     "The first data phase in a read transaction requires a Turn-a-Round cycle with TRDY# deasserted."},
    {23, "Illegal Config 0 Cycle",
     "Configuration Cycle Error - Type 0. Configuration cycle claimed by using subtractive decode. Type 0 "
     "configuration cycles are not propagated beyond the local PCI Bus and ",
     "must be claimed by a local device within SLOW decode timing or terminated with Master-Abort. (Type 0 config "
     "cycle is when AD[1:0] = 00)"},
    {25, "Illegal A1, A0 & BE[3:0]", "A target must abort I/O transfers with illegal combination of A1, A0 ",
     "and corresponding Byte Enables for I/O cycle."},
    {26, "Illegal Command Response", "Targets must not respond to Reserved commands or the Special Cycle command.",
     nullptr},
    {27, "Illegal Back-to-Back", "Improper Fast Back-to-Back cycle. ",
     "DEVSEL#, TRDY# or STOP# asserted in address phase."},
    {30, "Illegal Target Change",
     "Once a target has asserted TRDY# or STOP# it cannot change DEVSEL#, TRDY# or STOP# ",
     "until the current data phase completes."},
    {32, "Too Many Clocks in Cycle",
     "All targets are required to complete the initial data phase of a transaction (read or write) within 16 clocks "
     "from the assertion of FRAME#, except for host bus bridges which are granted an additional 16 clocks, to a "
     "maximum of 32 clocks, to complete the initial data phase ",
     "when the access hits a modified line in a cache. The Quelbrin reports a violation if the initial data phase is "
     "not completed within 32 clocks. Each successive data transfers, and the final transfer must complete in 8 "
     "clock cycles."},
    {35, "Illegal DEVSEL Off",
     "Once a target has asserted DEVSEL# it must not be deasserted until the last data phase has completed.", nullptr},
    {37, "Illegal DEVSEL On/Off", "DEVSEL# asserted when bus is idle. ",
     "DEVSEL# deasserted before transaction completed without Target-Abort termination."},

    {-1, "Parity", "Parity Group", nullptr},
    {40, "Data Parity Error",
     "PCI bus PAR does not correctly reflect parity of AD[31:0] and C/BE[3:0]# in the data phase.", nullptr},
    {41, "Address Parity Error",
     "PCI bus PAR does not correctly reflect parity of AD[31:0] and C/BE[3:0]# in the address phase, ",
     "or PAR64 does not correctly reflect parity of AD[63:32] and C/BE[7:4]# in the address phase."},
    {8, "PERR Only on DataXfer",
     "PERR# must be reported 2 clocks after a data transfer in which an error occurred. On a write transaction, "
     "PERR# can be asserted prior to the actual transfer in which an error occurred when IRDY# is asserted and the "
     "target is inserting wait states. ",
     "On a read transaction, PERR# can be asserted prior to the actual transfer in which an error occurred when "
     "TRDY# is asserted and the master is inserting wait states. In both cases PERR# must also be reported 2 clocks "
     "after data transfer in which the error occurred."},

    {-1, "Warnings", "Warnings Group", nullptr},
    {16, "Master-Abort", "Master-Abort detected. ",
     "This is not a violation, but trigger output will be generated to detect such cycles."},
    {33, "Target-Abort", "Target-Abort detected. ",
     "This is not a violation, but trigger output will be generated to detect such cycles."},
    {39, "RST# Asserted",
     "PCI bus RST# asserted. This is not a violation, but trigger output will be generated to indicate RST# is/was "
     "active on the bus.",
     nullptr},
    {42, "PERR# Asserted", "PCI bus PERR# asserted. ",
     "This is not a violation, but trigger output will be generated to indicate that PERR# is/was active on bus."},
};
// Taken from the array itself, so a row can be added or removed without touching a number
// elsewhere. The count includes the four group rows with number -1, so it is larger than the
// number of rules; a loop that wants rules alone has to skip those rows. It has to stand in the
// same file as the initializer, because the array's length comes from its rows. A const at
// namespace scope stays local to its file unless an earlier declaration makes it extern, so table
// and count depend on such a declaration to be usable elsewhere.
const std::size_t kPciRuleRowCount = std::size(kPciRuleRows);

} // namespace services
