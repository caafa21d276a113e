#pragma once
// The interface object of the PCI, PCI-X and VME simulator.

#include "plugins/simulator/common/SimInterface.h"

namespace sim {

class CKvtApplication;

class CSimulator : public CSimInterface {
public:
    static constexpr std::uint16_t kVersionMajor = 4;
    static constexpr std::uint16_t kVersionMinor = 17;

    explicit CSimulator(ISimObserver* observer) : CSimInterface(observer, kVersionMajor, kVersionMinor) {}
    ~CSimulator() override { Stop(); }

    CKvtApplication* Application() const;

protected:
    std::unique_ptr<CHalvarexApplication> CreateApplication(ISimObserver* observer) override;
};

} // namespace sim
