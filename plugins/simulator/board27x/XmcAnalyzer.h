#pragma once
// Module 2 of the XMC board: the PCI Express analyzer. It takes the setup
// image for both emulated FPGAs, runs and halts (a run reports sampling,
// triggered and completed at once; the recorded trace was loaded by the
// setup), serves the packet trace upload through the trace index, the raw
// trace memory read-out, link settings and status, the IPMI log and the
// debug window into the FPGAs.

#include "plugins/framework/InterruptServiceThread.h"
#include "plugins/framework/MsgThread.h"

#include "platform/Event.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

class CXmcAnalyzerGenerateTables;
class CXmcFpga;
class CXmcIpmiController;
class CXmcSetup;
class CXmcTraceMemory;

class CXmcAnalyzer : public CMsgThread, public IInterruptHandler {
public:
    static constexpr std::uintptr_t kLinkPollTimer = 1;
    static constexpr std::uintptr_t kTriggerPollTimer = 2;
    static constexpr std::uintptr_t kIndexTimer = 3;
    static constexpr std::uintptr_t kIpmiTimer = 4;
    static constexpr std::uint32_t kInterruptMessage = WM_APP + 5;   // 0x8005
    static constexpr std::uint32_t kRawHeaderBytes = 2400;
    static constexpr std::uint32_t kRawHeaderVersion = 3;
    static constexpr std::uint32_t kIpmiThreshold = 4096;

    CXmcAnalyzer(IMsgDispatcher* dispatcher, CXmcFpga* fpgaLink1, CXmcFpga* fpgaLink0, CXmcTraceMemory* memory);
    ~CXmcAnalyzer() override;

    const char* GetName() const override { return "XmcAnalyzerThread"; }
    bool Create() override;
    bool OnInit() override { return true; }
    bool OnExit() override;
    bool OnWindowsMessage(const ThreadMsg& m) override;
    bool OnMessage(HostMessage* m) override;
    // The thread's body stays the base's; Run(mask) below is the run command.
    using CMsgThread::Run;

    // IInterruptHandler: bits 3 and 4 are cleared in both enable words
    // first; the word then goes to the module's thread.
    void OnInterrupt(int word) override;

private:
    void DebugAccess(const HostMessage* m);
    void RawTrace(const HostMessage* m);
    void RawHeader();
    void LinkSettings42();
    void LinkSettings43(const HostMessage* m);
    void Run(std::uint32_t mask);
    void Halt(std::uint32_t mask);
    void SetupDownload(const HostMessage* m);
    void TraceHeaderRequest();
    void Chunk(const HostMessage* m);
    void Range(const HostMessage* m);
    void LinkStatus();
    void Ipmi(const HostMessage* m);
    void OnIpmiTick();
    void OnIndexTick();
    void OnTriggerPoll();
    void OnLinkPoll();
    void OnNotification(std::uint32_t word);
    void ToggleLink();

    bool IndexBuilding() const;
    void StopIndexThread();
    bool AnyRunning() const;
    void SendRunState();
    void SendState(std::uint32_t state);
    void ReplyWords(std::uint16_t command, std::initializer_list<std::uint32_t> words);
    void ReplyBytes(std::uint16_t command, const std::vector<std::uint8_t>& payload);
    // A reply whose payload fill writes in place through the sink it is given
    // (a 305 or 315 reply straight from the trace index); none when fill fails.
    template <typename Fill>
    void ReplyInPlace(std::uint16_t command, Fill fill);
    std::uint8_t IpmiStatus() const;
    std::uint32_t IpmiWritePosition() const;
    void IpmiData(std::uint32_t pending);
    void IpmiStatusReply(std::uint8_t status);

    CXmcFpga* fpgaLink1_;
    CXmcFpga* fpgaLink0_;
    CXmcTraceMemory* memory_;
    std::unique_ptr<CXmcSetup> setupLink1_;
    std::unique_ptr<CXmcSetup> setupLink0_;
    std::unique_ptr<CXmcAnalyzerGenerateTables> indexThread_;

    bool linkUp_ = false;
    bool indexReady_ = false;
    bool triggerSeen_ = false;
    std::uint32_t postTriggerMode_ = 0;

    // Raw trace read-out: link 1 at [1], link 0 at [0].
    std::uint32_t blockSize_ = 65536;
    std::uint32_t amount_[2] = {};
    std::uint32_t readPosition_[2] = {};
    std::uint32_t memorySize_[2] = {};
    std::uint32_t blockCounter_ = 0;

    // IPMI log.
    bool ipmiRunning_ = false;
    std::uint32_t ipmiLastStatus_ = 255;
    std::uint32_t ipmiReadPosition_ = 0;
    std::uint32_t ipmiPending_ = 0;
    std::uint32_t ipmiWriteSeen_ = 0;
    std::uint32_t ipmiThreshold_ = kIpmiThreshold;
    std::uint32_t ipmiTicks_ = 0;
    // The AMC active adapter's controller, when the board variant has one.
    std::unique_ptr<CXmcIpmiController> ipmiController_;
};

} // namespace sim
