/*
 * Manages the connection to one current device, from search through identity check to the routing
 * of its replies. Init loads the plug-ins and the saved list, hooks the message bus and starts a
 * scan; when that ends, the saved device or the user's choice is connected and asked for its
 * serial number. From then on OnBusMessage drives the work, and replies pass through Route to
 * consumer slots or the host. currentDevice_ and currentIdentity_ describe the connection, the two
 * check flags say which identity check is open, and connectionEvents_ lets code notice a change
 * made during a dialog.
 */
#include "comm/CommDispatcher.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Socket.h"
#include "platform/Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// Serialize compares header and version for equality on load, so a file that differs in either
// contributes no devices. A change of the stored layout needs a new version number, or old bytes
// would be read in the new layout.
constexpr const char* kDeviceListHeader = "QUORBIT COMM INI VERSION: ";
constexpr std::uint32_t kDeviceListVersion = 4;
// Smallest archived identity: nine u32, two u16 and an empty counted name.
constexpr std::uint64_t kMinArchivedIdentity = 9 * 4 + 2 * 2 + 1;

// These two serial numbers mark the software devices. Connect, Disconnect and Serialize branch on
// them: 1 leads to the simulator plug-ins, 2 to pontalis_, and other numbers are treated as
// instruments.
constexpr std::uint32_t kSimulatorSerial = 1;
constexpr std::uint32_t kHostExerciserSerial = 2;

// The kind word of a progress message about a trace upload.
constexpr std::uint32_t kProgressOfTrace = 4;

// Product type and capability flags written into a plug-in's record.
struct PluginTableRow {
    const char* file;
    std::int32_t productType;
    std::uint32_t capabilityFlags;
};
constexpr PluginTableRow kSimulator25xRow{"bin/libhalvarexsim25x.so", kProductPci, 0};
constexpr PluginTableRow kSimulator27xRow{"bin/libhalvarexsim27x.so", kProductXmc, 0};
constexpr PluginTableRow kPontalisRow{"libpontalis.so", kProductPci, kHwCapHostExerciser};

}  // namespace

std::string DefaultDeviceListPath(const std::string& appDataFolder)
{
    return plat::JoinPath(plat::JoinPath(appDataFolder, "TRELAX/Quorbit5/Communication"), "quorbitcomm.ini");
}

// Stores the settings and builds the facade; loading, hooking the bus and scanning wait for Init.
CCommDispatcher::CCommDispatcher(const CommConfig& commConfig, CommDispatcherConfig config,
                                 std::unique_ptr<CHalvarexUsbBackend> usbBackend)
    : commConfig_(commConfig),
      config_(std::move(config)),
      bus_(commConfig.Bus()),
      facade_(commConfig, std::move(usbBackend))
{
}

CCommDispatcher::~CCommDispatcher()
{
    // Host and consumers are cut off first, so the shutdown steps below cannot call back into
    // windows that may be closing too.
    host_ = nullptr;
    consumers_.fill(nullptr);
    KillIdentityTimer();
    if (initialised_) {
        // Without a completed start of Init there is no loaded list, and saving would replace the
        // file with one that lacks its devices. The save also comes before the plug-ins are
        // stopped, while the current connection is still on record.
        initialised_ = false;
        LoadOrSaveDeviceList(false);
        StopSimulators();
        ReleaseSimulator(kSimulator25x);
        ReleaseSimulator(kSimulator27x);
        StopPontalis();
        ReleasePontalis();
    }
    if (hooked_)
        bus_.RemoveHandler(hook_);
    // The facade (controller and transports) goes with the members.
}

// ---- Start-up ---------------------------------------------------------------

bool CCommDispatcher::Init(ICommDispatcherHost* host)
{
    if (!host)
        return false;
    // The host must be set before the plug-ins load, because their version check asks it and
    // refuses the plug-in when there is none. The plug-ins in turn load before the device list,
    // because Serialize drops a saved software device whose plug-in is not loaded.
    host_ = host;
    initialised_ = true;
    LoadSimulator(kSimulator25x);
    LoadSimulator(kSimulator27x);
    LoadPontalis();
    // A successful load has already added the software devices at the end of Serialize. They are
    // added here when no file was read, or when reading broke off before that point.
    if (!LoadOrSaveDeviceList(true))
        AddSoftwareDevices();
    if (!hooked_) {
        hook_ = bus_.AddHandler(config_.hookPriority, [this](plat::BusMessage& m) { return OnBusMessage(m); });
        hooked_ = true;
    }
    // With a saved device to return to, the search runs without the wait box; otherwise the user
    // sees it.
    return StartScan(!reconnectSaved_);
}

void CCommDispatcher::AddSoftwareDevices()
{
    // Both simulator generations share one table entry. Which of them runs is decided in Connect,
    // from the answer to the settings question.
    if (IsSimulatorLoaded(kSimulator25x) || IsSimulatorLoaded(kSimulator27x))
        facade_.AddDevice(CScanInfo::SimulatorEntry());
    if (pontalis_.IsLoaded())
        facade_.AddDevice(CScanInfo::HostExerciserEntry());
}

// ---- Consumer slots ---------------------------------------------------------

void CCommDispatcher::SetConsumer(int slot, IDeviceMessageConsumer* consumer)
{
    if (slot < 0 || slot >= kConsumerSlots)
        throw std::invalid_argument("consumer slot out of range");
    consumers_[static_cast<std::size_t>(slot)] = consumer;
}

IDeviceMessageConsumer* CCommDispatcher::GetConsumer(int slot) const
{
    if (slot < 0 || slot >= kConsumerSlots)
        throw std::invalid_argument("consumer slot out of range");
    return consumers_[static_cast<std::size_t>(slot)];
}

