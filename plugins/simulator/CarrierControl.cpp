/*
 * Runs the carrier's thread, which owns the exerciser module and the interrupt thread and matches
 * the exerciser to the carrier kind read from FPGA 1. Host commands that change the carrier, and
 * carrier interrupts, work through DetachExerciser and AttachExerciser; to replace an exerciser,
 * detach must come first, because attach keeps one that exists. OnInterrupt leaves the real work
 * to this thread by posting its bits, which CarrierEvent then handles. On family 1 boards a timer
 * that is set anew after each measurement follows the clock and reports changes of its period to
 * the control module.
 */
#include "plugins/simulator/CarrierControl.h"

#include "plugins/simulator/PciExerciser.h"
#include "plugins/simulator/VmeExerciser.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/Display.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"
#include "platform/Clock.h"

#include <new>

namespace sim {

namespace {

constexpr int kClockSettleMs = 250;
// The wait after a good measurement; after a failed one the shorter retry time applies.
constexpr int kClockValidMs = 4750;
constexpr int kClockRetryMs = 250;
constexpr int kResetTimerMs = 100;
// "At once": the queue's timers take at least 1 ms.
constexpr int kAtOnceMs = 1;

// Four register codes fix the carrier code by themselves; the others fall back to the configured
// bus type. Register 0x45 has low bits 5, which gives code 3 and so kind 5 in KindFromRegister.
int CarrierCode(std::uint8_t reg, int busType)
{
    switch (reg & 0x3F) {
    case 0: return 32;
    case 4: return 0;
    case 5: return 3;
    case 16: return 2;
    default: return busType == 1 ? 2 : busType == 2 ? 4 : busType == 3 ? 32 : 0;
    }
}

// Rounds to the nearest 100, halves upward: 7519 becomes 7500 and 7550 becomes 7600.
std::uint32_t RoundTo100(std::uint32_t ps) { return (ps + 50) / 100 * 100; }

} // namespace

std::int32_t CCarrierControl::KindFromRegister(std::uint8_t reg, int busType, bool fpgaPresent)
{
    if (!fpgaPresent)
        return 0;
    switch (CarrierCode(reg, busType)) {
    case 0: case 16: return 1;
    case 1: case 17: return 2;
    case 2: case 18: return 3;
    case 3: case 19: return 5;
    case 4: case 20: return 4;
    case 32: return 6;
    default: return 0;
    }
}

CCarrierControl::CCarrierControl(IMsgDispatcher* dispatcher) : CMsgThread(dispatcher, kModuleCarrier) {}

CCarrierControl::~CCarrierControl()
{
    Queue().KillTimer(kClockTimer);
    Queue().KillTimer(kResetTimer);
    // Has to happen while ist_ still exists, since detaching takes the exerciser's handlers off
    // it.
    DetachExerciser();
    if (ist_) {
        ist_->Stop(100);
        ist_.reset();
    }
    CBoardState::Instance().SetClockPeriod(0);
}

void CCarrierControl::TakeCarrierKind()
{
    const std::int32_t kind = KindFromRegister(CBusModeRegisters::Instance().Register(1, 0), StartBusType(),
                                               CBusModeRegisters::Instance().FpgaPresent(1));
    kind_.store(kind);
}

bool CCarrierControl::Create()
{
    if (!CMsgThread::Create() || !AttachToDispatcher())
        return false;
    const int boardKind = CBoardState::Instance().BoardKind();
    // Family 1 gets the PCI exerciser and the clock measurement; any other value gets the VME
    // exerciser and no clock timer.
    family_ = (boardKind >= 0 && boardKind <= 2) || boardKind == 5 ? 1 : boardKind == 3 ? 2 : 0;
    ist_.reset(new (std::nothrow) CExrFpgaIst());
    if (!ist_ || !ist_->Create() || !ist_->Start())
        return false;
    ist_->SetHandler(0, this);
    if (CBusModeRegisters::Instance().FpgaPresent(1)) {
        hw_.ResetLines(false);
        if (family_ == 1) {
            plat::SleepMs(kClockSettleMs);
            std::uint32_t period = 0;
            if (hw_.MeasureClock(&period)) {
                // The raw period is kept for later comparison, while the board is given the
                // rounded one.
                lastPeriod_ = period;
                CBoardState::Instance().SetClockPeriod(RoundTo100(period));
            }
        }
    }
    // Attaching fails without FPGA 1, and then Create fails as well.
    return AttachExerciser(true);
}

bool CCarrierControl::OnInit()
{
    if (family_ != 1)
        return true;
    return Queue().SetTimer(kClockTimer, kAtOnceMs);
}

// True means the carrier is in order, not that an exerciser runs: kinds outside 3 to 6 and bus
// mode 5 succeed without one. False means that FPGA 1 is absent or the exerciser could not be
// created or started.
bool CCarrierControl::AttachExerciser(bool initial)
{
    CBusModeRegisters& registers = CBusModeRegisters::Instance();
    if (!registers.FpgaPresent(1))
        return false;
    const std::uint8_t code = static_cast<std::uint8_t>(registers.Register(1, 0) & 0x3F);
    // Register codes 16 to 20 add bit 4 to the value: code 17 gives 0x11, code 5 gives 0x01.
    CBoardState::Instance().WriteBusModeFlags(0x11, 0x1 | ((code >= 16 && code <= 20) ? 0x10 : 0));
    TakeCarrierKind();
    const std::int32_t kind = kind_.load();
    const std::uint32_t busMode = CBoardState::Instance().BusMode();
    if (kind == 2)
        return true;
    if (kind >= 3 && kind <= 6) {
        if (!exerciser_ && busMode != 5) {
            if (family_ == 1) {
                exerciser_.reset(new (std::nothrow) CPciExerciser(Dispatcher(), busMode, kind, initial));
                exercisersMade_.fetch_add(1);
            } else {
                exerciser_.reset(new (std::nothrow) CVmeExerciser(Dispatcher(), busMode, kind));
                exercisersMade_.fetch_add(1);
            }
            if (!exerciser_ || !exerciser_->Create()) {
                Trace("Failed to create exerciser thread!\n");
                exerciser_.reset();
                reported_.store(0);
                return false;
            }
            exerciser_->RegisterInterruptHandlers(ist_.get());
            if (!exerciser_->Start()) {
                // Without this the interrupt thread would keep handlers of an exerciser that is
                // deleted on the next line.
                exerciser_->UnregisterInterruptHandlers(ist_.get());
                exerciser_.reset();
                reported_.store(0);
                return false;
            }
        }
        hw_.ResetLines(false);
        // In bus mode 5 no exerciser was made, so 0 is reported although the kind is 3 to 6.
        reported_.store(exerciser_ ? kind : 0);
        CDisplay::Instance().PulseIndicator();
        return true;
    }
    hw_.ResetLines(false);
    reported_.store(kind);
    return true;
}

// May be called again when no exerciser is left; it then only clears the registers, if FPGA 1 is
// present. Otherwise the handlers come off before the quit message, so that interrupts stop
// reaching a module that is ending.
void CCarrierControl::DetachExerciser()
{
    if (CBusModeRegisters::Instance().FpgaPresent(1))
        hw_.ClearRegisters();
    if (!exerciser_)
        return;
    exerciser_->UnregisterInterruptHandlers(ist_.get());
    exerciser_->PostThread(WM_QUIT);
    // The exerciser's replies to the host link are handed back to it while
    // it ends; a module stopped late is kept, never freed under its thread.
    DestroyThread(exerciser_, 3000);
    reported_.store(0);
    CDisplay::Instance().PulseIndicator();
}

// Mode 2 is a bus reset and leaves the exerciser running. Any other mode ends it, resets the
// carrier's registers and lines and attaches anew; mode 0 also passes the initial flag on to a PCI
// exerciser.
void CCarrierControl::Reconfigure(std::uint32_t mode)
{
    const int boardKind = CBoardState::Instance().BoardKind();
    if (mode == 2) {
        if (boardKind == 1 || boardKind == 5)
            Queue().SetTimer(kResetTimer, kResetTimerMs);
        else if (boardKind == 3)
            PostWords(kModuleExerciser, HOST_CMD_BUS_RESET, nullptr, 0);
        return;
    }
    DetachExerciser();
    if (mode == 0)
        Trace("Reloading FPGA %d\n", 1);
    hw_.ResetRegisters();
    hw_.ResetLines(false);
    if (AttachExerciser(mode == 0))
        PostWords(kModuleExerciser, HOST_CMD_EXER_GET_INFO, nullptr, 0);
    else
        SendError(4, 0);
}

bool CCarrierControl::OnMessage(HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_CONTROL_28: {
        // The exerciser ends before the configuration changes under it; the detach inside
        // Reconfigure then finds none.
        DetachExerciser();
        const std::uint32_t configuration =
            CBoardState::Instance().BusMode() == 5 ? 3 : PayloadWord(m, 0);
        CBusModeRegisters::Instance().SelectCarrierConfig(static_cast<int>(configuration), 0);
        Reconfigure(1);
        // Attaching returns before it takes the kind when FPGA 1 is absent, so the kind is read
        // once more here and becomes 0 in that case.
        TakeCarrierKind();
        return true;
    }
    case HOST_CMD_CONTROL_32:
        Reconfigure(PayloadWord(m, 0));
        return true;
    case HOST_CMD_BUS_RESET:
        // In other bus modes the command is dropped. In mode 2 a nonzero word restarts the
        // exerciser, 0 leaves it detached, and the control module gets a copy either way.
        if (CBoardState::Instance().BusMode() == 2) {
            if (PayloadWord(m, 0) != 0) {
                DetachExerciser();
                AttachExerciser(false);
            } else {
                DetachExerciser();
            }
            PostCopy(m, kModuleControl);
        }
        return true;
    case HOST_CMD_INT_904:
        hw_.ResetLines(true);
        return true;
    default:
        Trace("Unknown control module message\n");
        return true;
    }
}

