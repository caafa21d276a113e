/*
 * Starts and stops the one host exerciser a process may run. Start claims g_running, makes the
 * link key and builds the application, whose constructor settles serial number and port and writes
 * them to the board state; then Init, Start and Run follow in that order. Stop and the failure
 * path of Start take the same things down again: application, key, flag. The atomics at the top
 * let other code read the identity without a lock.
 */
#include "plugins/pontalis/Pontalis.h"

#include "plugins/pontalis/PontalisControl.h"
#include "plugins/pontalis/PontalisSettings.h"

#include "plugins/framework/AdapterInfo.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/LibraryInstance.h"
#include "plugins/framework/LinkAccess.h"
#include "plugins/framework/MsgDispatcher.h"

#include "platform/Log.h"

#include <atomic>
#include <new>

namespace pontalis {

namespace {

std::atomic<bool> g_useMacSerial{false};
std::atomic<std::uint32_t> g_serial{kSerialNumber};
std::atomic<std::uint16_t> g_port{kDefaultConnectionPort};
// One host exerciser per library, whichever interface object starts it.
std::atomic<bool> g_running{false};

} // namespace

bool UseMacSerial() { return g_useMacSerial.load(); }
std::uint32_t SerialNumber() { return g_serial.load(); }
std::uint16_t Port() { return g_port.load(); }

CPontalisApplication::CPontalisApplication(ISimObserver* observer) : sim::CBaseApplication(observer)
{
    std::uint32_t serial = kSerialNumber;
    g_port.store(ConnectionPort());
    if (g_useMacSerial.load()) {
        // Without an adapter list the serial number stays 2 before the 2 is added.
        if (const auto adapter = sim::Adapters().FirstAdapter(); adapter && adapter->addressLength >= 6) {
            // Bytes 2 to 5 of the adapter address form the number, lowest first: 22h 33h 44h 55h
            // give 55443322h, and 55443324h after the 2 is added.
            const std::uint8_t* a = adapter->address;
            serial = static_cast<std::uint32_t>(a[2]) | (static_cast<std::uint32_t>(a[3]) << 8) |
                     (static_cast<std::uint32_t>(a[4]) << 16) | (static_cast<std::uint32_t>(a[5]) << 24);
        }
        serial += 2;
    }
    g_serial.store(serial);
    sim::CBoardState& board = sim::CBoardState::Instance();
    board.Reset();
    board.SetSerialNumber(serial);
    std::uint8_t name[sim::kBoardNameSize] = {};
    // The loop stops one short of the array, so a name that is too long is cut and still ends in a
    // zero.
    for (std::size_t i = 0; kBoardName[i] && i + 1 < sizeof name; ++i)
        name[i] = static_cast<std::uint8_t>(kBoardName[i]);
    board.SetName(name);
    board.SetPort(g_port.load());
}

// Start relies on this when it drops an application that came up only in part: the reset there
// stops whatever was already running.
CPontalisApplication::~CPontalisApplication() { Stop(); }

std::unique_ptr<sim::CMsgThread> CPontalisApplication::CreateControl()
{
    return std::unique_ptr<sim::CMsgThread>(new (std::nothrow) CPontalisControl(Dispatcher()));
}

CPontalis::~CPontalis() { Stop(); }

std::int32_t CPontalis::Start(std::int32_t useMacSerial, std::int32_t* serialOut)
{
    if (serialOut)
        *serialOut = 0;
    // Must come before the application is built, because its constructor reads the flag to choose
    // the serial number.
    g_useMacSerial.store(useMacSerial != 0);
    // A second start of a running object is refused and leaves it running; the caller sees 0 both
    // as result and as serial number.
    if (!serialOut || application_)
        return 0;
    bool expected = false;
    // Test and claim are one step, so two objects starting at the same time cannot both get
    // through. Every failing return below has to give the flag back, or no later start would
    // succeed.
    if (!g_running.compare_exchange_strong(expected, true)) {
        plat::Log(plat::LogLevel::Warning, "Host exerciser start refused: one already runs in this process");
        return 0;
    }
    // Clears the text of an earlier attempt, so that GetStartError speaks of this one.
    sim::SetLinkStartError({});
    if (!sim::MakeLinkKey()) {
        sim::SetLinkStartError("no random numbers for the link key");
        g_running.store(false);
        return 0;
    }
    application_.reset(new (std::nothrow) CPontalisApplication(observer_));
    if (application_ && application_->Init() && application_->Start() && application_->Run()) {
        *serialOut = static_cast<std::int32_t>(SerialNumber());
        return 1;
    }
    // The application goes before the key, as in Stop, and the flag is released last so that no
    // other start can overlap the teardown.
    application_.reset();
    sim::ForgetLinkKey();
    g_running.store(false);
    return 0;
}

std::int32_t CPontalis::Stop()
{
    // Only the object that holds an application releases the key and the flag. An object whose
    // start was refused can be stopped or destroyed without disturbing the one that runs.
    if (application_) {
        application_->Stop();
        application_.reset();
        sim::ForgetLinkKey();
        g_running.store(false);
    }
    return 1;
}

std::int32_t CPontalis::GetLinkKey(std::uint8_t* key, std::uint32_t size)
{
    return application_ ? static_cast<std::int32_t>(sim::CopyLinkKey(key, size)) : 0;
}

std::int32_t CPontalis::GetStartError(char* text, std::uint32_t size)
{
    return static_cast<std::int32_t>(sim::CopyLinkStartError(text, size));
}

std::int32_t CPontalis::GetInfo(std::uint16_t version[2], std::int32_t* kind)
{
    if (version) {
        version[0] = kVersionMajor;
        version[1] = kVersionMinor;
    }
    if (kind)
        *kind = kInfoKind;
    return 1;
}

bool AcquireInstanceLock() { return sim::AcquireLibraryInstance(kInstanceLockName, "libpontalis.so"); }

} // namespace pontalis
