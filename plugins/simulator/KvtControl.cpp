/*
 * Builds and takes down the board's modules and carries out the host's control commands. Start-up
 * makes the module container first and the carrier control second, and shutdown goes the other way
 * round. While the board's serial number is 0 neither is made, yet start-up still succeeds, so
 * other methods must expect null pointers. Commands without a case of their own go on to
 * CBaseControl.
 */
#include "plugins/simulator/KvtControl.h"

#include "plugins/simulator/CarrierControl.h"
#include "plugins/simulator/ModuleContainer.h"
#include "plugins/simulator/Simulator.h"
#include "plugins/simulator/common/FactoryFlash.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

namespace sim {

CKvtControl::CKvtControl(IMsgDispatcher* dispatcher, const BoardObjects& board) : CBaseControl(dispatcher, board) {}

// Defined in this file because the unique_ptr members need the complete types, which the header
// only declares.
CKvtControl::~CKvtControl()
{
    ShutdownCarrier();
    if (container_)
        container_->Shutdown();
}

std::int32_t CKvtControl::CarrierKind() const
{
    return carrier_ ? carrier_->ReportedCarrierKind() : 0;
}

bool CKvtControl::InitializeCarrier()
{
    // An existing carrier or a serial number of 0 counts as success, so true does not mean that
    // carrier_ is set.
    if (carrier_ || CBoardState::Instance().SerialNumber(0) == 0)
        return true;
    auto carrier = std::make_unique<CCarrierControl>(Dispatcher());
    // Counts attempts, including those that fail to start below.
    carriersMade_.fetch_add(1);
    if (!carrier->Create() || !carrier->Start()) {
        Trace("Failed to create carrier control thread!\n");
        carrier->PostThread(WM_QUIT);
        carrier->Stop(3000);
        return false;
    }
    // Stored only after it has started, so a failure leaves carrier_ null and a later call can try
    // again.
    carrier_ = std::move(carrier);
    return true;
}

void CKvtControl::ShutdownCarrier()
{
    if (!carrier_)
        return;
    carrier_->PostThread(WM_QUIT);
    // What the carrier sent to this thread goes back while it ends: it
    // waits for its messages before it leaves.
    for (int i = 0; i < 200 && !carrier_->WaitEnded(50); ++i)
        HandBackWaitingFrom(kModuleCarrier);
    DestroyThread(carrier_, 3000);
}

std::int32_t CKvtControl::AnalyzerVariant() const
{
    // Without the analyzer module's data the variant is 0; otherwise bus type 3 gives 2 and the
    // rest give 1.
    if (!container_ || !container_->Data(kModuleAnalyzer))
        return 0;
    return StartBusType() == 3 ? 2 : 1;
}

bool CKvtControl::InitializeContainer()
{
    if (container_)
        return true;
    Trace("Initializing SAM modules\n");
    if (CBoardState::Instance().SerialNumber(0) == 0)
        return true;
    auto container = std::make_unique<CModuleContainer>(Dispatcher(), CBoardState::Instance().BoardKind());
    const bool initialised = container->Initialize();
    // Kept even when initialisation failed, so that container_ owns whatever was already started
    // and ShutdownModules can stop it.
    container_ = std::move(container);
    return initialised && container_->CreateModules();
}

bool CKvtControl::InitializeModules()
{
    Trace("Initializing FPGA modules\n");
    // A stop asked while the board starts ends the start-up here: the stop
    // would otherwise wait until every module is built (the carrier's clock
    // settle wait and the exerciser's memory among them), only to take them
    // down again.
    if (QuitPosted())
        return true;
    if (!InitializeContainer())
        return false;
    if (QuitPosted())
        return true;
    // The carrier control measures the bus clock and runs the exerciser.
    if (!InitializeCarrier())
        return false;
    CBoardState& board = CBoardState::Instance();
    LoadFactoryFlash(board.BoardKind(), board.BusModeFlags(), CSimulator::kVersionMajor, CSimulator::kVersionMinor);
    return true;
}

void CKvtControl::ShutdownModules()
{
    Trace("Shutting down FPGA modules\n");
    ShutdownCarrier();
    if (container_) {
        // The modules' last messages to this thread would otherwise keep them
        // waiting while this thread waits for them.
        container_->Shutdown([this](int id) { HandBackWaitingFrom(id); });
        // InitializeContainer returns early while container_ is set, so it must be dropped here
        // for the next start to build new modules.
        container_.reset();
    }
    for (std::uint32_t unit = 0; unit < 4; ++unit)
        words_->UpdateUnitState(unit, 0);
}

void CKvtControl::ReloadFpgas()
{
    Trace("Reloading FPGA %d\n", 0);
    Trace("Reloading FPGA %d\n", 1);
}

bool CKvtControl::OnMessage(HostMessage* m)
{
    CBusModeRegisters& registers = CBusModeRegisters::Instance();
    const int boardKind = CBoardState::Instance().BoardKind();
    switch (m->command) {
    case HOST_CMD_REBOOT:
        RebootModules();
        SendBoardInfo();
        return true;
    case HOST_CMD_GET_BOARD_INFO:
        SendBoardInfo();
        return true;
    case HOST_CMD_MODULE_STATUS:
        PostCopy(m, kModuleHostLink);
        RebuildScroll();
        RefreshTexts();
        return true;
    case HOST_CMD_CONTROL_28:
        // The carrier gets its copy before the answer goes out from here. HOST_CMD_CONTROL_32
        // below is only passed on and not answered in this method.
        SendCopySync(m, kModuleCarrier);
        Answer(HOST_CMD_CONTROL_28, nullptr, 0);
        return true;
    case HOST_CMD_CONTROL_30:
        // A payload below 8 bytes sets no mode and skips the answer, but the message still counts
        // as handled.
        if (PayloadAtLeast(m, 8)) {
            registers.SetBusMode(PayloadWord(m, 0));
            // Board kind 5 takes the second word as well, as a separate bus mode; other kinds
            // ignore it.
            if (boardKind == 5)
                registers.SetBusMode(PayloadWord(m, 1), true);
            Answer(HOST_CMD_CONTROL_30, nullptr, 0);
        }
        return true;
    case HOST_CMD_CONTROL_32:
        PostCopy(m, kModuleCarrier);
        return true;
    case HOST_CMD_CONTROL_34:
        if (PayloadAtLeast(m, 8)) {
            registers.SetCarrierSelection(PayloadWord(m, 0), PayloadWord(m, 1));
            Answer(HOST_CMD_CONTROL_34, nullptr, 0);
        }
        return true;
    case HOST_CMD_CONTROL_35:
        if (PayloadAtLeast(m, 4)) {
            // Other board kinds change nothing but still get the answer.
            if (boardKind == 5) {
                const std::uint8_t value = registers.Register(1, 1);
                // Replaces bit 0 alone and keeps the other seven: a register of 0x06 becomes 0x07
                // for any nonzero word and stays 0x06 for zero.
                registers.SetRegister(1, 1,
                                      static_cast<std::uint8_t>((value & ~1u) | (PayloadWord(m, 0) ? 1u : 0u)));
            }
            Answer(HOST_CMD_CONTROL_35, nullptr, 0);
        }
        return true;
    case HOST_CMD_BUS_RESET:
        PostCopy(m, kModuleHostLink);
        // A nonzero first word also builds the container if there is none, as after a start with
        // serial number 0, before the display is refreshed.
        if (PayloadWord(m, 0) != 0) {
            if (!container_)
                InitializeContainer();
            RebuildScroll();
            RefreshTexts();
        }
        return true;
    default:
        return CBaseControl::OnMessage(m);
    }
}

} // namespace sim
