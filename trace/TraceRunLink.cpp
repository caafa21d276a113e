/*
 * Connects a trace document to the dispatcher for the length of an upload: Begin takes consumer
 * slot 0 and makes the sender, End or the destructor releases the slot.
 */
#include "trace/TraceRunLink.h"

#include "comm/CommDispatcher.h"
#include "comm/Message.h"

namespace {
bool uploadDocumentAsked = false;
} // namespace

CUploadDocumentScope::CUploadDocumentScope() { uploadDocumentAsked = true; }
CUploadDocumentScope::~CUploadDocumentScope() { uploadDocumentAsked = false; }
bool CUploadDocumentScope::IsActive() { return uploadDocumentAsked; }

bool CDispatcherTraceSender::SendMessage(CMessage** message)
{
    if (!message)
        return false;
    if (!dispatcher_) {
        // A refused message is still consumed, and the caller's pointer cleared.
        delete *message;
        *message = nullptr;
        return false;
    }
    return dispatcher_->SendMessage(message);
}

CTraceRunLink::~CTraceRunLink()
{
    End();
}

void CTraceRunLink::End()
{
    // Another consumer may have taken the slot since; it must not be thrown out.
    if (dispatcher_ && consumer_ && dispatcher_->GetConsumer(0) == consumer_)
        dispatcher_->SetConsumer(0, nullptr);
    consumer_ = nullptr;
}

ITraceSender* CTraceRunLink::Begin(CCommDispatcher* dispatcher, IDeviceMessageConsumer* consumer)
{
    if (!dispatcher)
        return nullptr;
    dispatcher_ = dispatcher;
    consumer_ = consumer;
    // A second Begin destroys the earlier sender, so pointers to it die.
    sender_ = std::make_unique<CDispatcherTraceSender>(dispatcher);
    dispatcher->SetConsumer(0, consumer);
    return sender_.get();
}
