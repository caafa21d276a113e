#pragma once
// The board application of the XMC (PCI Express) simulator.

#include "plugins/framework/HalvarexApplication.h"

namespace sim {

class CXmcApplication : public CHalvarexApplication {
public:
    // The firmware version of the simulated XMC board.
    static constexpr std::uint16_t kVersionMajor = 5;
    static constexpr std::uint16_t kVersionMinor = 2;

    explicit CXmcApplication(ISimObserver* observer) : CHalvarexApplication(observer) {}
    ~CXmcApplication() override;

    std::unique_ptr<CMsgThread> CreateControl() override;
    bool Init() override;
};

} // namespace sim