// ---- The bus hook -----------------------------------------------------------

bool CCommDispatcher::OnBusMessage(plat::BusMessage& m)
{
    // Returns true for the messages dealt with here and false for the rest. Work that the links
    // and the scan announce on the bus arrives here and is carried out in this call, dialogs
    // included.
    switch (m.id) {
    case kMsgDeviceMessage:
        HandleDataMsg(m.wParam);
        return true;
    case kMsgCommError: {
        // Passed on under a second id with the same parameters. The text and data are moved, so
        // the incoming message is left without them.
        plat::BusMessage out;
        out.id = kMsgCommErrorText;
        out.wParam = m.wParam;
        out.lParam = m.lParam;
        out.text = std::move(m.text);
        out.data = std::move(m.data);
        bus_.Post(std::move(out));
        return true;
    }
    case kMsgReleaseDatagram:
        OnReleaseDatagram(m);
        return true;
    case kMsgFirmwareUploadRequest:
        OnBootRequest(static_cast<std::uint32_t>(m.wParam), static_cast<std::uint32_t>(m.lParam));
        return true;
    case plat::WM_TIMER:
        // The id is compared only while the timer is set. A timer message still queued after
        // KillIdentityTimer therefore cannot fail a later state.
        if (identityTimer_ != 0 && m.wParam == identityTimer_) {
            OnIdentityTimer();
            return true;
        }
        return false;
    case plat::WM_COMMAND:
        switch (m.wParam) {
        case kCmdScanFinished: OnScanFinished(); return true;
        case kCmdCancelScan: CancelScan(); return true;
        case kCmdLinkLost: OnLinkLost(); return true;
        case kCmdLinkRestored: RequestIdentity(true); return true;
        case kCmdConnectSheetRescan: OnConnectCommand(); return true;
        case kCmdEmergencyUploadFailed:
        case kCmdEmergencyUploadDone:
            // The result matters to the upload dialog, so it is forwarded only while OnBootRequest
            // has that dialog open; at other times the message is swallowed.
            if (uploadRequestOpen_ && host_)
                host_->OnEmergencyUploadResult(m.wParam == kCmdEmergencyUploadDone);
            return true;
        default: return false;
        }
    default:
        return false;
    }
}

void CCommDispatcher::Post(std::uint32_t id, std::uintptr_t wParam)
{
    bus_.Post(id, wParam, 0);
}

// ---- Received messages ------------------------------------------------------

void CCommDispatcher::HandleDataMsg(std::uintptr_t postedDevice)
{
    if (currentDevice_ == CScanInfo::kNoId) {
        // Nobody reads a device that is not current: drop its reply so it
        // does not stay queued.
        if (postedDevice < CScanInfo::kNoId)
            delete facade_.Receive(static_cast<std::uint16_t>(postedDevice));
        return;
    }
    // The message is fetched from the current device, whatever id was posted. Receive may have
    // nothing to give, so null is expected. From here Route owns the message.
    CMessage* message = facade_.Receive(currentDevice_);
    if (message)
        Route(message);
}

bool CCommDispatcher::Offer(int slot, CMessage* message)
{
    // True means the consumer has taken over the message and the caller must not touch it again;
    // false leaves it with the caller. The slot is not range-checked, and Route uses numbers 0 to
    // 9, so kConsumerSlots must stay above 9.
    IDeviceMessageConsumer* consumer = consumers_[static_cast<std::size_t>(slot)];
    return consumer && consumer->OnDeviceMessage(message);
}

void CCommDispatcher::Route(CMessage* message)
{
    // Sends a message to its taker by command number. On each path the message ends up with a
    // consumer or the host, or is deleted, so the caller must not use it afterwards.
    const std::uint16_t code = message->GetCommand();
    if (code >= 1 && code <= 200) {
        if (code == HOST_CMD_IDENTIFY) {
            // CheckIdentityReply deletes the message itself when it returns true. With no check
            // open the reply has no reader and is dropped here.
            if (!CheckIdentityReply(message))
                delete message;
            return;
        }
        if (code == HOST_CMD_DEBUG_MEMORY_ACCESS || code == HOST_CMD_READ_RAW_TRACE) {
            // These replies belong to slots 6 and 9 alone. If neither wants one it is dropped
            // without going to the main frame, so no unhandled message is logged.
            if (!Offer(6, message) && !Offer(9, message))
                delete message;
            return;
        }
        // The payload length is tested before the kind word is read, so a short message is never
        // read past its end. Trace progress goes to slot 0 or is dropped; progress of another kind
        // takes the general path through slots 6 and 7.
        if (code == HOST_CMD_PROGRESS && message->GetDataLength() == 12 && message->GetPayloadLength() >= 4 &&
            qb::comm::ReadLe32(message->GetPayload()) == kProgressOfTrace) {
            if (!Offer(0, message))
                delete message;
            return;
        }
        if (Offer(6, message) || Offer(7, message))
            return;
        ToMainFrame(message);
        return;
    }

    if (consumers_[8]) {   // the compliance sheet sees everything above 200 first
        // While slot 8 is filled the range slots below are bypassed. Command 450, for example,
        // goes to slot 8 and then to the main frame, and slot 2 does not see it.
        if (!Offer(8, message))
            ToMainFrame(message);
        return;
    }
    // Without a consumer in slot 8, blocks of one hundred commands map to one slot: 201 to 300 go
    // to slot 4, 450 falls in 401 to 500 and goes to slot 2. Command 0 and those above 800 keep -1
    // and go straight to the main frame.
    int slot = -1;
    if (code >= 201 && code <= 300)
        slot = 4;
    else if (code >= 301 && code <= 400) {
        // The link status reply is offered to slot 6 ahead of its range's slot. If slot 6
        // declines, it still reaches slot 0 and then the main frame.
        if (code == HOST_CMD_READ_LINK_STATUS && Offer(6, message))
            return;
        slot = 0;
    } else if (code >= 401 && code <= 500)
        slot = 2;
    else if (code >= 501 && code <= 600)
        slot = 1;
    else if (code >= 601 && code <= 700)
        slot = 5;
    else if (code >= 701 && code <= 800)
        slot = 3;
    if (slot >= 0 && Offer(slot, message))
        return;
    ToMainFrame(message);
}

