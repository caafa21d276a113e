#include "plugins/framework/BaseControl.h"

#include "plugins/framework/BoardInfoRecord.h"
#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/Display.h"
#include "plugins/framework/DownloadControl.h"
#include "plugins/framework/FpgaImageRecord.h"
#include "plugins/framework/SelfTestThread.h"
#include "plugins/framework/SensorBus.h"
#include "plugins/framework/SimulatedFlash.h"
#include "plugins/framework/StatusTexts.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdio>

#include <cstring>

namespace sim {
namespace {

constexpr std::uint32_t kSelfTestResultSize = 32;
// Serial record writes (HOST_CMD_CONTROL_17 and _18; not used by the program).
constexpr std::uint16_t kCmdWriteSerial = 17;
constexpr std::uint16_t kCmdWriteValue64 = 18;

constexpr std::uint32_t kFlashPieceWords = 32768;
constexpr std::uint32_t kBootFlashDestination = 1;
constexpr std::uint32_t kBootFlashEraseSize = 0x40000;
constexpr std::uint32_t kFirstPldDestination = 12;
constexpr std::uint32_t kLastPldDestination = 16;
constexpr int kUploadErrorWaitMs = 500;
constexpr int kPercentSpacingMs = 201;
// Stopping the self-test module: it ends within a step, or one pending wait.
constexpr int kSelfTestStopMs = 30000;

} // namespace

CBaseControl::CBaseControl(IMsgDispatcher* dispatcher, const BoardObjects& board)
    : CMsgThread(dispatcher, kModuleControl), board_(board)
{
}

CBaseControl::~CBaseControl() = default;

int CBaseControl::VariantFromIdentity(std::uint32_t identity)
{
    switch (identity) {
    case 0x69052101: return 1;
    case 0x69052902: return 2;
    case 0x69052903: return 3;
    case 0x69052904: return 4;
    case 0x69052D05: return 5;
    case 0x69052D06: return 6;
    case 0x69054114: return 7;
    case 0x69054117: return 8;
    default: return 0;
    }
}

bool CBaseControl::Create()
{
    if (!CMsgThread::Create())
        return false;
    CBoardState::Instance().RefreshBusMode();
    const bool attached = AttachToDispatcher();
    boardVariant_ = VariantFromIdentity(kIdentityWord);
    if (!attached)
        return false;
    if (board_.fpga)
        board_.fpga->ResetIdentifiers(CBoardState::Instance().BoardKind());
    words_ = std::make_unique<CStatusWords>();
    scroller_ = std::make_unique<CStatusScroller>(board_.platform);
    return scroller_->Initialise();
}

bool CBaseControl::OnInit()
{
    if (!InitializeModules())
        return false;
    scroller_->Build();
    scroller_->RestartAtBeginning();
    RefreshTexts();
    if (!displayTimerRunning_)
        SetDisplayTimer(300);
    if (!sensorTimerRunning_)
        SetSensorTimer(1000);
    return true;
}

bool CBaseControl::OnExit()
{
    StopSelfTest();
    download_.reset();
    uploadState_ = UploadState::Idle;
    ShutdownModules();
    Queue().KillTimer(kDisplayTimer);
    Queue().KillTimer(kSensorTimer);
    displayTimerRunning_ = sensorTimerRunning_ = false;
    return true;
}

void CBaseControl::SetSensorTimer(int periodMs)
{
    sensorTimerRunning_ = Queue().SetTimer(kSensorTimer, periodMs);
}

void CBaseControl::KillSensorTimer()
{
    Queue().KillTimer(kSensorTimer);
    sensorTimerRunning_ = false;
}

void CBaseControl::KillDisplayTimer()
{
    Queue().KillTimer(kDisplayTimer);
    displayTimerRunning_ = false;
}

void CBaseControl::SetDisplayTimer(int periodMs)
{
    displayTimerRunning_ = Queue().SetTimer(kDisplayTimer, periodMs);
}

void CBaseControl::RefreshTexts()
{
    CBoardState& board = CBoardState::Instance();
    words_->SetBusText(board.BusMode());
    const std::uint32_t period = board.ClockPeriod();
    if (period != lastClockPeriod_) {
        lastClockPeriod_ = period;
        lastClockPeriodText_ = RenderClock(period).shortText;
    }
    words_->SetClockText(lastClockPeriodText_);
    words_->SetLinkWidthText(board.LinkWidth());
}

bool CBaseControl::Progress(std::uint32_t value, std::uint32_t total)
{
    const std::uint32_t percent =
        total ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) * 100 / total) : 0;
    return SendProgress(1, percent, 100);
}

