#pragma once
// What a cache worker needs of the trace object that owns it: where its
// notifications go and how a request reaches the instrument.

#include <cstdint>
#include <memory>
#include <string>

struct CTraceNote {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::unique_ptr<std::string> text;   // error text of a failure, owned by the receiver
    std::shared_ptr<void> data;          // a result list or a tag (see TraceMessages.h)
};

class ITraceCacheOwner {
public:
    virtual ~ITraceCacheOwner() = default;
    // Routes a notification to the window that takes it (any thread).
    virtual void PostTraceMessage(CTraceNote note) = 0;
    // Posts straight to the main window (the messages of the trace's end).
    virtual void PostToMainWindow(CTraceNote note) = 0;
    // Sends a request to the instrument; true when it went out (any thread).
    virtual bool SendDeviceMessage(std::uint16_t command, std::uint8_t busType, std::uint16_t length,
                                   const void* payload) = 0;
};