void CCommDispatcher::ToMainFrame(CMessage* message)
{
    // The host is the last taker. A message it declines, or one that arrives when there is no
    // host, is logged and deleted here, which ends the ownership chain begun in HandleDataMsg.
    if (host_ && host_->OnDeviceMessage(message))
        return;
    char text[96];
    std::snprintf(text, sizeof text, "CCommDispatcher::HandleDataMsg,ERROR: mainframe did not handle msg %d\n",
                  static_cast<int>(message->GetCommand()));
    plat::Log(plat::LogLevel::Debug, text);
    delete message;
}

// ---- Sending ----------------------------------------------------------------

bool CCommDispatcher::SendMessage(CMessage** message)
{
    if (!message)
        return false;
    // Until the first identity check after a connect has ended, nothing else may be sent to the
    // device. RequestIdentity gets its own request through because it sets the flag after this
    // call.
    const bool firstCheckRuns = checkAfterConnect_ && !checkAfterReconnect_;
    if (*message && currentDevice_ != CScanInfo::kNoId && !firstCheckRuns) {
        // On success the message belongs to the link. On failure the pointer tells who owns it:
        // null means the queue kept it, otherwise it is deleted below. A caller that gets false
        // thus has nothing to free.
        if (facade_.Send(currentDevice_, *message))
            return true;
        if (!*message)   // queued, but the send thread could not be woken
            return false;
    }
    delete *message;
    *message = nullptr;
    return false;
}

// ---- Identity ---------------------------------------------------------------

void CCommDispatcher::RequestIdentity(bool afterReconnect)
{
    // Starts an identity check: sends the request, marks the check as open and sets a timeout. The
    // reply ends it in CheckIdentityReply, silence ends it in OnIdentityTimer, and a lost link
    // ends it in OnLinkLost.
    CMessage* request = nullptr;
    try {
        request = new CMessage(HOST_CMD_IDENTIFY, 0, 0);
    } catch (const std::exception&) {
        request = nullptr;
    }
    // The flag must follow the send. Set earlier, checkAfterConnect_ would make SendMessage refuse
    // this very request. A request that could not be built is null, and SendMessage answers false
    // for it.
    const bool queued = SendMessage(&request);
    (afterReconnect ? checkAfterReconnect_ : checkAfterConnect_) = true;
    if (queued) {
        identityTimer_ = kIdentityTimerId;
        bus_.SetTimer(identityTimer_, config_.identityTimeoutMs);
        return;
    }
    // A check whose request never left could not end: it fails at once.
    if (currentDevice_ != CScanInfo::kNoId)
        FailIdentityCheck();
    else
        checkAfterConnect_ = checkAfterReconnect_ = false;
}

void CCommDispatcher::KillIdentityTimer()
{
    if (identityTimer_ != 0)
        bus_.KillTimer(identityTimer_);
    identityTimer_ = 0;
}

void CCommDispatcher::FailIdentityCheck()
{
    // The order matters. Disconnect(false) leaves the device current, so that ReportConnectFailure
    // can still post its id and store the reason with its entry before forgetting it. With true
    // the device would be forgotten first and the failure would go unreported.
    KillIdentityTimer();
    NoteFailure(currentIdentity_, qb::comm::ConnectStage::Identity, {});
    Disconnect(false);
    ReportConnectFailure();
}

void CCommDispatcher::OnIdentityTimer()
{
    FailIdentityCheck();
}

bool CCommDispatcher::CheckIdentityReply(CMessage* message)
{
    // False means the reply was not expected and the message is still the caller's. Past this
    // point the message is deleted here, whatever the outcome.
    if (!IsIdentityCheckPending() || currentDevice_ == CScanInfo::kNoId)
        return false;
    KillIdentityTimer();
    bool confirmed = false;
    if (message->GetDataLength() == 4 && message->GetPayloadLength() >= 4) {
        // The reply carries the serial number as four bytes, lowest first: 39 30 00 00 is 12345.
        const std::uint32_t serial = qb::comm::ReadLe32(message->GetPayload());
        CScanInfo entry;
        if (facade_.GetScanInfo(currentDevice_, entry)) {
            currentIdentity_.CopyFrom(entry);
            // A fixed entry is accepted with whatever serial number answers. Another entry must
            // answer with the number it has in the table, so a different instrument that took over
            // the address is rejected.
            confirmed = entry.IsFixed() || serial == entry.GetSerialNumber();
        }
    }
    // Any other reply, of another serial number or another length, fails the check.
    if (confirmed) {
        facade_.SetConnectFailure(currentDevice_, {});
        // A pending first check takes precedence when both flags are set, so the device is then
        // announced as newly confirmed rather than restored.
        Post(checkAfterConnect_ ? kMsgIdentityConfirmed : kMsgIdentityRestored, currentDevice_);
    } else
        FailIdentityCheck();
    delete message;
    // Cleared last, because the message choice above and ReportConnectFailure read these flags to
    // tell a first connection from a reconnection.
    checkAfterConnect_ = checkAfterReconnect_ = false;
    return true;
}

