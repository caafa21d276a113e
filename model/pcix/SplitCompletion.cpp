/*
 * Decides when PCI-X fields that change their meaning in a split completion are shown, encodes
 * such fields at address bits, and renders 16-bit IDs as HTML tables. The tests read sub-fields by
 * position: 0 is the state and 1 the command, while 2 is the message bit for CarriesMessage but
 * the Address for AddressShadow, so the sub-field order of a definition is part of the contract.
 * The two trace formatters replace text the caller has already made, and leave it alone unless
 * kModeDecode is set.
 */
#include "model/pcix/SplitCompletion.h"

#include "platform/Text.h"
#include "model/CAddrMnemonic.h"

#include <vector>

namespace pcix {

bool IsSplitSample(const CFieldDefinition& d, SampleWords sample)
{
    std::uint64_t command = 0;
    return SubValue(d, 1, sample, command) && (command & 0xF) == kSplitCompletion;
}

bool IsMovedFieldAbsent(std::uint64_t state, bool split, bool addressPhaseCarries)
{
    // Idle and dual-address phases are settled first, so neither flag can bring the field back
    // there. In an address phase both flags must be true for the field to count as present; in the
    // remaining states it is present whatever the flags say.
    if (IsIdle(state) || IsDacPhase(state))
        return true;
    return IsAddressPhase(state) && !(split && addressPhaseCarries);
}

bool CarriesMessage(const CFieldDefinition& d, SampleWords sample)
{
    std::uint64_t scm = 0;
    return IsSplitSample(d, sample) && SubValue(d, 2, sample, scm) && scm != 0;
}

void DotMessageField(const CFieldDefinition& d, std::string& text, SampleWords sample, int mode, const char* dots)
{
    if (!(mode & kModeDecode))
        return;
    // The state is read only once a message is known to be there. Either bit of 0x21 is enough for
    // the dots: state 0x20 gives dots, 0x1E keeps the text.
    std::uint64_t state = 0;
    if (!CarriesMessage(d, sample))
        text = dots;
    else if ((mode & kModeClockRows) && SubValue(d, 0, sample, state) && (state & 0x21) != 0)
        text = dots;
}

void FormatSplitAttribute(const CFieldDefinition& d, std::string& text, SampleWords sample, int mode)
{
    if (!(mode & kModeDecode))
        return;
    std::uint64_t state = 0;
    if (!IsSplitSample(d, sample))
        text = ".";
    else if ((mode & kModeClockRows) && SubValue(d, 0, sample, state) && IsMovedFieldAbsent(state, true, false))
        text = ".";
}

namespace {

// A hexadecimal stand-in for the moved field at the address bits.
bool AddressShadow(const CFieldDefinition& d, int addressBit, CHexFieldDefinition& shadow)
{
    const CFieldDefinition* address = d.GetSubField(2);
    if (!address || addressBit >= address->GetBitCount())
        return false;
    const int first = address->GetBitPosition(addressBit);
    std::vector<std::uint16_t> positions;
    // The address bits are taken to lie side by side from the first one on: a 5-bit field whose
    // first address bit is at position 40 gets positions 40 to 44.
    for (int i = 0; i < d.GetBitCount(); ++i)
        positions.push_back(static_cast<std::uint16_t>(first + i));
    shadow.Init(kFlagConsecutive, d.GetName(), std::string(), positions);
    return true;
}

} // namespace

bool EncodeAtAddress(const CFieldDefinition& d, std::span<std::uint32_t> planes, const CField& field,
                     const CFieldArray& fields, int wordsPerPlane, int planeCount, int addressBit)
{
    CHexFieldDefinition shadow;
    // The pattern test comes first, so outside a split completion no shadow is built. On false the
    // caller still has to encode the field at its own positions.
    if (!IsSplitPattern(d, fields) || !AddressShadow(d, addressBit, shadow))
        return false;
    shadow.EncodePattern(planes, field, fields, wordsPerPlane, planeCount);
    return true;
}

bool EncodeAtAddress(const CFieldDefinition& d, std::span<std::uint32_t> planes, const CSearchField& field,
                     const CSearchFieldArray& fields, int wordsPerPlane, int planeCount, int addressBit)
{
    CHexFieldDefinition shadow;
    if (!IsSplitPattern(d, fields) || !AddressShadow(d, addressBit, shadow))
        return false;
    shadow.EncodeSearchPattern(planes, field, fields, wordsPerPlane, planeCount);
    return true;
}

namespace {

const char* const kIdHeader =
    "<tr><td><font color=blue style=b>Bit</font></td><td><font color=blue style=b>Field</font></td>"
    "<td><font color=blue style=b>Value</font></td></tr>";

std::string IdRow(const char* bits, const char* name, unsigned value)
{
    return plat::Format("<tr><td>%s</td><td>%s</td><td>%d</td></tr>", bits, name, static_cast<int>(value));
}

} // namespace

std::string IdValueTable(const char* who, const std::string& shown, std::uint64_t id)
{
    std::string html = "<table border=1>";
    html += plat::Format("<tr><td colspan=3><center><h2>%s ID sub fields\n", who);
    html += shown;
    html += "</h2></center></td></tr>";
    html += kIdHeader;
    // For ID 0x1234 the rows read bus 18, device 6 and function 4, in decimal.
    html += IdRow("8-15", "Bus Number", static_cast<unsigned>((id >> 8) & 0xFF));
    html += IdRow("3-7", "Device Number", static_cast<unsigned>((id >> 3) & 0x1F));
    html += IdRow("0-2", "Function Number", static_cast<unsigned>(id & 7));
    html += "</table>";
    return html;
}

std::string IdPatternTable(const CFieldDefinition& d, std::uint64_t value, std::uint64_t mask,
                           const CAddrMnemonicArray* mnemonics)
{
    const std::uint64_t v = value & mask & 0xFFFFFFFFu;
    const std::uint64_t width = WidthMask(d.GetBitCount());
    const std::uint64_t m = mask & width;
    // Only low bits may be don't care: from the lowest compared bit up to the
    // field's top every bit is compared (or none is).
    const std::uint64_t fromLowest = m == 0 ? 0 : width & ~((m & (~m + 1)) - 1);
    // A 16-bit mask of 0xFFF8 equals its fromLowest and may get a mnemonic; 0xFF07 has a gap, its
    // fromLowest is 0xFFFF, and the heading goes without one. A mask of 0 passes too.
    std::string mnemonic;
    if (m == fromLowest)
        ApplySpaceMnemonic(mnemonic, value, 3, mnemonics);
    std::string html = "<table border=1>";
    html += plat::Format("<tr><td colspan=3><center><h2>%s sub fields\n%s</h2></center></td></tr>", d.GetName().c_str(),
                         mnemonic.c_str());
    html += kIdHeader;
    auto row = [&](const char* bits, const char* name, std::uint64_t rowMask, unsigned rowValue) {
        // A partly compared number would mislead, so the row needs its whole mask: 0xFFF0 shows
        // the bus but masks the device row, which needs 0xF8.
        if ((mask & rowMask) == rowMask)
            html += IdRow(bits, name, rowValue);
        else
            html += plat::Format("<tr><td>%s</td><td>%s</td><td>Masked</td></tr>", bits, name);
    };
    row("8-15", "Bus Number", 0xFF00, static_cast<unsigned>((v >> 8) & 0xFF));
    row("3-7", "Device Number", 0xF8, static_cast<unsigned>((v >> 3) & 0x1F));
    row("0-2", "Function Number", 0x7, static_cast<unsigned>(v & 7));
    html += "</table>";
    return html;
}

} // namespace pcix
