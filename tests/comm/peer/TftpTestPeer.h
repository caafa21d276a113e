// A scripted bootloader on loopback UDP for the emergency upload's tests.
#pragma once

#include "comm/BootRequest.h"

#include "platform/Clock.h"
#include "platform/Socket.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace qbtest {

// Answers write requests on its control port from a second (transfer)
// socket, acknowledges data blocks, answers the start command, and records
// everything. Silent: answers nothing. duplicateAckAt: acknowledges the
// block before this one again instead.
class TftpPeer {
public:
    // The thread starts in the body, once all members are initialised, because Loop reads stop_,
    // which is declared after the sockets. With the default duplicateAckAt of 0, blocks counted
    // from 1 are acknowledged normally.
    explicit TftpPeer(bool silent = false, std::uint16_t duplicateAckAt = 0)
        : control_(plat::Socket::BindUdp(plat::kLoopback, 0)), transfer_(plat::Socket::BindUdp(plat::kLoopback, 0)),
          silent_(silent), duplicateAckAt_(duplicateAckAt)
    {
        thread_ = std::thread([this] { Loop(); });
    }
    ~TftpPeer()
    {
        // Must come before the join: Loop tests stop_ only between passes over both sockets, so
        // the join waits out the pass in progress.
        stop_ = true;
        thread_.join();
    }
    std::uint16_t Port() const { return control_.LocalPort(); }
    bool Silent() const { return silent_; }

    // Handle holds this while it writes the records below; a test reading them while the peer runs
    // must hold it too.
    std::mutex mutex;
    std::vector<std::uint64_t> writeRequestTicks;
    std::vector<std::size_t> blockSizes;
    std::vector<std::uint8_t> data;
    int errorPackets = 0;
    int startCommands = 0;

private:
    void Loop()
    {
        std::uint8_t buffer[600];
        while (!stop_) {
            for (plat::Socket* s : {&control_, &transfer_}) {
                std::size_t got = 0;
                std::uint32_t from = 0;
                std::uint16_t port = 0;
                // Handle reads the two opcode bytes without a check of its own, so shorter
                // datagrams are dropped here.
                if (s->ReceiveFrom(buffer, sizeof buffer, &got, &from, &port, 5) != plat::IoResult::Ok || got < 2)
                    continue;
                Handle(s == &control_, buffer, got, from, port);
            }
        }
    }
    // Replies leave from transfer_, so the acknowledgement of block 0 tells the sender which port
    // its data must go to. The block number goes high byte first: 258 is sent as 0, 4, 1, 2.
    void Ack(std::uint16_t block, std::uint32_t to, std::uint16_t port)
    {
        const std::uint8_t ack[4] = {0, 4, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
        transfer_.SendTo(ack, 4, to, port);
    }
    void Handle(bool control, const std::uint8_t* p, std::size_t size, std::uint32_t from, std::uint16_t port)
    {
        std::lock_guard lock(mutex);
        const int opcode = (p[0] << 8) | p[1];
        if (opcode == qb::comm::kTftpError) {
            ++errorPackets;
            return;
        }
        if (control && opcode == qb::comm::kTftpWriteRequest) {
            writeRequestTicks.push_back(plat::GetTickCount64());
            if (!silent_)
                Ack(0, from, port);
            return;
        }
        // A packet of exactly 4 bytes is an empty block: it is recorded with size 0 and
        // acknowledged.
        if (!control && opcode == qb::comm::kTftpData && size >= 4) {
            const std::uint16_t block = static_cast<std::uint16_t>((p[2] << 8) | p[3]);
            blockSizes.push_back(size - 4);
            data.insert(data.end(), p + 4, p + size);
            // With duplicateAckAt 3, block 3 is answered with 2 each time it arrives, yet its
            // bytes are recorded every time.
            Ack(block == duplicateAckAt_ ? static_cast<std::uint16_t>(block - 1) : block, from, port);
            return;
        }
        if (!control && size == 28 && std::memcmp(p, "EDBG", 4) == 0) {
            ++startCommands;
            const std::uint8_t answer[8] = {'E', 'D', 'B', 'G', 0xFF, 0x10, 0, 2};
            transfer_.SendTo(answer, sizeof answer, from, port);
        }
    }

    plat::Socket control_, transfer_;
    bool silent_;
    std::uint16_t duplicateAckAt_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace qbtest