// ---- Link events ------------------------------------------------------------

void CCommDispatcher::OnLinkLost()
{
    if (currentDevice_ == CScanInfo::kNoId)
        return;
    // A link lost during the check counts as a failed check, and the device is given up at once.
    // Otherwise the device stays current and is only marked as lost, so that a restored link can
    // be checked again.
    if (IsIdentityCheckPending()) {
        FailIdentityCheck();
        return;
    }
    currentIdentity_.SetState(CScanInfo::kStateLinkLost);
    Post(kMsgLinkLost, currentDevice_);
}

// ---- Connecting -------------------------------------------------------------

void CCommDispatcher::SetWaitCursor(bool on)
{
    if (host_)
        host_->SetWaitCursor(on);
}

CCommDispatcher::Asking::~Asking()
{
    // Dialogs can be nested, so the postponed search result is released when the last of them
    // closes. It is posted rather than handled here, because this destructor runs in the middle of
    // the function that asked.
    if (--d_.asking_ == 0 && d_.scanFinishedWhileAsking_) {
        // A search that ended during the question gets its turn now.
        d_.scanFinishedWhileAsking_ = false;
        d_.bus_.Post(plat::WM_COMMAND, kCmdScanFinished, 0);
    }
}

void CCommDispatcher::ForgetCurrentDevice()
{
    // Counted here and on a successful ConnectEntry. Comparing the counter also reveals a device
    // that was released and connected again during a dialog, where currentDevice_ alone would look
    // unchanged.
    ++connectionEvents_;
    currentDevice_ = CScanInfo::kNoId;
    currentIdentity_ = CScanInfo();
}

void CCommDispatcher::NoteFailure(const CScanInfo& entry, qb::comm::ConnectStage stage, std::string systemText)
{
    using qb::comm::ConnectTarget;
    // Fills failure_ from the entry while its details are still at hand; DescribeConnectFailure
    // later turns it into the text shown to the user.
    failure_.stage = stage;
    failure_.target = entry.GetSerialNumber() == kSimulatorSerial       ? ConnectTarget::Simulator
                      : entry.GetSerialNumber() == kHostExerciserSerial ? ConnectTarget::HostExerciser
                                                                        : ConnectTarget::Instrument;
    failure_.deviceName = entry.GetName();
    failure_.address = entry.GetIpAddress();
    failure_.port = entry.GetPort();
    failure_.systemText = std::move(systemText);
}

void CCommDispatcher::ReportConnectFailure()
{
    if (currentDevice_ != CScanInfo::kNoId) {
        // The failure is called a reconnect failure only when the reconnect check alone is open.
        // If the first check is open too, the device was not yet confirmed and it is a connect
        // failure.
        Post(checkAfterReconnect_ && !checkAfterConnect_ ? kMsgReconnectFailed : kMsgConnectFailed, currentDevice_);
        std::string text = qb::comm::DescribeConnectFailure(failure_);
        // The text is stored with the entry first and moved into the bus message afterwards; the
        // other way round the entry would get a moved-from string.
        facade_.SetConnectFailure(currentDevice_, text);
        bus_.PostText(kMsgCommErrorText, std::move(text), kConnectFailureLogKind);
    }
    // Afterwards there is no open check and no current device, even when there was nothing to
    // report.
    checkAfterConnect_ = checkAfterReconnect_ = false;
    ForgetCurrentDevice();
}

bool CCommDispatcher::ConnectEntry()
{
    if (facade_.Connect(currentDevice_)) {
        ++connectionEvents_;
        return true;
    }
    // The reason is fetched from the facade right after the failed attempt and kept in failure_,
    // from where the caller reports or stores it.
    NoteFailure(currentIdentity_, qb::comm::ConnectStage::Link, facade_.GetConnectFailure(currentDevice_));
    return false;
}

bool CCommDispatcher::ConnectPlugin(const CPluginDevice& device, bool started)
{
    // A plug-in that did not start has no link to open, so its own start error becomes the reason
    // and no connection is tried.
    if (!started) {
        NoteFailure(currentIdentity_, qb::comm::ConnectStage::PluginStart, device.StartError());
        return false;
    }
    // The running plug-in's key must be in place before ConnectEntry opens the link. After a
    // failed connection it is replaced, so the key of this run does not stay with the entry.
    facade_.SetLinkKey(currentDevice_, device.LinkKey());
    if (ConnectEntry())
        return true;
    facade_.SetLinkKey(currentDevice_, {});
    return false;
}

