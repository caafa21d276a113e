#include "plugins/simulator/Simulator.h"

#include "plugins/simulator/KvtApplication.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/Display.h"
#include "plugins/framework/StartParameters.h"

#include "platform/Log.h"

#include <atomic>
#include <new>

namespace sim {
namespace {
// One simulated board per process.
std::atomic<bool> g_boardRunning{false};
} // namespace

CSimulator::CSimulator(ISimObserver* observer) : observer_(observer) {}

CSimulator::~CSimulator()
{
    Stop();
}

std::int32_t CSimulator::Start(std::int32_t busType, const char* analyzerFolder, const char* checkerFolder,
                               const char* statisticsFolder, std::int32_t useMacSerial, std::int32_t* serialOut)
{
    if (serialOut)
        *serialOut = 0;
    if (!serialOut || application_ || !analyzerFolder || !checkerFolder || !statisticsFolder)
        return 0;
    bool expected = false;
    if (!g_boardRunning.compare_exchange_strong(expected, true)) {
        plat::Log(plat::LogLevel::Warning, "Simulator start refused: a simulated board already runs in this process");
        return 0;
    }
    // The running modules read these; they change only when no board runs.
    SetStartParameters(busType, useMacSerial != 0, analyzerFolder, checkerFolder, statisticsFolder);
    CBoardState::Instance().Reset();
    CDisplay::Instance().Reset();

    application_.reset(new (std::nothrow) CKvtApplication(observer_));
    if (application_ && application_->Init() && application_->Start() && application_->Run()) {
        *serialOut = static_cast<std::int32_t>(CBoardState::Instance().SerialNumber(0));
        return 1;
    }
    application_.reset();
    g_boardRunning.store(false);
    return 0;
}

std::int32_t CSimulator::Stop()
{
    if (application_) {
        application_->Stop();
        application_.reset();
        g_boardRunning.store(false);
    }
    return 1;
}

std::int32_t CSimulator::GetInfo(std::uint16_t version[2], std::int32_t* kind)
{
    if (version) {
        version[0] = kVersionMajor;
        version[1] = kVersionMinor;
    }
    if (kind)
        *kind = kKind;
    return 1;
}

} // namespace sim
