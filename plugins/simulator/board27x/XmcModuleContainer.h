#pragma once
// The XMC board's FPGA modules: the analyzer (2) with the two emulated
// analyzer FPGAs and the trace memory, the protocol checker (3) with its
// checker pair, and the statistics module (4) with the counter hardware of
// the two FPGAs; the two FPGA interrupt service threads and the modules'
// semaphore.

#include "plugins/framework/MsgThread.h"

#include "platform/Event.h"

#include <functional>
#include <memory>

namespace sim {

class CBatHW;
class CXmcFpga;
class CXmcFpgaIst;
class CXmcStatisticsHw;
class CXmcTraceMemory;
class IInterruptHandler;

class CXmcModuleContainer {
public:
    static constexpr int kFirstModule = 2;
    static constexpr int kLastModule = 4;

    explicit CXmcModuleContainer(IMsgDispatcher* dispatcher);
    ~CXmcModuleContainer();

    // The interrupt threads (FPGA id 1, then id 0) and the semaphore.
    bool Initialize();
    bool CreateModule(int id);
    bool StartModule(int id);
    // whileStopping runs on the stopping thread while a module ends.
    void StopModule(int id, const std::function<void(int id)>& whileStopping = {});
    void Shutdown(const std::function<void(int id)>& whileStopping = {});

    CMsgThread* Module(int id) const;
    bool ModulesUp() const { return Module(2) != nullptr; }
    CXmcFpga* Fpga(int id) const { return id == 0 ? fpga0_.get() : fpga1_.get(); }
    CXmcTraceMemory* TraceMemory() const { return traceMemory_.get(); }
    CBatHW* Checker() const { return checker_.get(); }
    CXmcStatisticsHw* StatisticsHardware() const { return statisticsHw_.get(); }

private:
    void RemoveModule(int id);
    void SetHandlers(int slot, IInterruptHandler* handler);

    IMsgDispatcher* dispatcher_;
    std::unique_ptr<CXmcFpgaIst> ist1_;
    std::unique_ptr<CXmcFpgaIst> ist0_;
    std::unique_ptr<plat::Semaphore> semaphore_;
    std::unique_ptr<CXmcFpga> fpga1_;
    std::unique_ptr<CXmcFpga> fpga0_;
    std::unique_ptr<CXmcTraceMemory> traceMemory_;
    std::unique_ptr<CBatHW> checker_;
    std::unique_ptr<CXmcStatisticsHw> statisticsHw_;
    std::unique_ptr<CMsgThread> modules_[kLastModule + 1];
};

} // namespace sim