bool CCommDispatcher::Connect(bool& asksAgain, bool failureNotice)
{
    // Connects currentDevice_, which the caller has set. On failure it returns false and callers
    // then forget the device. asksAgain is set when the simulator question was cancelled, which
    // asks for the connect sheet again and is not reported as a failure.
    SetWaitCursor(true);
    bool ok = false;
    CScanInfo entry;
    failure_ = {};
    if (currentDevice_ != CScanInfo::kNoId && facade_.GetScanInfo(currentDevice_, entry)) {
        currentIdentity_.CopyFrom(entry);
        const std::uint32_t serial = entry.GetSerialNumber();
        if (serial == kSimulatorSerial) {
            // The question keeps the bus running, so a release request or a lost link can be
            // handled meanwhile. Id and event count are noted to detect that before anything is
            // started.
            const std::uint16_t asked = currentDevice_;
            const std::uint64_t events = connectionEvents_;
            int choice = 0;
            if (host_) {
                Asking asking(*this);
                choice = host_->AskSimulatorSettings();
            }
            // A connection made or ended meanwhile: this one is not wanted any more.
            if (currentDevice_ != asked || connectionEvents_ != events) {
                SetWaitCursor(false);
                return false;
            }
            // Choice 0 is a cancelled question, and also the value when no host could ask. No
            // plug-in has been started yet, so there is nothing to undo.
            if (choice == 0) {
                asksAgain = true;
                SetWaitCursor(false);
                return false;
            }
            const bool started = StartSimulator(choice);
            // Choice 4 selects the 27x plug-in and other choices the 25x one; StartSimulator uses
            // the same test, and the two must agree.
            ok = ConnectPlugin(choice == 4 ? simulator27x_ : simulator25x_, started);
            // A plug-in that started but could not be linked is stopped again, so it does not run
            // on without a connection.
            if (started && !ok)
                StopSimulators();
        } else if (serial == kHostExerciserSerial) {
            const bool started = StartPontalis();
            ok = ConnectPlugin(pontalis_, started);
            if (started && !ok)
                StopPontalis();
        } else {
            ok = ConnectEntry();
        }
    }
    // Without a notice (the saved device at start-up) the connect sheet,
    // which comes next, still shows why.
    if (!ok && failureNotice)
        ReportConnectFailure();
    else if (!ok && currentDevice_ != CScanInfo::kNoId)
        facade_.SetConnectFailure(currentDevice_, qb::comm::DescribeConnectFailure(failure_));
    SetWaitCursor(false);
    return ok;
}

bool CCommDispatcher::Disconnect(bool notify)
{
    // Having nothing to disconnect counts as success. With notify the device is announced and
    // forgotten; without it the device stays current for the caller to finish.
    if (currentDevice_ == CScanInfo::kNoId)
        return true;
    SetWaitCursor(true);
    // Read before ForgetCurrentDevice clears the identity, because the choice of plug-in to stop
    // below depends on it.
    const std::uint32_t serial = currentIdentity_.GetSerialNumber();
    const bool ok = facade_.Disconnect(currentDevice_);
    if (ok && notify) {
        Post(kMsgDisconnected, currentDevice_);
        ForgetCurrentDevice();
    }
    if (serial == kSimulatorSerial)
        StopSimulators();
    else if (serial == kHostExerciserSerial)
        StopPontalis();
    SetWaitCursor(false);
    return ok;
}

bool CCommDispatcher::ConnectLast()
{
    std::vector<std::unique_ptr<CScanInfo>> list;
    facade_.GetDeviceList(list);
    // Looks for the saved identity in the table as it stands after the scan, since ids are not
    // kept between runs. Entries that are held by someone else's connection are passed over.
    const CScanInfo saved(currentIdentity_);
    currentDevice_ = CScanInfo::kNoId;
    const std::uint32_t serial = saved.GetSerialNumber();
    std::uint16_t match = CScanInfo::kNoId;
    for (const auto& e : list) {
        if (e->IsHeld())
            continue;
        if (saved.IsFixed()) {
            // A fixed entry is recognised by address and port. A saved software device must match
            // in serial number too, so another entry at the same address is not taken for it.
            if (e->IsFixed() && e->GetIpAddress() == saved.GetIpAddress() && e->GetPort() == saved.GetPort() &&
                ((serial != kSimulatorSerial && serial != kHostExerciserSerial) || e->GetSerialNumber() == serial)) {
                match = e->GetId();
                break;
            }
        } else if (!e->IsFixed() && e->GetSerialNumber() == serial) {
            match = e->GetId();
            break;
        }
    }
    if (match == CScanInfo::kNoId)
        return false;
    currentDevice_ = match;
    bool asksAgain = false;
    // No notice on failure, and asksAgain is not used: OnScanFinished opens the connect sheet next
    // in either case.
    if (Connect(asksAgain, false))
        return true;
    ForgetCurrentDevice();
    return false;
}

bool CCommDispatcher::ShowConnectSheet(bool& asksAgain)
{
    asksAgain = false;
    if (!host_)
        return false;
    ICommDispatcherHost::ConnectSheetResult r;
    {
        Asking asking(*this);
        r = host_->RunConnectSheet("Device Information", host_->GetDebugMode());
    }
    if (!host_)
        return false;
    // Choosing the device that is already current leaves the connection as it is.
    if (!r.ok || r.chosenId == currentDevice_)
        return false;
    if (currentDevice_ != CScanInfo::kNoId) {
        // If the old device cannot be disconnected it stays current, and the new choice is dropped
        // rather than leaving two connections open.
        if (!Disconnect(true)) {
            host_->ShowMessage("Unable to disconnect device!\nEject communication cable or turn of power, and disconnect again.",
                               "Communication Error", kCommBoxIconWarning);
            return false;
        }
        // The pause lies between ending one connection and making the next, so it is skipped when
        // the user chose no device.
        if (r.chosenId != CScanInfo::kNoId && config_.reconnectPauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(config_.reconnectPauseMs));
    }
    if (r.chosenId == CScanInfo::kNoId)
        return false;
    currentDevice_ = r.chosenId;
    if (Connect(asksAgain, true))
        return true;
    ForgetCurrentDevice();
    return false;
}

void CCommDispatcher::RunConnectSheetLoop(bool& connected)
{
    bool asksAgain = false;
    // The sheet opens again after a cancelled simulator question, so the user can choose another
    // device. Other failures end the loop.
    do {
        connected = ShowConnectSheet(asksAgain);
    } while (asksAgain && host_);
}

// ---- Scans ------------------------------------------------------------------

