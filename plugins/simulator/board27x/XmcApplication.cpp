#include "plugins/simulator/board27x/XmcApplication.h"

#include "plugins/simulator/board27x/XmcAmcAdapter.h"
#include "plugins/simulator/board27x/XmcControl.h"
#include "plugins/simulator/board27x/XmcGlobalRegisters.h"

#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/FpgaImageRecord.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/Trace.h"

#include <new>

namespace sim {

CXmcApplication::~CXmcApplication()
{
    Stop();
    CXmcGlobalRegisters::Instance().Reset();
}

std::unique_ptr<CMsgThread> CXmcApplication::CreateControl()
{
    return std::unique_ptr<CBaseControl>(new (std::nothrow) CXmcControl(Dispatcher(), Board()));
}

bool CXmcApplication::Init()
{
    CXmcGlobalRegisters::Instance().Reset();
    ReadAmcAdapterSetting();
    // The analyzer's FPGAs hold the debug windows.
    RouteDebugAccessTo(kModuleAnalyzer);
    CBoardPlatform::SetFirmwareVersion(kVersionMajor, kVersionMinor);
    if (!CHalvarexApplication::Init())
        return false;
    // The core voltage regulator of the simulated board needs no adjustment.
    fpga_.reset(new (std::nothrow) CFpgaImageRecord);
    Trace("Verifying image types\n");
    return fpga_ != nullptr;
}

} // namespace sim
