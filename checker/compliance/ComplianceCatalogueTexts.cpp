// The check list items' texts, by catalogue index: what each item checks, in
// short sentences of our own, the revision-dependent ones by revision, the
// scenario items built from their templates.
#include "checker/compliance/ComplianceCatalogue.h"

#include "platform/Text.h"

#include <array>
#include <iterator>
#include <string>

namespace compliance {

namespace {

// Component configuration items, CO1 to CO17 (indices 1 to 22); CO14A (14)
// is the Expansion ROM item and depends on the revision.
constexpr const char* kOrganization[] = {
    nullptr,
    "Does the Vendor ID register at 00h read a value other than FFFFh?",
    "Does the Device ID register at 02h identify the device with a fixed value?",
    "Does the Command register at 04h hold only the bits the device implements, with the others reading 0?",
    "Does the Status register at 06h report only implemented bits, with reserved bits reading 0?",
    "Does the Revision ID register at 08h read a fixed, device-specific value?",
    "Is the Vendor ID a number allocated to the vendor by the PCI SIG?",
    "Does the Cache Line Size register at 0Ch accept only the line sizes the device supports?",
    "Is the Latency Timer at 0Dh writable in a master and read-only 0 in a target-only device?",
    "Does the Header Type register at 0Eh give the layout of the rest of the header and the multi-function bit?",
    "Does the Class Code at 09h name a defined base class, sub-class and programming interface?",
    "Does the BIST register at 0Fh read 0 when built-in self test is not supported?",
    "Does the Subsystem Vendor ID at 2Ch hold a value allocated by the PCI SIG?",
    "Does the Subsystem ID at 2Eh identify the add-in card or subsystem?",
    nullptr,   // CO14A: by revision
    "Does the Expansion ROM address decoder stay off until its enable bit is set?",
    "Is the Capabilities List bit in the Status register set when the Capabilities Pointer at 34h is used?",
    "Does the Capabilities Pointer point to a DWORD-aligned entry above the header?",
    "Is every entry of the capability list a known capability ID, and does the list end?",
    "Is the Interrupt Line register at 3Ch read/write for a device that uses an interrupt pin?",
    "Does the Interrupt Pin register at 3Dh name the pin used (01h to 04h), or read 0 without one?",
    "Do the Min_Gnt and Max_Lat registers at 3Eh and 3Fh read 0 or values that suit the device's bursts?",
    "Does the Interrupt Disable bit of the Command register and the Interrupt Status bit work together?",
};

// Indexed by catalogue index minus 23. Slot 0 is null because CatalogueItemText answers index 23,
// the group's heading, with its own text before it gets here.
constexpr const char* kDeviceControl[] = {
    nullptr,
    "Are the Command register bits the device does not implement hardwired to 0?",
    "Does the device stop responding on the bus when its Command register is written 0?",
};

// Used for revision 0 only and indexed by catalogue index minus 26. Slot 0 stands for the heading
// at 26, which is answered separately.
constexpr const char* kDeviceStatusBits22[] = {
    nullptr,
    "Is the Parity Error Detected bit set only by a master that saw a parity error with its Parity Error Response bit on?",
    "Are the Status register's error bits cleared by writing 1 and left unchanged by writing 0?",
    "Does DEVSEL timing in the Status register match the slowest decode the device uses?",
    "Are reserved Status register bits read as 0?",
};
// Serves every revision other than 0. It differs from the table above only in the name of the
// parity bit in its first item, so a change to one of the other texts belongs in both.
constexpr const char* kDeviceStatusBits23[] = {
    nullptr,
    "Is the Master Data Parity Error bit set only by a master that saw a parity error with its Parity Error Response bit on?",
    "Are the Status register's error bits cleared by writing 1 and left unchanged by writing 0?",
    "Does DEVSEL timing in the Status register match the slowest decode the device uses?",
    "Are reserved Status register bits read as 0?",
};

// Indices 31 to 36. This group has no heading item, so there is no null slot and the first text
// belongs to 31. The register offsets rise by 4, from 10h for register 0 to 24h for register 5.
constexpr const char* kBaseAddresses[] = {
    "Does Base Address register 0 (10h) decode a size that is a power of two, with its type bits correct?",
    "Does Base Address register 1 (14h) decode a size that is a power of two, with its type bits correct?",
    "Does Base Address register 2 (18h) decode a size that is a power of two, with its type bits correct?",
    "Does Base Address register 3 (1Ch) decode a size that is a power of two, with its type bits correct?",
    "Does Base Address register 4 (20h) decode a size that is a power of two, with its type bits correct?",
    "Does Base Address register 5 (24h) decode a size that is a power of two, with its type bits correct?",
};

// Indices 37 to 42, for the IDs VG1 to VG6, again without a heading slot.
constexpr const char* kVga[] = {
    "Does a VGA device decode the legacy memory range A0000h to BFFFFh when memory access is on?",
    "Does a VGA device decode the legacy I/O ranges 3B0h-3BBh and 3C0h-3DFh when I/O access is on?",
    "Does VGA palette snooping only snoop writes to the palette when the snoop bit is set?",
    "Are palette writes claimed or passed on as the VGA Palette Snoop bit asks?",
    "Are the legacy VGA ranges decoded with the aliases the device's class allows?",
    "Does the device give up the VGA ranges when its memory and I/O decode are off?",
};

// Indices 43 to 73. The IDs jump from MP23 to MP27, so position and ID number part there: the 24th
// text, on reporting a data parity error after PERR#, belongs to MP27. Adding or removing a text
// would shift every later item, which is why the size is asserted below.
constexpr const char* kMaster[] = {
    "Does the master assert FRAME# and drive a valid command and address in the address phase?",
    "Does the master hold IRDY# asserted, once asserted, until the data phase completes?",
    "Does the master deassert FRAME# only with IRDY# asserted for the last data phase?",
    "Does the master drive the byte enables valid in every data phase?",
    "Does the master release the bus one clock after the last data phase?",
    "Does the master end the transaction with a Master Abort when no target claims it within five clocks?",
    "Does the master stop and retry the same transaction after a target Retry?",
    "Does the master end the transaction after a target Disconnect and resume at the next address?",
    "Does the master end the transaction at once after a Target Abort and record it?",
    "Does the master drive AD and C/BE# with even parity on PAR one clock later?",
    "Does the master start a transaction only after its GNT# and an idle bus?",
    "Does the master park the bus by driving AD, C/BE# and PAR when granted with an idle bus?",
    "Does the master keep its latency timer and release the bus when it expires and GNT# is gone?",
    "Does the master use only the commands the device is meant to issue?",
    "Does the master use Memory Write and Invalidate only for whole cache lines?",
    "Does the master insert at most eight clocks of wait states before the first data phase?",
    "Does the master insert at most eight clocks of wait states between data phases?",
    "Does the master keep the address stable and the command valid through the address phase?",
    "Does the master drive linear burst ordering for memory bursts?",
    "Does the master deassert REQ# after a Retry or Disconnect for at least two clocks?",
    "Does the master use Dual Address Cycles only for addresses above 4 GB?",
    "Does the master drive stable values on AD[31::00] within eight clocks of GNT#?",
    "Does the master not issue fast back-to-back transactions to different targets unless enabled?",
    "Does the master report a data parity error when it sees PERR# asserted on its write?",
    "Does the master assert PERR# two clocks after a read data phase with bad parity?",
    "Does the master set the Signaled System Error bit when it asserts SERR#?",
    "Does the master follow the rules for lock transactions when it uses LOCK#?",
    "Does the master stop a transaction within the Master Latency Timer after losing GNT#?",
    "Does the master retry a transaction that was terminated with Retry until it completes?",
    "Does the master keep REQ# behaviour within the arbitration rules of the bus?",
    "Does the master keep the bus idle for at least one clock between transactions to different targets?",
};

// Indices 74 to 110. The first 32 texts belong to TP1 to TP32, the four on Dual Address Cycles to
// TP33A to TP33D, and the last, on LOCK#, to TP34.
constexpr const char* kTarget[] = {
    "Does the target claim an address by asserting DEVSEL# within its declared decode speed?",
    "Does the target keep DEVSEL# asserted, once asserted, until the end of the transaction?",
    "Does the target assert TRDY# only with DEVSEL# asserted?",
    "Does the target complete the first data phase within 16 clocks or signal Retry?",
    "Does the target complete each later data phase within eight clocks?",
    "Does the target signal Retry with STOP# and without TRDY# in the first data phase?",
    "Does the target signal Disconnect with STOP# when it cannot continue a burst?",
    "Does the target signal Target Abort by deasserting DEVSEL# with STOP# asserted?",
    "Does the target release TRDY#, STOP# and DEVSEL# one clock after the last data phase?",
    "Does the target drive PAR for read data one clock after the data?",
    "Does the target assert PERR# two clocks after a write data phase with bad parity?",
    "Does the target assert SERR# on an address parity error when SERR# is enabled?",
    "Does the target ignore transactions to addresses it does not decode?",
    "Does the target ignore the reserved commands?",
    "Does the target decode the byte enables and accept all byte enable combinations on memory writes?",
    "Does the target accept configuration cycles only with its IDSEL asserted?",
    "Does the target answer configuration reads of unimplemented registers with 0?",
    "Does the target accept any burst ordering it supports and disconnect on one it does not?",
    "Does the target signal Target Abort for an I/O access with illegal byte enables?",
    "Does the target complete a memory write within the maximum completion time?",
    "Does the target not depend on the order of the byte enables in a data phase?",
    "Does the target handle fast back-to-back transactions when it claims to?",
    "Does the target hold its outputs in high impedance while reset is asserted?",
    "Does the target respond correctly to Memory Read Line and Memory Read Multiple?",
    "Does the target treat Memory Write and Invalidate as a Memory Write when it does not cache?",
    "Does the target keep STOP# asserted until FRAME# is deasserted?",
    "Does the target keep the data valid while TRDY# is asserted on reads?",
    "Does the target not assert TRDY# and STOP# in a way that changes the data phase's meaning?",
    "Does the target set the Signaled Target Abort bit when it signals Target Abort?",
    "Does the target accept a transaction that follows a Retry of another master?",
    "Does the target complete delayed transactions in the order the rules require?",
    "Does the target discard a delayed completion that was not requested again in time?",
    "Does the target decode the upper address of a Dual Address Cycle?",
    "Does the target claim a Dual Address Cycle only when it decodes 64-bit addresses?",
    "Does the target handle the second address phase of a Dual Address Cycle?",
    "Does the target respond to a Dual Address Cycle with the right DEVSEL# timing?",
    "Does the target lock its resource only for the master that owns LOCK#?",
};

// PCI-X items by group: the group's subject and how many it has.
static_assert(std::size(kOrganization) == 23 && std::size(kDeviceControl) == 3 && std::size(kDeviceStatusBits22) == 5 &&
              std::size(kDeviceStatusBits23) == 5 && std::size(kBaseAddresses) == 6 && std::size(kVga) == 6 &&
              std::size(kMaster) == 31 && std::size(kTarget) == 37);

// Here first is a catalogue index, and the group covers the count indices from there on, so first
// + count is already outside it.
struct PcixGroup {
    int first;
    int count;
    const char* subject;
};
// Each group starts where the one before ends, from 522 up to 694 + 9 = 703, the catalogue size.
// Changing a count means moving every later group and the ID runs in ComplianceCatalogue.cpp with
// it.
constexpr PcixGroup kPcix[] = {
    {522, 26, "general PCI-X protocol"}, {548, 24, "PCI-X initiator"},     {572, 22, "PCI-X target"},
    {594, 3, "PCI-X simple device"},     {597, 16, "PCI-X bus arbitration"}, {613, 12, "PCI-X configuration"},
    {625, 14, "PCI-X error handling"},   {639, 23, "PCI-X bus width"},     {662, 23, "PCI-X split transaction"},
    {685, 9, "PCI-X interrupt"},         {694, 9, "PCI-X bridge"},
};

// The order of these four lists is part of the catalogue: ScenarioText picks from them by
// arithmetic on the item number, so moving an entry gives existing IDs a different text.
const char* const kSpeeds[] = {"fast", "medium", "slow", "subtractive"};
const char* const kSpaces[] = {"Memory", "I/O", "Config"};
const char* const kDirections[] = {"write to", "read from"};
// Starts at "2nd", so index 0 is the second edge or phase. With six entries, the callers must keep
// the index within 0 to 5.
const char* const kOrdinals[] = {"2nd", "3rd", "4th", "5th", "6th", "7th"};

// A scenario item: section (1.x or 2.x) and its number in the section.
std::string ScenarioText(int section, int n, int specRevision)
{
    // The templates treat this zero-based number as a set of digits: the remainder by 2 usually
    // gives the direction, the next division the speed, and the one after that the space or phase.
    const int k = n - 1;
    // Revision 0 knows this status bit under another name. Only sections 1.9 and 1.10 use it.
    const char* const parityBit = specRevision == 0 ? "Parity Error Detected" : "Master Data Parity Error";
    switch (section) {
    case 101:   // 1.1 device speed
        // 24 items from two directions, four speeds and three spaces. Item 1.1.14 has k 13: 13 % 2
        // is 1, "read from"; 6 % 4 is 2, "slow"; 13 / 8 is 1, "I/O"; so it reads "Data transfer
        // after read from slow I/O slave".
        if (k < 24)
            return plat::Format("Data transfer after %s %s %s slave", kDirections[k % 2], kSpeeds[(k / 2) % 4],
                                kSpaces[(k / 8) % 3]);
        // k 24 to 29, two directions for each of three spaces. Nothing has to be subtracted first,
        // because 24 is a multiple of 6: 24 / 2 is 12, and 12 % 3 is 0, "Memory".
        if (k < 30)
            return plat::Format("Master abort bit set after %s slower than subtractive %s slave", kDirections[k % 2],
                                kSpaces[(k / 2) % 3]);
        // k 30 to 33, one item for each decode speed. The last three items of the section, k 34 to
        // 36, have fixed texts.
        if (k < 34)
            return plat::Format("Data transfer after interrupt acknowledge from %s slave", kSpeeds[k - 30]);
        if (k == 34)
            return "Data transfer after Special transaction to slave";
        if (k == 35)
            return "Master abort bit is not set after Special transaction";
        return "IUT does not respond to RESERVED COMMANDS";
    case 102:   // 1.2 target abort
        // Here the speed changes fastest: k 5 gives 5 % 4 = 1, "medium", and 5 / 4 = 1, "I/O".
        // Speed and space make 12 combinations, so the text for k 12 is that of k 0 again.
        if (k < 24)
            return plat::Format("Target Abort bit set after write to %s %s slave", kSpeeds[k % 4], kSpaces[(k / 4) % 3]);
        // k 24 to 47 use the same arithmetic for reads. 24 / 4 is 6, a multiple of 3, so this
        // block also starts at fast Memory.
        if (k < 48)
            return plat::Format("IUT's Target Abort bit set after read from %s %s slave", kSpeeds[k % 4],
                                kSpaces[(k / 4) % 3]);
        if (k < 52)
            return plat::Format("IUT's Target Abort bit set after interrupt acknowledge from %s slave", kSpeeds[k - 48]);
        // The last four items, k 52 to 55, alternate between write for even k and read for odd k.
        return k % 2 ? "IUT does not repeat the read transaction" : "IUT does not repeat the write transaction";
    case 103:   // 1.3 retry
    case 106:   // 1.6 multi data phase retry
        // Item 1.3.10 has k 9: a read, 4 % 4 = 0 for "fast", and 9 / 8 = 1 for "I/O". Section 1.3
        // ends at k 27 and 1.6 at k 35, both past the 24 combinations, and the remainder by 3
        // takes k 24 back to Memory.
        return plat::Format("IUT repeats the %s transaction to %s %s slave after Retry", k % 2 ? "read" : "write",
                            kSpeeds[(k / 2) % 4], kSpaces[(k / 8) % 3]);
    case 104:   // 1.4 single data phase disconnect
    case 107:   // 1.7 multi data phase disconnect
        // The disconnect number goes up after every eight items. Section 1.4 with 28 items reaches
        // 4, since 27 / 8 is 3, and section 1.7 with 36 items reaches 5.
        return plat::Format("Memory %s transaction terminates before 4 data phases completed (%s slave, disconnect "
                            "%d)",
                            k % 2 ? "Read" : "Write", kSpeeds[(k / 2) % 4], k / 8 + 1);
    case 105:   // 1.5 multi data phase target abort
        // Item 1.5.20 has k 19: "read from", 9 % 4 = 1 for "medium", and 19 / 8 = 2 for "4th". The
        // section's 72 items make nine blocks of eight for six ordinals, so from k 48 the phases
        // start again at "2nd".
        return plat::Format("Target Abort bit set after %s %s slave in the %s data phase", kDirections[k % 2],
                            kSpeeds[(k / 2) % 4], kOrdinals[(k / 8) % 6]);
    case 108:   // 1.8 TRDY# timing
        // The release edge steps through all six ordinals, while the assert edge moves on after
        // every 12 items. For k 14 that is 7 % 6 = 1, "3rd", and 14 / 12 + 1 = 2, "4th". The
        // assert index stays within 1 to 3 because k is below 36.
        if (k < 36)
            return plat::Format("Verify that data is %s primary target when TRDY# is released after %s rising clock "
                                "edge and asserted on %s rising clock edge after FRAME#",
                                k % 2 ? "read from" : "written to", kOrdinals[(k / 2) % 6], kOrdinals[(k / 12) + 1]);
        // k 36 to 41 give three pairs of write and read: released and asserted for one cycle each,
        // then released for two and asserted for one, then released for one and asserted for two.
        // The remainder by 4 works here because 36 is a multiple of 4.
        return plat::Format("Verify that data is %s primary target when TRDY# alternately released for %s and "
                            "asserted for %s after FRAME#",
                            k % 2 ? "read from" : "written to", k % 4 < 2 ? "one clock cycle" : "two clock cycles",
                            k < 40 ? "one clock cycle" : "two clock cycles");
    case 109:   // 1.9 data parity, single
        // k is not used in this text, so the first three items read the same. The bit name depends
        // on the revision.
        if (k < 3)
            return plat::Format("Verify the IUT sets %s bit when Primary Target asserts PERR# on IUT %s %s %s",
                                parityBit, "Memory", "Write", "data phase");
        // k 3 to 5 go through Memory, I/O and Config, and k 6 to 8 do the same below. Each block
        // subtracts its own start to keep the index within the three spaces.
        if (k < 6)
            return plat::Format("Verify that PERR# is active two clocks after the first data phase (which had odd "
                                "parity) on IUT %s %s %s",
                                kSpaces[k - 3], "Read", "data phase");
        return plat::Format("Verify the IUT sets %s bit when odd parity is detected on IUT %s %s %s",
                            "the Detected Parity Error", kSpaces[k - 6], "Read", "data phase");
    case 110:   // 1.10 data parity, multi data phase
        // Seven items for six ordinals, so k 6 returns to "2nd". The second half does not start
        // over: k 7 gives 7 % 6 = 1, "3rd".
        if (k < 7)
            return plat::Format("Verify the IUT sets %s bit when Primary Target asserts PERR# on IUT %s %s %s",
                                parityBit, k % 2 ? "Memory Write and Invalidate" : "Memory", "Write",
                                kOrdinals[k % 6]);
        // The bit named here is the same in every revision, unlike parityBit in the first half.
        return plat::Format("Verify the IUT sets %s bit when odd parity is detected on IUT %s %s %s",
                            "the Detected Parity Error", k % 2 ? "Memory Read Line" : "Memory Read Multiple", "Read",
                            kOrdinals[k % 6]);
    case 111:   // 1.11 master timeout
        // Direction and speed both come from the low bits of k, so writes go with fast and slow,
        // and reads with medium and subtractive. k 8, the last item, has the text of k 0.
        return plat::Format("IUT releases the bus when its latency timer expires during a %s burst %s %s slave",
                            k % 2 ? "read" : "write", k % 2 ? "from" : "to", kSpeeds[k % 4]);
    case 113:   // 1.13 parking
        // Four items: the first two are about the AD lines, the last two about C/BE# and PAR.
        return k < 2 ? "IUT drives AD[31::00] to stable values within eight PCI Clocks of GNT#"
                     : "IUT drives C/BE# and PAR to stable values while the bus is parked on it";
    case 114:   // 1.14 arbitration
        return "IUT deasserts REQ# and releases the bus as the arbiter's GNT# asks";
    case 201: return n == 1 ? "IUT completes interrupt acknowledge cycles appropriately"
                            : "IUT ignores interrupt acknowledge cycles it does not own";
    case 202: return n == 1 ? "IUT completes Special cycles appropriately" : "IUT never asserts DEVSEL# for a Special cycle";
    case 203:
        // Item 3 is the data parity case. The format call is reached only for items 1 and 2, which
        // report address parity for Special and Dual Address cycles.
        return n == 3 ? "IUT reports data parity error via PERR during Special cycle write cycles"
                      : plat::Format("IUT reports address parity error via SERR during %s read/write cycles",
                                     n == 1 ? "Special" : "Dual Address");
    case 204:
        // Items 1 and 2 are a read and a write with legal byte enables, items 3 and 4 a read and a
        // write with illegal ones.
        return n <= 2 ? plat::Format("IUT completes I/O cycles with legal byte enables appropriately (%s)",
                                     n == 1 ? "Read" : "Write")
                      : plat::Format("IUT signals Target Abort on I/O %s with illegal byte enables", n == 3 ? "reads" : "writes");
    case 205: return plat::Format("IUT does not respond to RESERVED COMMANDS (%s)", n == 1 ? "first pair" : n == 2 ? "second pair" : "all");
    case 206:
        if (n <= 3)
            return plat::Format("IUT completes Config %s cycles appropriately", n == 1 ? "Read" : n == 2 ? "Write" : "burst");
        return n == 4 ? "IUT responds appropriately with a wait state inserted on phase 2 of 3 data phases"
                      : "IUT ignores configuration cycles without its IDSEL";
    case 207:
        // Sections 2.7, 2.8 and 2.10 share a pattern: item 1 is address parity reported by SERR,
        // item 2 data parity on writes reported by PERR.
        return n == 1 ? "IUT reports address parity error via SERR during I/O read/write cycles"
                      : "IUT reports data parity error via PERR during I/O write cycles";
    case 208:
        return n == 1 ? "IUT reports address parity error via SERR during Config read/write cycles"
                      : "IUT reports data parity error via PERR during Config write cycles";
    case 209: {
        const char* const what[] = {"single memory read and write", "Memory Read Multiple", "Memory Read Line",
                                    "Memory Write and Invalidate", "multi data phase", "Dual Address"};
        // The section has six items for the six entries, so the remainder changes nothing today;
        // it keeps the index inside the array if the section grows.
        return plat::Format("IUT completes %s cycles appropriately", what[k % 6]);
    }
    case 210:
        return n == 1 ? "IUT reports address parity error via SERR during Memory read/write cycles"
                      : "IUT reports data parity error via PERR during Memory write cycles";
    // Even k is a write and odd k a read. The second pair, k 2 and 3, repeats the first with the
    // ending about different targets.
    case 211:
        return plat::Format("IUT completes fast back-to-back %s cycles appropriately", k % 2 ? "read" : "write") +
               (k < 2 ? "" : " to different targets");
    case 212:
        return plat::Format("IUT responds appropriately with a wait state inserted on %s of 3 data phases",
                            k == 0 ? "phase 1" : k == 1 ? "phase 2" : k == 2 ? "phase 3" : "all");
    // No entry of kScenarios leads here, since each of its codes has a case above. A new section
    // without a case would get an empty text.
    default: return {};
    }
}

// The scenario sections in catalogue order: their code (100 + n for 1.n,
// 200 + n for 2.n) and first index.
struct ScenarioSection {
    // Section 1.5 is 105 and section 2.9 is 209. ScenarioText switches on this code.
    int code;
    int first;
    // The last index belongs to the section, unlike in PcixGroup, which holds a count.
    int last;
};
// The ranges join without gaps from 111 to 521 and must match the numbered runs in
// ComplianceCatalogue.cpp: "1.5." has 72 IDs there and 260 to 331 here. There is no code 112
// because the catalogue has no 1.12 items.
constexpr ScenarioSection kScenarios[] = {
    {101, 111, 147}, {102, 148, 203}, {103, 204, 231}, {104, 232, 259}, {105, 260, 331}, {106, 332, 367},
    {107, 368, 403}, {108, 404, 445}, {109, 446, 454}, {110, 455, 468}, {111, 469, 477}, {113, 478, 481},
    {114, 482, 482}, {201, 483, 484}, {202, 485, 486}, {203, 487, 489}, {204, 490, 493}, {205, 494, 496},
    {206, 497, 501}, {207, 502, 503}, {208, 504, 505}, {209, 506, 511}, {210, 512, 513}, {211, 514, 517},
    {212, 518, 521},
};

// The text depends only on the group's subject and the item's number in it, so every group begins
// with the attribute phase aspect and items with equal numbers differ only in the subject.
std::string PcixText(const PcixGroup& g, int n)
{
    static const char* const kAspects[] = {
        "drives the attribute phase with its requester ID, tag and byte count",
        "keeps to the allowed initial latency before the first data phase",
        "ends a burst only on an allowable disconnect boundary",
        "uses the transaction's byte count and starting address to end the sequence",
        "signals Split Response only for transactions it completes later",
        "returns a Split Completion with the sequence's requester ID and tag",
        "reports a Split Completion error message when the completion fails",
        "handles a Retry by repeating the same transaction",
        "handles Single Data Phase Disconnect as the rules require",
        "claims transactions with DEVSEL# decode A, B, C or subtractive",
        "drives PAR and PAR64 for the phases it sources",
        "asserts PERR# for a data phase it received with a parity error",
        "asserts SERR# for an address or attribute parity error",
        "keeps the relaxed ordering and no snoop attributes of the sequence",
        "uses 64-bit transfers only when both sides ask for them",
        "keeps the upper 32 bits of the bus at stable values in 32-bit transfers",
        "follows the arbitration rules when GNT# is removed",
        "holds its outputs in high impedance while PCI-X mode is being set",
        "reports its PCI-X capability registers correctly",
        "keeps its configuration registers unchanged by a Split Completion",
        "accepts the Memory Read Block and Memory Write Block commands",
        "uses the DWORD commands only for transfers of one data phase",
        "ends a transaction with a Target Abort only for fatal errors",
        "keeps the wait states between data phases to what the protocol allows",
        "completes a Split Completion with its own byte count",
        "clears its error bits only when they are written with 1",
    };
    // n starts at 1. The list has 26 aspects and the largest group 26 items, so no group wraps
    // today; a longer one would repeat from the first aspect instead of reading past the end.
    return plat::Format("Does the device follow the %s rules: it %s?", g.subject,
                        kAspects[static_cast<std::size_t>(n - 1) % (sizeof kAspects / sizeof kAspects[0])]);
}

} // namespace

// Headings and the one item with long texts by revision are answered first, then the groups held
// in arrays, then the scenario and PCI-X tables. Together they cover 0 to 702 without a gap. The
// tests for the arrays must agree with the sizes asserted above, because the lookups themselves
// are not checked.
std::string CatalogueItemText(int index, int specRevision)
{
    if (index == 0)
        return "Implementation of Configuraton Space Header";
    if (index == 23)
        return "Implementation of Command Register Bits";
    if (index == 26)
        return "Implementation of Status Register Bits";
    // Must stay ahead of the test for 1 to 22: slot 14 of kOrganization is null, and making a
    // std::string from a null pointer is undefined. Revision 2 has its own text, and all others
    // share the second one.
    if (index == 14)
        return specRevision == 2
                   ? "Is Expansion ROM Base Address register implemented and provide full relocatability of the expansion "
                     "ROM? (6.2)"
                   : "Is the Expansion ROM Base Address register implemented, with its size read back from the writable "
                     "bits and the ROM relocatable anywhere in memory space? (6.3.3.1.1)";
    // This table is indexed by the catalogue index itself; the others subtract the start of their
    // group.
    if (index > 0 && index <= 22)
        return kOrganization[index];
    if (index > 23 && index <= 25)
        return kDeviceControl[index - 23];
    // Slot 0 is never read, since 26 was answered above. Only index 27 differs between the two
    // tables.
    if (index > 26 && index <= 30)
        return (specRevision == 0 ? kDeviceStatusBits22 : kDeviceStatusBits23)[index - 26];
    if (index >= 31 && index <= 36)
        return kBaseAddresses[index - 31];
    if (index >= 37 && index <= 42)
        return kVga[index - 37];
    if (index >= 43 && index <= 73)
        return kMaster[index - 43];
    if (index >= 74 && index <= 110)
        return kTarget[index - 74];
    // The + 1 turns the offset into the item's number in its section. Index 279 lies in 260 to
    // 331, so it becomes item 20 of section 1.5.
    for (const ScenarioSection& s : kScenarios)
        if (index >= s.first && index <= s.last)
            return ScenarioText(s.code, index - s.first + 1, specRevision);
    for (const PcixGroup& g : kPcix)
        if (index >= g.first && index < g.first + g.count)
            return PcixText(g, index - g.first + 1);
    // Only an index below 0 or above 702 gets this far. ChecklistText refuses those beforehand
    // with its error text, so the empty string is seen only by code that calls this function
    // directly.
    return {};
}

} // namespace compliance