bool CCarrierControl::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message == MSG_EXERCISER_INTERRUPT) {
        CarrierEvent(static_cast<std::uint32_t>(m.wParam));
        return true;
    }
    if (m.message == WM_TIMER && m.wParam == kClockTimer) {
        MeasureClock();
        return true;
    }
    if (m.message == WM_TIMER && m.wParam == kResetTimer) {
        Queue().KillTimer(kResetTimer);
        return true;
    }
    if (m.message == WM_QUIT)
        return false;
    Trace("Unknown control-module windows message\n");
    return true;
}

void CCarrierControl::OnInterrupt(int source)
{
    std::uint32_t bits = static_cast<std::uint32_t>(source);
    // With debug flag bit 0 set, any interrupt is played as a removal followed by a return: event
    // 1 detaches, then event 2 attaches.
    if (CBoardState::Instance().DebugFlags() & 1u) {
        hw_.ResetLines(true);
        PostThread(MSG_EXERCISER_INTERRUPT, 1);
        bits = 2;
    }
    PostThread(MSG_EXERCISER_INTERRUPT, bits);
}

void CCarrierControl::CarrierEvent(std::uint32_t bits)
{
    if ((bits & 3u) == 0)
        return;
    // Bit 1 wins when both bits are set, so 3 is handled as an arrival.
    if (bits & 2u) {
        // Holds this thread until FPGA 1 is present, because attaching would fail before that.
        while (!CBusModeRegisters::Instance().FpgaPresent(1))
            plat::SleepMs(1);
        // Must precede the attach, which chooses by bus mode whether to make an exerciser and
        // hands the mode to it.
        CBoardState::Instance().RefreshBusMode();
        TakeCarrierKind();
        if (family_ == 1)
            Queue().SetTimer(kClockTimer, kAtOnceMs);
        AttachExerciser(false);
    } else {
        DetachExerciser();
        hw_.ResetRegisters();
        hw_.ResetLines(false);
        // Queues the arrival itself when the carrier is already back or FPGA 1 is absent, in which
        // case the arrival waits for it. With the debug flag set, event 2 is already queued, and
        // OnInterrupt would post a new event 1 each time and never come to rest.
        if ((CBoardState::Instance().DebugFlags() & 1u) == 0 &&
            (!CBusModeRegisters::Instance().FpgaPresent(1) || hw_.Present()))
            OnInterrupt(2);
    }
    // The control module gets 1 for an arrival and 0 for a removal.
    const std::uint32_t word = (bits >> 1) & 1u;
    PostWords(kModuleControl, HOST_CMD_BUS_RESET, &word, 1);
}

