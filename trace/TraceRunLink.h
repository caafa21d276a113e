#pragma once
// The link of a trace document that takes an upload from the instrument:
// a sender that hands the trace's requests to the communication
// dispatcher, and the dispatcher's consumer slot 0 that the document holds
// until it goes. Shared by the analyzer and the serial trace documents.

#include "trace/ITraceSender.h"

#include <memory>

class CCommDispatcher;
class IDeviceMessageConsumer;

// Sends through the dispatcher; without one a message is refused.
class CDispatcherTraceSender : public ITraceSender {
public:
    explicit CDispatcherTraceSender(CCommDispatcher* dispatcher) : dispatcher_(dispatcher) {}
    bool SendMessage(CMessage** message) override;

private:
    CCommDispatcher* dispatcher_;
};

// Marks, while it lives, that the document being made is one for an upload
// (the only way a trace document opens empty). GUI thread only.
class CUploadDocumentScope {
public:
    CUploadDocumentScope();
    ~CUploadDocumentScope();
    CUploadDocumentScope(const CUploadDocumentScope&) = delete;
    CUploadDocumentScope& operator=(const CUploadDocumentScope&) = delete;
    static bool IsActive();
};

class CTraceRunLink {
public:
    CTraceRunLink() = default;
    ~CTraceRunLink();   // gives slot 0 back when the consumer still holds it
    CTraceRunLink(const CTraceRunLink&) = delete;
    CTraceRunLink& operator=(const CTraceRunLink&) = delete;

    // Makes consumer the dispatcher's slot 0 and returns the sender of the
    // upload's requests (null without a dispatcher). The sender lives as
    // long as the link: declare the link before the trace that uses it.
    ITraceSender* Begin(CCommDispatcher* dispatcher, IDeviceMessageConsumer* consumer);
    // Gives slot 0 back when the consumer still holds it (the upload is over).
    void End();

private:
    CCommDispatcher* dispatcher_ = nullptr;
    IDeviceMessageConsumer* consumer_ = nullptr;
    std::unique_ptr<ITraceSender> sender_;
};
