#pragma once
// A receiver of device replies in one of the dispatcher's consumer slots:
// documents, the dialogs that wait for replies, the compliance sheet.

class CMessage;

class IDeviceMessageConsumer {
public:
    virtual ~IDeviceMessageConsumer() = default;
    // true: the receiver took the reply and now owns (and deletes) it.
    virtual bool OnDeviceMessage(CMessage* message) = 0;
};
