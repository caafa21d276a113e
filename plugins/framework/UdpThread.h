#pragma once
// The discovery responder: answers a host's 31-byte discovery request with
// the board's 59-byte description. It listens on 127.0.0.1 only and answers
// only the sender's own address, so it can be neither reached from the
// network nor used to send datagrams to a third party.

#include "plugins/framework/AbstractThread.h"

#include "platform/Event.h"
#include "platform/Socket.h"

#include <atomic>
#include <cstdint>

namespace sim {

class CUdpThread : public CAbstractThread {
public:
    static constexpr std::uint16_t kRequestPort = 8000;
    static constexpr std::uint16_t kAnswerPort = 9000;
    static constexpr std::size_t kRequestSize = 31;
    static constexpr std::size_t kAnswerSize = 59;

    CUdpThread(std::uint16_t requestPort = kRequestPort, std::uint16_t answerPort = kAnswerPort);
    ~CUdpThread() override;

    const char* GetName() const override { return "UdpThread"; }
    bool Create() override;
    int Run() override;
    bool Stop(int ms) override;
    // Ends the responder's wait; the thread closes its sockets as it leaves.
    bool CloseSockets();

    static bool IsValidRequest(const std::uint8_t* data, std::size_t size);
    static void BuildAnswer(std::uint8_t* answer);

private:
    std::uint16_t requestPort_;
    std::uint16_t answerPort_;
    plat::Socket receive_;
    plat::Socket send_;
    plat::Event stopEvent_{true, false};
    std::atomic<bool> stop_{false};
};

} // namespace sim
