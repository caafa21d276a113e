// Network discovery: sends the 31-byte request from every interface of the
// discovery scope four times, retryMs apart, and collects the 59-byte
// replies (one record per serial number). When the last request has been
// answered for retryMs it signals its owner's "discovery done" event.
#pragma once

#include "comm/BasicThread.h"
#include "comm/CommConfig.h"
#include "comm/DiscoveryScope.h"
#include "comm/ScanInfo.h"

#include "platform/Socket.h"
#include "platform/TimerQueue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class CIPBroadcast : public CBasicThread {
public:
    static constexpr std::size_t kRequestSize = 31;
    static constexpr std::size_t kReplySize = 59;
    static constexpr int kRequests = 4;

    CIPBroadcast(const CommConfig& config, std::vector<qb::comm::DiscoveryInterface> interfaces);
    ~CIPBroadcast() override;

    // Opens the sockets, starts the thread and sends the first request.
    // done and failed are the owner's events; false (everything closed) when
    // no interface is usable or anything fails.
    bool Start(std::shared_ptr<plat::Event> done, std::shared_ptr<plat::Event> failed);
    // Moves the results into list (after the run has ended).
    void TakeResults(std::vector<std::unique_ptr<CScanInfo>>& list);

    static std::vector<std::uint8_t> BuildRequest();
    // Reads a reply datagram; false for a wrong length or without "TRELAX"
    // and a zero byte.
    static bool ParseReply(const std::uint8_t* data, std::size_t size, std::uint32_t fromAddress, CScanInfo& out);

protected:
    bool Init() override;
    int Run() override;

private:
    struct Row {
        qb::comm::DiscoveryInterface iface;
        plat::Socket send;
        plat::Socket receive;
    };

    void SendRequest();   // also from the retry timer
    void StopTimer();

    CommConfig config_;
    std::vector<qb::comm::DiscoveryInterface> interfaces_;
    std::vector<Row> rows_;
    std::shared_ptr<plat::Event> endEvent_;
    std::shared_ptr<plat::Event> done_;
    std::shared_ptr<plat::Event> failed_;

    std::mutex resultsLock_;
    std::vector<std::unique_ptr<CScanInfo>> results_;
    std::set<std::uint32_t> answered_;

    std::mutex timerLock_;
    int tries_ = 0;
    plat::TimerQueue::TimerId timer_ = 0;
    bool ended_ = false;
};
