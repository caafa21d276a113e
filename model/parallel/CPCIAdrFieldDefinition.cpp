#include "model/parallel/CPCIAdrFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"
#include "model/parallel/PciDecode.h"
#include "platform/Text.h"
#include "setup/CAddrMnemonic.h"

namespace {

// The pattern field bound to sub-field i of `definition`, or null.
const CField* PatternFieldOf(const CFieldDefinition& definition, const CFieldArray* fields, int i)
{
    return fields ? definition.FindSubField(*fields, i) : nullptr;
}

std::uint64_t PatternValue(const CField& field)
{
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, option = 0;
    field.GetPattern(value, mask, high, negate, range, option);
    return value;
}

} // namespace

template <class Field, class Fields>
int CPCIAdrFieldDefinition::UpdateAddressRelated(Field& field, Fields& fields)
{
    const CFieldDefinition* own = parallel::PatternDefinition(field);
    if (own && parallel::HasValueCharacters(parallel::PatternText(field)))
        parallel::OpenStateToAddress<Field>(*own, fields);
    return 1;
}

template int CPCIAdrFieldDefinition::UpdateAddressRelated(CField&, CFieldArray&);
template int CPCIAdrFieldDefinition::UpdateAddressRelated(CSearchField&, CSearchFieldArray&);

int CPCIAdrFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return UpdateAddressRelated(field, fields);
}

int CPCIAdrFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return UpdateAddressRelated(field, fields);
}

int CPCIAdrFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                        SampleWords related)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, {});
    const std::uint64_t a64 = pci::SubFieldValue(*this, 0, sample) & 0xFF;
    if (!(mode & kModeDecode)) {
        if ((mode & kModeToolTip) && a64 == 0)
            pci::CutTo(text, 8);
        return 1;
    }
    const std::uint64_t command = pci::SubFieldValue(*this, 1, sample) & 0xFF;
    const std::uint64_t state = pci::SubFieldValue(*this, 2, sample);
    if (pci::IsIdle(state) || command == pci::kIntAck || command == pci::kSpecial) {
        text = pci::kDots8;
        return 1;
    }
    std::uint64_t address = ExtractValue(sample, nullptr, 0);
    if (a64 == 0) {
        pci::CutTo(text, 8);
        address &= 0xFFFFFFFFu;
    }
    if (mode & 0x20)
        pci::ApplyAddressMnemonic(text, address, command, mnemonics);
    return 1;
}

int CPCIAdrFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                            const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                            SampleWords related)
{
    // The tooltip shows the address with mnemonics when the cell shows it
    // without, and the plain address when the cell shows the mnemonic.
    std::string shown;
    const int result = FormatValue(shown, sample, (mode | kModeDecode) ^ 0x20, factor, mnemonics, context, related);
    text = shown;
    if (shown == pci::kDots8)
        return result;
    const std::uint64_t command = pci::SubFieldValue(*this, 1, sample) & 0xFF;
    const auto v = static_cast<std::uint32_t>(ExtractValue(sample, nullptr, 0));
    if ((command != pci::kConfigRead && command != pci::kConfigWrite) || (v & 0x2))
        return result;
    const bool type1 = (v & 0x3) == 1;
    text = "<table border=1>";
    text += plat::Format("<tr><td colspan=2><center><h2>Config Type %d Address</h2></center></td></tr>", type1 ? 1 : 0);
    if ((mode & 0x20) || shown.find(':') != std::string::npos)
        text += plat::Format("<tr><td colspan=2><center>%s</h2></center></td></tr>", shown.c_str());
    text += "<tr><td><font color=blue style=b>Field</font></td><td><font color=blue style=b>Value</font></td></tr>";
    auto row = [&](const char* name, unsigned value) {
        text += plat::Format("<tr><td>%s</td><td>%d</td></tr>", name, static_cast<int>(value));
    };
    if (type1) {
        row("Bus Number", (v >> 16) & 0xFF);
        row("Device Number", (v >> 11) & 0x1F);
    } else {
        unsigned idsel = 11;
        while (idsel < 32 && !((v >> idsel) & 1))
            ++idsel;
        row("Device Number", idsel - 11);
        row("IDSEL Connected to AD Pin", idsel);
    }
    row("Function Number", (v >> 8) & 0x7);
    row("Register Number", (v >> 2) & 0x3F);
    text += "</table>";
    return result;
}

void CPCIAdrFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh,
                                               int negate, int range, int edge, int fullWidth,
                                               const CFieldArray* fields, const CAddrMnemonicArray* mnemonics)
{
    text.clear();
    if (negate)
        return;
    std::uint64_t low = value, high = value;
    if (range) {
        high = maskOrHigh;
    } else {
        if (!fullWidth)
            low = high = value & 0xFFFFFFFFu;
        const std::uint64_t mask = fullWidth ? maskOrHigh : (maskOrHigh & 0xFFFFFFFFu);
        if (mask == 0)
            return;
        // Only low address bits may be don't care: from the lowest compared
        // bit up to the top every bit must be compared.
        const std::uint64_t top = fullWidth ? ~std::uint64_t(0) : 0xFFFFFFFFu;
        const std::uint64_t fromLowest = top & ~((mask & (~mask + 1)) - 1);
        if ((mask & fromLowest) != fromLowest)
            return;
    }
    const CField* commandField = PatternFieldOf(*this, fields, 1);
    if (!commandField)
        return;
    const std::uint64_t command = PatternValue(*commandField) & 0xFF;
    const CField* stateField = PatternFieldOf(*this, fields, 0);
    const std::uint64_t state = stateField ? PatternValue(*stateField) : 0;
    if (pci::IsIdle(state) || command == pci::kIntAck || command == pci::kSpecial)
        return;
    const int space = pci::MnemonicSpace(command, low);
    if (space < 0 || !mnemonics)
        return;
    for (const CAddrMnemonic& m : *mnemonics) {
        if (static_cast<int>(m.GetSpace()) != space || m.GetLowAddress() > low || m.GetHighAddress() < high)
            continue;
        const int d = m.GetOffsetDigits();
        text = pci::MnemonicOffsetText(m.GetName(), d, low - m.GetLowAddress());
        if (range && d > 0)
            text += plat::Format(" - %0*llX", d, static_cast<unsigned long long>(high - m.GetLowAddress()));
        return;
    }
}
