// Feeds arbitrary requests to the simulated PCI/PCI-X exerciser (module 1)
// as the host link hands them on, and arbitrary bytes to the scan file
// reader. The first byte chooses:
//  - bit 0 set: the bytes after it are a scan file;
//  - else the board (bus PCI, PCI-X or the PCI-X E2 exerciser), then up to
//    eight messages: a byte choosing the command, a 16-bit length and that
//    many payload bytes (fewer when the input ends).
// The exerciser's threads run; after the messages a quit and an abort
// request follow, and the abort's answer must come back (523 is the
// harness's own: the fuzzed messages never carry it, so each answer
// counted belongs to one input). Nothing may crash
// or touch memory outside the exerciser's memory or a payload.

#include "ExerciserHostSink.h"
#include "FuzzSupport.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/HostMessage.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/simulator/PciExerciser.h"
#include "plugins/simulator/ScanFile.h"

#include "comm/DeviceCommands.h"
#include "tools/simdata/ScanFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using HostSink = qbfuzz::ExerciserHostSink;

// Keys go to a waiting command at once (the board waits up to 200 ms first).
class FuzzExerciser : public sim::CPciExerciser {
public:
    using CPciExerciser::CPciExerciser;

protected:
    bool KeyWaitsForReady() const override { return false; }
};

struct Board {
    sim::CMessageHeap heap;
    sim::CMsgDispatcher dispatcher;
    HostSink host{&dispatcher};
    std::unique_ptr<FuzzExerciser> exerciser;
    unsigned aborts = 0;

    explicit Board(int busType, int variant)
    {
        const std::string folder = qbfuzz::TempFolder() + "exr/";
        std::string error;
        if (!simdata::WriteScanFiles(folder, &error))
            std::abort();
        sim::SetStartParameters(busType, false, folder.c_str(), folder.c_str(), folder.c_str());
        sim::CBusModeRegisters::Instance().Initialise(busType);
        sim::CBoardState::Instance().RefreshBusMode();
        if (!host.Create() || !host.Start())
            std::abort();
        exerciser = std::make_unique<FuzzExerciser>(&dispatcher, sim::CBoardState::Instance().BusMode(), variant);
        if (!exerciser->Create() || !exerciser->Start())
            std::abort();
    }
};

constexpr std::uint16_t kCommands[] = {
    108, 109, 112, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 516, 517, 518,
    519, 520, 521, 522, 532, 524, 525, 526, 527, 528, 529, 530, 531, 534, 535, 536, 537, 538, 539, 551, 553,
    554, 555, 556, 557, 558, 559, 560, 561, 562, 563, 564, 565, 568, 570, 571, 572, 573, 574, 575, 600,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t choice = in.U8();
    if (choice & 1) {
        const std::vector<std::uint8_t> file = in.Rest();
        std::string error;
        const auto contents = sim::ParseScanFile(file.data(), file.size(), &error);
        if (contents) {
            for (const auto& r : contents->vpdRecords)
                if (r.size() < 8)
                    std::abort();
        }
        return 0;
    }
    // One board for the process: the plug-in's settings are process-wide.
    // Its threads stop before the process's statics go (they read the start
    // parameters): the handler is registered after those exist, so it runs
    // before their destructors.
    static Board* board = [choice] {
        const int pick = (choice >> 1) % 3;
        static Board* made = new Board(pick == 0 ? 1 : 2, pick == 2 ? 5 : 4);
        std::atexit([] {
            made->exerciser->Stop(3000);
            made->host.Stop(3000);
        });
        return made;
    }();
    for (int i = 0; i < 8 && !in.Empty(); ++i) {
        const std::uint16_t command = kCommands[in.U8() % std::size(kCommands)];
        const std::vector<std::uint8_t> payload = in.Bytes(in.U16() % 4097);
        board->host.Send(command, payload);
    }
    // Whatever still runs or waits ends; the board must answer.
    board->host.Send(527, {});
    board->host.Send(574, std::vector<std::uint8_t>(13, 0));
    board->host.Send(HOST_CMD_EXER_ABORT, {});
    if (!board->host.WaitAborts(++board->aborts, 8)) {
        const sim::CExerciserCmdThread* t = board->exerciser->CommandThread();
        std::fprintf(stderr, "the exerciser stopped answering (command %u, state %d)\n", t->GetCurrentCommand(),
                     static_cast<int>(t->GetState()));
        std::abort();
    }
    return 0;
}
