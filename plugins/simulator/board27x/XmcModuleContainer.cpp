#include "plugins/simulator/board27x/XmcModuleContainer.h"

#include "plugins/simulator/board27x/XmcAnalyzer.h"
#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/board27x/XmcFpgaIst.h"
#include "plugins/simulator/board27x/XmcStatisticsHw.h"
#include "plugins/simulator/board27x/XmcTraceMemory.h"
#include "plugins/simulator/common/Bat.h"
#include "plugins/simulator/common/BatHW.h"
#include "plugins/simulator/common/Statistics.h"
#include "plugins/simulator/xmc/XmcSimPath.h"

#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include <exception>

namespace sim {

CXmcModuleContainer::CXmcModuleContainer(IMsgDispatcher* dispatcher) : dispatcher_(dispatcher) {}

CXmcModuleContainer::~CXmcModuleContainer() { Shutdown(); }

bool CXmcModuleContainer::Initialize()
{
    bool ok = false;
    try {
        ist1_ = std::make_unique<CXmcFpgaIst>(1, 2);
        ist0_ = std::make_unique<CXmcFpgaIst>(0, 3);
        ok = ist1_->Create() && ist1_->Start() && ist0_->Create() && ist0_->Start();
        if (ok)
            semaphore_ = std::make_unique<plat::Semaphore>(0u, 2147483647u);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        Trace("CXmcModuleContainer::Initialize - Some modules failed to initialize\n");
    return ok;
}

void CXmcModuleContainer::SetHandlers(int slot, IInterruptHandler* handler)
{
    if (ist1_)
        ist1_->SetHandler(slot, handler);
    if (ist0_)
        ist0_->SetHandler(slot, handler);
}

bool CXmcModuleContainer::CreateModule(int id)
{
    if (id < kFirstModule || id > kLastModule || modules_[id])
        return false;
    bool ok = false;
    IInterruptHandler* handler = nullptr;
    try {
        if (id == 2) {
            fpga1_ = std::make_unique<CXmcFpga>(1);
            fpga0_ = std::make_unique<CXmcFpga>(0);
            traceMemory_ = std::make_unique<CXmcTraceMemory>(fpga1_.get(), fpga0_.get());
            if (traceMemory_->Create()) {
                auto module = std::make_unique<CXmcAnalyzer>(dispatcher_, fpga1_.get(), fpga0_.get(),
                                                             traceMemory_.get());
                handler = module.get();
                modules_[id] = std::move(module);
            }
        } else if (id == 3 && fpga0_ && fpga1_) {
            checker_ = std::make_unique<CBatHW>();
            checker_->Load(CheckerFolder(), 4, &XmcResolveSimPath);
            auto module = std::make_unique<CBat>(dispatcher_, checker_.get(), semaphore_.get());
            handler = module.get();
            modules_[id] = std::move(module);
        } else if (id == 4 && fpga0_ && fpga1_) {
            statisticsHw_ = std::make_unique<CXmcStatisticsHw>(fpga1_.get(), fpga0_.get());
            auto module = std::make_unique<CStatistics>(dispatcher_, statisticsHw_.get(), semaphore_.get());
            handler = module.get();
            modules_[id] = std::move(module);
        }
        ok = modules_[id] && modules_[id]->Create();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        Trace("CXmcModuleContainer::CreateModule - Failed to create module %d\n", id);
        RemoveModule(id);
        if (id == 2) {
            fpga1_.reset();
            fpga0_.reset();
        }
        return false;
    }
    SetHandlers(id - 2, handler);
    return true;
}

bool CXmcModuleContainer::StartModule(int id)
{
    if (id < kFirstModule || id > kLastModule || !modules_[id])
        return false;
    if (!modules_[id]->Start()) {
        Trace("CXmcModuleContainer::CreateModule - Failed to start module %d\n", id);
        StopModule(id);
        return false;
    }
    return true;
}

void CXmcModuleContainer::RemoveModule(int id)
{
    SetHandlers(id - 2, nullptr);
    if (modules_[id])
        DestroyThread(modules_[id], 0);
    if (id == 2)
        traceMemory_.reset();
    else if (id == 3)
        checker_.reset();
    else if (id == 4)
        statisticsHw_.reset();
}

void CXmcModuleContainer::StopModule(int id, const std::function<void(int id)>& whileStopping)
{
    if (id < kFirstModule || id > kLastModule)
        return;
    if (modules_[id]) {
        modules_[id]->PostThread(WM_QUIT);
        int waitMs = 3000;
        if (whileStopping) {
            for (; waitMs > 0; waitMs -= 20) {
                whileStopping(id);
                if (modules_[id]->WaitEnded(20))
                    break;
            }
        }
        SetHandlers(id - 2, nullptr);
        DestroyThread(modules_[id], waitMs > 0 ? waitMs : 0);
    }
    RemoveModule(id);
}

void CXmcModuleContainer::Shutdown(const std::function<void(int id)>& whileStopping)
{
    for (int id = kFirstModule; id <= kLastModule; ++id)
        StopModule(id, whileStopping);
    fpga1_.reset();
    fpga0_.reset();
    if (ist1_)
        DestroyThread(ist1_, 100);
    if (ist0_)
        DestroyThread(ist0_, 100);
    semaphore_.reset();
}

CMsgThread* CXmcModuleContainer::Module(int id) const
{
    return (id >= kFirstModule && id <= kLastModule) ? modules_[id].get() : nullptr;
}

} // namespace sim
