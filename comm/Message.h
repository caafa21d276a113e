// One device message in memory: the 8-byte wire header and the payload in a
// single buffer, header first, so the buffer goes to a link as it stands.
#pragma once

#include "comm/DeviceCommands.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

// Raised by the constructor when the buffer cannot be built.
class CMessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CMessage {
public:
    // Builds header and payload. With payload == nullptr the payload area is
    // zero-filled and left for the caller (the receive threads read into it).
    // Throws CMessageError ("Error with new in CMessage::CMessage()\n") when
    // the buffer cannot be allocated.
    CMessage(std::uint16_t command, std::uint8_t busType, std::uint32_t payloadLength,
             const void* payload = nullptr, std::uint8_t dataType = 0);
    ~CMessage();
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;

    std::uint16_t GetCommand() const { return command_; }
    std::uint8_t GetBusType() const { return busType_; }
    std::uint8_t GetDataType() const { return dataType_; }
    std::uint32_t GetPayloadLength() const { return payloadLength_; }

    // Sets the data type of the object; the header bytes in the buffer keep
    // what the constructor wrote.
    void SetDataType(std::uint8_t dataType) { dataType_ = dataType; }

    // Data type 1 with at least a 32-bit word of payload: that word, but
    // never more than the payload holds. Otherwise the payload length.
    std::uint32_t GetDataLength() const;

    std::uint8_t* GetPayload() { return payloadLength_ ? buffer_.get() + qb::comm::kHeaderSize : nullptr; }
    const std::uint8_t* GetPayload() const
    {
        return payloadLength_ ? buffer_.get() + qb::comm::kHeaderSize : nullptr;
    }
    std::uint8_t* GetBuffer() { return buffer_.get(); }
    const std::uint8_t* GetBuffer() const { return buffer_.get(); }
    std::uint32_t GetBufferSize() const { return bufferSize_; }

    // The header check applied to this message's fields.
    bool HasValidHeader() const
    {
        return qb::comm::IsValidHeader(command_, busType_, dataType_, payloadLength_);
    }

private:
    std::uint16_t command_;
    std::uint8_t busType_;
    std::uint8_t dataType_;
    std::uint32_t payloadLength_;
    std::uint32_t bufferSize_;
    std::unique_ptr<std::uint8_t[]> buffer_;
};
