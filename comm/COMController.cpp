/*
 * Serves the facade's device calls by looking up a table entry by id and passing the work to it,
 * while a worker thread handles the scans. StartScan raises an event, the worker copies the table
 * and hands the copies to the scan thread, and the results event brings it back to merge what was
 * found. The flag scanning_ spans that whole round and blocks both a second scan and the device
 * list. The facade's lock guards the table, so the worker takes it whenever it touches an entry.
 */
#include "comm/COMController.h"

#include "comm/DiscoveryScope.h"

#include "platform/Log.h"
#include "platform/MessageBus.h"

// Starts the scan thread before the worker, because the worker calls it as soon as a scan is
// requested. If either fails to start, operational_ stays false and StartScan refuses from then
// on. A missing USB driver is only reported or logged and leaves the controller operational.
CCOMController::CCOMController(std::mutex& facadeLock, const CommConfig& config,
                               std::unique_ptr<CHalvarexUsbBackend> usbBackend)
    : CBasicThread("qb-comm"), facadeLock_(facadeLock), config_(config),
      table_(std::make_unique<CComInterfaceContainer>()), usb_(std::move(usbBackend)), scanThread_(config_, &usb_)
{
    if (!scanThread_.StartThread()) {
        ReportError(kNoScanProcessText);
        return;
    }
    if (!Start(this)) {
        ReportError(kNoProcessText);
        return;
    }
    operational_ = true;
    if (config_.firmwareWatchdog) {
        TftpDownloadConfig watchdog;
        watchdog.firmwareFolder = config_.firmwareFolder;
        watchdog.watchdogPort = config_.watchdogPort;
        // The network scope binds to address 0, meaning every local interface; any other scope
        // keeps the watchdog and its sender on loopback.
        watchdog.bindAddress =
            qb::comm::ReadDiscoveryScope(config_.discoveryScope) == qb::comm::kScopeNetwork ? 0 : plat::kLoopback;
        watchdog.sender.instrumentPort = config_.tftpInstrumentPort;
        watchdog.sender.localPort = config_.tftpLocalPort;
        watchdog.sender.bindAddress = watchdog.bindAddress;
        watchdog.sender.firstWaitMs = config_.tftpFirstWaitMs;
        watchdog.bus = &config_.Bus();
        watchdog.showError = [this](const std::string& text) { ReportError(text); };
        watchdog_ = std::make_unique<CTftpDownload>(std::move(watchdog));
    }
    if (!usb_.InitDriver()) {
        if (usb_.HasBackend())
            ReportError(kUsbDriverText);
        else
            plat::Log(plat::LogLevel::Info, "USB: no driver in this build; USB devices cannot be connected");
    }
}

CCOMController::~CCOMController()
{
    // The order matters: the watchdog's callback uses this object, the worker uses the table and
    // the scan thread, and USB transports are given a pointer to usb_. Each user therefore goes
    // before what it uses, and the driver closes last.
    watchdog_.reset();
    StopAndWait();
    table_.reset();   // every entry closes its link
    scanThread_.StopAndWait();
    usb_.CloseDriver();
}

void CCOMController::ReportError(const std::string& text)
{
    plat::Log(plat::LogLevel::Error, text);
    if (config_.showError)
        config_.showError(text);
    else
        config_.Bus().PostText(kMsgCommError, text, 2);
}

bool CCOMController::Init()
{
    try {
        resultsEvent_ = plat::Event::Create(false, false);
        startEvent_ = plat::Event::Create(false, false);
        cancelEvent_ = plat::Event::Create(false, false);
    } catch (const std::exception&) {
        return false;
    }
    // These slot numbers are the values Run gets back from WaitTable, so both places must change
    // together. Slot 0 is not set here; Run ends when it is returned.
    return SetHandle(1, resultsEvent_) && SetHandle(2, startEvent_) && SetHandle(3, cancelEvent_);
}

int CCOMController::Run()
{
    while (!IsStopRequested()) {
        const int r = WaitTable(plat::kInfinite);
        if (IsStopRequested() || r == 0)
            break;
        if (r == 1) {
            std::lock_guard lock(facadeLock_);
            ProcessScanResults();
        } else if (r == 2) {
            // Only the copying needs the lock. The scan then works on its own copies, so facade
            // calls can go on changing or removing entries meanwhile.
            std::vector<std::unique_ptr<CScanInfo>> copies;
            {
                std::lock_guard lock(facadeLock_);
                table_->CopyAll(copies);
            }
            scanThread_.BeginScan(resultsEvent_, std::move(copies));
        } else if (r == 3) {
            scanThread_.CancelScan();
        }
    }
    return 0;
}

