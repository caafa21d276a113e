#include "plugins/framework/LogControl.h"

#include "platform/Waitable.h"

namespace sim {

int CLogControl::Run()
{
    stop_.Wait(plat::kInfinite);
    return 0;
}

bool CLogControl::Stop(int ms)
{
    stop_.Set();
    return CAbstractThread::Stop(ms);
}

} // namespace sim