void CCarrierControl::MeasureClock()
{
    Queue().KillTimer(kClockTimer);
    clockMeasurements_.fetch_add(1);
    std::uint32_t period = 0;
    if (!CBusModeRegisters::Instance().FpgaPresent(1) || !hw_.MeasureClock(&period)) {
        Queue().SetTimer(kClockTimer, kClockRetryMs);
        return;
    }
    // The smallest change worth reporting grows with the period: 100 up to 1000000, then 0.1, 0.2
    // and 0.5 percent. A period of 2000000 needs a change of 2000, one of 20000000 needs 40000.
    std::uint32_t threshold;
    if (period > 100000000u)
        threshold = period / 200;
    else if (period > 10000000u)
        threshold = period / 500;
    else if (period <= 1000000u)
        threshold = 100;
    else
        threshold = period / 1000;
    const std::uint32_t diff = period > lastPeriod_ ? period - lastPeriod_ : lastPeriod_ - period;
    if (diff >= threshold) {
        // Updated only together with a report, so slow drift adds up: from 15000, a reading of
        // 15060 is passed over, and 15120 is then reported as 15100.
        lastPeriod_ = period;
        const std::uint32_t rounded = RoundTo100(period);
        CBoardState::Instance().SetClockPeriod(rounded);
        clockReports_.fetch_add(1);
        PostWords(kModuleControl, HOST_CMD_MODULE_STATUS, &rounded, 1);
    }
    Queue().SetTimer(kClockTimer, kClockValidMs);
}

} // namespace sim
