// Feeds arbitrary command payloads to the simulated boards' analyzer
// modules as the host link hands them on. The first byte chooses the board:
//  - the 25x analyzer (bus PCI, PCI-X or VME), with a recorded sample trace
//    loaded by a run: trigger output (103), sample ranges (305), searches
//    (306-308), the VME bus mode flag (311), timed samples (315), and the
//    debug monitor's memory access (13) and raw trace read-out (41);
//  - the 27x analyzer, with a recorded PCI Express trace: the debug memory
//    access (13), the raw trace memory read-out (41) and the link settings
//    (43).
// Then messages: a byte choosing the command, a 16-bit length and that many
// payload bytes (fewer when the input ends). Nothing may crash or read
// outside a payload; replies go nowhere (no host link is attached).

#include "FuzzSupport.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/HostMessage.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/simulator/Analyzer.h"
#include "plugins/simulator/AnalyzerHW.h"
#include "plugins/simulator/board27x/XmcAnalyzer.h"
#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/board27x/XmcTraceMemory.h"

#include "comm/DeviceCommands.h"
#include "platform/Event.h"
#include "tools/simdata/SimDataFiles.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The data files both boards read, written once.
const std::string& DataFolder()
{
    static const std::string folder = [] {
        const std::string f = qbfuzz::TempFolder() + "sim/";
        simdata::Options o;
        o.traceSamples = 400;
        o.chartSamples = 2;
        o.pciePackets = 300;
        std::string error;
        if (!simdata::WriteSimulatorFiles(f, o, &error)) {
            std::fprintf(stderr, "qb-fuzz: %s\n", error.c_str());
            std::abort();
        }
        return f;
    }();
    return folder;
}

void UseBus(int busType)
{
    static sim::CMessageHeap heap;   // the message records' budget, as the board application opens it
    const std::string& folder = DataFolder();
    sim::SetStartParameters(busType, false, folder.c_str(), folder.c_str(), folder.c_str());
    sim::CBoardState::Instance().RefreshBusMode();
}

// The modules live as long as the process (their threads never start: each
// message is handed to OnMessage here, as the module's thread would).
struct Board25x {
    sim::CMsgDispatcher dispatcher;
    sim::CAnalyzerHW hw;
    plat::Semaphore handshake{0, 1};
    sim::CAnalyzer analyzer{&dispatcher, &hw, &handshake};
    Board25x()
    {
        if (!analyzer.Create())
            std::abort();
    }
};

struct Board27x {
    sim::CMsgDispatcher dispatcher;
    sim::CXmcFpga fpga0{0}, fpga1{1};
    sim::CXmcTraceMemory memory{&fpga1, &fpga0};
    sim::CXmcAnalyzer analyzer{&dispatcher, &fpga1, &fpga0, &memory};
    Board27x()
    {
        memory.Create();
        memory.BuildIndex();
        if (!analyzer.Create())
            std::abort();
    }
};

void Deliver(sim::CMsgThread& module, std::uint16_t command, const std::vector<std::uint8_t>& payload)
{
    sim::HostMessage* m = sim::NewHostMessage(command, static_cast<std::uint32_t>(payload.size()),
                                              payload.empty() ? nullptr : payload.data());
    if (!m)
        return;
    module.OnMessage(m);
    sim::FreeHostMessage(m);
}

constexpr std::uint16_t k25xCommands[] = {
    HOST_CMD_ANALYZER_103, HOST_CMD_TRACE_305,        HOST_CMD_TRACE_SEARCH, HOST_CMD_TRACE_307,
    HOST_CMD_TRACE_EDGE_SEARCH, HOST_CMD_TRACE_311, HOST_CMD_TRACE_315, HOST_CMD_DEBUG_MEMORY_ACCESS,
    HOST_CMD_READ_RAW_TRACE,
};
constexpr std::uint16_t k27xCommands[] = {HOST_CMD_DEBUG_MEMORY_ACCESS, HOST_CMD_READ_RAW_TRACE, HOST_CMD_CONTROL_43};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t board = in.U8();
    if ((board & 1) == 0) {
        const int bus = (board >> 1) % 3;
        UseBus(bus);
        static Board25x* b = new Board25x;   // reachable for the leak check
        // A run loads the recorded trace of the bus and sampling mode.
        b->hw.busMode = static_cast<std::uint32_t>(bus);
        b->hw.samplingMode = 0;
        b->hw.depth = 1000;
        b->hw.registers[12] = 500;
        const std::uint32_t run = 1;
        Deliver(b->analyzer, HOST_CMD_RUN,
                std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&run),
                                          reinterpret_cast<const std::uint8_t*>(&run) + 4));
        for (int n = 0; n < 16 && !in.Empty(); ++n) {
            const std::uint16_t command = k25xCommands[in.Index(std::size(k25xCommands))];
            Deliver(b->analyzer, command, in.Bytes(in.U16()));
        }
        return 0;
    }
    UseBus(4);
    static Board27x* b = new Board27x;
    for (int n = 0; n < 16 && !in.Empty(); ++n) {
        const std::uint16_t command = k27xCommands[in.Index(std::size(k27xCommands))];
        Deliver(b->analyzer, command, in.Bytes(in.U16()));
    }
    return 0;
}
