#include "model/parallel/PciDecode.h"

#include "model/CFieldDefinition.h"
#include "platform/Text.h"
#include "setup/CAddrMnemonic.h"

#include <stdexcept>

namespace pci {

std::uint64_t SubFieldValue(const CFieldDefinition& definition, int i, SampleWords sample)
{
    const CFieldDefinition* sub = definition.GetSubField(i);
    if (!sub)
        throw std::invalid_argument(plat::Format("sub-field %d of \"%s\" is empty", i, definition.GetName().c_str()));
    return sub->ExtractValue(sample, nullptr, 0);
}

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
    for (const CAddrMnemonic& m : *mnemonics) {
        if (static_cast<int>(m.GetSpace()) == space && m.GetLowAddress() <= address && m.GetHighAddress() >= address) {
            text = MnemonicOffsetText(m.GetName(), m.GetOffsetDigits(), address - m.GetLowAddress());
            return;
        }
    }
}

} // namespace pci
