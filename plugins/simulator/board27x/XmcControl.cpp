#include "plugins/simulator/board27x/XmcControl.h"

#include "plugins/simulator/board27x/XmcAmcAdapter.h"
#include "plugins/simulator/board27x/XmcModuleContainer.h"
#include "plugins/simulator/board27x/XmcSimulator.h"
#include "plugins/simulator/common/FactoryFlash.h"

#include "plugins/framework/BoardInfoRecord.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/SensorBus.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include <cstring>

namespace sim {

CXmcControl::CXmcControl(IMsgDispatcher* dispatcher, const BoardObjects& board) : CBaseControl(dispatcher, board) {}

CXmcControl::~CXmcControl()
{
    if (modules_)
        modules_->Shutdown();
}

bool CXmcControl::Create()
{
    if (!CBaseControl::Create())
        return false;
    fan_ = std::make_unique<CXmcFan>();
    return true;
}

void CXmcControl::ReloadFpgas() { Trace("Reloading FPGA...\n"); }

bool CXmcControl::InitializeModules()
{
    Trace("Initializing FPGA modules\n");
    LoadFactoryFlash(kProductXmc, 0, CXmcSimulator::kVersionMajor, CXmcSimulator::kVersionMinor);
    if (modules_ || CBoardState::Instance().SerialNumber(0) == 0)
        return true;
    modules_ = std::make_unique<CXmcModuleContainer>(Dispatcher());
    if (!modules_->Initialize())
        return false;
    for (int id : {2, 3, 4})
        if (!modules_->CreateModule(id) || !modules_->StartModule(id))
            return false;
    return true;
}

void CXmcControl::ShutdownModules()
{
    if (!modules_)
        return;
    Trace("Shutting down FPGA modules\n");
    // The modules' last messages to this thread would otherwise keep them
    // waiting while this thread waits for them.
    modules_->Shutdown([this](int id) { HandBackWaitingFrom(id); });
    modules_.reset();
    for (std::uint32_t unit = 0; unit < 4 && words_; ++unit)
        words_->UpdateUnitState(unit, 0);
}

void CXmcControl::BuildXmcBoardInfo(HwInfo_T* r) const
{
    BoardInfoSources sources;
    sources.platform = board_.platform;
    sources.fpga = nullptr;   // the five FPGA image identifiers are all 0
    sources.sensors = board_.sensors;
    sources.boardVariant = boardVariant_;
    BuildBoardInfo(r, sources);
    CBoardState& board = CBoardState::Instance();
    r->kind = kHwInfoKind;
    r->productType = 6;
    r->thirdEcoLetter = -1;
    r->thirdEcoNumber = 0xFFFFFFFF;
    r->switchBankA = r->switchBankB = 0;
    r->busType = 4;
    r->clockPeriodPs = 4000;
    r->linkWidth = board.LinkWidth();
    // The probe of global register 1 never answers here: no adapter, unless
    // the simulator's setting fits the AMC active adapter.
    r->adapterType = XmcAdapterType();
    std::memset(r->firmwareTime, 0, sizeof r->firmwareTime);
    std::strcpy(r->firmwareTime, "13:28:13");
    std::memset(r->reserved128, 0, sizeof r->reserved128);
    r->mainFpgaState = 1;
    r->carrierFpgaState = 1;
    r->carrierImageIdentity = 0;
    r->mainImageIdentity = modules_ && modules_->ModulesUp() ? 1 : 0;
    std::memset(r->pldTimeTags, 0, sizeof r->pldTimeTags);
    r->mainNvRegister = r->carrierNvRegister = r->thirdNvRegister = r->reserved1131 = 0;
    r->etc = 0;
    r->ec = 0;
    if (board_.sensors) {
        std::uint32_t word = 0;
        std::uint16_t cached = 0;
        if (board_.sensors->ReadElapsedTime(&word, &cached)) {
            r->etc = static_cast<std::int32_t>(word);
            r->ec = cached;
        }
    }
    std::memset(r->reserved1138, 0, sizeof r->reserved1138);
}

void CXmcControl::SendXmcBoardInfo()
{
    HwInfo_T record;
    BuildXmcBoardInfo(&record);
    Answer(HOST_CMD_BOARD_INFO, &record, sizeof record);
}

void CXmcControl::RefreshLinkTexts()
{
    RebuildScroll();
    RefreshTexts();
}

void CXmcControl::OnSensorSample(bool ok, const SensorRecord* r)
{
    XmcFanState& f = fanState_;
    if (!ok || !r) {
        if (++f.failedCount > 3) {
            f.value = 0;
            if (fan_)
                fan_->Set(f.value);
        }
        return;
    }
    f.failedCount = 0;
    if (!f.turbo && r->voltage[0] >= 1024 && (r->voltage[0] & (1u << 9))) {
        Trace("Turn on PXA27x Turbo bit\n");
        f.turbo = true;
    }
    const int temperature = r->temperatureD;
    if (++f.validCount >= 5) {
        f.validCount = 0;
        if (temperature >= 60) {
            if (f.value >= 10) {
                f.value -= 10;
                if (fan_)
                    fan_->Set(f.value);
                Trace("Increase fan speed (%d)\n", f.value);
            }
        } else if (temperature <= 57) {
            if (f.value <= 80) {
                f.value += 10;
                if (fan_)
                    fan_->Set(f.value);
                Trace("Decrease fan speed (%d)\n", f.value);
            }
        }
    }
    if (temperature >= 85)
        ShutdownModules();
}

bool CXmcControl::OnMessage(HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_REBOOT:
        RebootModules();
        SendXmcBoardInfo();
        return true;
    case HOST_CMD_GET_BOARD_INFO:
        SendXmcBoardInfo();
        return true;
    case HOST_CMD_CONTROL_42:
        SendCopySync(m, kModuleAnalyzer);
        return true;
    case HOST_CMD_CONTROL_43:
        SendCopySync(m, kModuleAnalyzer);
        RefreshLinkTexts();
        Answer(HOST_CMD_CONTROL_43, nullptr, 0);
        return true;
    case HOST_CMD_LINK_STATE:
        PostCopy(m, kModuleHostLink);
        RefreshLinkTexts();
        return true;
    default:
        return CBaseControl::OnMessage(m);
    }
}

} // namespace sim
