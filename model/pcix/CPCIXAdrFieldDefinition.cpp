#include "model/pcix/CPCIXAdrFieldDefinition.h"

#include "model/pcix/PatternAccess.h"
#include "model/pcix/PcixDecode.h"
#include "platform/Text.h"
#include "setup/CAddrMnemonic.h"

namespace {

// A value, a negation or a range typed into the address moves an open State
// (sub-field 0) to "Addr".
template <class Field, class Fields>
int UpdateAddress(const CFieldDefinition& d, Field& field, Fields& fields)
{
    using namespace patternaccess;
    if (field.GetText(0).find_first_of("0123456789ABCDEF!-") == std::string::npos)
        return 1;
    auto* state = Related(d, fields, 0);
    const std::string s = Text(state);
    if (state && (s == "xxxxxxxxx" || s == ".........")) {
        state->ParseText("Addr");
        Update(*state, fields);
    }
    return 1;
}

std::uint64_t PatternValue(const CField* field) { return field ? field->Pattern().value : 0; }

} // namespace

int CPCIXAdrFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return UpdateAddress(*this, field, fields);
}

int CPCIXAdrFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return UpdateAddress(*this, field, fields);
}

int CPCIXAdrFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                         const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    using namespace pcix;
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    std::uint64_t a64 = 0, command = 0, state = 0;
    if (!SubValue(*this, 0, sample, a64) || !SubValue(*this, 1, sample, command) || !SubValue(*this, 2, sample, state))
        return 1;
    a64 &= 0xFF;
    if (!(mode & kModeDecode)) {
        if ((mode & kModeToolTip) && a64 == 0)
            pci::CutTo(text, 8);
        return 1;
    }
    command &= 0xFF;
    std::uint64_t address = ExtractValue(sample, nullptr, 0);
    if (IsIdle(state) || command == kIntAck || command == kSpecial) {
        text = pci::kDots8;
    } else if (command == kSplitCompletion) {
        // The completion's lower address bits.
        text = plat::Format("......%02lX", static_cast<unsigned long>(address & 0x7F));
    } else {
        if (a64 == 0) {
            pci::CutTo(text, 8);
            address &= 0xFFFFFFFFu;
        }
        if (mode & kModeMnemonics)
            ApplyAddressMnemonic(text, address, command, mnemonics);
    }
    return 1;
}

int CPCIXAdrFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                             const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                             SampleWords related)
{
    // With mnemonics when the cell shows none, the plain address when it does.
    std::string shown;
    const int result =
        FormatValue(shown, sample, (mode | kModeDecode) ^ pcix::kModeMnemonics, factor, mnemonics, context, related);
    text = shown;
    std::uint64_t command = 0;
    if (shown == pci::kDots8 || !pcix::SubValue(*this, 1, sample, command))
        return result;
    command &= 0xFF;
    const auto v = static_cast<std::uint32_t>(ExtractValue(sample, nullptr, 0));
    if ((command != pcix::kConfigRead && command != pcix::kConfigWrite) || (v & 0x2))
        return result;
    const bool type1 = (v & 0x3) == 1;
    text = "<table border=1>";
    text += plat::Format("<tr><td colspan=2><center><h2>Config Type %d Address</h2></center></td></tr>", type1 ? 1 : 0);
    if ((mode & pcix::kModeMnemonics) || shown.find(':') != std::string::npos)
        text += plat::Format("<tr><td colspan=2><center>%s</h2></center></td></tr>", shown.c_str());
    text += "<tr><td><font color=blue style=b>Field</font></td><td><font color=blue style=b>Value</font></td></tr>";
    auto row = [&](const char* name, unsigned value) {
        text += plat::Format("<tr><td>%s</td><td>%d</td></tr>", name, static_cast<int>(value));
    };
    if (type1) {
        row("Bus Number", (v >> 16) & 0xFF);
        row("Device Number", (v >> 11) & 0x1F);
    } else {
        // PCI-X carries the IDSEL line from AD16 up.
        unsigned idsel = 16;
        while (idsel < 32 && !((v >> idsel) & 1))
            ++idsel;
        row("Device Number", idsel - 16);
        row("IDSEL Connected to AD Pin", idsel);
    }
    row("Function Number", (v >> 8) & 0x7);
    row("Register Number", (v >> 2) & 0x3F);
    text += "</table>";
    return result;
}

void CPCIXAdrFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh,
                                                int negate, int range, int, int fullWidth, const CFieldArray* fields,
                                                const CAddrMnemonicArray* mnemonics)
{
    text.clear();
    if (negate || !fields)
        return;
    std::uint64_t low = value, high = value;
    if (range) {
        high = maskOrHigh;
    } else {
        if (!fullWidth)
            low = high = value & 0xFFFFFFFFu;
        const std::uint64_t mask = fullWidth ? maskOrHigh : (maskOrHigh & 0xFFFFFFFFu);
        const std::uint64_t top = fullWidth ? ~std::uint64_t(0) : 0xFFFFFFFFu;
        // Only low address bits may be don't care.
        const std::uint64_t fromLowest = top & ~((mask & (~mask + 1)) - 1);
        if (mask == 0 || (mask & fromLowest) != fromLowest)
            return;
    }
    const CField* commandField = FindSubField(*fields, 1);
    if (!commandField)
        return;
    const std::uint64_t command = PatternValue(commandField) & 0xFF;
    const std::uint64_t state = PatternValue(FindSubField(*fields, 0));
    if (pcix::IsIdle(state) || command == pcix::kIntAck || command == pcix::kSpecial ||
        command == pcix::kSplitCompletion)
        return;
    const int space = pcix::MnemonicSpace(command, low);
    if (space < 0 || !mnemonics)
        return;
    for (const CAddrMnemonic& m : *mnemonics) {
        if (static_cast<int>(m.GetKind()) != space || m.GetLowAddress() > low || m.GetHighAddress() < high)
            continue;
        const int d = m.GetOffsetDigits();
        text = pci::MnemonicOffsetText(m.GetName(), d, low - m.GetLowAddress());
        if (range && d > 0)
            text += plat::Format(" - %0*llX", d, static_cast<unsigned long long>(high - m.GetLowAddress()));
        return;
    }
}