void CBaseControl::RebootModules()
{
    Trace("Restarting platform\n");
    ShutdownModules();
    ReloadFpgas();
    PostWords(kModuleHostLink, HOST_CMD_DISCONNECT, nullptr, 0);
    CBoardState::Instance().RefreshBusMode();
    if (!InitializeModules()) {
        Trace("Error occured when restarting FPGA modules\n");
        ShutdownModules();
        SendError(4, 0);
    }
    RefreshTexts();
    scroller_->Build();
}

bool CBaseControl::Answer(std::uint16_t command, const void* data, std::uint32_t length)
{
    HostMessage* m = NewHostMessage(command, length, data);
    return m && Post(kModuleHostLink, m);
}

bool CBaseControl::AnswerWords(std::uint16_t command, const std::uint32_t* words, std::uint32_t count)
{
    return PostWords(kModuleHostLink, command, words, count);
}

bool CBaseControl::PayloadAtLeast(const HostMessage* m, std::uint32_t bytes) const
{
    if (HasValidPayload(m) && m->length >= bytes)
        return true;
    Trace("Control: command %d with a payload of %u bytes ignored (%u needed)\n", m->command,
          static_cast<unsigned>(m->length), static_cast<unsigned>(bytes));
    return false;
}

void CBaseControl::SendBoardInfo()
{
    HwInfo_T record;
    BoardInfoSources sources;
    sources.platform = board_.platform;
    sources.fpga = board_.fpga;
    sources.sensors = board_.sensors;
    sources.boardVariant = boardVariant_;
    sources.carrierKind = CarrierKind();
    sources.analyzerVariant = AnalyzerVariant();
    BuildBoardInfo(&record, sources);
    Answer(HOST_CMD_BOARD_INFO, &record, sizeof record);
}

bool CBaseControl::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message == WM_TIMER && m.wParam == kDisplayTimer) {
        OnDisplayTick();
    } else if (m.message == WM_TIMER && m.wParam == kSensorTimer) {
        if (samplingEnabled_)
            SampleSensors();
    } else if (m.message == WM_APP_TEST_THREAD_EXIT) {
        // The notice names its sender: one from a test cancelled meanwhile
        // must not stop the next test.
        const bool stale = m.lParam != 0 && selfTest_ && m.lParam != reinterpret_cast<std::intptr_t>(selfTest_.get());
        if (stale) {
            Trace("Control: WM_APP_TEST_THREAD_EXIT of an earlier test thread\n");
        } else if (StopSelfTest()) {
            if (!identified_)
                selfTestPending_ = true;
        } else {
            Trace("Control: WM_APP_TEST_THREAD_EXIT received while no thread\n");
        }
    }
    return m.message != WM_QUIT;
}

void CBaseControl::OnDisplayTick()
{
    CDisplay& display = CDisplay::Instance();
    if (identified_) {
        display.Show(words_->Next().c_str(), DisplayMode::Standing);
        return;
    }
    display.Show(scroller_->NextWindow().c_str(), DisplayMode::Passing);
    display.PulseIndicator();
    display.ToggleBlink();
}

void CBaseControl::SampleSensors()
{
    SensorRecord r{};
    const bool ok = board_.sensors && board_.sensors->ReadRecord(&r, CBoardState::Instance().BoardKind());
    if (!ok) {
        Trace("Failed to sample I2C\n");
        OnSensorSample(false, &r);
    } else {
        OnSensorSample(true, &r);
        const bool valid = static_cast<std::uint8_t>(r.temperatureC) != 255;
        if (valid != sensorsValid_) {
            sensorsValid_ = valid;
            KillSensorTimer();
        }
        words_->UpdateFromSensors(r);
        if (identified_)
            Answer(HOST_CMD_SENSOR_DATA, &r, sizeof r);
    }
    if (!sensorTimerRunning_)
        SetSensorTimer(1500);
}

