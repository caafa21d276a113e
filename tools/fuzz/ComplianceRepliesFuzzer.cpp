// The exerciser replies of a compliance run: the first byte chooses the bus
// mode and whether the replies meet a run, the device's preparation at one
// of its states, or the board initialisation; then records of
// {u8 reply kind, u16 length, length bytes} are handed to the executer as
// the instrument's replies (every handler: 511 to 568 and 533). Checks: no
// read past a payload (ASan), the step queue stays bounded, no timer is
// left behind.

#include "FuzzSupport.h"

#include "checker/compliance/CComplianceTestExecuter.h"
#include "comm/Message.h"
#include "tests/checker/ComplianceTestHost.h"

#include <cstdlib>
#include <vector>

using namespace compliance;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    if (size < 1)
        return 0;
    static const std::uint16_t kReplies[] = {511, 512, 514, 533, 554, 555, 556, 557,
                                             558, 559, 562, 563, 564, 568};
    const std::uint8_t mode = data[0];
    checker_test::FakeFrame frame((mode & 1) ? 1 : 0);
    checker_test::TestHost host;
    CompCheckDeviceInfo other;
    other.configAddress = 0x80001000;
    host.devices_ = {other};
    host.items_ = {checker_test::MakeTest("T1", {{kCmdExer, "rd 0 m"}, {kCmdExer, "rb 0 m 64"},
                                                 {kCmdExer, "wb 0 m MEMORY_BLOCK"}, {kWaitEvent, "100000"},
                                                 {kTestQuitFailed, ""}})};
    {
        CComplianceTestExecuter executer(host);
        switch ((mode >> 1) & 3) {
        case 0: executer.StartTests(CompCheckDeviceInfo{}, 0, {0}); break;
        case 1:
            executer.StartTests(CompCheckDeviceInfo{}, 0, {0});
            executer.SetPreInitializing(true, (mode >> 3) % 24);
            break;
        case 2: executer.InitializeBoard(0, 0, 0); break;
        default:
            executer.StartTests(CompCheckDeviceInfo{}, 0, {0});
            executer.SetMemoryBarChoices(0, 0);
            break;
        }
        host.Drain(executer, 64);
        std::size_t at = 1;
        while (at + 3 <= size) {
            const std::uint16_t command = kReplies[data[at] % std::size(kReplies)];
            const std::size_t wanted = data[at + 1] | (std::size_t{data[at + 2]} << 8);
            const std::size_t length = std::min<std::size_t>(wanted, size - at - 3);
            const std::vector<std::uint8_t> payload(data + at + 3, data + at + 3 + length);
            at += 3 + length;
            CMessage* reply = checker_test::MakeReply(command, payload);
            if (!executer.OnDeviceMessage(reply))
                delete reply;
            host.Drain(executer, 64);
            if (host.posts_.size() > 64)
                std::abort();
        }
        executer.RestoreExerciserOptions();
        executer.StopRun();
        host.Drain(executer, 64);
    }
    if (!host.timers_.empty())
        std::abort();
    return 0;
}
