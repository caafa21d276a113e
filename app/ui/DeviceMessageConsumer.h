#pragma once
// A receiver of device replies in one of the frame's consumer slots.

class CMessage;

class IDeviceMessageConsumer {
public:
    virtual ~IDeviceMessageConsumer() = default;
    // true: the receiver took the reply and now owns (and deletes) it.
    virtual bool OnDeviceMessage(CMessage* message) = 0;
};