bool CCommDispatcher::StartScan(bool withWaitBox)
{
    // Reconnection attempts rest while the scan runs. They are switched on again if it cannot
    // start, and otherwise in OnScanFinished.
    SetReconnect(false);
    if (!facade_.StartScan()) {
        SetReconnect(true);
        return false;
    }
    lookingForDevices_ = true;
    if (withWaitBox && host_) {
        // An earlier wait box is closed first, so at most one is open.
        if (waitBoxShown_)
            host_->HideSearchWaitBox();
        host_->ShowSearchWaitBox();
        waitBoxShown_ = true;
    }
    return true;
}

void CCommDispatcher::CancelScan()
{
    facade_.CancelScan();
    lookingForDevices_ = false;
    if (waitBoxShown_ && host_)
        host_->HideSearchWaitBox();
    waitBoxShown_ = false;
}

void CCommDispatcher::OnScanFinished()
{
    if (waitBoxShown_ && host_)
        host_->HideSearchWaitBox();
    waitBoxShown_ = false;
    SetReconnect(true);
    // An open sheet is tested before asking_, because the sheet itself counts as a question. In
    // the other order a rescan started from the sheet would be put off until it closed.
    if (host_ && host_->IsConnectSheetOpen()) {
        host_->RefreshConnectSheet();
        lookingForDevices_ = false;
        return;
    }
    if (asking_ > 0) {
        // No connect sheet over another question: after it.
        scanFinishedWhileAsking_ = true;
        return;
    }
    bool connected = false;
    if (reconnectSaved_) {
        connected = ConnectLast();
        if (!connected)
            RunConnectSheetLoop(connected);
        // The saved device is tried once, after the first search. Later searches lead to the
        // connect sheet.
        reconnectSaved_ = false;
    } else {
        RunConnectSheetLoop(connected);
    }
    lookingForDevices_ = false;
    // The connection is not confirmed until the device has answered with its serial number.
    if (connected)
        RequestIdentity(false);
}

void CCommDispatcher::OnConnectCommand()
{
    // Ignored while the first identity check is open, the same condition under which SendMessage
    // refuses to send.
    if (checkAfterConnect_ && !checkAfterReconnect_)
        return;
    StartScan(true);
}

// ---- Queries and settings ---------------------------------------------------

bool CCommDispatcher::GetScanInfo(std::uint16_t id, CScanInfo& out)
{
    return facade_.GetScanInfo(id, out);
}

int CCommDispatcher::GetInterfaceType() const
{
    return currentDevice_ == CScanInfo::kNoId ? 0 : currentIdentity_.GetInterface();
}

bool CCommDispatcher::IsSimulatorConnected() const
{
    return currentDevice_ != CScanInfo::kNoId && currentIdentity_.GetSerialNumber() == kSimulatorSerial;
}

bool CCommDispatcher::IsPontalisConnected() const
{
    return currentDevice_ != CScanInfo::kNoId && currentIdentity_.GetSerialNumber() == kHostExerciserSerial;
}

bool CCommDispatcher::IsSimulatorLoaded(int generation) const
{
    if (generation == kSimulator25x)
        return simulator25x_.IsLoaded();
    if (generation == kSimulator27x)
        return simulator27x_.IsLoaded();
    return false;
}

bool CCommDispatcher::IsCurrentDeviceFixed() const
{
    return currentDevice_ != CScanInfo::kNoId && currentIdentity_.IsFixed();
}

bool CCommDispatcher::SetKeepAlive(bool on)
{
    if (currentDevice_ == CScanInfo::kNoId || currentIdentity_.GetInterface() != CScanInfo::kInterfaceIp)
        return false;
    return facade_.SetKeepAlive(currentDevice_, on);
}

bool CCommDispatcher::SetReconnect(bool on)
{
    if (currentDevice_ == CScanInfo::kNoId || currentIdentity_.GetInterface() != CScanInfo::kInterfaceIp)
        return false;
    CScanInfo entry;
    // The state is taken from the table, not from currentIdentity_. Reconnection is switched only
    // for a device whose link is lost, so StartScan and OnScanFinished can call this without
    // testing first.
    if (!facade_.GetScanInfo(currentDevice_, entry) || entry.GetState() != CScanInfo::kStateLinkLost)
        return false;
    return facade_.SetReconnect(currentDevice_, on);
}

std::string CCommDispatcher::GetDeviceNameText() const
{
    if (currentDevice_ == CScanInfo::kNoId || currentIdentity_.GetName() == "Invalid")
        return "Undefined";
    return currentIdentity_.GetName();
}

bool CCommDispatcher::SetDeviceName(const std::string& name)
{
    if (currentDevice_ == CScanInfo::kNoId)
        return false;
    // The name travels as exactly 16 bytes: "ABC" is followed by 13 zeros, and a name of 20
    // characters is cut to its first 16 with no terminating zero.
    std::uint8_t payload[16] = {};
    std::memcpy(payload, name.data(), std::min<std::size_t>(name.size(), sizeof payload));
    CMessage* message = nullptr;
    try {
        message = new CMessage(HOST_CMD_SET_DEVICE_NAME, 0, sizeof payload, payload);
    } catch (const std::exception&) {
        return false;
    }
    if (!SendMessage(&message))
        return false;
    // The same 16-character cut is applied to the local copies, so they match what was sent. True
    // means the request was queued; the device's answer is not awaited.
    const std::string stored = name.substr(0, std::min<std::size_t>(name.size(), sizeof payload));
    if (facade_.SetDeviceName(currentDevice_, stored))
        currentIdentity_.SetName(stored);
    return true;
}

bool CCommDispatcher::EnableWatchdog()
{
    watchdogEnabled_ = facade_.EnableWatchdog() ? 1 : 0;
    return watchdogEnabled_ != 0;
}

bool CCommDispatcher::DisableWatchdog()
{
    const bool ok = facade_.DisableWatchdog();
    // A failed switch-off leaves the recorded state as it was.
    if (ok)
        watchdogEnabled_ = 0;
    return ok;
}

