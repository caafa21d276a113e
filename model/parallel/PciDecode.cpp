/*
 * Decodes PCI-style bus values and turns them into display text. MnemonicSpace picks the address
 * space from the command, ApplyAddressMnemonic uses it to look for a named range, and
 * MnemonicOffsetText writes the name with the offset. RangeMnemonicText does a similar lookup for
 * a low and high address, the kind of pair PatternAddressRange derives from a pattern. A lookup
 * without a match leaves the text as it was or returns an empty string.
 */
#include "model/parallel/PciDecode.h"

#include "model/CFieldDefinition.h"
#include "platform/Text.h"
#include "model/CAddrMnemonic.h"

#include <stdexcept>

namespace pci {

std::uint64_t SubFieldValue(const CFieldDefinition& definition, int i, SampleWords sample)
{
    const CFieldDefinition* sub = definition.GetSubField(i);
    if (!sub)
        throw std::invalid_argument(plat::Format("sub-field %d of \"%s\" is empty", i, definition.GetName().c_str()));
    return sub->ExtractValue(sample, nullptr, 0);
}

// Keeps the last n characters, the low digits of a number: "0001F0" cut to 4 becomes "01F0".
void CutTo(std::string& text, std::size_t n)
{
    if (text.size() > n)
        text.erase(0, text.size() - n);
}

void BlankByteLanes(std::string& text, std::uint64_t mask, int lanes)
{
    if (lanes <= 0)
        return;
    if (static_cast<std::size_t>(2 * lanes) > text.size())
        throw std::invalid_argument(plat::Format("byte lane %d lies past the end of \"%s\"", lanes - 1, text.c_str()));
    // Lane 0 is the leftmost character pair and answers to the highest of the lane bits: with 4
    // lanes, mask 1 turns "12345678" into "123456..".
    for (int i = 0; i < lanes; ++i) {
        if ((mask >> (lanes - 1 - i)) & 1) {
            text[static_cast<std::size_t>(2 * i)] = '.';
            text[static_cast<std::size_t>(2 * i + 1)] = '.';
        }
    }
}

int MnemonicSpace(std::uint64_t command, std::uint64_t address)
{
    switch (command) {
    case kConfigRead: case kConfigWrite:
        // Low address bits 00 and 01 are the two config types; with bit 1 set no space applies.
        return (address & 0x2) ? -1 : 2;
    case kIoRead: case kIoWrite:
        return 1;
    case kMemRead: case kMemWrite: case kMemReadMultiple: case kMemReadLine: case kMemWriteInvalidate:
        return 0;
    default:
        return -1;
    }
}

std::string MnemonicOffsetText(const std::string& name, int digits, std::uint64_t offset)
{
    if (digits <= 0)
        return name;
    return plat::Format("%s : %0*llX", name.c_str(), digits, static_cast<unsigned long long>(offset));
}

void ApplyAddressMnemonic(std::string& text, std::uint64_t address, std::uint64_t command,
                          const CAddrMnemonicArray* mnemonics)
{
    const int space = MnemonicSpace(command, address);
    if (space < 0 || !mnemonics)
        return;
    // Both bounds are inclusive and the first match wins, so list order decides between
    // overlapping ranges.
    for (const CAddrMnemonic& m : *mnemonics) {
        if (static_cast<int>(m.GetSpace()) == space && m.GetLowAddress() <= address && m.GetHighAddress() >= address) {
            text = MnemonicOffsetText(m.GetName(), m.GetOffsetDigits(), address - m.GetLowAddress());
            return;
        }
    }
}

std::string ConfigAddressToolTip(std::uint32_t v, const std::string& shown, bool withShown, unsigned firstIdsel)
{
    const bool type1 = (v & 0x3) == 1;
    std::string text = "<table border=1>";
    text += plat::Format("<tr><td colspan=2><center><h2>Config Type %d Address</h2></center></td></tr>", type1 ? 1 : 0);
    if (withShown)
        text += plat::Format("<tr><td colspan=2><center>%s</h2></center></td></tr>", shown.c_str());
    text += "<tr><td><font color=blue style=b>Field</font></td><td><font color=blue style=b>Value</font></td></tr>";
    auto row = [&](const char* name, unsigned value) {
        text += plat::Format("<tr><td>%s</td><td>%d</td></tr>", name, static_cast<int>(value));
    };
    if (type1) {
        row("Bus Number", (v >> 16) & 0xFF);
        row("Device Number", (v >> 11) & 0x1F);
    } else {
        unsigned idsel = firstIdsel;
        // The lowest set bit from firstIdsel up gives the device: with firstIdsel 16 and bit 18
        // the first one set, device 2 on pin 18. Testing idsel < 32 first keeps the shift in
        // range.
        while (idsel < 32 && !((v >> idsel) & 1))
            ++idsel;
        row("Device Number", idsel - firstIdsel);
        row("IDSEL Connected to AD Pin", idsel);
    }
    row("Function Number", (v >> 8) & 0x7);
    row("Register Number", (v >> 2) & 0x3F);
    text += "</table>";
    return text;
}

bool PatternAddressRange(std::uint64_t value, std::uint64_t maskOrHigh, int range, int fullWidth,
                         std::uint64_t& low, std::uint64_t& high)
{
    low = high = value;
    if (range) {
        high = maskOrHigh;
        return true;
    }
    if (!fullWidth)
        low = high = value & 0xFFFFFFFFu;
    const std::uint64_t mask = fullWidth ? maskOrHigh : (maskOrHigh & 0xFFFFFFFFu);
    if (mask == 0)
        return false;
    const std::uint64_t top = fullWidth ? ~std::uint64_t(0) : 0xFFFFFFFFu;
    // The inner term isolates the lowest set mask bit, so fromLowest holds the bits from there to
    // the top. An unbroken mask passes: FFFFFF00 does, FFFF0F00 does not, as its bits 12 to 15 are
    // clear.
    const std::uint64_t fromLowest = top & ~((mask & (~mask + 1)) - 1);
    return (mask & fromLowest) == fromLowest;
}

std::string RangeMnemonicText(std::uint64_t low, std::uint64_t high, bool range, int space,
                              const CAddrMnemonicArray* mnemonics, MnemonicSpaceOf spaceOf)
{
    if (space < 0 || !mnemonics)
        return {};
    for (const CAddrMnemonic& m : *mnemonics) {
        // The entry must contain the whole span from low to high; a partial overlap is passed
        // over.
        if (static_cast<int>((m.*spaceOf)()) != space || m.GetLowAddress() > low || m.GetHighAddress() < high)
            continue;
        const int d = m.GetOffsetDigits();
        std::string text = MnemonicOffsetText(m.GetName(), d, low - m.GetLowAddress());
        // For an entry starting at 1000 with 4 digits, the range 1010 to 101F reads "name : 0010 -
        // 001F".
        if (range && d > 0)
            text += plat::Format(" - %0*llX", d, static_cast<unsigned long long>(high - m.GetLowAddress()));
        return text;
    }
    return {};
}

} // namespace pci