void CBaseControl::HandleIdentify()
{
    if (identified_)
        return;
    const std::uint32_t serial = CBoardState::Instance().SerialNumber(0);
    AnswerWords(HOST_CMD_IDENTIFY, &serial, 1);
    identified_ = true;
    CDisplay::Instance().PulseIndicator();
}

void CBaseControl::OnFirmwareUpload(HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_FIRMWARE_UPLOAD_START: UploadStart(m); break;
    case HOST_CMD_FIRMWARE_UPLOAD_BLOCK: UploadBlock(m); break;
    case HOST_CMD_FIRMWARE_UPLOAD_END: UploadEnd(m); break;
    default: Trace("Control - Command not handled\n"); break;
    }
}

void CBaseControl::AbandonFirmwareUpload()
{
    // START stopped the sensor timer and only the upload's end starts it
    // again: a dropped upload must not leave the sensors unsampled.
    const bool hadUpload = download_ != nullptr || uploadState_ != UploadState::Idle;
    download_.reset();
    uploadState_ = UploadState::Idle;
    if (hadUpload && samplingEnabled_ && !sensorTimerRunning_)
        SetSensorTimer(1000);
}

void CBaseControl::UploadStart(const HostMessage* m)
{
    KillDisplayTimer();
    KillSensorTimer();
    if (uploadState_ == UploadState::Idle && !download_) {
        const std::uint32_t length = HasValidPayload(m) ? m->length : 0;
        download_ = CDownloadControl::Begin(length ? m->payload : nullptr, length);
        if (download_) {
            shownPercent_ = 0;
            percentShown_ = false;
            uploadState_ = UploadState::Started;
            return;
        }
        Trace("Control: firmware upload start refused (%u bytes)\n", static_cast<unsigned>(length));
    }
    UploadError(1, 0);
    uploadState_ = UploadState::Idle;
}

void CBaseControl::UploadBlock(const HostMessage* m)
{
    if (!download_)
        return;
    const std::uint32_t length = HasValidPayload(m) ? m->length : 0;
    const CDownloadControl::BlockResult result =
        uploadState_ == UploadState::Idle ? CDownloadControl::BlockResult::Refused
                                          : download_->AddBlock(length ? m->payload : nullptr, length);
    if (result == CDownloadControl::BlockResult::Refused) {
        UploadError(1, 0);
        uploadState_ = UploadState::Idle;
        return;
    }
    if (result == CDownloadControl::BlockResult::Empty)
        return;
    uploadState_ = UploadState::Receiving;
    const std::uint32_t percent = download_->Percent();
    if (percent <= shownPercent_)
        return;
    shownPercent_ = percent;
    CDisplay& display = CDisplay::Instance();
    if (percent >= 100) {
        display.Show(nullptr, DisplayMode::Restore);
        return;
    }
    const std::uint64_t now = plat::GetTickCount64();
    if (!percentShown_ || now - shownPercentMs_ >= kPercentSpacingMs) {
        char text[8];
        std::snprintf(text, sizeof text, "%3u%%", static_cast<unsigned>(percent));
        display.Show(text, DisplayMode::Passing);
        shownPercentMs_ = now;
        percentShown_ = true;
    }
}

void CBaseControl::UploadEnd(const HostMessage* m)
{
    if (!download_)
        return;
    const bool noPayload = !HasValidPayload(m) || m->length == 0;
    if (uploadState_ != UploadState::Receiving || !noPayload || !download_->Complete()) {
        UploadError(1, 0);
    } else {
        const std::uint32_t destination = download_->Destination();
        if (destination >= kFirstPldDestination && destination <= kLastPldDestination) {
            if (!WriteFirmwareToPld())
                UploadError(2, CFpgaImageRecord::kProgramErrorCode);
        } else if (!WriteFirmwareToFlash()) {
            UploadError(2, CBoardPlatform::kFlashErrorCode);
        }
        if (download_)
            FinishUpload(1);
    }
    uploadState_ = UploadState::Idle;
}

