// An in-process USB backend: a device list that its owner sets, and for
// each opened instrument a loopback stream pair whose far end the owner
// drives as the instrument. Used by the tests and by demonstrations.
#pragma once

#include "comm/HalvarexUsbBackend.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

class CSimulatedUsbBackend : public CHalvarexUsbBackend {
public:
    CSimulatedUsbBackend() = default;

    // Shared state, so that the owner keeps a view after handing the
    // backend to the driver layer.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool initializeResult = true;
        std::vector<UsbScanReply_T> devices;
        std::map<std::uint32_t, std::shared_ptr<plat::Socket>> instruments;   // far ends by serial
        std::vector<std::size_t> readSizes;
        int openCount = 0;
    };
    std::shared_ptr<State> GetState() const { return state_; }

    static UsbScanReply_T MakeRecord(std::uint32_t serial, const char* name, bool held = false,
                                     std::uint32_t busType = 0, std::uint8_t format = 0,
                                     std::uint32_t holderNetOrder = 0);

    bool Initialize() override;
    void Shutdown() override {}
    std::vector<UsbScanReply_T> ListDevices() override;
    // Opens a listed, not held instrument.
    plat::Socket OpenDevice(std::uint32_t serialNumber) override;
    void NoteRead(std::size_t size) override;

    // Waits for the instrument end of an opened device (taking it over).
    static std::shared_ptr<plat::Socket> WaitInstrument(State& state, std::uint32_t serial, int timeoutMs);

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
