#include "plugins/framework/BaseApplication.h"

#include "plugins/framework/MsgThread.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/ComThread.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/PortOverrides.h"
#include "plugins/framework/UdpThread.h"

#include "plugins/framework/ThreadQueue.h"

#include "platform/Log.h"

#include <new>

namespace sim {

CBaseApplication::CBaseApplication(ISimObserver* observer) : observer_(observer) {}

CBaseApplication::~CBaseApplication()
{
    Stop();
    if (leftRunning_) {
        // A module thread still runs on these: never free them under it.
        plat::Log(plat::LogLevel::Error, "Board modules left running at the stop; their dispatcher is kept");
        (void)dispatcher_.release();
        (void)heap_.release();
        return;
    }
    dispatcher_.reset();
    heap_.reset();
}

bool CBaseApplication::Init()
{
    heap_.reset(new (std::nothrow) CMessageHeap(CMessageHeap::kDefaultSize));
    if (!heap_)
        return false;
    dispatcher_.reset(new (std::nothrow) CMsgDispatcher);
    return dispatcher_ != nullptr;
}

bool CBaseApplication::Start()
{
    control_ = CreateControl();
    if (!control_ || !control_->Create())
        return false;
    link_ = std::make_unique<CComThread>(dispatcher_.get(), observer_, CBoardState::Instance().Port());
    if (!link_->Create())
        return false;
    const std::uint32_t serial = CBoardState::Instance().SerialNumber(0);
    if (serial == 1 || serial == 2)
        return true;   // no adapter serial: no discovery responder
    udp_ = std::make_unique<CUdpThread>(PortFromEnvironment(kDiscoveryPortVariable, CUdpThread::kRequestPort),
                                        PortFromEnvironment(kDiscoveryAnswerPortVariable, CUdpThread::kAnswerPort));
    return udp_->Create();
}

bool CBaseApplication::Run()
{
    if (!control_ || !control_->Start())
        return false;
    if (!link_ || !link_->Start())
        return false;
    if (udp_ && !udp_->Start())
        return false;
    return true;
}

bool CBaseApplication::Stop()
{
    // Every module is asked to end before any is waited for, so that none
    // waits in a read or write while another is joined.
    if (control_)
        control_->PostThread(WM_QUIT);
    if (link_)
        link_->RequestStop();
    if (udp_)
        udp_->CloseSockets();
    bool ended = DestroyThread(control_, kStopTimeoutMs);
    ended = DestroyThread(link_, kStopTimeoutMs) && ended;
    ended = DestroyThread(udp_, kStopTimeoutMs) && ended;
    if (!ended)
        leftRunning_ = true;
    return ended;
}

} // namespace sim
