/*
 * Creates, starts and stops the board's modules and connects them to the interrupt thread.
 * Initialize must come first, because it makes the hardware access and the semaphore that each
 * factory receives as plain pointers. CreateModules then fills one slot per module from a factory
 * table shared by all containers. Shutdown stops the modules before it releases those shared
 * objects.
 */
#include "plugins/simulator/ModuleContainer.h"

#include "plugins/framework/ThreadQueue.h"
#include "plugins/framework/Trace.h"

#include <exception>
#include <mutex>

namespace sim {
namespace {

std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}

// Built on first use; callers hold FactoryLock while they touch the table. Entries 0 and 1 have no
// default factory.
ModuleFactory* Factories()
{
    static ModuleFactory factories[CModuleContainer::kLastModule + 1] = {
        nullptr, nullptr, DefaultModuleFactory(2), DefaultModuleFactory(3), DefaultModuleFactory(4)};
    return factories;
}

} // namespace

CModuleContainer::CModuleContainer(IMsgDispatcher* dispatcher, int boardKind)
    : dispatcher_(dispatcher), boardKind_(boardKind)
{
}

CModuleContainer::~CModuleContainer() { Shutdown(); }

// Affects modules created afterwards, in any container; those already running stay as they are.
// Ids out of range are ignored.
void CModuleContainer::SetFactory(int id, ModuleFactory factory)
{
    if (id < kFirstModule || id > kLastModule)
        return;
    std::lock_guard<std::mutex> lock(FactoryLock());
    Factories()[id] = std::move(factory);
}

std::vector<int> CModuleContainer::SourcesOf(int id)
{
    switch (id) {
    case 2: return {0, 3};
    case 3: return {1};
    case 4: return {2};
    default: return {};
    }
}

bool CModuleContainer::Initialize()
{
    bool ok = false;
    // An exception while these parts are made becomes a false result; parts already made stay
    // until Shutdown.
    try {
        ist_ = std::make_unique<CAnaFpgaIst>(boardKind_);
        access_ = std::make_unique<CHardwareAccess>();
        ok = ist_->Create() && ist_->Start();
        if (ok)
            semaphore_ = std::make_unique<plat::Semaphore>(0u, 2147483647u);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        Trace("CModuleContainer::Initialize - Some modules failed to initialize\n");
    return ok;
}

bool CModuleContainer::CreateModules()
{
    for (int id = kFirstModule; id <= kLastModule; ++id)
        if (!CreateModule(id))
            return false;
    return true;
}

bool CModuleContainer::CreateModule(int id)
{
    ModuleFactory factory;
    {
        // Only the copy is made under the lock. The factory runs outside it, so it may call
        // SetFactory itself without a deadlock.
        std::lock_guard<std::mutex> lock(FactoryLock());
        factory = Factories()[id];
    }
    if (!factory)
        return true;   // this board has no such module yet
    ModuleParts parts = factory(id, ModuleContext{dispatcher_, access_.get(), semaphore_.get()});
    if (!parts.module || !parts.module->Create()) {
        Trace("CModuleContainer::CreateModule - Failed to create module %d\n", id);
        return false;
    }
    // Handlers are set before Start while the interrupt thread already runs, so a module must be
    // ready for interrupts once Create has succeeded.
    if (parts.interruptHandler && ist_)
        for (int source : SourcesOf(id))
            ist_->SetHandler(source, parts.interruptHandler);
    // The slot is filled before Start so that StopModule can undo a failed start.
    slots_[id].parts = std::move(parts);
    if (!slots_[id].parts.module->Start()) {
        Trace("CModuleContainer::CreateModule - Failed to start module %d\n", id);
        StopModule(id);
        return false;
    }
    return true;
}

void CModuleContainer::StopModule(int id, const std::function<void(int id)>& whileStopping)
{
    ModuleParts& parts = slots_[id].parts;
    if (parts.module) {
        parts.module->PostThread(WM_QUIT);
        int waitMs = 3000;
        if (whileStopping) {
            // The 3000 ms are spent in steps of 20, with the callback run before each wait. A
            // module that ends in the third round leaves 2960 for DestroyThread; one that never
            // ends leaves 0.
            for (; waitMs > 0; waitMs -= 20) {
                whileStopping(id);
                if (parts.module->WaitEnded(20))
                    break;
            }
        }
        DestroyThread(parts.module, waitMs > 0 ? waitMs : 0);
    }
    if (ist_)
        for (int source : SourcesOf(id))
            ist_->ClearHandler(source);
    parts.interruptHandler = nullptr;
    parts.data.reset();
}

void CModuleContainer::Shutdown(const std::function<void(int id)>& whileStopping)
{
    for (int id = kFirstModule; id <= kLastModule; ++id)
        StopModule(id, whileStopping);
    if (ist_)
        DestroyThread(ist_, 100);
    // Released last, since the modules hold plain pointers to both.
    access_.reset();
    semaphore_.reset();
}

CMsgThread* CModuleContainer::Module(int id) const
{
    // Null also stands for a slot whose module was not created, so callers must check even for
    // valid ids.
    return (id >= kFirstModule && id <= kLastModule) ? slots_[id].parts.module.get() : nullptr;
}

CModuleData* CModuleContainer::Data(int id) const
{
    return (id >= kFirstModule && id <= kLastModule) ? slots_[id].parts.data.get() : nullptr;
}

} // namespace sim
