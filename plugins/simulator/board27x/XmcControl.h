#pragma once
// The control module of the XMC simulator: the FPGA modules through the
// module container, the XMC board record, the link commands forwarded to
// the analyzer and the fan regulated from the sampled FPGA temperature.

#include "plugins/framework/BaseControl.h"

#include "comm/HwInfo.h"

#include <memory>

namespace sim {

class CXmcModuleContainer;

// The fan controller; setting it has no effect on the simulated board.
class CXmcFan {
public:
    void Set(std::int32_t value) { value_ = value; }
    std::int32_t Value() const { return value_; }

private:
    std::int32_t value_ = 0;
};

// The fan state (one per board): value, valid and failed sample counts, turbo flag.
struct XmcFanState {
    std::int32_t value = 60;
    std::int32_t validCount = 0;
    std::int32_t failedCount = 0;
    bool turbo = false;
};

class CXmcControl : public CBaseControl {
public:
    CXmcControl(IMsgDispatcher* dispatcher, const BoardObjects& board);
    ~CXmcControl() override;

    const char* GetName() const override { return "XmcControlThread"; }
    bool Create() override;
    bool OnMessage(HostMessage* m) override;
    bool InitializeModules() override;
    void ShutdownModules() override;
    void OnSensorSample(bool ok, const SensorRecord* r) override;

    CXmcModuleContainer* Container() const { return modules_.get(); }
    const XmcFanState& Fan() const { return fanState_; }

    // The 1182-byte board record (HOST_CMD_BOARD_INFO).
    void BuildXmcBoardInfo(HwInfo_T* record) const;

protected:
    void ReloadFpgas() override;

private:
    void SendXmcBoardInfo();
    void RefreshLinkTexts();

    std::unique_ptr<CXmcModuleContainer> modules_;
    std::unique_ptr<CXmcFan> fan_;
    XmcFanState fanState_;
};

} // namespace sim
