/*
 * Builds interrupt command lines for the PCI dialog and runs the VME request and acknowledge
 * pages. Both VME pages hold the same controls, and the descriptor's states decide which of them
 * show. OnInitDialog applies those states, OnKillFocus keeps the seven vectors consistent, and
 * OnExecute turns the check boxes into command lines.
 */
#include "exerciser/pages/InterruptPages.h"

#include "exerciser/pages/PageNumbers.h"

#include <cstdio>

namespace exer::pages {

namespace {

// Level 1 has its edit two ids after its check box, the other levels one id after, so a formula
// like IrqCheckId does not fit.
constexpr int kVectorIds[7] = {1903, 1905, 1908, 1911, 1914, 1917, 1920};

constexpr std::array<std::uint32_t, 22> AllShown() { return {}; }
constexpr std::array<std::uint32_t, 22> ChecksOnly() {
    std::array<std::uint32_t, 22> s{};
    // Starts with everything hidden, then shows the seven check boxes; vectors, labels and the
    // note stay hidden.
    for (auto& v : s) v = 1;
    for (int k = 1; k <= 7; ++k) s[static_cast<std::size_t>(IrqCheckId(k) - kIrqFirstControl)] = 0;
    return s;
}

const std::array<InterruptPageDescriptor, 2> kDescriptors = {{
    {0, "Request", AllShown()},
    {1, "Acknowledge", ChecksOnly()},
}};

std::string Hex02(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v & 0xFFu);
    return b;
}

} // namespace

std::vector<std::string> PciInterruptLines(const std::array<bool, 4>& checked, const std::array<bool, 4>& asserted) {
    std::vector<std::string> lines;
    std::string release, raise;
    for (std::size_t i = 0; i < 4; ++i) {
        const char letter = static_cast<char>('a' + i);
        // A line yields a letter just when its box differs from its state: with a checked, b
        // asserted and the rest clear, the result is "int 0 b", then "int 1 a".
        if (!checked[i] && asserted[i]) release += letter;
        if (checked[i] && !asserted[i]) raise += letter;
    }
    if (!release.empty()) lines.push_back("int 0 " + release);
    if (!raise.empty()) lines.push_back("int 1 " + raise);
    return lines;
}

const std::array<InterruptPageDescriptor, 2>& InterruptDescriptors() { return kDescriptors; }

int IrqVectorId(int k) { return k >= 1 && k <= 7 ? kVectorIds[k - 1] : 0; }

InterruptVmePage::InterruptVmePage(const InterruptPageDescriptor& descriptor) : descriptor_(descriptor) {
    title_ = descriptor.title;
    for (int k = 1; k <= 7; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "IRQ&%d*", k);
        Add(IrqCheckId(k), CtlKind::Check, text);
        // The label takes the id next to the check box the edit does not use.
        const int vector = kVectorIds[k - 1];
        // Level 1 gets label 1902 beside edit 1903; level 2 has edit 1905, so its label moves to
        // 1906.
        const int label = vector == IrqCheckId(k) + 1 ? IrqCheckId(k) + 2 : IrqCheckId(k) + 1;
        std::snprintf(text, sizeof text, "Vector%d", k);
        Add(label, CtlKind::Label, text);
        Add(vector, CtlKind::Hex, Hex02(static_cast<unsigned>(k)));
    }
    Add(1922, CtlKind::Static,
        "The vectors have bit 7:3 common. Bit 2:0 are encoded as the IRQ number. When editing one vector, all "
        "others are updated according to these rules.");
}

void InterruptVmePage::OnInitDialog() {
    for (int id = kIrqFirstControl; id <= kIrqLastControl; ++id) {
        if (!Has(id)) continue;
        const std::uint32_t s = descriptor_.states[static_cast<std::size_t>(id - kIrqFirstControl)];
        C(id).shown = s != 1;
        C(id).enabled = s == 0;
    }
    for (int k = 1; k <= 7; ++k) C(kVectorIds[k - 1]).limit = 2;
}

void InterruptVmePage::OnKillFocus(int id) {
    for (int k = 1; k <= 7; ++k) {
        if (kVectorIds[k - 1] != id) continue;
        // A text that reads as no number counts as 0.
        const std::uint32_t value = Hex32Or0(C(id).text);
        // Bits 7:3 come from the edited text and bits 2:0 from the level: 45 typed for level 2
        // gives 41 to 47, and level 2 itself becomes 42.
        for (int j = 1; j <= 7; ++j)
            C(kVectorIds[j - 1]).text = Hex02(static_cast<unsigned>(j) | (value & 0xF8u));
        return;
    }
}

void InterruptVmePage::OnCommand(int command) {
    if (command == kCmdExecute) OnExecute();
}

void InterruptVmePage::OnExecute() {
    std::string checked, unchecked;
    // Each level lands in one of the two strings as its digit, in ascending order.
    for (int k = 1; k <= 7; ++k) (C(IrqCheckId(k)).checked ? checked : unchecked) += static_cast<char>('0' + k);
    if (Mode() == 0) {
        if (!unchecked.empty()) Execute("int 0 " + unchecked);
        if (!checked.empty()) {
            char vector[8];
            // The level 1 vector stands for all seven, as they share bits 7:3. With levels 1 and 3
            // checked and vector 29, the lines are "int 0 24567" and "int 1 13 28".
            std::snprintf(vector, sizeof vector, " %02x", Hex32Or0(C(kVectorIds[0]).text) & 0xF8u);
            Execute("int 1 " + checked + vector);
        }
    } else if (!checked.empty()) {
        Execute("intack " + checked);
    }
}

} // namespace exer::pages
