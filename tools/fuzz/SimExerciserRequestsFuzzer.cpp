// Feeds arbitrary requests to the simulated PCI/PCI-X and VME exercisers
// (module 1) as the host link hands them on, and arbitrary bytes to the
// scan file reader. The first byte chooses:
//  - bit 0 set: the bytes after it are a scan file;
//  - else bit 1 the VME board or the PCI board (bus PCI, PCI-X or the PCI-X
//    E2 exerciser, chosen by the first such input), then up to eight
//    messages: a byte choosing the command, a 16-bit length and that many
//    payload bytes (fewer when the input ends). One choice of the command
//    byte is a command list (551) whose count and repeat words come from
//    the input and whose rows are the payload bytes, so counts meet
//    payloads of every length.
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
#include "plugins/simulator/VmeExerciser.h"

#include "comm/DeviceCommands.h"
#include "tools/simdata/ScanFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    sim::CMsgDispatcher dispatcher;
    HostSink host{&dispatcher};
    std::unique_ptr<sim::CExerciser> exerciser;
    unsigned aborts = 0;

    // On the PCI board's settings; the VME board needs no other.
    explicit Board(int busType, int variant)
    {
        if (!host.Create() || !host.Start())
            std::abort();
        if (busType == 3)
            exerciser = std::make_unique<sim::CVmeExerciser>(&dispatcher, 2, 6);
        else
            exerciser = std::make_unique<FuzzExerciser>(&dispatcher, sim::CBoardState::Instance().BusMode(), variant);
        if (!exerciser->Create() || !exerciser->Start())
            std::abort();
    }
};

struct Boards {
    sim::CMessageHeap heap;
    std::unique_ptr<Board> pci;
    std::unique_ptr<Board> vme;

    explicit Boards(int pick)
    {
        const std::string folder = qbfuzz::TempFolder() + "exr/";
        std::string error;
        if (!simdata::WriteScanFiles(folder, &error))
            std::abort();
        const int busType = pick == 0 ? 1 : 2;
        sim::SetStartParameters(busType, false, folder.c_str(), folder.c_str(), folder.c_str());
        sim::CBusModeRegisters::Instance().Initialise(busType);
        sim::CBoardState::Instance().RefreshBusMode();
        pci = std::make_unique<Board>(busType, pick == 2 ? 5 : 4);
        vme = std::make_unique<Board>(3, 6);
    }
};

constexpr std::uint16_t kCommands[] = {
    108, 109, 112, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 516, 517, 518,
    519, 520, 521, 522, 532, 524, 525, 526, 527, 528, 529, 530, 531, 534, 535, 536, 537, 538, 539, 551, 553,
    554, 555, 556, 557, 558, 559, 560, 561, 562, 563, 564, 565, 568, 570, 571, 572, 573, 574, 575, 600,
    533, 566, 567,
};
// The command byte that builds a command list from the input.
constexpr std::size_t kListForm = std::size(kCommands);

// A command list: count and repeat from the input (PCI: a word more), the
// rest of the message's bytes as rows.
std::vector<std::uint8_t> ListForm(qbfuzz::FuzzInput& in, bool vme)
{
    const std::uint32_t count = in.U16() % 64;
    const std::uint32_t repeat = in.U8() % 3;
    std::vector<std::uint8_t> p(vme ? 8 : 12, 0);
    std::memcpy(p.data(), &count, 4);
    std::memcpy(p.data() + 4, &repeat, 4);
    const std::vector<std::uint8_t> rows = in.Bytes(in.U16() % 4097);
    p.insert(p.end(), rows.begin(), rows.end());
    return p;
}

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
    // One pair of boards for the process: the plug-in's settings are
    // process-wide. Their threads stop before the process's statics go
    // (they read the start parameters): the handler is registered after
    // those exist, so it runs before their destructors.
    static Boards* boards = [choice] {
        static Boards* made = new Boards((choice >> 2) % 3);
        std::atexit([] {
            for (Board* b : {made->pci.get(), made->vme.get()}) {
                b->exerciser->Stop(3000);
                b->host.Stop(3000);
            }
        });
        return made;
    }();
    const bool vme = (choice & 2) != 0;
    Board* board = vme ? boards->vme.get() : boards->pci.get();
    for (int i = 0; i < 8 && !in.Empty(); ++i) {
        const std::size_t pick = in.U8() % (kListForm + 1);
        if (pick == kListForm) {
            board->host.Send(HOST_CMD_EXER_RUN_COMMAND_LIST, ListForm(in, vme));
            continue;
        }
        const std::vector<std::uint8_t> payload = in.Bytes(in.U16() % 4097);
        board->host.Send(kCommands[pick], payload);
    }
    // Whatever still runs or waits ends; the board must answer.
    board->host.Send(527, {});
    board->host.Send(517, {});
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
