/*
 * Runs a device scan on a worker thread that is driven by events. BeginScan takes copies of the
 * known devices and raises two events, one to list the USB devices and one to start a network
 * discovery. Run handles one event at a time and collects both halves in found_. Once both are
 * done, in either order, the merge event folds found_ into known_ and signals the controller,
 * which fetches the list with TakeResults. A cancel or timeout ends the scan early through the
 * cancel event. lock_ guards the lists and resultsReady_; the two done flags belong to the worker
 * alone.
 */
#include "comm/ScanComInterfaceThread.h"

#include "comm/DeviceCommands.h"
#include "comm/DiscoveryScope.h"
#include "comm/HalvarexUsb.h"

#include "platform/Clock.h"
#include "platform/Log.h"

#include <cstring>

CScanComInterfaceThread::CScanComInterfaceThread(const CommConfig& config, CHalvarexUsb* usb)
    : CBasicThread("qb-scan"), config_(config), usb_(usb)
{
    // The network part needs sockets at all.
    plat::Socket probe = plat::Socket::BindUdp(plat::kLoopback, 0);
    // Set before StartThread can be called and only read afterwards, so the worker needs no lock
    // for it.
    networkAvailable_ = probe.IsValid();
}

CScanComInterfaceThread::~CScanComInterfaceThread()
{
    // The worker uses broadcast_ and the events, so it must have ended before any member is torn
    // down.
    StopAndWait();
    broadcast_.reset();
}

bool CScanComInterfaceThread::StartThread()
{
    return Start(this);
}

