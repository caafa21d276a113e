#pragma once
// The interrupt commands without widgets: the lines of the PCI interrupt
// dialog (INTA# to INTD#) and the VME request and acknowledge pages with
// their seven levels and vectors (controls 1901-1922).

#include "exerciser/pages/PageModel.h"

#include <array>
#include <string>
#include <vector>

namespace exer::pages {

// The PCI dialog's Execute: the release line ("int 0 ...") for every line
// unchecked while asserted, then the raise line ("int 1 ...") for every
// line checked while released; lines without a letter are left out.
std::vector<std::string> PciInterruptLines(const std::array<bool, 4>& checked, const std::array<bool, 4>& asserted);

struct InterruptPageDescriptor {
    std::uint32_t mode;    // 0 request, 1 acknowledge
    const char* title;
    std::array<std::uint32_t, 22> states;   // 1901-1922: 0 shown, 1 hidden, 2 shown but disabled
};
const std::array<InterruptPageDescriptor, 2>& InterruptDescriptors();

inline constexpr int kIrqFirstControl = 1901, kIrqLastControl = 1922;
// The check box and the vector edit of level k (1-7).
inline constexpr int IrqCheckId(int k) { return 1901 + 3 * (k - 1); }
int IrqVectorId(int k);

class InterruptVmePage : public PageModel {
public:
    explicit InterruptVmePage(const InterruptPageDescriptor& descriptor);
    std::uint32_t Mode() const { return descriptor_.mode; }
    void OnInitDialog();
    void OnExecute();

    void OnKillFocus(int id) override;
    void OnCommand(int command) override;

private:
    InterruptPageDescriptor descriptor_;
};

} // namespace exer::pages
