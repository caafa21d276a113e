#pragma once
// The software count of the PCI and PCI-X statistics counters over a trace
// (55 counters for PCI, 59 for PCI-X). Counters the hardware alone can
// count (events, bus transfer rates, arbitration, split responses) stay 0.

#include "model/services/StatisticsEmulation.h"

#include <cstdint>

namespace services {

class PciStatisticsEmulation : public StatisticsEmulation {
public:
    // pcix: the PCI-X rules (attribute phase, PCI-X terminations and
    // commands); else PCI.
    explicit PciStatisticsEmulation(bool pcix);

    // Where the counters that differ between the two buses lie.
    struct Layout;

private:

    void ResetState() override;
    void Process(std::uint64_t index, SampleWords sample) override;
    void FinishCount() override;
    // Adds one to the burst-length bin of a transfer of n data phases.
    void BinBurst(std::uint32_t n);

    const Layout& layout_;
    const bool pcix_;
    bool inWindow_ = false;
    bool start_ = false;
    bool afterDac_ = false;
    bool devsel_ = false;
    bool attribute_ = false;
    bool memoryWrite_ = false;
    bool dwordCommand_ = false;
    std::uint32_t dataPhases_ = 0;
    std::uint32_t command_ = 255;
    std::uint32_t attributeBytes_ = 0;   // PCI-X DWORD command: bytes the attribute phase enables
};

} // namespace services
