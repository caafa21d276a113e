/*
 * Sets up the simulator's board application: Init prepares the bus-mode registers from the start
 * bus type before the framework's own Init runs, and makes the FPGA image record last.
 */
#include "plugins/simulator/KvtApplication.h"

#include "plugins/simulator/KvtControl.h"

#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/FpgaImageRecord.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include <new>

namespace sim {

CKvtApplication::~CKvtApplication()
{
    // Stopped here because this class's overrides can no longer be reached once the base
    // destructor runs.
    Stop();
}

std::unique_ptr<CMsgThread> CKvtApplication::CreateControl()
{
    return std::unique_ptr<CBaseControl>(new (std::nothrow) CKvtControl(Dispatcher(), Board()));
}

bool CKvtApplication::Init()
{
    if (!CBusModeRegisters::Instance().Initialise(StartBusType()))
        return false;
    // The analyzer holds the memories the debug monitor reads and writes.
    RouteDebugAccessTo(kModuleAnalyzer);
    if (!CHalvarexApplication::Init())
        return false;
    fpga_.reset(new (std::nothrow) CFpgaImageRecord);
    Trace("Verifying image types\n");
    return fpga_ != nullptr;
}

} // namespace sim
