/*
 * Supplies the rules for editing mnemonics: space names and indexes, free ranges for entries, and
 * address text. A mnemonic holds two space indexes, and the bus mode picks which one is shown and
 * changed; PlaceInFreeGap goes by the PCI one whatever the mode. A chosen space text is turned
 * back into an index and an address width, so the texts in SpaceTexts, HexDigitLimit and
 * ApplySpaceChoice must agree.
 */
#include "trace/parallel/AddrMnemonicRules.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace amn {

const std::vector<std::string>& SpaceTexts(int busMode)
{
    // Static lists keep the returned reference valid after the call; a text's position is its
    // space index.
    static const std::vector<std::string> pciX = {"Memory", "I/O", "Config", "DeviceID"};
    static const std::vector<std::string> vme = {"A16", "A24", "A32", "A40", "A64", "CR/CSR"};
    static const std::vector<std::string> pci = {"Memory", "I/O", "Config"};
    if (busMode == kBusPcix || busMode == kBusPcie)
        return pciX;
    if (busMode == kBusVme)
        return vme;
    return pci;
}

std::string SpaceListText(int busMode)
{
    std::string text;
    for (const std::string& s : SpaceTexts(busMode))
        text += s + '\n';
    return text;
}

std::uint32_t ShownSpace(const CAddrMnemonic& m, int busMode)
{
    return busMode == kBusVme ? m.GetKind() : m.GetSpace();
}

std::string ShownSpaceText(const CAddrMnemonic& m, int busMode)
{
    const std::vector<std::string>& texts = SpaceTexts(busMode);
    const std::uint32_t space = ShownSpace(m, busMode);
    // An index can lie outside the mode's list, such as 3 in PCI mode with its three texts.
    return space < texts.size() ? texts[space] : std::string();
}

CAddrMnemonic NewMnemonic(std::int32_t row)
{
    return CAddrMnemonic(plat::Format("NewDev%d", row), 0, 0, 255);
}

void PlaceInFreeGap(std::vector<CAddrMnemonic>& list, std::size_t index)
{
    if (index >= list.size())
        return;
    CAddrMnemonic& m = list[index];
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (i != index && list[i].GetSpace() == m.GetSpace())
            ranges.emplace_back(list[i].GetLowAddress(), list[i].GetHighAddress());
    std::sort(ranges.begin(), ranges.end());
    const std::uint64_t low = m.GetLowAddress();
    const std::uint64_t high = m.GetHighAddress();
    std::uint64_t nextFree = 0;
    for (const auto& r : ranges) {
        // nextFree is one past the highest address taken so far, so an entry that passes both
        // tests lies between the earlier ranges and this one.
        if (low >= nextFree && high < r.first)
            return;   // fits below this range: stays
        nextFree = std::max(nextFree, r.second + 1);
    }
    const std::uint64_t size = high - low + 1;
    // The gap after a range ends at the next range's low address; with
    // overlapping ranges it starts after the highest address seen so far.
    std::uint64_t prevHigh = ranges.empty() ? 0 : ranges[0].second;
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        const std::uint64_t nextLow = ranges[i].first;
        // The first test keeps the subtraction from wrapping when ranges overlap. With 0-255 and
        // 512-767 taken, an entry at 0-255 needs 256 addresses; 512 - 255 - 1 is exactly 256, so
        // it moves to 256-511.
        if (nextLow > prevHigh && nextLow - prevHigh - 1 >= size) {
            m.SetRange(prevHigh + 1, prevHigh + size);
            return;
        }
        prevHigh = std::max(prevHigh, ranges[i].second);
    }
    // No gap was large enough, so the entry goes after the highest range, or to address 0 when its
    // space has no other entry.
    m.SetRange(nextFree, nextFree + size - 1);
}

int HexDigitLimit(int busMode, const std::string& spaceText)
{
    if (busMode == kBusVme) {
        // A digit holds four bits, so these limits follow the widths in ApplySpaceChoice: 24 bits
        // allow 6 digits.
        static const std::pair<const char*, int> limits[] = {{"A16", 4},  {"A24", 6},  {"A32", 8},
                                                             {"A40", 10}, {"A64", 16}, {"CR/CSR", 6}};
        for (const auto& [text, digits] : limits)
            if (spaceText == text)
                return digits;
        return 0;
    }
    if (spaceText == "Memory")
        return 16;
    if (spaceText == "DeviceID")
        return 4;
    return 8;
}

namespace {

std::uint64_t Cut(std::uint64_t value, int bits)
{
    // Shifting a 64-bit value by 64 is undefined in C++, so full width is handled apart. Cutting
    // 0x12345678 to 16 bits leaves 0x5678.
    return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

} // namespace

void ApplySpaceChoice(CAddrMnemonic& m, int busMode, const std::string& spaceText)
{
    std::uint32_t space = 0;
    int bits = 64;
    if (busMode == kBusVme) {
        static const std::pair<const char*, int> spaces[] = {{"A16", 16}, {"A24", 24}, {"A32", 32},
                                                             {"A40", 40}, {"A64", 64}, {"CR/CSR", 24}};
        bool found = false;
        // The table position becomes the stored VME index, so its order must match the VME list in
        // SpaceTexts.
        for (std::uint32_t i = 0; i < std::size(spaces); ++i)
            if (spaceText == spaces[i].first) {
                space = i;
                bits = spaces[i].second;
                found = true;
            }
        if (!found)
            return;   // not a VME space: nothing changes
        m.SetKind(space);
    } else {
        if (spaceText == "Memory") {
            space = 0;
        } else if (spaceText == "DeviceID") {
            space = 3;
            bits = 16;
        } else if (spaceText == "I/O") {
            space = 1;
            bits = 32;
        } else {
            // Config lands here, and so does any text not matched above.
            space = 2;
            bits = 32;
        }
        m.SetSpace(space);
    }
    m.SetRange(Cut(m.GetLowAddress(), bits), Cut(m.GetHighAddress(), bits));
}

std::string FormatAddress(std::uint64_t address)
{
    // The cast matches %llX on platforms where std::uint64_t is a different type.
    return plat::Format("%llX", static_cast<unsigned long long>(address));
}

std::uint64_t ParseAddress(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // The prefix is skipped only when a hexadecimal digit follows it; otherwise the 0 is read as
    // the number and the x ends it.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        // For 1F the value is 1, then 16 + 15 = 31. Beyond 16 digits the leading ones are shifted
        // out.
        value = (value << 4) | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return value;
}

} // namespace amn
