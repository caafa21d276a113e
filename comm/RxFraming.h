// Receive framing of a device link: accumulates the 8-byte header, checks it
// before anything is allocated for its payload, then accumulates the payload
// and hands each complete message on. It owns no socket: the receive thread
// reads into Target() and reports what arrived with Received(), so a byte
// stream cut at any points frames the same.
#pragma once

#include "comm/Message.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class CRxFraming {
public:
    // Payloads above this size are announced before they arrive.
    static constexpr std::uint32_t kLargePayload = 0x100000;

    class Sink {
    public:
        virtual ~Sink() = default;
        // A complete message; the sink owns it from here.
        virtual void Deliver(CMessage* message) = 0;
        // A header that failed the check; the link breaks.
        virtual void HeaderCorrupt(const qb::comm::MessageHeader& header) = 0;
        virtual void LargePayload() = 0;
    };

    explicit CRxFraming(Sink& sink) : sink_(sink) {}

    // True while the header is being read.
    bool InHeader() const { return headerGot_ < qb::comm::kHeaderSize; }
    // Where the next bytes go: the rest of the header, or the rest of the
    // payload. Never empty.
    std::span<std::uint8_t> Target();
    // got bytes (at most Target().size()) were written into Target(). False
    // when the header just completed failed its check or its message could
    // not be built: the link is then broken and the framing starts over.
    bool Received(std::size_t got);
    // Drops the partial message; the next byte starts a header.
    void Reset();
    // Runs a stretch of received bytes through Target() and Received();
    // false as Received (the rest of the stretch is not read).
    bool Feed(const std::uint8_t* data, std::size_t size);

private:
    bool HeaderDone();
    void DeliverCurrent();

    Sink& sink_;
    std::uint8_t header_[qb::comm::kHeaderSize] = {};
    std::uint32_t headerGot_ = 0;
    std::unique_ptr<CMessage> message_;
    std::uint32_t payloadGot_ = 0;
};
