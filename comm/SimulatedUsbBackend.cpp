/*
 * Plays the USB driver with a settable device list and loopback TCP connections. OpenDevice
 * returns one end of a new connection to the caller and files the other under the serial number,
 * where WaitInstrument picks it up for the owner. The state's mutex guards all that both sides
 * share, and its condition variable wakes a waiting owner.
 */
#include "comm/SimulatedUsbBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

UsbScanReply_T CSimulatedUsbBackend::MakeRecord(std::uint32_t serial, const char* name, bool held,
                                                std::uint32_t busType, std::uint8_t format,
                                                std::uint32_t holderNetOrder)
{
    UsbScanReply_T r;
    r.serialNumber = serial;
    // A name that fills the field or exceeds it is cut there and gets no terminating zero.
    std::memcpy(r.name, name, std::min(std::strlen(name), sizeof r.name));
    r.holderAddress = holderNetOrder;
    // Bit 0 is the held mark and bits 1 to 5 the bus type: held with bus type 3 gives 7.
    r.flags = (held ? 1u : 0u) | ((busType & 0x1F) << 1);
    r.format = format;
    return r;
}

bool CSimulatedUsbBackend::Initialize()
{
    std::lock_guard lock(state_->mutex);
    return state_->initializeResult;
}

std::vector<UsbScanReply_T> CSimulatedUsbBackend::ListDevices()
{
    std::lock_guard lock(state_->mutex);
    return state_->devices;
}

plat::Socket CSimulatedUsbBackend::OpenDevice(std::uint32_t serialNumber)
{
    {
        // The lock covers only this check, so other callers are not held up while the connection
        // is made.
        std::lock_guard lock(state_->mutex);
        bool found = false;
        for (const auto& d : state_->devices) {
            if (d.serialNumber == serialNumber && !(d.flags & 1u))
                found = true;
        }
        if (!found)
            return {};
    }
    // A stream pair on loopback stands in for the USB pipe.
    plat::Socket listener = plat::Socket::ListenTcp(plat::kLoopback, 0);
    if (!listener.IsValid())
        return {};
    plat::Socket host = plat::Socket::ConnectTcp(plat::kLoopback, listener.LocalPort(), 5000);
    plat::Socket far;
    if (!host.IsValid() || listener.Accept(far, 5000) != plat::IoResult::Ok)
        return {};
    host.SetNoDelay(true);
    far.SetNoDelay(true);
    std::lock_guard lock(state_->mutex);
    state_->instruments[serialNumber] = std::make_shared<plat::Socket>(std::move(far));
    ++state_->openCount;
    state_->changed.notify_all();
    return host;
}

void CSimulatedUsbBackend::NoteRead(std::size_t size)
{
    std::lock_guard lock(state_->mutex);
    state_->readSizes.push_back(size);
}

std::shared_ptr<plat::Socket> CSimulatedUsbBackend::WaitInstrument(State& state, std::uint32_t serial, int timeoutMs)
{
    std::unique_lock lock(state.mutex);
    // The condition is tested before waiting, so a device opened earlier is returned at once.
    state.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return state.instruments.count(serial) != 0; });
    auto it = state.instruments.find(serial);
    if (it == state.instruments.end())
        return nullptr;
    auto socket = it->second;
    state.instruments.erase(it);
    return socket;
}
