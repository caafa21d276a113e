// A scripted instrument on loopback TCP. It listens on 127.0.0.1 (an
// ephemeral port unless one is given), takes one host connection at a
// time, answers identify (8) with its serial number, echoes keep-alive
// (801) and echo (5) messages, records everything it receives, sends any
// reply on request and misbehaves on purpose: raw bytes (bad headers), one
// byte per segment, silence, closing, and not listening at all.
#pragma once

#include "comm/DeviceCommands.h"

#include "platform/Event.h"
#include "platform/Socket.h"
#include "platform/WorkerThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qbtest {

struct PeerMessage {
    std::uint16_t command = 0;
    std::uint8_t busType = 0;
    std::uint8_t dataType = 0;
    std::vector<std::uint8_t> payload;
    std::uint64_t tick = 0;   // plat::GetTickCount64() when it was complete
};

class TestPeer {
public:
    explicit TestPeer(std::uint16_t port = 0);
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    std::uint16_t Port() const { return port_; }

    void SetSerial(std::uint32_t serial) { serial_ = serial; }
    void SetAnswerIdentify(bool on) { answerIdentify_ = on; }
    void SetEchoKeepAlive(bool on) { echoKeepAlive_ = on; }
    void SetEchoData(bool on) { echoData_ = on; }
    // Silent: answers nothing at all (still reads and records).
    void SetSilent(bool on) { silent_ = on; }

    bool WaitConnected(int timeoutMs);
    bool WaitDisconnected(int timeoutMs);
    bool IsConnected() const;
    int ConnectionCount() const { return connections_.load(); }

    bool SendMessage(std::uint16_t command, const std::vector<std::uint8_t>& payload = {},
                     std::uint8_t busType = 0, std::uint8_t dataType = 0);
    bool SendRaw(const void* data, std::size_t size, bool onePerSegment = false);

    // Closes the host connection (the listener stays).
    void CloseConnection();
    // Closes the listener too: connects are refused until StartListening.
    void StopListening();
    bool StartListening();

    std::vector<PeerMessage> Received() const;
    std::size_t CountReceived(std::uint16_t command) const;
    bool WaitForReceived(std::uint16_t command, std::size_t count, int timeoutMs);
    void ClearReceived();

    static std::vector<std::uint8_t> Encode(std::uint16_t command, const std::vector<std::uint8_t>& payload,
                                            std::uint8_t busType = 0, std::uint8_t dataType = 0);

private:
    int Loop();
    bool OpenListener();
    void ApplyListenState();
    plat::IoResult ReadAll(plat::Socket& client, std::uint8_t* p, std::size_t size);
    void Serve(std::shared_ptr<plat::Socket> client);
    void Answer(const PeerMessage& m);
    template <class Pred>
    bool WaitUntil(Pred pred, int timeoutMs);

    std::uint16_t port_ = 0;
    std::atomic<std::uint32_t> serial_{0x12345678};
    std::atomic<bool> answerIdentify_{true};
    std::atomic<bool> echoKeepAlive_{true};
    std::atomic<bool> echoData_{true};
    std::atomic<bool> silent_{false};
    std::atomic<int> connections_{0};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool wantListening_ = true;
    bool listening_ = false;
    plat::Socket listener_;                    // peer thread only
    std::shared_ptr<plat::Socket> client_;
    std::mutex sendMutex_;
    std::vector<PeerMessage> received_;

    std::shared_ptr<plat::Event> stop_ = plat::Event::Create(true, false);
    plat::WorkerThread thread_;
};

}  // namespace qbtest
