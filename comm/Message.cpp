/*
 * Builds a message as one block, header then payload, and works out how much of the payload counts
 * as data. The size is checked before the addition, which could otherwise wrap to a tiny buffer.
 */
#include "comm/Message.h"

#include <cstring>
#include <limits>
#include <new>

CMessage::CMessage(std::uint16_t command, std::uint8_t busType, std::uint32_t payloadLength,
                   const void* payload, std::uint8_t dataType)
    : command_(command), busType_(busType), dataType_(dataType), payloadLength_(payloadLength),
      bufferSize_(0)
{
    // The buffer size is a u32 like the length word; refuse what cannot be held.
    if (payloadLength > std::numeric_limits<std::uint32_t>::max() - qb::comm::kHeaderSize)
        throw CMessageError("Error with new in CMessage::CMessage()\n");
    const std::uint32_t size = static_cast<std::uint32_t>(qb::comm::kHeaderSize + payloadLength);
    // The nothrow form lets a failed allocation surface as CMessageError instead of
    // std::bad_alloc.
    buffer_.reset(new (std::nothrow) std::uint8_t[size]);
    if (!buffer_)
        throw CMessageError("Error with new in CMessage::CMessage()\n");
    bufferSize_ = size;

    // Encoded before the early return, so an empty message has its header too.
    qb::comm::EncodeHeader({command, busType, dataType, payloadLength}, buffer_.get());
    if (payloadLength == 0)
        return;
    if (payload)
        std::memcpy(buffer_.get() + qb::comm::kHeaderSize, payload, payloadLength);
    else
        std::memset(buffer_.get() + qb::comm::kHeaderSize, 0, payloadLength);
}

CMessage::~CMessage() = default;

std::uint32_t CMessage::GetDataLength() const
{
    // For 100 payload bytes, a leading word of 40 gives 40 and one of 500 gives 100.
    if (dataType_ == 1 && payloadLength_ >= 4) {
        const std::uint32_t word = qb::comm::ReadLe32(buffer_.get() + qb::comm::kHeaderSize);
        return word < payloadLength_ ? word : payloadLength_;
    }
    return payloadLength_;
}
