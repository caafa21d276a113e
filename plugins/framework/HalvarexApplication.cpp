#include "plugins/framework/HalvarexApplication.h"

#include "plugins/framework/BaseControl.h"
#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/Display.h"
#include "plugins/framework/FpgaImageRecord.h"
#include "plugins/framework/LogControl.h"
#include "plugins/framework/PortOverrides.h"
#include "plugins/framework/SensorBus.h"

#include "comm/DeviceCommands.h"

#include <new>

namespace sim {

CHalvarexApplication::CHalvarexApplication(ISimObserver* observer) : CBaseApplication(observer) {}

CHalvarexApplication::~CHalvarexApplication()
{
    // The modules use the board objects: stop them before those go, and keep
    // them when a module thread was left running.
    Stop();
    if (LeftThreadsRunning()) {
        (void)fpga_.release();
        (void)logControl_.release();
        (void)platform_.release();
        (void)sensors_.release();
        return;
    }
    fpga_.reset();
    if (logControl_)
        DestroyThread(logControl_, 50);
    CBoardState::Instance().DetachPlatform();
    platform_.reset();
    sensors_.reset();
}

BoardObjects CHalvarexApplication::Board() const
{
    return BoardObjects{platform_.get(), fpga_.get(), sensors_.get()};
}

bool CHalvarexApplication::Init()
{
    if (!CBaseApplication::Init())
        return false;
    platform_.reset(new (std::nothrow) CBoardPlatform);
    sensors_.reset(new (std::nothrow) CSensorBus);
    if (!platform_ || !sensors_ || !platform_->Initialise() || !sensors_->Initialise())
        return false;
    CBoardState& board = CBoardState::Instance();
    if (!board.Initialise(platform_.get()))
        return false;
    ParameterBlock block{};
    std::uint16_t port = kDefaultTcpPort;
    if (platform_->ReadParameterBlock(block.data())) {
        const std::uint32_t stored = qb::comm::ReadBe32(block.data() + kParamTcpPort);
        if (stored >= 1 && stored <= 65535)
            port = static_cast<std::uint16_t>(stored);
    }
    board.SetPort(PortFromEnvironment(kTcpPortVariable, port));
    LoadWaitPercent();
    CDisplay::Instance().Show("INIT", DisplayMode::Passing);
    return true;
}

bool CHalvarexApplication::Start()
{
    logControl_.reset(new (std::nothrow) CLogControl);
    if (logControl_ && !logControl_->Create())
        logControl_.reset();   // not fatal: the board runs without it
    return CBaseApplication::Start();
}

bool CHalvarexApplication::Run()
{
    if (logControl_ && !logControl_->Start())
        logControl_.reset();
    if (!CBaseApplication::Run())
        return false;
    if (logControl_ && control_)
        logControl_->SetControlThreadId(control_->ThreadId());
    return true;
}

} // namespace sim
