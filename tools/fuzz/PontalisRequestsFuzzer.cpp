// Feeds arbitrary requests to the host exerciser module (module 1) over a
// fake PCI tree whose files come from the input too, with bus writes
// switched on (the tree is a folder of regular files, never the real /sys).
// Input: a byte with the number of functions (1 to 3); per function its
// "config" bytes (16-bit length), its "resource" text (8-bit length times
// 4), the length of its first BAR file (16 bits) and its "vpd" bytes
// (8-bit length times 4); then up to eight messages: a byte choosing the
// command, a 16-bit length and that many payload bytes. After the messages
// a quit, a quit while waiting and an abort follow, and the abort's answer
// must come back. Nothing may crash, hang or touch memory outside a
// buffer, a mapping or a payload.
//
// One module serves every input (a fresh one per input ran about one input
// a second). Between inputs its command thread must come back to Ready;
// then the target window is given back, user input is switched on again
// and the driver scans the new tree, so each input starts as a fresh
// module would. A command that would only wait for a busy command thread
// (the module drops it after 200 ms) waits instead until the thread is
// Ready, and a command that still waits for a key is quit first; keys go
// in as they come.

#include "ExerciserHostSink.h"
#include "FuzzSupport.h"

#include "plugins/framework/HostMessage.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/pontalis/PontalisCmd.h"
#include "plugins/pontalis/PontalisCmdThread.h"
#include "plugins/pontalis/PontalisSettings.h"
#include "plugins/pontalis/QbWinDriver.h"

#include "comm/DeviceCommands.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using HostSink = qbfuzz::ExerciserHostSink;

struct Host {
    sim::CMessageHeap heap;
    sim::CMsgDispatcher dispatcher;
    HostSink sink{&dispatcher};
    std::unique_ptr<pontalis::CPontalisCmd> module;
    unsigned aborts = 0;
    Host()
    {
        if (!sink.Create() || !sink.Start())
            std::abort();
        module = std::make_unique<pontalis::CPontalisCmd>(&dispatcher);
        if (!module->Create() || !module->Start())
            std::abort();
        // The first command starts the command thread and opens the tree.
        sink.Send(511, {});
    }
};

constexpr std::uint16_t kCommands[] = {
    108, 109, 112, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 519, 520, 521, 522,
    524, 525, 526, 527, 528, 529, 530, 531, 534, 535, 536, 537, 538, 539, 551, 553, 562, 563, 570, 571, 572, 575,
};

void WriteTree(const std::string& root, qbfuzz::FuzzInput& in)
{
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    const unsigned functions = 1 + in.U8() % 3;
    for (unsigned f = 0; f < functions; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "0000:0%u:%02x.0", f, 2 + f);
        const std::string folder = root + name + "/";
        plat::MakeFolders(folder);
        const auto config = in.Bytes(in.U16() % 4097);
        plat::WriteFileAtomic(folder + "config", config.data(), config.size());
        const auto resource = in.Bytes(4u * in.U8());
        plat::WriteFileAtomic(folder + "resource", resource.data(), resource.size());
        const std::vector<std::uint8_t> bar(in.U16(), 0);
        plat::WriteFileAtomic(folder + "resource0", bar.data(), bar.size());
        const auto vpd = in.Bytes(4u * in.U8());
        plat::WriteFileAtomic(folder + "vpd", vpd.data(), vpd.size());
    }
}

} // namespace

namespace {

bool IsKey(std::uint16_t command) { return command >= 524 && command <= 531; }

// The module has taken every message sent so far (its answer to the
// harness's own abort request is queued behind them).
bool Drain(Host* host)
{
    host->sink.Send(HOST_CMD_EXER_ABORT, {});
    return host->sink.WaitAborts(++host->aborts, 20);
}

// Until the command thread is Ready: a command that waits for a key, or
// still runs after 100 ms, gets the quit key (the next message would
// only wait for it and be dropped).
bool Idle(Host* host, const sim::CExerciserCmdThread* t)
{
    for (int i = 0; i < 20; ++i) {
        const sim::CmdThreadState s = t->GetState();
        if (s == sim::CmdThreadState::Ready)
            return true;
        if (s != sim::CmdThreadState::WaitingForKey && t->WaitForState(false, 100))
            return true;
        host->sink.Send(527, {});
        if (!Drain(host))
            return false;
        if (t->WaitForState(false, 1000))
            return true;
    }
    return false;
}

[[noreturn]] void Hung(const pontalis::CPontalisCmd& module, const char* what)
{
    std::fprintf(stderr, "the host exerciser %s (command %u, state %d)\n", what,
                 module.CommandThread()->GetCurrentCommand(), static_cast<int>(module.CommandThread()->GetState()));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    static const std::string root = [] {
        const std::string r = qbfuzz::TempFolder() + "pontalis/";
        ::setenv(pontalis::kSysfsRootVariable, r.c_str(), 1);
        plat::SettingsStore::SetUserPathForTesting(qbfuzz::TempFolder() + "pontalis-settings.reg");
        plat::SettingsStore::User().SetDword(pontalis::kSettingsKey, pontalis::kAllowBusWritesValue, 1);
        return r;
    }();
    static Host* host = [] {
        static Host* made = new Host;
        std::atexit([] {
            made->module->PostThread(sim::WM_QUIT);
            made->module->Stop(20000);
            made->sink.Stop(3000);
        });
        return made;
    }();
    pontalis::CPontalisCmd& module = *host->module;
    const sim::CExerciserCmdThread* thread = module.CommandThread();
    qbfuzz::FuzzInput in(data, size);
    WriteTree(root, in);
    // As a fresh module: no window, user input on, the new tree's functions.
    if (!Idle(host, thread))
        Hung(module, "did not come back to Ready");
    host->sink.Send(512, std::vector<std::uint8_t>(12, 0));
    if (!Drain(host) || !Idle(host, thread))
        Hung(module, "did not come back to Ready");
    sim::CExerciserCmdThread::SetUserInputFlag(1);
    module.HostCommandThread()->Driver()->Open();
    for (int i = 0; i < 8 && !in.Empty(); ++i) {
        const std::uint16_t command = kCommands[in.U8() % std::size(kCommands)];
        const std::vector<std::uint8_t> payload = in.Bytes(in.U16() % 4097);
        if (!IsKey(command) && !Idle(host, thread))
            Hung(module, "did not end a command on its quit key");
        host->sink.Send(command, payload);
        if (!Drain(host))
            Hung(module, "stopped answering");
    }
    // Whatever still runs or waits ends; the module must answer.
    host->sink.Send(527, {});
    host->sink.Send(531, {});
    if (!Drain(host))
        Hung(module, "stopped answering");
    return 0;
}
