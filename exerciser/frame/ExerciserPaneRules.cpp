/*
 * Supplies the command input pane with its prompt, its history of lines, the answers of its keys
 * and the texts of its address and value fields. For a host on IP the caller asks
 * PromptNeedsLookup, stores the name it finds in the input and calls PromptText again; until then
 * the prompt shows the dotted address. Only the history keeps state, a cursor over its lines; the
 * other functions depend on their arguments alone.
 */
#include "exerciser/frame/ExerciserPaneRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace exer {

std::string IpAddressToString(std::uint32_t a) {
    char b[32];
    const int n = std::snprintf(b, sizeof b, "%u.%u.%u.%u", (a >> 24) & 0xFF, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return n > 0 ? std::string(b) : std::string("255.255.255.255");
}

// Holds in just the case where PromptText would show the name. It does not look at resolvedName,
// so it stays true once the name is known.
bool PromptNeedsLookup(const PromptInput& in) {
    return in.busType == 0 && in.host && in.connected && in.interfaceType != 2 && in.interfaceType == 3 &&
           in.address != 0xFFFFFFFF;
}

std::string PromptText(const PromptInput& in) {
    switch (in.busType) {
    case 0:
        if (!in.host) return "PCI: ";
        if (in.interfaceType == 2) return "HOST (local): ";
        if (in.connected && in.interfaceType == 3 && in.address != 0xFFFFFFFF)
            return "HOST (" + (in.resolvedName ? *in.resolvedName : IpAddressToString(in.address)) + "): ";
        return "HOST: ";
    case 1: return "PCI-X: ";
    case 2: return "VME: ";
    default: return "Undefined";
    }
}

namespace {
std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}
} // namespace

void CCommandHistory::Add(const std::string& text) {
    // Back to the empty first element, so the next Up gives the line added here.
    position_ = 0;
    const std::string t = Trim(text);
    std::vector<std::string> lines = Lines();
    // Removing the duplicate before the size check means that repeating one of ten lines drops no
    // other; a new eleventh line pushes out the oldest.
    lines.erase(std::remove(lines.begin(), lines.end(), t), lines.end());
    if (lines.size() >= kMaxLines) lines.pop_back();
    lines.insert(lines.begin(), t);
    // The empty element at each end is rebuilt every time, because Lines, Up and Choose count on
    // both being there.
    items_.assign(1, "");
    items_.insert(items_.end(), lines.begin(), lines.end());
    items_.push_back("");
}

std::string CCommandHistory::Up() {
    // Stops at the oldest line, short of the closing empty element: with three lines there are
    // five elements and the position ends at 3. With no lines it stays at 0 and the text is empty.
    if (position_ + 1 < items_.size() - 1) ++position_;
    return items_[position_];
}

std::string CCommandHistory::Down() {
    // Can return to element 0, which gives an empty text again.
    if (position_ > 0) --position_;
    return items_[position_];
}

std::string CCommandHistory::Choose(std::size_t index) {
    // The index counts lines while element 0 is empty, hence the shift by one. With three lines,
    // index 2 selects element 3; index 3 gives an empty text and leaves the position alone.
    if (index + 2 >= items_.size()) return {};
    position_ = index + 1;
    return items_[position_];
}

std::vector<std::string> CCommandHistory::Lines() const {
    return std::vector<std::string>(items_.begin() + 1, items_.end() - 1);
}

std::uint32_t AnswerOfKey(char32_t k) {
    switch (k) {
    case 27: case U'.': case U'q': case U'Q': return 527;
    case U'n': case U'N': return 525;
    case U'p': case U'P': return 526;
    case U's': case U'S': return 524;
    default: return 0;
    }
}

bool IsRefusedBlank(const std::string& text, std::size_t caret, char32_t typed) {
    if (typed != U' ') return false;
    // The blank would land between these two characters, so one on either side refuses it.
    const bool before = caret > 0 && caret <= text.size() && text[caret - 1] == ' ';
    const bool after = caret < text.size() && text[caret] == ' ';
    return before || after;
}

std::string ConfigAddressText(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t reg) {
    char b[32];
    // Each part is masked to its width, so larger values wrap: register 0x400 is written as "000".
    std::snprintf(b, sizeof b, "%02X:%02X:%01X:%03X", bus & 0xFF, device & 0x1F, function & 0x7, reg & 0x3FF);
    return b;
}

std::string RegisterText(std::uint32_t reg) {
    char b[16];
    std::snprintf(b, sizeof b, "%03X", reg & 0x3FF);
    return b;
}

std::string AddressText(std::uint64_t address, bool local) {
    char b[32];
    // The widths are minimums; a longer address is written with all its digits.
    std::snprintf(b, sizeof b, local ? "%06llX" : "%08llX", static_cast<unsigned long long>(address));
    return b;
}

std::string ValueText(std::uint64_t value) {
    char b[32];
    std::snprintf(b, sizeof b, "%08llX", static_cast<unsigned long long>(value));
    return b;
}

namespace {
// Reading stops at the first character that is not a hexadecimal digit. Text without leading
// digits, or too large for 64 bits, gives 0.
std::uint64_t Hex(const std::string& s) {
    std::uint64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return v;
}
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

std::optional<NewAddressResult> NewAddressAnswer(const std::string& newAddress, const std::string& address,
                                                 bool config, bool local) {
    if (newAddress.empty() || address.empty()) return std::nullopt;
    NewAddressResult r{newAddress, address};
    if (config) {
        std::uint32_t parts[4] = {0, 0, 0, 0};
        std::size_t at = 0;
        // Splits at the colons; missing parts stay 0. After the last part the position lies past
        // the end, which stops the loop.
        for (int i = 0; i < 4 && at <= address.size(); ++i) {
            const std::size_t colon = std::min(address.find(':', at), address.size());
            parts[i] = static_cast<std::uint32_t>(Hex(address.substr(at, colon - at)));
            at = colon + 1;
        }
        const auto reg = static_cast<std::uint32_t>(Hex(newAddress));
        // Bus, device and function come from the old address and only the register is new:
        // "01:02:0:010" with "40" gives "01:02:0:040", and "040" is sent.
        r.address = ConfigAddressText(parts[0], parts[1], parts[2], reg);
        r.newAddress = RegisterText(reg);
    } else if (local && Hex(newAddress) > 0x7FFFFF) {
        // A larger local address is held at this limit in both texts, so "800000" becomes
        // "7FFFFF".
        r.newAddress = "7FFFFF";
        r.address = "7FFFFF";
    }
    // Only the full address is put in upper case; the sent text stays as typed unless a branch
    // above replaced it.
    r.address = Upper(r.address);
    return r;
}

// In digits: 3 and 6 match the widths RegisterText and a local AddressText write, and 16 leaves
// room for a 64-bit address on PCI-X.
int NewAddressLimit(bool config, bool local, int busType) {
    if (config) return 3;
    if (local) return 6;
    return busType == 1 ? 16 : 8;
}

} // namespace exer
