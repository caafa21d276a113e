/*
 * Decodes a PCI Express capability structure into labelled text, register by register in ascending
 * offset. Offsets passed to Word and Dword count from the start of the capability. The first
 * register drives the rest: its port type and slot bit decide whether the slot and root registers
 * are printed at all. Multi-bit fields are masked to the width of the text table they index, so a
 * changed mask needs a table of matching length.
 */
#include "panes/busdevices/RegisterTexts.h"
#include "panes/busdevices/Reports.h"

#include "platform/Text.h"

namespace busdev {

namespace {

using plat::Format;
using report::Bit;
using report::kPowerScale;
using report::EnabledDisabled;
using report::YesNo;
using namespace texts;

// Indexed by the two control bits, which say what is switched on. The link capabilities use a
// separate table, since there the same codes describe what the hardware can do.
constexpr const char* kAspmControl[4] = {"Disabled", "L0s Entry Enabled", "L1 Entry Enabled", "L0s and L1 Enabled"};

// The speed code is in the low four bits of both the link capabilities and the link status, so one
// helper serves both and masks off the rest itself.
const char* Speed(std::uint32_t v) { return (v & 0xF) == 1 ? "2.5 Gb/s" : "Reserved"; }

} // namespace

namespace report {

void PcieCapabilitySection(ReportWriter& w, const PciCapEntry& c) {
    w.Blank();
    w.Heading("PCI Express Capabilities");
    w.Stars();
    w.Blank();
    // Bytes 0 and 1 hold the capability ID and the next pointer, so the registers begin at 2. As
    // an example, 0142h is version 2, port type 4, with a slot.
    const std::uint16_t caps = c.Word(2);
    const unsigned portType = (caps >> 4) & 0xF;
    w.Heading(Format("PCIe Capabilities Register      : %04Xh", caps));
    w.Dashes();
    w.Line(Format("  Capability Version            : %d", caps & 0xF));
    w.Line(Format("  Device Port Type              : %s", kPortTypes[portType]));
    w.Line(Format("  Slot Implemented              : %s", YesNo(Bit(caps, 8))));
    w.Line(Format("  Interrupt Message Number      : %d", (caps >> 9) & 0x1F));
    w.Blank();

    const std::uint32_t devCap = c.Dword(4);
    w.Heading(Format("Device Capabilities Register    : %08Xh", devCap));
    w.Dashes();
    // This field is a code, not a byte count. The same table also serves the two size fields of
    // Device Control, which use the same coding.
    w.Line(Format("  Max Payload Size Supported    : %s Byte", kPayload[devCap & 7]));
    w.Line(Format("  Phantom Functions Supported   : %s", kPhantom[(devCap >> 3) & 3]));
    w.Line(Format("  Extended Tag Field Supported  : %s", Bit(devCap, 5) ? "8-bit Tag" : "5-bit Tag"));
    w.Line(Format("  Endpt L0s Acceptable Latency  : %s", kLatency[(devCap >> 6) & 7]));
    w.Line(Format("  Endpt L1s Acceptable Latency  : %s", kLatency[(devCap >> 9) & 7]));
    w.Line(Format("  Attention Button Present      : %s", YesNo(Bit(devCap, 12))));
    w.Line(Format("  Attention Indicator Present   : %s", YesNo(Bit(devCap, 13))));
    w.Line(Format("  Power Indicator Present       : %s", YesNo(Bit(devCap, 14))));
    // The limit is an 8-bit value in bits 18 to 25 times a scale picked by bits 26 and 27.
    // 00640000h gives value 25 with scale entry 0.
    w.Line(Format("  Captured Slot Power Limit     : %dmW", ((devCap >> 18) & 0xFF) * kPowerScale[(devCap >> 26) & 3]));
    w.Blank();

    // Capabilities tell what the function supports, while this register holds what software has
    // chosen, so the bits here print as enabled or disabled.
    const std::uint16_t devCtl = c.Word(8);
    w.Heading(Format("Device Control Register         : %04Xh", devCtl));
    w.Dashes();
    w.Line(Format("  Correctable Error Reporting   : %s", EnabledDisabled(Bit(devCtl, 0))));
    w.Line(Format("  Non-Fatal Error Reporting     : %s", EnabledDisabled(Bit(devCtl, 1))));
    w.Line(Format("  Fatal Error Reporting         : %s", EnabledDisabled(Bit(devCtl, 2))));
    w.Line(Format("  Unsupported Request Reporting : %s", EnabledDisabled(Bit(devCtl, 3))));
    w.Line(Format("  Relaxed Ordering              : %s", EnabledDisabled(Bit(devCtl, 4))));
    // The size in use sits in bits 5 to 7 and may be smaller than the supported maximum printed
    // above.
    w.Line(Format("  Max Payload Size              : %s Byte", kPayload[(devCtl >> 5) & 7]));
    w.Line(Format("  Extended Tag Field            : %s", EnabledDisabled(Bit(devCtl, 8))));
    w.Line(Format("  Phantom Functions             : %s", EnabledDisabled(Bit(devCtl, 9))));
    w.Line(Format("  AUX Power PM                  : %s", EnabledDisabled(Bit(devCtl, 10))));
    w.Line(Format("  No Snoop                      : %s", EnabledDisabled(Bit(devCtl, 11))));
    w.Line(Format("  Max Read Request Size         : %s Byte", kPayload[(devCtl >> 12) & 7]));
    w.Blank();

    // The low four bits match the four error types enabled in Device Control, but here they record
    // that such an error has occurred.
    const std::uint16_t devSta = c.Word(10);
    w.Heading(Format("Device Status Register          : %04Xh", devSta));
    w.Dashes();
    w.Line(Format("  Correctable Error Detected    : %s", YesNo(Bit(devSta, 0))));
    w.Line(Format("  Non-Fatal Error Detected      : %s", YesNo(Bit(devSta, 1))));
    w.Line(Format("  Fatal Error Detected          : %s", YesNo(Bit(devSta, 2))));
    w.Line(Format("  Unsupported Request Detected  : %s", YesNo(Bit(devSta, 3))));
    w.Line(Format("  AUX Power Detected            : %s", YesNo(Bit(devSta, 4))));
    w.Line(Format("  Transactions Pending          : %s", YesNo(Bit(devSta, 5))));
    w.Blank();

    const std::uint32_t linkCap = c.Dword(12);
    w.Heading(Format("Link Capabilities Register      : %08Xh", linkCap));
    w.Dashes();
    w.Line(Format("  Maximum Link Speed            : %s", Speed(linkCap)));
    w.Line(Format("  Maximum Link Width            : x%d", (linkCap >> 4) & 0x3F));
    w.Line(Format("  Active State PM Support       : %s", kAspmSupport[(linkCap >> 10) & 3]));
    w.Line(Format("  L0s Exit Latency              : %s", kLatency[(linkCap >> 12) & 7]));
    w.Line(Format("  L1 Exit Latency               : %s", kLatency[(linkCap >> 15) & 7]));
    // The port number fills the top byte, so the shift of an unsigned value leaves nothing to
    // mask.
    w.Line(Format("  Port Number                   : %d", linkCap >> 24));
    w.Blank();

    const std::uint16_t linkCtl = c.Word(16);
    w.Heading(Format("Link Control Register           : %04Xh", linkCtl));
    w.Dashes();
    w.Line(Format("  Active State PM Support       : %s", kAspmControl[linkCtl & 3]));
    // One bit selects between two fixed sizes, so no table is needed.
    w.Line(Format("  Read Completion Boundary      : %s byte", Bit(linkCtl, 3) ? "128" : "64"));
    w.Line(Format("  Link Disable                  : %s", YesNo(Bit(linkCtl, 4))));
    w.Line(Format("  Retrain Link                  : %s", YesNo(Bit(linkCtl, 5))));
    w.Line(Format("  Clock Configuration           : %s", Bit(linkCtl, 6) ? "Common" : "Separate"));
    w.Line(Format("  Extended Sync                 : %s", YesNo(Bit(linkCtl, 7))));
    w.Blank();

    // This is the negotiated state, against the maximum in Link Capabilities. 1041h reads as speed
    // code 1, width x4 and a common slot clock.
    const std::uint16_t linkSta = c.Word(18);
    w.Heading(Format("Link Status Register            : %04Xh", linkSta));
    w.Dashes();
    w.Line(Format("  Link Speed                    : %s", Speed(linkSta)));
    w.Line(Format("  Link Width                    : x%d", (linkSta >> 4) & 0x3F));
    w.Line(Format("  Training Error                : %s", YesNo(Bit(linkSta, 10))));
    w.Line(Format("  Link Training in Progress     : %s", YesNo(Bit(linkSta, 11))));
    w.Line(Format("  Slot Clock Configuration      : %s", Bit(linkSta, 12) ? "Common" : "Separate"));
    w.Blank();

    // Only root ports (4) and downstream switch ports (6) can have a slot, and the slot bit must
    // be set as well. Otherwise the registers at 20 to 27 describe nothing.
    if ((portType == 4 || portType == 6) && Bit(caps, 8)) {
        const std::uint32_t slotCap = c.Dword(20);
        w.Heading(Format("Slot Capabilities Register      : %08Xh", slotCap));
        w.Dashes();
        w.Line(Format("  Attention Button Present      : %s", YesNo(Bit(slotCap, 0))));
        w.Line(Format("  Power Controller Present      : %s", YesNo(Bit(slotCap, 1))));
        w.Line(Format("  MRL Sensor Present            : %s", YesNo(Bit(slotCap, 2))));
        w.Line(Format("  Attention Indicator Present   : %s", YesNo(Bit(slotCap, 3))));
        w.Line(Format("  Power Indicator Present       : %s", YesNo(Bit(slotCap, 4))));
        w.Line(Format("  Hot-Plug Surprise             : %s", YesNo(Bit(slotCap, 5))));
        w.Line(Format("  Hot-Plug Capable              : %s", YesNo(Bit(slotCap, 6))));
        // The same value and scale scheme as the captured limit, but at other positions: value in
        // bits 7 to 14, scale in bits 15 and 16.
        w.Line(Format("  Slot Power Limit              : %dmW", ((slotCap >> 7) & 0xFF) * kPowerScale[(slotCap >> 15) & 3]));
        // The remaining 13 bits are the slot number, so 00080000h is slot 1.
        w.Line(Format("  Physical Slot Number          : %d", slotCap >> 19));
        w.Blank();
        const std::uint16_t slotCtl = c.Word(24);
        w.Heading(Format("Slot Control Register           : %04Xh", slotCtl));
        w.Dashes();
        // Bits 0 to 5 switch the reporting of slot events on or off. Whether an event has happened
        // is read from the register at 26, where bits 0 to 3 stand for the same events.
        w.Line(Format("  Attention Button Pressed      : %s", EnabledDisabled(Bit(slotCtl, 0))));
        w.Line(Format("  Power Fault Detected          : %s", EnabledDisabled(Bit(slotCtl, 1))));
        w.Line(Format("  MRL Sensor Changed            : %s", EnabledDisabled(Bit(slotCtl, 2))));
        w.Line(Format("  Presence Detect Changed       : %s", EnabledDisabled(Bit(slotCtl, 3))));
        w.Line(Format("  Command Completed Interrupt   : %s", EnabledDisabled(Bit(slotCtl, 4))));
        w.Line(Format("  Hot-Plug Interrupt            : %s", EnabledDisabled(Bit(slotCtl, 5))));
        // Each indicator has a two-bit state, which is why these two lines use a table and not an
        // on/off text.
        w.Line(Format("  Attention Indicator Control   : %s", kIndicator[(slotCtl >> 6) & 3]));
        w.Line(Format("  Power Indicator Control       : %s", kIndicator[(slotCtl >> 8) & 3]));
        // Bit 10 set turns the slot's power off.
        w.Line(Format("  Power Controller Control      : Power %s", Bit(slotCtl, 10) ? "Off" : "On"));
        w.Blank();
        const std::uint16_t slotSta = c.Word(26);
        w.Heading(Format("Slot Control Register           : %04Xh", slotSta));
        w.Dashes();
        w.Line(Format("  Attention Button Pressed      : %s", YesNo(Bit(slotSta, 0))));
        w.Line(Format("  Power Fault Detected          : %s", YesNo(Bit(slotSta, 1))));
        w.Line(Format("  MRL Sensor Changed            : %s", YesNo(Bit(slotSta, 2))));
        w.Line(Format("  Presence Detect Changed       : %s", YesNo(Bit(slotSta, 3))));
        // Bit 4 is Command Completed; the two states are bits 5 and 6.
        w.Line(Format("  MRL Sensor State              : %s", Bit(slotSta, 5) ? "Open" : "Closed"));
        w.Line(Format("  Presence Detect State         : %s", Bit(slotSta, 6) ? "Card Present in Slot" : "Slot Empty"));
        w.Blank();
    }
    // Root registers belong to root ports alone. This test does not ask for a slot, so a root port
    // without one still gets this part.
    if (portType == 4) {
        // The first three bits decide which error classes raise a system error, and bit 3 controls
        // the PME interrupt.
        const std::uint16_t rootCtl = c.Word(28);
        w.Heading(Format("Root Control Register           : %04Xh", rootCtl));
        w.Dashes();
        w.Line(Format("  SERR on Correctable Error     : %s", EnabledDisabled(Bit(rootCtl, 0))));
        w.Line(Format("  SERR on Non-Fatal Error       : %s", EnabledDisabled(Bit(rootCtl, 1))));
        w.Line(Format("  SERR on Fatal Error           : %s", EnabledDisabled(Bit(rootCtl, 2))));
        w.Line(Format("  PME Interrupt                 : %s", EnabledDisabled(Bit(rootCtl, 3))));
        w.Blank();
        // The status is a full DWORD at 32, because its flags lie above the 16-bit requester ID.
        const std::uint32_t rootSta = c.Dword(32);
        w.Heading(Format("Root Status Register            : %08Xh", rootSta));
        w.Dashes();
        // The requester ID packs bus, device and function into 16 bits and is printed as one
        // decimal number: bus 1, device 0, function 0 is 0100h and shows as 256.
        w.Line(Format("  PME Requester ID              : %d", rootSta & 0xFFFF));
        // Bit 16 set: a PME is pending.
        w.Line(Format("  PME Status                    : %s", Bit(rootSta, 16) ? "PME Pending" : "PME Ok"));
        // Bit 17 tells that a further PME is waiting behind the one reported by bit 16.
        w.Line(Format("  PME Pending                   : %s", Bit(rootSta, 17) ? "On" : "Off"));
        w.Blank();
    }
}

} // namespace report

} // namespace busdev
