#pragma once
// Where a trace's requests to the instrument go: the dispatcher in the
// program, a recording sender in tests.

class CMessage;

class ITraceSender {
public:
    virtual ~ITraceSender() = default;
    // Takes the message: accepted, it belongs to the sender; refused, the
    // sender deletes it and clears the pointer. true when it went out.
    virtual bool SendMessage(CMessage** message) = 0;
};
