#include "plugins/simulator/common/Bat.h"

#include "plugins/simulator/common/BatHW.h"

#include "comm/DeviceCommands.h"

#include <cstring>

namespace sim {

CBat::CBat(IMsgDispatcher* dispatcher, CBatHW* hardware, plat::Semaphore* handshake)
    : CMsgThread(dispatcher, kModuleChecker), hardware_(hardware), handshake_(handshake)
{
}

bool CBat::Create() { return CMsgThread::Create() && hardware_ && AttachToDispatcher(); }

bool CBat::OnInit()
{
    SendByteStatus(101);
    return true;
}

void CBat::SendState(std::uint32_t state) { PostWords(kModuleHostLink, HOST_CMD_PCHK_STATUS, &state, 1); }

void CBat::SendByteStatus(std::uint32_t value)
{
    const std::uint32_t words[2] = {1, value};
    PostWords(kModuleControl, HOST_CMD_INT_BYTE_STATUS, words, 2);
}

void CBat::StartTimer(int ms) { Queue().SetTimer(kPollTimer, ms); }
void CBat::StopTimer() { Queue().KillTimer(kPollTimer); }

void CBat::ReleaseHandshake()
{
    if (handshake_)
        handshake_->Release();
}

void CBat::ClearSticky()
{
    std::memset(hardware_->sticky, 0, sizeof hardware_->sticky);
    hardware_->freshStart = 1;
}

void CBat::Report()
{
    CBatHW& hw = *hardware_;
    const std::uint32_t l = hw.ruleBytes;
    if (HostMessage* m = NewHostMessage(HOST_CMD_PCHK_406, l + 1)) {
        m->payload[0] = static_cast<std::uint8_t>(l);
        std::memcpy(m->payload + 1, hw.sticky, l);
        Post(kModuleHostLink, m);
    }
}

void CBat::Poll()
{
    CBatHW& hw = *hardware_;
    const std::uint32_t l = hw.ruleBytes;
    StopTimer();
    // 2. The current row.
    bool violation = false;
    if (!hw.fromFile) {
        if (hw.rowIndex == hw.rowCount)
            hw.rowIndex = 0;
        hw.AddRandomViolations(static_cast<int>(hw.rowIndex));
    }
    if (hw.rowIndex < hw.rowCount)
        for (std::uint32_t i = 0; i < l; ++i)
            violation = violation || (hw.rows[hw.rowIndex][i] & hw.enableMask[i]) != 0;
    // 3. The first violation triggers.
    if (violation && hw.state == CBatHW::kChecking) {
        hw.state = CBatHW::kTriggered;
        SendByteStatus(103);
        SendState(CBatHW::kTriggered);
    }
    // 4. The report.
    if (hw.rowIndex == hw.rowCount)
        hw.rowIndex = 0;
    if (hw.rowCount != 0) {
        for (std::uint32_t i = 0; i < l; ++i)
            if (hw.stopOnFirst == 0 || hw.freshStart == 1)
                hw.sticky[i] |= hw.rows[hw.rowIndex][i] & hw.enableMask[i];
    }
    Report();
    ++hw.rowIndex;
    hw.freshStart = 0;
    // 5 and 6.
    if (hw.state == CBatHW::kStopped) {
        ClearSticky();
        SendByteStatus(101);
        SendState(CBatHW::kStopped);
    } else {
        StartTimer(1000);
    }
}

void CBat::Halt()
{
    CBatHW& hw = *hardware_;
    if (hw.state != CBatHW::kChecking && hw.state != CBatHW::kTriggered) {
        SendState(hw.state);
        return;
    }
    StopTimer();
    hw.state = CBatHW::kStopped;
    Poll();
}

void CBat::Setup(const HostMessage* m)
{
    if (m->length < 4)
        return;
    CBatHW& hw = *hardware_;
    const auto flags = static_cast<std::int32_t>(PayloadWord(m, 0));
    if (flags < 0) {
        const std::uint32_t answer = (hw.stopOnFirst & 1u) | ((hw.option2 & 1u) << 2);
        PostWords(kModuleHostLink, HOST_CMD_PCHK_SETUP, &answer, 1);
        return;
    }
    StopTimer();
    clearOnRun_ = (flags & 4) != 0;
    hw.stopOnFirst = flags & 1;
    hw.option1 = (flags >> 1) & 1;
    hw.option2 = (flags >> 2) & 1;
    ClearSticky();
    SendState(CBatHW::kCleared);
    if (hw.state == CBatHW::kChecking || hw.state == CBatHW::kTriggered) {
        hw.state = CBatHW::kChecking;
        StartTimer(4000);
    }
}

void CBat::Select(const HostMessage* m)
{
    CBatHW& hw = *hardware_;
    if (m->length < 1 + hw.ruleBytes)
        return;
    StopTimer();
    std::memcpy(hw.enableMask, m->payload + 1, hw.ruleBytes);
    std::memset(hw.sticky, 0, sizeof hw.sticky);
    SendState(CBatHW::kCleared);
    if (hw.state == CBatHW::kChecking || hw.state == CBatHW::kTriggered) {
        hw.state = CBatHW::kChecking;
        StartTimer(4000);
    }
}

void CBat::Clear()
{
    CBatHW& hw = *hardware_;
    StopTimer();
    ClearSticky();
    SendState(CBatHW::kCleared);
    if (hw.state == CBatHW::kChecking || hw.state == CBatHW::kTriggered) {
        hw.state = CBatHW::kChecking;
        SendByteStatus(102);
        StartTimer(2000);
    } else {
        SendByteStatus(101);
    }
}

bool CBat::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message == WM_TIMER && m.wParam == kPollTimer) {
        Poll();
        return true;
    }
    return CMsgThread::OnWindowsMessage(m);
}

bool CBat::OnMessage(HostMessage* m)
{
    CBatHW& hw = *hardware_;
    switch (m->command) {
    case HOST_CMD_PCHK_STATUS:
        SendState(hw.state);
        break;
    case HOST_CMD_PCHK_402:
        hw.rowIndex = 0;
        hw.state = CBatHW::kChecking;
        hw.freshStart = 1;
        ReleaseHandshake();
        SendByteStatus(102);
        SendState(CBatHW::kChecking);
        Poll();
        break;
    case HOST_CMD_PCHK_403:
        Halt();
        break;
    case HOST_CMD_PCHK_SETUP:
        Setup(m);
        break;
    case HOST_CMD_PCHK_SELECT:
        Select(m);
        break;
    case HOST_CMD_PCHK_406:
        Report();
        break;
    case HOST_CMD_PCHK_CLEAR:
        Clear();
        break;
    case HOST_CMD_PCHK_408:
        if ((hw.state == CBatHW::kChecking || hw.state == CBatHW::kTriggered) && clearOnRun_)
            Clear();
        ReleaseHandshake();
        break;
    case HOST_CMD_PCHK_409:
    default:
        break;
    }
    return true;
}

} // namespace sim
