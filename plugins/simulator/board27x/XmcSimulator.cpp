#include "plugins/simulator/board27x/XmcSimulator.h"

#include "plugins/simulator/board27x/XmcApplication.h"

#include <new>

namespace sim {

CXmcApplication* CXmcSimulator::Application() const { return static_cast<CXmcApplication*>(BaseApplication()); }

std::unique_ptr<CHalvarexApplication> CXmcSimulator::CreateApplication(ISimObserver* observer)
{
    return std::unique_ptr<CHalvarexApplication>(new (std::nothrow) CXmcApplication(observer));
}

} // namespace sim
