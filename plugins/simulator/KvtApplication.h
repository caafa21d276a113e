#pragma once
// The board application of the PCI, PCI-X and VME simulator.

#include "plugins/framework/HalvarexApplication.h"

namespace sim {

class CKvtApplication : public CHalvarexApplication {
public:
    explicit CKvtApplication(ISimObserver* observer) : CHalvarexApplication(observer) {}
    ~CKvtApplication() override;

    std::unique_ptr<CMsgThread> CreateControl() override;
    bool Init() override;
};

} // namespace sim
