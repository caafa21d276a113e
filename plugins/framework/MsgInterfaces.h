#pragma once
// How modules reach each other: every module is an IMsgHandler in one slot
// of the dispatcher; a message travels in an envelope naming target and
// sender, and goes back to its sender (which frees it) once handled.

#include "plugins/framework/HostMessage.h"

#include <cstddef>
#include <cstdint>

namespace sim {

// Module ids: the slots of the dispatcher.
enum ModuleId : int {
    kModuleHostLink = 0,
    kModuleExerciser = 1,
    kModuleAnalyzer = 2,
    kModuleChecker = 3,
    kModuleStatistics = 4,
    kModuleControl = 5,
    kModuleUnused6 = 6,
    kModuleSelfTest = 7,
    kModuleCarrier = 8,
    kModuleCount = 9,
};

struct MsgEnvelope {
    int target = -1;
    int sender = -1;
    HostMessage* message = nullptr;
};

class IMsgHandler {
public:
    virtual HostMessage* Accept(int sender, HostMessage* m) = 0;
    virtual bool Release(int sender, HostMessage* m) = 0;
    virtual bool Post(const MsgEnvelope* e) = 0;
    // A message for the host handled on the sender's own thread instead of
    // posted: the payload is the parts one after the other, and the handler
    // is done with them when this returns. Only the host link takes one (it
    // writes it at once, or drops it as a posted one when no host is
    // connected); false when the message was not taken: the sender posts it.
    virtual bool WriteNow(int sender, std::uint16_t command, const PayloadPart* parts, std::size_t count)
    {
        return false;
    }

protected:
    ~IMsgHandler() = default;
};

class IMsgObserver {
public:
    virtual bool Attach(int id, IMsgHandler* h) = 0;
    virtual bool Detach(IMsgHandler* h) = 0;

protected:
    ~IMsgObserver() = default;
};

class IMsgDispatcher : public IMsgHandler {
public:
    virtual ~IMsgDispatcher() = default;
    virtual IMsgObserver* Observer() = 0;
    // WriteNow here goes to the host link's slot.
};

// The module that serves a host command, or -1.
int ModuleForCommand(std::uint32_t command);
// Which module serves the debug memory access (13): the control module, or
// on the XMC board the analyzer, whose FPGAs hold the windows.
void RouteDebugAccessTo(int module);

} // namespace sim
