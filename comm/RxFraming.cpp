/*
 * Turns received bytes into complete messages, wherever the stream was cut. Callers write into
 * Target() and report the count to Received(), which moves on to the payload when the header is
 * full and delivers when the payload is. The header count alone tells the phase, so it is reset
 * after every delivery.
 */
#include "comm/RxFraming.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstring>

std::span<std::uint8_t> CRxFraming::Target()
{
    if (InHeader())
        return {header_ + headerGot_, qb::comm::kHeaderSize - headerGot_};
    return {message_->GetPayload() + payloadGot_, message_->GetPayloadLength() - payloadGot_};
}

bool CRxFraming::Received(std::size_t got)
{
    if (InHeader()) {
        headerGot_ += static_cast<std::uint32_t>(got);
        if (headerGot_ == qb::comm::kHeaderSize && !HeaderDone()) {
            Reset();
            return false;
        }
        return true;
    }
    payloadGot_ += static_cast<std::uint32_t>(got);
    if (payloadGot_ == message_->GetPayloadLength())
        DeliverCurrent();
    return true;
}

void CRxFraming::Reset()
{
    message_.reset();
    headerGot_ = 0;
    payloadGot_ = 0;
}

bool CRxFraming::Feed(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const std::span<std::uint8_t> target = Target();
        // A copy never crosses from header into payload: 10 bytes arriving at a header's start are
        // copied as 8 and then 2, if the payload takes at least 2.
        const std::size_t n = std::min(size, target.size());
        std::memcpy(target.data(), data, n);
        data += n;
        size -= n;
        if (!Received(n))
            return false;
    }
    return true;
}

bool CRxFraming::HeaderDone()
{
    const qb::comm::MessageHeader h = qb::comm::DecodeHeader(header_);
    if (!qb::comm::IsValidHeader(h)) {
        sink_.HeaderCorrupt(h);
        return false;
    }
    if (h.length > kLargePayload)
        sink_.LargePayload();
    try {
        message_ = std::make_unique<CMessage>(h.command, h.busType, h.length, nullptr, 0);
    } catch (const CMessageError& e) {
        plat::Log(plat::LogLevel::Error, e.what());
        return false;
    }
    message_->SetDataType(h.dataType);
    payloadGot_ = 0;
    // Without a payload no further bytes would trigger the delivery, and Target() would be empty.
    if (h.length == 0)
        DeliverCurrent();
    return true;
}

void CRxFraming::DeliverCurrent()
{
    sink_.Deliver(message_.release());
    headerGot_ = 0;
    payloadGot_ = 0;
}