bool CCommDispatcher::StartEmergencyUpload() { return facade_.StartEmergencyUpload(); }
bool CCommDispatcher::AbortEmergencyUpload() { return facade_.AbortEmergencyUpload(); }

// ---- Plug-in boards ---------------------------------------------------------

bool CCommDispatcher::LoadSimulator(int generation)
{
    CPluginDevice* device = generation == kSimulator25x ? &simulator25x_
                            : generation == kSimulator27x ? &simulator27x_
                                                           : nullptr;
    if (!device)
        return false;
    const PluginTableRow& row = generation == kSimulator25x ? kSimulator25xRow : kSimulator27xRow;
    // The host judges the plug-in's version record, and only the answer 1 accepts it. Without a
    // host the plug-in is refused.
    return device->Load(plat::JoinPath(config_.simulatorFolder, row.file), row.productType, row.capabilityFlags,
                        [this](const HwInfo_T& record) { return host_ && host_->CheckPluginVersions(record, 1, 0) == 1; });
}

bool CCommDispatcher::LoadPontalis()
{
    return pontalis_.Load(plat::JoinPath(config_.pontalisFolder, kPontalisRow.file), kPontalisRow.productType,
                          kPontalisRow.capabilityFlags,
                          [this](const HwInfo_T& record) { return host_ && host_->CheckPluginVersions(record, 1, 0) == 1; });
}

bool CCommDispatcher::StartSimulator(int choice)
{
    CPluginDevice& device = choice == 4 ? simulator27x_ : simulator25x_;
    return device.IsLoaded() && device.Start(choice, config_.simulatorFolder);
}

bool CCommDispatcher::StartPontalis()
{
    return pontalis_.IsLoaded() && pontalis_.Start(0, {});
}

bool CCommDispatcher::StopSimulators()
{
    bool result = false;
    // Both generations are stopped because they share one table entry, and the current identity
    // does not tell which of them was started.
    if (simulator25x_.IsLoaded())
        result = simulator25x_.Stop();
    if (simulator27x_.IsLoaded())
        result = simulator27x_.Stop();
    return result;
}

bool CCommDispatcher::StopPontalis()
{
    return pontalis_.IsLoaded() && pontalis_.Stop();
}

void CCommDispatcher::ReleaseSimulator(int generation)
{
    if (generation == kSimulator25x)
        simulator25x_.Release();
    else if (generation == kSimulator27x)
        simulator27x_.Release();
}

void CCommDispatcher::ReleasePontalis()
{
    pontalis_.Release();
}

// ---- Device list ------------------------------------------------------------

bool CCommDispatcher::LoadOrSaveDeviceList(bool load)
{
    const std::string& path = config_.deviceListPath;
    if (path.empty())
        return false;
    try {
        if (load) {
            // A missing file is the normal case on a first start and is not logged; damaged or
            // unreadable files are caught below and logged.
            if (!plat::FileExists(path))
                return false;
            plat::FileStream file(path, plat::FileStream::Mode::Read);
            plat::Archive archive(file, plat::Archive::Mode::Load);
            Serialize(archive);
            return true;
        }
        const std::string folder = plat::FolderOf(path);
        if (!plat::FolderExists(folder) && !plat::MakeFolders(folder))
            return false;
        plat::FileStream file(path, plat::FileStream::Mode::Write);
        plat::Archive archive(file, plat::Archive::Mode::Store);
        Serialize(archive);
        return file.Commit();   // the old file stays until the new one is complete
    } catch (const std::exception& e) {
        plat::Log(plat::LogLevel::Warning, std::string("Device list ") + path + ": " + e.what());
        return false;
    }
}

void CCommDispatcher::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(kDeviceListHeader);
        ar << kDeviceListVersion;
        // A device whose first identity check is still open is not saved, since it has not been
        // confirmed.
        const bool saveCurrent = currentDevice_ != CScanInfo::kNoId && !checkAfterConnect_;
        ar << static_cast<std::uint32_t>(saveCurrent ? 1 : 0);
        if (saveCurrent) {
            CScanInfo copy(currentIdentity_);
            copy.Serialize(ar);
        }
        std::vector<std::unique_ptr<CScanInfo>> list;
        // The exception leaves LoadOrSaveDeviceList before Commit, which is what preserves the old
        // file.
        if (!facade_.GetDeviceList(list))   // a scan runs: keep the old file rather than lose its devices
            throw plat::ArchiveError("the device table is busy");
        std::vector<CScanInfo*> fixed;
        for (const auto& e : list)
            if (e->IsFixed() && e->GetSerialNumber() != kSimulatorSerial && e->GetSerialNumber() != kHostExerciserSerial)
                fixed.push_back(e.get());
        ar << static_cast<std::uint32_t>(fixed.size());
        for (CScanInfo* e : fixed) {
            // State, hold and id belong to this run; the next run gives out new ids. They are
            // reset so that a loaded entry starts closed and free.
            e->SetState(CScanInfo::kStateClosed);
            e->SetHeld(false);
            e->SetId(CScanInfo::kNoId);
            e->Serialize(ar);
        }
        return;
    }

    if (ar.Remaining() > 0) {
        const std::string header = ar.ReadString();
        std::uint32_t version = 0;
        // The version is read only when the header matches. If either differs the rest of the file
        // is ignored, and the load still succeeds with just the software devices.
        if (header == kDeviceListHeader && (ar >> version, version == kDeviceListVersion)) {
            std::uint32_t flag = 0;
            ar >> flag;
            reconnectSaved_ = false;
            if (flag == 1) {
                currentIdentity_.Serialize(ar);   // unchanged when the archive breaks off
                reconnectSaved_ = true;
                const std::uint32_t serial = currentIdentity_.GetSerialNumber();
                const bool simulatorMissing = serial == kSimulatorSerial && !IsSimulatorLoaded(kSimulator25x) &&
                                              !IsSimulatorLoaded(kSimulator27x);
                const bool pontalisMissing = serial == kHostExerciserSerial && !pontalis_.IsLoaded();
                // A saved software device whose plug-in is not loaded could not be connected, so
                // it is forgotten and start-up goes on as if no device had been saved.
                if (simulatorMissing || pontalisMissing) {
                    ForgetCurrentDevice();
                    reconnectSaved_ = false;
                }
            }
            std::uint32_t count = 0;
            ar >> count;
            // Checks the count against the bytes left before looping. The smallest identity is 36
            // + 4 + 1 = 41 bytes, so a count of 1000 needs at least 41000. The product is formed
            // in 64 bits because a large count would wrap in 32.
            ar.RequireRemaining(static_cast<std::uint64_t>(count) * kMinArchivedIdentity);
            for (std::uint32_t i = 0; i < count; ++i) {
                CScanInfo identity;
                identity.Serialize(ar);
                // Software devices in the file are skipped, because the call at the end adds them
                // according to the plug-ins loaded now.
                if (identity.GetSerialNumber() != kSimulatorSerial && identity.GetSerialNumber() != kHostExerciserSerial)
                    facade_.AddDevice(identity);
            }
        }
    }
    AddSoftwareDevices();
}

