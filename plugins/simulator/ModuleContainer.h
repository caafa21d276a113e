#pragma once
// The board's FPGA modules: analyzer (2), protocol checker (3) and
// statistics (4) with their data objects, the analyzer FPGA's interrupt
// thread, the shared hardware access object and the modules' semaphore.
// Modules are made by the factory of their id; an id without a factory is
// left out.

#include "plugins/simulator/common/ModuleData.h"

#include "plugins/framework/AnaFpgaIst.h"
#include "plugins/framework/MsgThread.h"

#include "platform/Event.h"

#include <functional>
#include <memory>
#include <vector>

namespace sim {

// Stateless hardware access of the simulated FPGAs.
class CHardwareAccess {};

// What a module needs besides its dispatcher.
struct ModuleContext {
    IMsgDispatcher* dispatcher = nullptr;
    CHardwareAccess* access = nullptr;
    plat::Semaphore* semaphore = nullptr;
};

struct ModuleParts {
    std::unique_ptr<CModuleData> data;
    std::unique_ptr<CMsgThread> module;
    IInterruptHandler* interruptHandler = nullptr;   // registered under the id's sources
};

using ModuleFactory = std::function<ModuleParts(int id, const ModuleContext& context)>;

// The board's own modules: the analyzer (2), the protocol checker (3) and
// the statistics module (4) with their simulated hardware.
ModuleFactory DefaultModuleFactory(int id);

class CModuleContainer {
public:
    static constexpr int kFirstModule = 2;
    static constexpr int kLastModule = 4;

    CModuleContainer(IMsgDispatcher* dispatcher, int boardKind);
    ~CModuleContainer();

    // The factory of a module id (2 to 4); an empty factory leaves the module out.
    static void SetFactory(int id, ModuleFactory factory);

    bool Initialize();
    // Creates and starts modules 2, 3 and 4; stops at the first failure.
    bool CreateModules();
    // whileStopping runs on the stopping thread while a module ends (it hands
    // back what the module sent to that thread, which the module waits for).
    void Shutdown(const std::function<void(int id)>& whileStopping = {});

    CMsgThread* Module(int id) const;
    CModuleData* Data(int id) const;
    CAnaFpgaIst* InterruptThread() const { return ist_.get(); }

private:
    struct Slot {
        ModuleParts parts;
    };
    bool CreateModule(int id);
    void StopModule(int id, const std::function<void(int id)>& whileStopping = {});
    static std::vector<int> SourcesOf(int id);

    IMsgDispatcher* dispatcher_;
    int boardKind_;
    std::unique_ptr<CAnaFpgaIst> ist_;
    std::unique_ptr<CHardwareAccess> access_;
    std::unique_ptr<plat::Semaphore> semaphore_;
    Slot slots_[kLastModule + 1];
};

} // namespace sim