bool CBaseControl::WriteFirmwareToFlash()
{
    Trace("WriteFirmwareToFlash++\n");
    CDisplay& display = CDisplay::Instance();
    display.Show("PROG", DisplayMode::Passing);
    const std::uint32_t destination = download_->Destination();
    const bool boot = destination == kBootFlashDestination;
    // The size word and the tag are written too, except to the boot flash.
    const std::uint32_t length = download_->Size() + (boot ? 0 : 8);
    Trace("WriteFirmwareToFlash - dest: %d, size: %d\n", static_cast<int>(destination), static_cast<int>(length));
    std::uint32_t words = (length + 3) / 4;
    const std::uint32_t steps = 2 * ((words + kFlashPieceWords - 1) / kFlashPieceWords);
    Progress(0, steps);
    bool ok = board_.platform != nullptr;
    if (ok)
        ok = board_.platform->EraseFlash(boot ? kBootFlashEraseSize : words * 4);
    const std::uint8_t* source = download_->Staged() + (boot ? 4 : 0);
    std::uint32_t step = steps / 2;
    while (ok && words > 0) {
        const std::uint32_t piece = std::min(words, kFlashPieceWords);
        Trace("Writing %u dwords to Flash left\n", static_cast<unsigned>(words));
        ok = board_.platform->WriteFlash(source, piece * 4);
        if (!ok)
            Trace("Failed to write firmware to Flash\n");
        Progress(++step, steps);
        source += piece * 4;
        words -= piece;
    }
    Progress(steps, steps);
    ok = ok && board_.platform->FlushFlash();
    if (ok) {
        CSimulatedFlash::Instance().Commit(destination, download_->Image(), download_->Size());
        display.Show(nullptr, DisplayMode::Restore);
    }
    Trace("WriteFirmwareToFlash--\n");
    return ok;
}

bool CBaseControl::WriteFirmwareToPld()
{
    Trace("WriteFirmwareToPLD++\n");
    CDisplay& display = CDisplay::Instance();
    display.Show("PROG", DisplayMode::Passing);
    Trace("WriteFirmwareToPLD - dest: %d, size: %d\n", static_cast<int>(download_->Destination()),
          static_cast<int>(download_->Size()));
    Progress(0, 1);
    const bool ok = board_.fpga && board_.fpga->Program(download_->Image(), download_->Size());
    Progress(1, 1);
    if (ok)
        display.Show(nullptr, DisplayMode::Restore);
    Trace("WriteFirmwareToPLD--\n");
    return ok;
}

void CBaseControl::UploadError(std::uint32_t a, std::uint32_t b)
{
    Trace("Error condition reached during firmware upgrade\n");
    CDisplay::Instance().Show("PERR", DisplayMode::Passing);
    plat::SleepMs(kUploadErrorWaitMs);
    SetDisplayTimer(800);
    SendError(a, b);
    FinishUpload(0);
}

void CBaseControl::FinishUpload(std::uint32_t result)
{
    if (board_.fpga)
        board_.fpga->ResetIdentifiers(CBoardState::Instance().BoardKind());
    SetDisplayTimer(800);
    SetSensorTimer(1000);
    const std::uint32_t words[2] = {download_ ? download_->Destination() : 0, result};
    AnswerWords(HOST_CMD_FIRMWARE_UPLOAD_STATUS, words, 2);
    download_.reset();
}

bool CBaseControl::StartSelfTest(const HostMessage* m)
{
    const std::uint32_t length = HasValidPayload(m) ? m->length : 0;
    auto test = std::make_unique<CSelfTestThread>(Dispatcher(), this, length ? m->payload : nullptr, length);
    if (!test->Create() || !test->Start())
        return false;
    if (!test->WaitInitialised()) {
        DestroyThread(test, kSelfTestStopMs);
        return false;
    }
    selfTest_ = std::move(test);
    return true;
}

bool CBaseControl::SelfTestRunning() const
{
    return selfTest_ != nullptr;
}

bool CBaseControl::StopSelfTest()
{
    if (!selfTest_)
        return false;
    selfTest_->PostThread(WM_QUIT);
    DestroyThread(selfTest_, kSelfTestStopMs);
    return true;
}