bool CScanComInterfaceThread::Init()
{
    try {
        // Slot 0 is left out: the enum starts at 1, and Run treats a wait result of 0 as the end
        // of the loop.
        for (unsigned slot = 1; slot < events_.size(); ++slot) {
            events_[slot] = plat::Event::Create(false, false);
            if (!SetHandle(slot, events_[slot]))
                return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void CScanComInterfaceThread::Signal(int slot)
{
    // A slot without an event is skipped silently, so Init must have filled the table before a
    // scan is begun.
    if (events_[static_cast<std::size_t>(slot)])
        events_[static_cast<std::size_t>(slot)]->Set();
}

void CScanComInterfaceThread::BeginScan(std::shared_ptr<plat::Event> resultsReady, List copies)
{
    {
        std::lock_guard lock(lock_);
        controllerEvent_ = std::move(resultsReady);
        known_.clear();
        found_.clear();
        resultsReady_ = false;
        for (auto& c : copies) {
            // Merge recognises entries that nothing matched by this status, so it has to be reset
            // before each scan.
            c->SetStatus(CScanInfo::kStatusNotSeen);
            known_.push_back(std::move(c));
        }
    }
    // Must be set before the signals: the handlers in Run do not pass their results on while this
    // flag is false.
    scanning_ = true;
    Signal(kStartDiscovery);
    Signal(kStart);
}

bool CScanComInterfaceThread::CancelScan()
{
    // The exchange lets just one of this call, the timeout and the merge end a scan. If the merge
    // got there first, this returns false and no cancel is raised.
    if (!scanning_.exchange(false))
        return false;
    Signal(kCancel);
    return true;
}

bool CScanComInterfaceThread::TakeResults(List& out)
{
    std::lock_guard lock(lock_);
    if (!resultsReady_)
        return false;
    // Records are appended, so what out already holds stays. Ownership moves to the caller, and a
    // second call returns false until another scan has produced a list.
    for (auto& k : known_)
        out.push_back(std::move(k));
    known_.clear();
    resultsReady_ = false;
    return true;
}

void CScanComInterfaceThread::ListUsb(CHalvarexUsb* usb, List& out)
{
    if (!usb)
        return;
    std::uint32_t count = 0;
    UsbScanReply_T* list = usb->GetDeviceData(count);
    for (std::uint32_t i = 0; list && i < count; ++i) {
        const UsbScanReply_T& r = list[i];
        // A record without a serial number cannot be matched later. It is skipped, but i still
        // advances, so the ports of later entries remain their positions in the driver's list.
        if (r.serialNumber == 0)
            continue;
        // The name may fill the whole array without a terminator, so the length is bounded by the
        // array size.
        std::size_t nameLength = 0;
        while (nameLength < sizeof r.name && r.name[nameLength] != 0)
            ++nameLength;
        const bool held = (r.flags & 1u) != 0;
        std::uint32_t holder = CScanInfo::kNoAddress;
        if (held) {
            // The four bytes are taken in memory order, most significant first: C0 A8 00 0A
            // becomes 0xC0A8000A on any host.
            const auto* b = reinterpret_cast<const std::uint8_t*>(&r.holderAddress);
            holder = qb::comm::ReadBe32(b);
        }
        // Bits 1 to 5 of the flags carry the bus type, but only in formats 1 and 2. Flags of 0x07
        // mean held with bus type 3; other formats keep kNoBus.
        std::uint32_t bus = CScanInfo::kNoBus;
        if (r.format == 1 || r.format == 2)
            bus = (r.flags >> 1) & 0x1F;
        out.push_back(std::make_unique<CScanInfo>(CScanInfo::kInterfaceUsb, static_cast<std::uint16_t>(i), held,
                                                  r.serialNumber, std::string(r.name, nameLength),
                                                  CScanInfo::kStateClosed, CScanInfo::kNoId, CScanInfo::kNoAddress,
                                                  holder, false, bus));
    }
    usb->FreeDeviceDataPtr(list);
}

bool CScanComInterfaceThread::StartDiscovery()
{
    DropBroadcast();
    const std::uint32_t scope = qb::comm::ReadDiscoveryScope(config_.discoveryScope);
    auto interfaces = qb::comm::DiscoveryInterfaces(
        scope, scope == qb::comm::kScopeNetwork ? plat::ListIPv4Interfaces() : std::vector<plat::NetInterface>{});
    // Returning false makes Run raise kDiscoveryFailed, so the scan still completes with the USB
    // half.
    if (interfaces.empty())
        return false;
    broadcast_ = std::make_unique<CIPBroadcast>(config_, std::move(interfaces));
    // The broadcast gets two of the worker's own events, so its outcome comes back to Run as an
    // ordinary slot.
    if (!broadcast_->Start(events_[kDiscoveryDone], events_[kDiscoveryFailed])) {
        plat::SleepMs(200);
        broadcast_.reset();
        return false;
    }
    return true;
}

// Closes the network half, whether it succeeded or failed. If the USB half is already done the
// merge is raised here; otherwise the kUsbDone case raises it.
void CScanComInterfaceThread::NetworkDone()
{
    DropBroadcast();
    netDone_ = true;
    if (usbDone_)
        Signal(kMerge);
}

void CScanComInterfaceThread::DropBroadcast()
{
    if (broadcast_) {
        broadcast_.reset();
    }
}

int CScanComInterfaceThread::Run()
{
    while (!IsStopRequested()) {
        // The timeout applies to each wait and starts afresh after every handled event, so it
        // limits the silence between events and not the whole scan. Without a scan the worker
        // waits indefinitely.
        const int r = WaitTable(scanning_ ? config_.scanTimeoutMs : plat::kInfinite);
        if (IsStopRequested() || r == 0)
            break;
        if (r == plat::kWaitTimeout) {
            if (scanning_.exchange(false))
                Signal(kCancel);
            continue;
        }
        switch (r) {
        case kStart: {
            List usb;
            // Listed into a local first, so the driver call does not hold lock_ and block
            // BeginScan or TakeResults.
            ListUsb(usb_, usb);
            {
                std::lock_guard lock(lock_);
                for (auto& u : usb)
                    found_.push_back(std::move(u));
            }
            if (scanning_)
                Signal(kUsbDone);
            break;
        }
        case kUsbDone:
            usbDone_ = true;
            if (netDone_ && scanning_)
                Signal(kMerge);
            break;
        case kStartDiscovery:
            if (!(networkAvailable_ && StartDiscovery()) && scanning_)
                Signal(kDiscoveryFailed);
            break;
        case kDiscoveryDone:
            if (scanning_) {
                // The results have to be fetched before NetworkDone, which destroys the broadcast
                // that holds them.
                List results;
                if (broadcast_)
                    broadcast_->TakeResults(results);
                {
                    std::lock_guard lock(lock_);
                    for (auto& x : results)
                        found_.push_back(std::move(x));
                }
                NetworkDone();
            }
            break;
        case kDiscoveryFailed:
            if (scanning_)
                NetworkDone();
            break;
        case kMerge: {
            {
                std::lock_guard lock(lock_);
                Merge(known_, found_);
                // Set under the lock and before the controller's event, so a controller woken by
                // that event finds the list ready.
                resultsReady_ = true;
            }
            usbDone_ = netDone_ = false;
            // If a cancel cleared the flag first, the event is left to the kCancel case, which
            // signals it in any case.
            if (scanning_.exchange(false) && controllerEvent_)
                controllerEvent_->Set();
            break;
        }
        case kCancel: {
            DropBroadcast();
            {
                std::lock_guard lock(lock_);
                // One finished half is enough for a partial list. With neither finished,
                // resultsReady_ stays as it was; a merge that ran just before the cancel therefore
                // keeps its list.
                if (usbDone_ || netDone_) {
                    Merge(known_, found_);
                    resultsReady_ = true;
                }
                found_.clear();
            }
            usbDone_ = netDone_ = false;
            if (controllerEvent_)
                controllerEvent_->Set();
            break;
        }
        default:
            break;
        }
    }
    DropBroadcast();
    return 0;
}

namespace {
// Copies what differs of port, name and bus type; true when anything did.
bool CopyPortNameAndBus(const CScanInfo& found, CScanInfo& known)
{
    bool changed = false;
    if (known.GetPort() != found.GetPort()) {
        known.SetPort(found.GetPort());
        changed = true;
    }
    if (known.GetName() != found.GetName()) {
        known.SetName(found.GetName());
        changed = true;
    }
    if (known.GetBusType() != found.GetBusType()) {
        known.SetBusType(found.GetBusType());
        changed = true;
    }
    return changed;
}
}  // namespace

bool CScanComInterfaceThread::MatchIp(const CScanInfo& found, CScanInfo& known)
{
    if (known.IsFixed() || found.GetSerialNumber() != known.GetSerialNumber())
        return false;
    bool changed = false;
    if (known.IsHeld() != found.IsHeld()) {
        known.SetHeld(found.IsHeld());
        changed = true;
    }
    // The holder address counts only while the device is held; a difference on a free device is
    // not a change.
    if (found.IsHeld() && known.GetHolderAddress() != found.GetHolderAddress()) {
        known.SetHolderAddress(found.GetHolderAddress());
        changed = true;
    }
    if (known.GetIpAddress() != found.GetIpAddress()) {
        known.SetIpAddress(found.GetIpAddress());
        changed = true;
    }
    if (CopyPortNameAndBus(found, known))
        changed = true;
    known.SetStatus(changed ? CScanInfo::kStatusChanged : CScanInfo::kStatusUnchanged);
    return true;
}

// A free device updates the entry with its serial number. A held one does so only if that entry is
// connected; otherwise it stays unmatched and Merge appends it as a separate record.
bool CScanComInterfaceThread::MatchUsb(CScanInfo& found, CScanInfo& known)
{
    if (found.GetSerialNumber() == 0 || found.GetSerialNumber() != known.GetSerialNumber())
        return false;
    bool changed = false;
    if (found.IsHeld()) {
        if (known.GetState() == CScanInfo::kStateLinkLost) {
            // The mark goes on the found record, which is why found is not const here. Merge keeps
            // this status instead of overwriting it with new.
            found.SetStatus(CScanInfo::kStatusVanished);
            return false;
        }
        if (known.GetState() != CScanInfo::kStateConnected)
            return false;
        if (!known.IsHeld()) {
            known.SetHeld(true);
            known.SetHolderAddress(found.GetHolderAddress());
            changed = true;
        }
    } else if (known.IsHeld()) {
        known.SetHeld(false);
        changed = true;
    }
    if (CopyPortNameAndBus(found, known))
        changed = true;
    known.SetStatus(changed ? CScanInfo::kStatusChanged : CScanInfo::kStatusUnchanged);
    return true;
}

void CScanComInterfaceThread::Merge(List& known, List& found)
{
    // Only the entries present at the start are candidates. Found records appended below are not
    // compared with each other, so two of them with the same new serial number both stay in the
    // list.
    const std::size_t before = known.size();
    for (auto& f : found) {
        bool matched = false;
        for (std::size_t i = 0; i < before && !matched; ++i) {
            CScanInfo& k = *known[i];
            if (k.GetInterface() != f->GetInterface())
                continue;
            if (f->GetInterface() == CScanInfo::kInterfaceUsb)
                matched = MatchUsb(*f, k);
            else if (f->GetInterface() == CScanInfo::kInterfaceIp)
                matched = MatchIp(*f, k);
        }
        if (!matched) {
            if (f->GetStatus() != CScanInfo::kStatusVanished)
                f->SetStatus(CScanInfo::kStatusNew);
            known.push_back(std::move(f));
        }
    }
    // Entries still marked not seen were matched by nothing. Fixed ones count as unchanged because
    // a scan is not expected to find them; the others have vanished. Callers must have reset the
    // statuses beforehand.
    for (std::size_t i = 0; i < before; ++i) {
        if (known[i]->GetStatus() == CScanInfo::kStatusNotSeen)
            known[i]->SetStatus(known[i]->IsFixed() ? CScanInfo::kStatusUnchanged : CScanInfo::kStatusVanished);
    }
    found.clear();
}
