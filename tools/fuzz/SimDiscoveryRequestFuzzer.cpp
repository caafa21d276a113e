// Feeds one datagram to the simulator's discovery responder as it arrives
// on its port: a request it takes must be exactly the request's size, and
// the answer it builds must be one the program's own discovery reader
// takes, with the board's name and kind.

#include "FuzzSupport.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/UdpThread.h"

#include "comm/IPBroadcast.h"
#include "comm/ScanInfo.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    if (!sim::CUdpThread::IsValidRequest(data, size))
        return 0;
    if (size != sim::CUdpThread::kRequestSize)
        std::abort();
    const std::string& folder = qbfuzz::TempFolder();
    // The board follows the request's last byte, so each kind answers (buses 0-2: 25x, 4: 27x).
    constexpr int kBuses[] = {0, 1, 2, 4};
    sim::SetStartParameters(kBuses[data[size - 1] % 4], false, folder.c_str(), folder.c_str(), folder.c_str());
    sim::CBoardState::Instance().RefreshBusMode();
    std::uint8_t answer[sim::CUdpThread::kAnswerSize];
    sim::CUdpThread::BuildAnswer(answer);
    CScanInfo info;
    if (!CIPBroadcast::ParseReply(answer, sizeof answer, 0x7F000001, info))
        std::abort();
    if (info.GetName().size() > 16)
        std::abort();
    return 0;
}
