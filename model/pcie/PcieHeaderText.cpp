/*
 * Turns raw header numbers of a PCI Express packet into display text and fetches sub-field values
 * for field definitions. The format, type, routing and message lookups mask their argument to the
 * bits they use, while the completion status must arrive already isolated. Fixed texts come back
 * as pointers to string literals, which callers must not free; message descriptions and bit digits
 * are built and returned by value. No state is kept between calls.
 */
#include "model/pcie/PcieHeaderText.h"

#include "model/CFieldDefinition.h"
#include "platform/Text.h"

namespace pcie {

// Bit 0 of the masked value selects the 4DW header and bit 1 the data variant, so 2 gives "3DW
// header with data". The mask also keeps the index inside the table.
const char* FormatText(std::uint32_t format) {
    static const char* const kTexts[4] = {"3DW header with no data", "4DW header with no data",
                                          "3DW header with data", "4DW header with data"};
    return kTexts[format & 3];
}

const char* TypeText(std::uint32_t type) {
    switch (type & 0x1F) {
    case 0: return "Memory Request";
    case 1: return "Memory Lock Request";
    case 2: return "I/O Request";
    case 4: return "Config Type 0 Request";
    case 5: return "Config Type 1 Request";
    case 10: return "Completion";
    case 11: return "Completion Locked";
    // Types 16 to 23 are messages whatever their low three bits; 22 and 23 get this text although
    // RoutingSuffix adds nothing for them.
    default: return (type & 0x1F) >= 16 && (type & 0x1F) <= 23 ? "Message Request" : "Undefined Type";
    }
}

const char* RoutingSuffix(std::uint32_t type) {
    switch (type & 0x1F) {
    case 16: return " (Routed to Root Complex)";
    case 17: return " (Routed by Address)";
    case 18: return " (Routed by ID)";
    case 19: return " (Root Complex Broadcast)";
    case 20: return " (Termiante at Receiver)";
    case 21: return " (Gather / Routed to Root Complex)";
    default: return "";
    }
}

std::string MessageCodeDescription(std::uint32_t code) {
    code &= 0xFF;
    if (code >= 0x20 && code <= 0x27) {
        // The low two bits pick the letter and bit 2 picks deassertion: 0x26 gives 'C' and "Dea",
        // which the format completes to "Deassert INTC".
        const char letter = char('A' + (code & 3));
        return plat::Format("%sssert INT%c virtual wire.\nThis Messages are used for PCI 2.3\n"
                            "compatible INT%c emulation",
                            (code & 4) ? "Dea" : "A", letter, letter);
    }
    if (code >= 0x40 && code <= 0x47) {
        // Both tables are indexed by the low two bits, for either indicator: 0x45 selects the
        // power indicator, "01" and "turn on".
        static const char* const kBits[4] = {"11", "01", "", "10"};
        static const char* const kActions[4] = {"turn off", "turn on", "", "blink"};
        const char* indicator = code <= 0x43 ? "Attention Indicator" : "Power Indicator";
        return plat::Format("This Message is issued by the Switch/Root Port when the\n%s Control is set to %sb.\n"
                            "The end device receiving the Message will terminate the\nMessage and initiate "
                            "appropriate action to cause the\n%s located on the card to %s.",
                            indicator, kBits[code & 3], indicator, kActions[code & 3]);
    }
    switch (code) {
    case 0x00: return "Unlock Completer";
    case 0x14: case 0x19: case 0x1B: return "Power Management";
    case 0x18: return "Power Management signals PME event";
    case 0x30:
        return "This Message is issued when the component or device\ndetects a correctable error on the PCI "
               "Express interface";
    case 0x31:
        return "This Message is issued when the component or device detects\na Nonfatal, uncorrectable error "
               "on the PCI Express interface";
    case 0x32: return "Unknown error message";
    case 0x33:
        return "This Message is issued when the component or device detects\na Fatal, uncorrectable error on "
               "the PCI Express interface";
    case 0x48:
        return "This Message is issued by a device in a slot that\nimplements an Attention Button on the card to "
               "signal\nthe Switch/Root Port to generate the Attention Button\nPressed Event. The Switch "
               "Switch/Root Port terminates\nthe Message and sets the Attention Button Pressed register\nto 1b "
               "which may result in an interrupt being generated.";
    case 0x50: return "Set Slot Power Limit in Upstream Port.";
    case 0x7E: return "Vendor defined message type 0.\nTriggers detection of UR by Receiver if not implemented.";
    case 0x7F: return "Vendor defined message type 1.\nSilently discarded by Receiver if not implemented.";
    // INTx and indicator codes have returned before the switch. Codes of 0x10 to 0x1F without a
    // text of their own share one; an empty string means there is no description.
    default: return code >= 0x10 && code <= 0x1F ? "Power Management undefined code" : "";
    }
}

const char* CompletionStatusDescription(std::uint32_t status) {
    switch (status) {
    case 0: return "Successful Completion";
    case 1: return "Unsupported Request";
    case 2: return "Configuration Request Retry Status";
    case 4: return "Completor Abort";
    default: return "Reserved";
    }
}

std::string BitDigits(std::uint64_t value, std::uint64_t mask, int hi, int lo) {
    std::string s;
    // Example: value 1010b with mask 1110b, hi 3 and lo 0 gives "101x". An hi below lo gives an
    // empty string; hi must not exceed 63, the top bit of the shifted words.
    for (int b = hi; b >= lo; --b)
        s += ((mask >> b) & 1) ? (((value >> b) & 1) ? '1' : '0') : 'x';
    return s;
}

bool SubFieldValue(const CFieldDefinition& def, int i, SampleWords sample, const DecodeContext* context,
                   std::uint64_t& value) {
    // The count is tested before the entry is fetched, and an entry inside the count may still be
    // null. On false, value keeps what the caller put there. The index i must not be negative.
    if (i >= def.GetSubFieldCount() || def.GetSubField(i) == nullptr)
        return false;
    value = def.GetSubField(i)->ExtractValue(sample, context, 0);
    return true;
}

} // namespace pcie
