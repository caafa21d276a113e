#pragma once
// The interface object of the XMC (PCI Express) simulator. The board runs
// with bus type 4 whatever the program passes.

#include "plugins/simulator/board27x/XmcApplication.h"
#include "plugins/simulator/common/SimInterface.h"

namespace sim {

class CXmcSimulator : public CSimInterface {
public:
    static constexpr std::uint16_t kVersionMajor = CXmcApplication::kVersionMajor;
    static constexpr std::uint16_t kVersionMinor = CXmcApplication::kVersionMinor;

    explicit CXmcSimulator(ISimObserver* observer) : CSimInterface(observer, kVersionMajor, kVersionMinor) {}
    ~CXmcSimulator() override { Stop(); }

    CXmcApplication* Application() const;

protected:
    std::unique_ptr<CHalvarexApplication> CreateApplication(ISimObserver* observer) override;
    std::int32_t BoardBusType(std::int32_t) const override { return 4; }
};

} // namespace sim