void CBaseControl::HandleSelfTest(HostMessage* m)
{
    auto answerStatus = [this](std::uint32_t status) {
        std::uint8_t result[kSelfTestResultSize] = {};
        qb::comm::WriteLe32(result + 12, status);
        Answer(HOST_CMD_MEM_SELF_TEST_RESULT, result, sizeof result);
    };
    switch (m->command) {
    case HOST_CMD_MEM_SELF_TEST_START:
        if (SelfTestRunning()) {
            SendError(3, 9);
            return;
        }
        selfTestPending_ = false;
        selfTestStartFailed_ = false;
        Trace("Control - Initializing and starting test thread\n");
        StartSelfTest(m);
        if (!SelfTestRunning()) {
            Trace("Control - Self-test init failed\n");
            selfTestStartFailed_ = true;
            answerStatus(CSelfTestThread::kNotSupported);
        }
        return;
    case HOST_CMD_MEM_SELF_TEST_GET_STATUS:
        Trace("Control - HOST_CMD_MEM_SELF_TEST_GET_STATUS received\n");
        if (SelfTestRunning()) {
            PostCopy(m, kModuleSelfTest);
        } else if (selfTestPending_) {
            selfTestPending_ = false;
            answerStatus(4);
        }
        return;
    case HOST_CMD_MEM_SELF_TEST_STOP:
        if (!PayloadAtLeast(m, 4))
            return;
        if (PayloadWord(m, 0) == 0) {
            Trace("Control - Cancelling test thread\n");
            selfTestStartFailed_ = false;
            StopSelfTest();
            answerStatus(CSelfTestThread::kCancelled);
        } else if (selfTestStartFailed_ && !SelfTestRunning()) {
            // Nothing runs after the failed start: continuing or skipping ends it.
            selfTestStartFailed_ = false;
            answerStatus(CSelfTestThread::kFinished);
        } else {
            PostCopy(m, kModuleSelfTest);
        }
        return;
    default:
        Trace("Control - Command not handled\n");
        SendError(3, 9);
        return;
    }
}

void CBaseControl::HandleDebugAccess(HostMessage* m)
{
    if (!PayloadAtLeast(m, 24))
        return;
    if (PayloadWord(m, 2) == 5) {
        PostCopy(m, kModuleHostLink);
        return;
    }
    std::uint32_t words[6];
    for (std::uint32_t i = 0; i < 6; ++i)
        words[i] = PayloadWord(m, i);
    words[0] = 0;
    words[4] = 0;
    AnswerWords(HOST_CMD_DEBUG_MEMORY_ACCESS, words, 6);
}

void CBaseControl::HandleDebugFlags(HostMessage* m)
{
    if (!PayloadAtLeast(m, 8))
        return;
    CBoardState& board = CBoardState::Instance();
    const std::uint32_t set = PayloadWord(m, 0), clear = PayloadWord(m, 1);
    if (set == 0 && clear == 0) {
        const std::uint32_t flags = board.DebugFlags();
        const std::uint32_t words[2] = {flags, ~flags};
        AnswerWords(HOST_CMD_RESET_IRQ_OPTION, words, 2);
        return;
    }
    const std::uint32_t before = board.DebugFlags();
    const std::uint32_t after = board.ModifyDebugFlags(set, clear);
    const bool bit0Raised = !(before & 1) && (after & 1);
    if (!bit0Raised)
        PostWords(board.BoardKind() == 3 ? kModuleAnalyzer : kModuleCarrier, HOST_CMD_INT_904, nullptr, 0);
}

void CBaseControl::HandleNetworkSettingsRead()
{
    if (!board_.platform)
        return;
    std::uint8_t record[kNetworkSettingsSize];
    if (BuildNetworkSettings(record, *board_.platform))
        Answer(HOST_CMD_HW_OPTIONS, record, sizeof record);
}

