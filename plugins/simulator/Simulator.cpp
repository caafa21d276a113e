#include "plugins/simulator/Simulator.h"

#include "plugins/simulator/KvtApplication.h"

#include <new>

namespace sim {

CKvtApplication* CSimulator::Application() const { return static_cast<CKvtApplication*>(BaseApplication()); }

std::unique_ptr<CHalvarexApplication> CSimulator::CreateApplication(ISimObserver* observer)
{
    return std::unique_ptr<CHalvarexApplication>(new (std::nothrow) CKvtApplication(observer));
}

} // namespace sim
