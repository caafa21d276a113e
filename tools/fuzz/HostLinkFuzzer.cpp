// The plug-in's side of the host link: a byte stream from a host is framed
// by the link transport's reader (from memory, no socket) and each message
// it yields is handed through the control module's queue to its handlers,
// as the host link would. The module's answers go to a host link stand-in
// that checks each has a payload that matches its length. Nothing may crash, leak or hang.

#include "FuzzSupport.h"

#include "plugins/framework/AdapterInfo.h"
#include "plugins/framework/BaseControl.h"
#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/ComTransportThread.h"
#include "plugins/framework/FpgaImageRecord.h"
#include "plugins/framework/HostMessage.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/PortOverrides.h"
#include "plugins/framework/SensorBus.h"

#include "comm/DeviceCommands.h"

#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace sim;

// Hands out the fuzzer's bytes as a connected host would send them.
class MemoryEndpoint : public IComHandler {
public:
    MemoryEndpoint(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool ComConnect(std::uint32_t* peerOut) override { *peerOut = 0x7F000001; return true; }
    void ComClose() override {}
    void ComShutdown() override {}
    bool ComRead(void* buffer, std::uint32_t count) override
    {
        if (count > size_ - pos_) return false;
        if (count) std::memcpy(buffer, data_ + pos_, count);
        pos_ += count;
        return true;
    }
    bool ComWrite(const void*, std::uint32_t) override { return true; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class MemoryTransport : public CComTransportThread {
public:
    MemoryTransport(const std::uint8_t* data, std::size_t size) : CComTransportThread(nullptr)
    {
        endpoint_ = std::make_unique<MemoryEndpoint>(data, size);
    }
    bool CreateEndpoint() override { return true; }
};

// Module 0 stand-in: takes the control module's answers.
class HostLinkSink : public CMsgThread {
public:
    explicit HostLinkSink(IMsgDispatcher* d) : CMsgThread(d, kModuleHostLink) {}
    ~HostLinkSink() override
    {
        PostThread(WM_QUIT);
        Stop(20000);
    }
    const char* GetName() const override { return "FuzzHostLink"; }
    bool Create() override { return CMsgThread::Create() && AttachToDispatcher(); }
    bool OnMessage(HostMessage* m) override
    {
        // Echoes carry back whatever header fields the host sent; the
        // payload must still match its length and fit a host message.
        if (!HasValidPayload(m) || !qb::comm::DeviceTakesPayload(m->command, m->length))
            std::abort();
        return true;
    }
};

// The board's control module with no modules of its own.
class FuzzControl : public CBaseControl {
public:
    using CBaseControl::CBaseControl;
    ~FuzzControl() override
    {
        PostThread(WM_QUIT);
        Stop(20000);
    }
    bool InitializeModules() override { return true; }
    void ShutdownModules() override {}
};

class FixedAdapter : public IAdapterSource {
public:
    std::optional<AdapterInfo> FirstAdapter() override
    {
        AdapterInfo info;
        const std::uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        std::memcpy(info.address, mac, sizeof mac);
        info.addressLength = 6;
        info.ipAddress = 0x7F000001;
        info.netmask = 0xFF000000;
        return info;
    }
    std::optional<std::string> LocalAddress() override { return std::string("127.0.0.1"); }
};

void Setup()
{
    static bool done = [] {
        // The board reads its settings from a private file, never the user's.
        plat::SettingsStore::SetUserPathForTesting(qbfuzz::TempFolder() + "settings.reg");
        static FixedAdapter adapter;
        SetAdapterSourceForTesting(&adapter);
        // The simulated flash, logic and self-test waits at their shortest.
        ::setenv(kWaitPercentVariable, "1", 1);
        LoadWaitPercent();
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup();
    CMessageHeap heap;
    CMsgDispatcher dispatcher;
    CBoardPlatform platform;
    platform.Initialise();
    CFpgaImageRecord fpga;
    CSensorBus sensors;
    BoardObjects board{&platform, &fpga, &sensors};

    HostLinkSink host(&dispatcher);
    if (!host.Create() || !host.Start()) std::abort();
    {
        FuzzControl control(&dispatcher, board);
        if (!control.Create() || !control.Start()) std::abort();

        MemoryTransport transport(data, size);
        while (HostMessage* m = transport.ReadMessage()) {
            if (!HasValidPayload(m) || !qb::comm::DeviceTakesPayload(m->command, m->length)) std::abort();
            // A list past the common limit holds exactly the rows its head counts.
            if (m->length > qb::comm::kDeviceMaxPayload) {
                std::uint32_t rows = 0;
                std::memcpy(&rows, m->payload, 4);
                if (qb::comm::CommandListPayloadSize(rows) != m->length) std::abort();
            }
            // What the link hands the control module, waiting until it is handled.
            host.SendCopySync(m, kModuleControl);
            FreeHostMessage(m);
        }
    }
    return 0;
}
