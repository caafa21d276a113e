#pragma once
// The board application: builds the modules of a plug-in in a fixed order,
// runs them and tears them down again.

#include <cstdint>
#include <memory>

class ISimObserver;

namespace sim {

class CComThread;
class CMessageHeap;
class CMsgDispatcher;
class CMsgThread;
class CUdpThread;

class CBaseApplication {
public:
    // How long Stop waits for each module thread to end.
    static constexpr int kStopTimeoutMs = 3000;

    explicit CBaseApplication(ISimObserver* observer);
    virtual ~CBaseApplication();
    CBaseApplication(const CBaseApplication&) = delete;
    CBaseApplication& operator=(const CBaseApplication&) = delete;

    // The control module (module 5).
    virtual std::unique_ptr<CMsgThread> CreateControl() = 0;
    virtual bool Init();
    virtual bool Start();
    virtual bool Run();
    // Stops and deletes the modules; safe to call more than once.
    virtual bool Stop();

    // A module thread did not end in time at a stop: it was left running and
    // whatever it may still use (dispatcher, heap, board objects) is kept.
    bool LeftThreadsRunning() const { return leftRunning_; }

    CMsgDispatcher* Dispatcher() const { return dispatcher_.get(); }
    CMsgThread* Control() const { return control_.get(); }
    CComThread* HostLink() const { return link_.get(); }
    bool HasDiscovery() const { return udp_ != nullptr; }

protected:
    ISimObserver* observer_;
    std::unique_ptr<CMessageHeap> heap_;
    std::unique_ptr<CMsgDispatcher> dispatcher_;
    std::unique_ptr<CMsgThread> control_;
    std::unique_ptr<CComThread> link_;
    std::unique_ptr<CUdpThread> udp_;
    bool leftRunning_ = false;
};

} // namespace sim
