#include "setup/PacketEventRules.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"

#include <algorithm>
#include <array>

namespace setup {

std::string SpinBit(const std::string& text, bool up)
{
    if (up)
        return text == "0" ? "1" : (text == "x" ? "0" : "x");
    return text == "1" ? "0" : (text == "x" ? "1" : "x");
}

std::string SpinEdge(const std::string& text, bool up)
{
    static constexpr std::array<char, 6> cycle = {'0', 'a', 'r', 'f', 'x', '1'};
    if (text.size() != 1)
        return "x";
    const auto at = std::find(cycle.begin(), cycle.end(), text[0]);
    if (at == cycle.end())
        return "x";
    const std::size_t i = static_cast<std::size_t>(at - cycle.begin());
    const std::size_t n = cycle.size();
    return std::string(1, cycle[up ? (i + 1) % n : (i + n - 1) % n]);
}

DirectionStep StepDirection(std::uint32_t flags, bool up)
{
    const std::uint32_t now = (flags & kDirDown) ? kDirDown : ((flags & kDirUp) ? kDirUp : kDirBoth);
    std::uint32_t next = kDirBoth;
    if (up)
        next = now == kDirBoth ? kDirDown : (now == kDirDown ? kDirUp : kDirBoth);
    else
        next = now == kDirBoth ? kDirUp : (now == kDirUp ? kDirDown : kDirBoth);
    return {next, next == kDirDown ? "01" : (next == kDirUp ? "10" : "xx")};
}

std::uint32_t DirectionFlagsOf(const std::string& text)
{
    if (text == "10")
        return kDirUp;
    if (text == "01")
        return kDirDown;
    if (text == "11" || text == "xx")
        return kDirBoth;
    return 0;
}

int PacketTypeOfKind(int kind)
{
    switch (kind) {
    case 1: return 16;
    case 2: return 21;
    case 3: return 25;
    case 4: return 26;
    default: return 1;
    }
}

int StartSymbolOfType(int packetType)
{
    if (packetType < 0)
        return 0;
    if (packetType <= 15)
        return 0x1FB;
    if (packetType <= 20)
        return 0x15C;
    if (packetType <= 23)
        return 0x1BC;
    return 0;
}

int ClassifyPacketTypeField(const CModelDefinition& model, int packetType, std::uint64_t value, std::uint64_t mask,
                            int bitCount)
{
    const int bits = std::clamp(bitCount, 1, 32);
    const std::uint64_t fieldMask = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
    int complete = (mask & fieldMask) == fieldMask ? 1 : 0;
    std::array<std::uint32_t, 9> words{};
    words[0] = static_cast<std::uint32_t>(value & fieldMask);
    return model.ClassifyPacket(0, StartSymbolOfType(packetType), 0, SampleWords(words.data(), words.size()), 0,
                                &complete);
}

int RowBitmapOf(const std::string& typeName)
{
    if (typeName.find("TLP") != std::string::npos)
        return 0;
    if (typeName.find("DLLP") != std::string::npos)
        return 1;
    if (typeName.find("PLP") != std::string::npos)
        return 2;
    return 3;
}

EditForm EditFormOf(int kind, std::uint32_t flags)
{
    switch (kind) {
    case kKindHex:
        return {true, 1, (flags & 0x200) ? ((flags & 0x40) ? 'r' : 'q') : 'x', false};
    case kKindDecimal:
        return {true, 1, '#', false};
    case kKindBinary:
        return {true, 0, 'b', false};
    case kKindBinaryBit:
        return {true, 0, 'B', true};
    case kKindEdgeBit:
        return {true, 0, 'E', true};
    case kKindMnemonic:
    case kKindMnemonicBin:
        if (flags & 0x2000)
            return {true, 2, 'b', false};
        return {};
    case kKindMnemonicHex:
        if (flags & 0x2000)
            return {true, 3, 'x', false};
        return {};
    default:
        return {};
    }
}

std::string BuildEditMask(const std::string& text, char letter, bool ranges, bool groups)
{
    const std::size_t n = text.size();
    const auto run = [letter](std::size_t count) { return std::string(count, letter); };
    const bool negated = text.find('!') != std::string::npos;
    if (ranges && text.find('-') != std::string::npos) {
        const std::size_t half = n / 2;
        if (negated) {
            const std::string side = run(half > 0 ? half - 1 : 0);
            std::string mask(1, '!');
            mask.append(side).append(1, '-').append(side);
            return mask;
        }
        return run(half) + "-" + run(half);
    }
    if (negated) {
        std::string mask(1, '!');
        return mask.append(run(n > 0 ? n - 1 : 0));
    }
    if (groups && text.find('(') != std::string::npos) {
        std::string mask;
        std::size_t i = 0;
        while (i < n) {
            if (text[i] == '(') {
                mask += "(BBBB)";
                i += 6;
            } else {
                mask += letter;
                ++i;
            }
        }
        return mask;
    }
    return run(n);
}

std::string GridEditMaskOf(const std::string& patternMask)
{
    std::string mask;
    for (char c : patternMask)
        mask += (c == '-' || c == '!' || c == '(' || c == ')') ? c : 'C';
    return mask;
}

namespace {

std::string Trim(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    const std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

} // namespace

std::string DropListValue(const std::string& item)
{
    const std::size_t blank = item.rfind(' ');
    if (item.find("<clear>") != std::string::npos)
        return Trim(blank == std::string::npos ? item : item.substr(blank));
    return Trim(blank == std::string::npos ? item : item.substr(0, blank));
}

std::string ToggleNegation(const std::string& text)
{
    if (text.find('!') != std::string::npos)
        return text.substr(1);
    std::string negated(1, '!');
    return negated.append(text);
}

int FieldInsertPosition(const std::vector<const CFieldDefinition*>& model,
                        const std::vector<const CFieldDefinition*>& present, const CFieldDefinition* chosen)
{
    const int count = static_cast<int>(present.size());
    for (int i = 2; i < count; ++i) {
        // Does the chosen definition come before present[i] in the model's list?
        for (std::size_t m = 2; m < model.size(); ++m) {
            if (model[m] == chosen)
                return i;
            if (model[m] == present[static_cast<std::size_t>(i)])
                break;
        }
    }
    return std::max(count, 2);
}

int PacketColourEntry(const std::vector<std::vector<std::string>>& lists, const std::string& key)
{
    int entry = 0;
    for (const auto& list : lists)
        for (const std::string& name : list) {
            if (name == key)
                return entry;
            ++entry;
        }
    return -1;
}

std::string PacketCategoryOf(const std::string& typeName)
{
    static const char* const kCategories[] = {"TLP", "DLLP", "PLP", "Other"};
    return kCategories[RowBitmapOf(typeName)];
}

bool PacketColourRgb(std::uint32_t colour, std::uint32_t* rgb)
{
    if (colour & 0x80000000u)
        return false;
    *rgb = ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
    return true;
}

PacketColourLists ReadPacketColourLists(CModelDefinition* model, const PacketColourSetting& read)
{
    PacketColourLists out;
    if (!model)
        return out;
    // The model gives the coloured list first and the all-default list second.
    model->GetTraceColumnNames(out.lists, out.backColours, out.textColours);
    std::size_t entry = 0;
    for (const auto& list : out.lists)
        for (const std::string& name : list) {
            if (entry < out.textColours.size() && entry < out.backColours.size()) {
                const std::string key = list.front() + "_" + name;
                out.textColours[entry] = read(key + "_T", out.textColours[entry]);
                out.backColours[entry] = read(key + "_B", out.backColours[entry]);
            }
            ++entry;
        }
    return out;
}

} // namespace setup
