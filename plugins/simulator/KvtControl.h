#pragma once
// The control module of the PCI, PCI-X and VME simulator: the module
// container and the board's bus-mode and reboot commands.

#include "plugins/framework/BaseControl.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace sim {

class CCarrierControl;
class CModuleContainer;

class CKvtControl : public CBaseControl {
public:
    CKvtControl(IMsgDispatcher* dispatcher, const BoardObjects& board);
    ~CKvtControl() override;

    const char* GetName() const override { return "KvtControlThread"; }
    bool OnMessage(HostMessage* m) override;
    bool InitializeModules() override;
    void ShutdownModules() override;

    CModuleContainer* Container() const { return container_.get(); }
    CCarrierControl* Carrier() const { return carrier_.get(); }
    // Carrier controls made since the control was made (for tests).
    unsigned CarriersMade() const { return carriersMade_.load(); }

protected:
    std::int32_t CarrierKind() const override;
    std::int32_t AnalyzerVariant() const override;
    void ReloadFpgas() override;

private:
    bool InitializeContainer();
    bool InitializeCarrier();
    void ShutdownCarrier();

    std::unique_ptr<CModuleContainer> container_;
    std::unique_ptr<CCarrierControl> carrier_;
    std::atomic<unsigned> carriersMade_{0};
};

} // namespace sim