void CCOMController::ProcessScanResults()
{
    if (!scanning_)
        return;
    std::vector<std::unique_ptr<CScanInfo>> results;
    if (scanThread_.TakeResults(results)) {
        for (const auto& rec : results) {
            CComInterface* entry = table_->Lookup(rec->GetId());
            switch (rec->GetStatus()) {
            // Add assigns a fresh id, so the one in the record is not kept.
            case CScanInfo::kStatusNew: {
                auto fresh = std::make_unique<CComInterface>(*rec);
                fresh->SetState(CScanInfo::kStateClosed);
                table_->Add(std::move(fresh));
                break;
            }
            case CScanInfo::kStatusChanged:
                // Fields are set one by one so that the entry keeps its id, link state and
                // transport. The entry is null if the device was removed while the scan ran.
                if (entry) {
                    entry->SetHeld(rec->IsHeld());
                    entry->SetIpAddress(rec->GetIpAddress());
                    entry->SetPort(rec->GetPort());
                    entry->SetName(rec->GetName());
                    entry->SetHolderAddress(rec->GetHolderAddress());
                    entry->SetBusType(rec->GetBusType());
                    if (rec->GetInterface() == CScanInfo::kInterfaceUsb && !rec->IsHeld())
                        entry->SetSerialNumber(rec->GetSerialNumber());
                    entry->SetStatus(CScanInfo::kStatusChanged);
                }
                break;
            case CScanInfo::kStatusVanished:
                // Remove refuses an entry whose link is not closed. Such a device stays in the
                // table, marked unchanged, although the scan reported it gone.
                if (entry && !table_->Remove(rec->GetId()))
                    entry->SetStatus(CScanInfo::kStatusUnchanged);
                break;
            case CScanInfo::kStatusUnchanged:
                if (entry)
                    entry->SetStatus(CScanInfo::kStatusUnchanged);
                break;
            default:
                break;
            }
        }
    }
    // Runs even when TakeResults gave nothing, so the round always ends here. The flag is cleared
    // before the message is posted, so a receiver that asks for the device list at once is not
    // refused.
    if (scanning_.exchange(false))
        config_.Bus().Post(plat::WM_COMMAND, kCmdScanFinished, 0);
}

std::uint16_t CCOMController::AddDevice(const CScanInfo& identity)
{
    return table_->Add(std::make_unique<CComInterface>(identity));
}

bool CCOMController::SetDeviceName(std::uint16_t id, const std::string& name)
{
    CComInterface* e = Lookup(id);
    if (!e)
        return false;
    e->SetName(name);
    return true;
}

bool CCOMController::Connect(std::uint16_t id)
{
    CComInterface* e = Lookup(id);
    return e && e->Connect(usb_.IsInitialized() ? &usb_ : nullptr, config_);
}

bool CCOMController::Disconnect(std::uint16_t id)
{
    CComInterface* e = Lookup(id);
    return e && e->Disconnect();
}

// Must follow any Disconnect and precede Connect: Disconnect erases the key, while Connect leaves
// it in place.
bool CCOMController::SetLinkKey(std::uint16_t id, std::vector<std::uint8_t> key)
{
    CComInterface* e = Lookup(id);
    if (e)
        e->SetLinkKey(std::move(key));
    return e != nullptr;
}

bool CCOMController::SetConnectFailure(std::uint16_t id, std::string text)
{
    CComInterface* e = Lookup(id);
    if (e)
        e->SetConnectFailure(std::move(text));
    return e != nullptr;
}

std::string CCOMController::GetConnectFailure(std::uint16_t id)
{
    CComInterface* e = Lookup(id);
    return e ? e->GetConnectFailure() : std::string();
}

bool CCOMController::SetKeepAlive(std::uint16_t id, bool on)
{
    CComInterface* e = Lookup(id);
    return e && e->SetKeepAlive(on);
}

bool CCOMController::SetReconnect(std::uint16_t id, bool on)
{
    CComInterface* e = Lookup(id);
    if (!e)
        return false;
    e->SetReconnect(on);
    return true;
}

bool CCOMController::GetScanInfo(std::uint16_t id, CScanInfo& out) const
{
    CComInterface* e = Lookup(id);
    if (!e)
        return false;
    out.CopyFrom(*e);
    return true;
}

bool CCOMController::UpdateDevice(std::uint16_t id, const CScanInfo& identity)
{
    CComInterface* e = Lookup(id);
    if (!e || !e->IsFixed())
        return false;
    // The table keeps its own id and the link state of an open transport.
    const int state = e->GetState();
    e->CopyFrom(identity);
    e->SetId(id);
    e->SetState(state);
    return true;
}

// Unlike the table's own Remove, which reports success for an unknown id, this returns false for
// one.
bool CCOMController::RemoveDevice(std::uint16_t id)
{
    CComInterface* e = Lookup(id);
    if (!e || !e->IsFixed() || e->GetState() != CScanInfo::kStateClosed)
        return false;
    return table_->Remove(id);
}

bool CCOMController::GetDeviceList(std::vector<std::unique_ptr<CScanInfo>>& out) const
{
    if (scanning_)
        return false;
    // Appends to the list, so entries already in it stay.
    return table_->CopyAll(out);
}

bool CCOMController::Send(std::uint16_t id, CMessage*& message)
{
    CComInterface* e = Lookup(id);
    return e && e->Send(message);
}

// Null does not tell the cases apart: unknown id, no transport, link not connected or nothing
// received.
CMessage* CCOMController::Receive(std::uint16_t id)
{
    CComInterface* e = Lookup(id);
    return e ? e->Receive() : nullptr;
}

bool CCOMController::StartScan()
{
    // Testing operational_ first keeps a failed start from ever setting scanning_. The exchange
    // tests and claims the flag in one step: of two calls in a row, the first gets false and goes
    // on, the second gets true and returns.
    if (!operational_ || scanning_.exchange(true))
        return false;
    startEvent_->Set();
    return true;
}

bool CCOMController::CancelScan()
{
    if (!scanning_)
        return false;
    // Only signals the worker; scanning_ stays set until the results are processed, so a new scan
    // is still refused until then.
    cancelEvent_->Set();
    return true;
}