// ---- Emergency upload -------------------------------------------------------

void CCommDispatcher::OnBootRequest(std::uint32_t address, std::uint32_t serialNumber)
{
    // One dialog at a time: further boot requests are ignored while it is open. The flag also lets
    // OnBusMessage forward upload results to the host.
    if (uploadRequestOpen_ || !host_)
        return;
    uploadRequestOpen_ = true;
    {
        Asking asking(*this);
        host_->RunUploadRequestDialog(address, serialNumber, IsWatchdogEnabled());
    }
    uploadRequestOpen_ = false;
}

// ---- Release requests -------------------------------------------------------

void CCommDispatcher::OnReleaseDatagram(plat::BusMessage& m)
{
    if (!m.text)
        return;
    const std::optional<qb::comm::ReleaseDatagram_T> datagram = qb::comm::ParseReleaseDatagram(m.text->data(), m.text->size());
    if (!datagram)
        return;
    const std::uint32_t sender = static_cast<std::uint32_t>(m.lParam);
    const std::string senderName = plat::ToLower(plat::ReverseLookup(sender).value_or(""));
    const std::string deviceAddress = plat::FormatIPv4(datagram->deviceAddress);
    const int serial = static_cast<int>(datagram->serialNumber);

    switch (datagram->kind) {
    case qb::comm::kReleaseRequest: {
        // The question below can stay open for a long time while the bus runs on. A second request
        // arriving then is dropped without an answer.
        if (releaseBusy_)
            return;
        releaseBusy_ = true;
        qb::comm::ReleaseDatagram_T answer = *datagram;
        // The answer starts as accepted and is sent that way when this program does not hold the
        // device, because nothing here stands in the way.
        answer.kind = qb::comm::kReleaseAccepted;
        if (currentDevice_ != CScanInfo::kNoId && datagram->serialNumber == currentIdentity_.GetSerialNumber()) {
            const std::string text = plat::Format(
                "Quorbit on %s (%s) has requested you to release the connection to device with serial number %d "
                "(%s).\n\nSelect YES to release device, NO to keep device.\nIf nothing is done within 120 secondes "
                "your device is released",
                plat::FormatIPv4(sender).c_str(), senderName.c_str(), serial, deviceAddress.c_str());
            const std::uint64_t events = connectionEvents_;
            // Without a host nobody can object, so the device is released.
            bool release = true;
            if (host_) {
                Asking asking(*this);
                release = host_->RunReleaseCountdown(text);
            }
            // Only the connection the user was asked about; one that ended
            // during the question is released already, and one made
            // meanwhile is not the one asked for.
            if (connectionEvents_ == events) {
                if (release)
                    Disconnect(true);
                else if (currentDevice_ != CScanInfo::kNoId)
                    answer.kind = qb::comm::kReleaseDenied;
            }
        }
        std::uint8_t bytes[qb::comm::kReleaseDatagramSize];
        qb::comm::EncodeReleaseDatagram(answer, bytes);
        // The answer goes to the configured release port at the sender's address, where its own
        // dispatcher receives it as accepted or denied.
        qb::comm::SendReleaseDatagram(bytes, sender, config_.releasePort);
        releaseBusy_ = false;
        return;
    }
    case qb::comm::kReleaseAccepted:
        if (host_) {
            host_->ShowMessage(plat::Format("%s has ACCEPTED the release request for device with serial number %d (%s)",
                                            senderName.c_str(), serial, deviceAddress.c_str()),
                               "", kCommBoxIconInformation | kCommBoxSystemModal);
            // An open connect sheet searches again, so the user can see the device as it is after
            // the release. The host is tested again because the message box ran in between.
            if (host_ && host_->IsConnectSheetOpen())
                host_->StartConnectSheetRescan();
        }
        return;
    case qb::comm::kReleaseDenied:
        if (host_)
            host_->ShowMessage(plat::Format("%s has DENIED the release request for device with serial number %d (%s)",
                                            senderName.c_str(), serial, deviceAddress.c_str()),
                               "", kCommBoxIconInformation | kCommBoxSystemModal);
        return;
    // Other kinds are ignored without an answer.
    default:
        return;
    }
}
