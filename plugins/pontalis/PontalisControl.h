#pragma once
// The host exerciser's control module (module 5): owns the host exerciser
// module, started with the control thread and stopped when it ends, and
// answers echo, board information, network number, network settings and
// the device log. Nothing else of a board's control module exists here.

#include "plugins/framework/MsgThread.h"

#include "comm/HwInfo.h"

#include <cstdint>
#include <memory>

namespace pontalis {

class CPontalisCmd;

inline constexpr std::uint16_t kCmdNetworkInfo = 8;
inline constexpr std::uint16_t kCmdDeviceLog = 31;
inline constexpr const char* kBuildDate = "Mar 22 2017";
inline constexpr const char* kBuildTime = "14:51:17";

class CPontalisControl : public sim::CMsgThread {
public:
    explicit CPontalisControl(sim::IMsgDispatcher* dispatcher);
    ~CPontalisControl() override;

    const char* GetName() const override { return "PontalisControlThread"; }
    bool Create() override;
    bool OnInit() override;
    bool OnExit() override;
    bool OnMessage(sim::HostMessage* m) override;

    CPontalisCmd* Exerciser() const { return exerciser_.get(); }

    // The records as this board answers them.
    static HwInfo_T BoardInfo();
    static void NetworkSettings(std::uint8_t record[76]);

private:
    bool Answer(std::uint16_t command, const void* data, std::uint32_t length);

    std::unique_ptr<CPontalisCmd> exerciser_;
};

} // namespace pontalis