void CBaseControl::HandleCreateChecksums(HostMessage* m)
{
    CDisplay& display = CDisplay::Instance();
    display.Show("CSUM", DisplayMode::Passing);
    if (PayloadWord(m, 0) != 0) {
        std::uint8_t name[16] = {};
        std::memcpy(name, "Invalid", 7);
        CBoardState::Instance().SetName(name);
        RebuildScroll();
    }
    const auto sums = CSimulatedFlash::Instance().Checksums();
    AnswerWords(HOST_CMD_CHECKSUMS, sums.data(), static_cast<std::uint32_t>(sums.size()));
    display.Show(nullptr, DisplayMode::Restore);
}

bool CBaseControl::OnMessage(HostMessage* m)
{
    CBoardState& board = CBoardState::Instance();
    switch (m->command) {
    case HOST_CMD_FIRMWARE_UPLOAD_START:
    case HOST_CMD_FIRMWARE_UPLOAD_END:
    case HOST_CMD_FIRMWARE_UPLOAD_BLOCK:
        OnFirmwareUpload(m);
        break;
    case HOST_CMD_ECHO:
        PostCopy(m, kModuleHostLink);
        break;
    case HOST_CMD_GET_BOARD_INFO:
        SendBoardInfo();
        break;
    case HOST_CMD_IDENTIFY:
        HandleIdentify();
        break;
    case HOST_CMD_MEM_SELF_TEST_START:
    case HOST_CMD_MEM_SELF_TEST_GET_STATUS:
    case HOST_CMD_MEM_SELF_TEST_STOP:
        HandleSelfTest(m);
        break;
    case HOST_CMD_DEBUG_MEMORY_ACCESS:
        HandleDebugAccess(m);
        break;
    case kCmdWriteSerial:
        if (PayloadAtLeast(m, 8)) {
            const std::uint32_t copy = PayloadWord(m, 0);
            if (copy <= 1)
                board.WriteSerialNumber(static_cast<int>(copy), PayloadWord(m, 1));
        }
        break;
    case kCmdWriteValue64:
        if (PayloadAtLeast(m, 12)) {
            const std::uint32_t copy = PayloadWord(m, 0);
            if (copy <= 1)
                board.WriteValue64(static_cast<int>(copy), PayloadWord(m, 1), PayloadWord(m, 2));
        }
        break;
    case HOST_CMD_SET_HW_OPTIONS:
        if (PayloadAtLeast(m, kNetworkSettingsSize) && board_.platform)
            StoreNetworkSettings(m->payload, *board_.platform);
        break;
    case HOST_CMD_HW_OPTIONS:
        HandleNetworkSettingsRead();
        break;
    case HOST_CMD_SENSOR_SAMPLING:
        if (PayloadAtLeast(m, 4)) {
            samplingEnabled_ = PayloadWord(m, 0) != 0;
            if (!samplingEnabled_)
                KillSensorTimer();
            else if (!sensorTimerRunning_)
                SetSensorTimer(1000);
        }
        break;
    case HOST_CMD_SET_DEVICE_NAME:
        if (PayloadAtLeast(m, 16)) {
            board.SetName(m->payload);
            RebuildScroll();
        }
        break;
    case HOST_CMD_RESET_IRQ_OPTION:
        HandleDebugFlags(m);
        break;
    case HOST_CMD_CONTROL_33:
        if (PayloadAtLeast(m, 4))
            words_->SelectRotation(PayloadWord(m, 0));
        break;
    case HOST_CMD_CREATE_CHECKSUMS:
        HandleCreateChecksums(m);
        break;
    case HOST_CMD_INT_CONNECTED:
        SetDisplayTimer(800);
        break;
    case HOST_CMD_INT_DISCONNECTED:
        PostCopy(m, kModuleSelfTest);
        AbandonFirmwareUpload();
        SetDisplayTimer(300);
        identified_ = false;
        scroller_->RestartAtBeginning();
        break;
    case HOST_CMD_INT_BYTE_STATUS:
        if (PayloadAtLeast(m, 8)) {
            const bool only = words_->UpdateUnitState(PayloadWord(m, 0), PayloadWord(m, 1));
            if (identified_ && only)
                CDisplay::Instance().Show(words_->Next().c_str(), DisplayMode::Standing);
        }
        break;
    default:
        Trace("Unknown control module message\n");
        break;
    }
    return true;
}

} // namespace sim
