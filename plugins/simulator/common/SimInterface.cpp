#include "plugins/simulator/common/SimInterface.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/Display.h"
#include "plugins/framework/HalvarexApplication.h"
#include "plugins/framework/LinkAccess.h"
#include "plugins/framework/StartParameters.h"

#include "platform/Log.h"

#include <atomic>
#include <new>

namespace sim {
namespace {
// One simulated board per library (each plug-in links its own copy).
std::atomic<bool> g_simBoardRunning{false};

} // namespace

CSimInterface::CSimInterface(ISimObserver* observer, std::uint16_t versionMajor, std::uint16_t versionMinor)
    : observer_(observer), version_{versionMajor, versionMinor}
{
}

CSimInterface::~CSimInterface()
{
    // A derived object is gone by now: its Stop ran in its own destructor.
    Stop();
}

std::int32_t CSimInterface::Start(std::int32_t busType, const char* analyzerFolder, const char* checkerFolder,
                                  const char* statisticsFolder, std::int32_t useMacSerial, std::int32_t* serialOut)
{
    if (serialOut)
        *serialOut = 0;
    if (!serialOut || application_ || !analyzerFolder || !checkerFolder || !statisticsFolder)
        return 0;
    bool expected = false;
    if (!g_simBoardRunning.compare_exchange_strong(expected, true)) {
        plat::Log(plat::LogLevel::Warning, "Simulator start refused: a simulated board already runs in this process");
        return 0;
    }
    // The running modules read these; they change only when no board runs.
    SetStartParameters(BoardBusType(busType), useMacSerial != 0, analyzerFolder, checkerFolder, statisticsFolder);
    CBoardState::Instance().Reset();
    CDisplay::Instance().Reset();
    SetLinkStartError({});
    if (!MakeLinkKey()) {
        SetLinkStartError("no random numbers for the link key");
        g_simBoardRunning.store(false);
        return 0;
    }

    application_ = CreateApplication(observer_);
    if (application_ && application_->Init() && application_->Start() && application_->Run()) {
        *serialOut = static_cast<std::int32_t>(CBoardState::Instance().SerialNumber(0));
        return 1;
    }
    application_.reset();
    ForgetLinkKey();
    g_simBoardRunning.store(false);
    return 0;
}

std::int32_t CSimInterface::Stop()
{
    if (application_) {
        application_->Stop();
        application_.reset();
        ForgetLinkKey();
        g_simBoardRunning.store(false);
    }
    return 1;
}

std::int32_t CSimInterface::GetLinkKey(std::uint8_t* key, std::uint32_t size)
{
    return application_ ? static_cast<std::int32_t>(CopyLinkKey(key, size)) : 0;
}

std::int32_t CSimInterface::GetStartError(char* text, std::uint32_t size)
{
    return static_cast<std::int32_t>(CopyLinkStartError(text, size));
}

std::int32_t CSimInterface::GetInfo(std::uint16_t version[2], std::int32_t* kind)
{
    if (version) {
        version[0] = version_[0];
        version[1] = version_[1];
    }
    if (kind)
        *kind = kKind;
    return 1;
}

} // namespace sim
