/*
 * Serves the requests sent to the control module and manages the life of the exerciser thread.
 * OnInit creates and starts that thread, and OnExit asks it to quit before destroying it.
 * OnMessage picks a reply by command, fills it directly or through BoardInfo or NetworkSettings,
 * and sends it to the host link module through Answer.
 */
#include "plugins/pontalis/PontalisControl.h"

#include "plugins/pontalis/Pontalis.h"
#include "plugins/pontalis/PontalisCmd.h"

#include "plugins/framework/BoardInfoRecord.h"
#include "plugins/framework/HostMessage.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace pontalis {

namespace {

constexpr std::uint32_t kImageIdentifier = 0x65E79243;

// The array size comes from the argument, so text longer than the field is cut to N - 1 characters
// and is still terminated.
template <std::size_t N> void PutText(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}

} // namespace

CPontalisControl::CPontalisControl(sim::IMsgDispatcher* dispatcher) : sim::CMsgThread(dispatcher, sim::kModuleControl) {}

// An exerciser that is still held is stopped first, while this module is still attached to the
// dispatcher.
CPontalisControl::~CPontalisControl()
{
    if (exerciser_)
        OnExit();
    DetachFromDispatcher();
}

bool CPontalisControl::Create() { return sim::CMsgThread::Create() && AttachToDispatcher(); }

bool CPontalisControl::OnInit()
{
    // A failed allocation gives null here instead of an exception, and is handled like a failed
    // Create.
    exerciser_.reset(new (std::nothrow) CPontalisCmd(Dispatcher()));
    if (!exerciser_ || !exerciser_->Create()) {
        sim::Trace("Failed to create exerciser thread!\n");
        exerciser_.reset();
        return false;
    }
    if (!exerciser_->Start()) {
        sim::Trace("Failed to start exerciser thread!\n");
        exerciser_.reset();
        return false;
    }
    return true;
}

bool CPontalisControl::OnExit()
{
    if (exerciser_) {
        exerciser_->PostThread(sim::WM_QUIT);
        sim::DestroyThread(exerciser_, 1000);
    }
    return true;
}

// Returns false when no message could be made or when posting it failed; OnMessage does not pass
// this on.
bool CPontalisControl::Answer(std::uint16_t command, const void* data, std::uint32_t length)
{
    sim::HostMessage* m = sim::NewHostMessage(command, length, data);
    return m && Post(sim::kModuleHostLink, m);
}

HwInfo_T CPontalisControl::BoardInfo()
{
    HwInfo_T r;
    // OnMessage sends the record as raw bytes, so padding and fields not set below must be zero
    // rather than stack contents.
    std::memset(&r, 0, sizeof r);
    r.kind = kHwInfoKind;
    r.productType = 0;
    r.capabilityFlags = kHwCapHostExerciser | kHwCapBus64;
    r.serialNumber = SerialNumber();
    r.busType = 0;
    r.clockPeriodPs = 0;
    r.adapterType = -1;
    PutText(r.firmwareDate, kBuildDate);
    PutText(r.firmwareTime, kBuildTime);
    r.firmwareVersionMajor = kVersionMajor;
    r.firmwareVersionMinor = kVersionMinor;
    r.mainFpgaState = 1;
    r.carrierFpgaState = 1;
    r.carrierImageIdentity = 3;
    r.mainImageIdentity = 1;
    for (HwImageEntry_T& image : r.images) {
        image.present = 1;
        PutText(image.designFile, kBoardName);
        PutText(image.buildDate, kBuildDate);
        PutText(image.buildTime, kBuildTime);
        PutText(image.deviceType, kBoardName);
    }
    for (std::uint32_t& id : r.pldTimeTags)
        id = kImageIdentifier;
    return r;
}

void CPontalisControl::NetworkSettings(std::uint8_t record[76])
{
    std::memset(record, 0, sim::kNetworkSettingsSize);
    record[28] = 3;
    const std::uint16_t port = Port();
    // The port goes high byte first: 24002 is 0x5DC2, stored as 0x5D then 0xC2.
    record[34] = static_cast<std::uint8_t>(port >> 8);
    record[35] = static_cast<std::uint8_t>(port);
    sim::FillAdapterSettings(record);
}

bool CPontalisControl::OnMessage(sim::HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_ECHO:
        PostCopy(m, sim::kModuleHostLink);
        break;
    case HOST_CMD_GET_BOARD_INFO: {
        const HwInfo_T r = BoardInfo();
        Answer(HOST_CMD_BOARD_INFO, &r, sizeof r);
        break;
    }
    case kCmdNetworkInfo: {
        const std::uint32_t serial = SerialNumber();
        Answer(kCmdNetworkInfo, &serial, 4);
        break;
    }
    case HOST_CMD_HW_OPTIONS: {
        std::uint8_t record[sim::kNetworkSettingsSize];
        NetworkSettings(record);
        Answer(HOST_CMD_HW_OPTIONS, record, sizeof record);
        break;
    }
    case kCmdDeviceLog:
        // The length test comes first because two words need 8 bytes. A shorter request, or one
        // with a nonzero word, gets no reply.
        if (m->length >= 8 && sim::PayloadWord(m, 0) == 0 && sim::PayloadWord(m, 1) == 0) {
            const std::uint32_t empty[2] = {0, 0xFFFFFFFFu};
            Answer(kCmdDeviceLog, empty, sizeof empty);
        }
        break;
    default:
        sim::Trace("Unknown control module message\n");
        break;
    }
    return true;
}

} // namespace pontalis
