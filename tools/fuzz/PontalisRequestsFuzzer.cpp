// Feeds arbitrary requests to the host exerciser module (module 1) over a
// fake PCI tree whose files come from the input too, with bus writes
// switched on (the tree is a folder of regular files, never the real /sys).
// Input: a byte with the number of functions (1 to 3); per function its
// "config" bytes (16-bit length), its "resource" text (8-bit length times
// 4), the length of its first BAR file (16 bits) and its "vpd" bytes
// (8-bit length times 4); then up to eight messages: a byte choosing the
// command, a 16-bit length and that many payload bytes. A fresh module
// opens the tree for every input; after the messages a quit, a quit while
// waiting and an abort follow, and the abort's answer must come back
// before the module is stopped. Nothing may crash, hang or touch memory
// outside a buffer, a mapping or a payload.

#include "ExerciserHostSink.h"
#include "FuzzSupport.h"

#include "plugins/framework/HostMessage.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/pontalis/PontalisCmd.h"
#include "plugins/pontalis/PontalisSettings.h"
#include "plugins/pontalis/QbWinDriver.h"

#include "comm/DeviceCommands.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using HostSink = qbfuzz::ExerciserHostSink;

struct Host {
    sim::CMessageHeap heap;
    sim::CMsgDispatcher dispatcher;
    HostSink sink{&dispatcher};
    unsigned aborts = 0;
    Host()
    {
        if (!sink.Create() || !sink.Start())
            std::abort();
    }
};

constexpr std::uint16_t kCommands[] = {
    108, 109, 112, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 519, 520, 521, 522,
    524, 525, 526, 527, 528, 529, 530, 531, 534, 535, 536, 537, 538, 539, 551, 553, 562, 563, 570, 571, 572, 575,
};

void WriteTree(const std::string& root, qbfuzz::FuzzInput& in)
{
    std::system(("rm -rf '" + root + "'").c_str());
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
        std::atexit([] { made->sink.Stop(3000); });
        return made;
    }();
    qbfuzz::FuzzInput in(data, size);
    WriteTree(root, in);
    auto module = std::make_unique<pontalis::CPontalisCmd>(&host->dispatcher);
    if (!module->Create() || !module->Start())
        std::abort();
    for (int i = 0; i < 8 && !in.Empty(); ++i) {
        const std::uint16_t command = kCommands[in.U8() % std::size(kCommands)];
        const std::vector<std::uint8_t> payload = in.Bytes(in.U16() % 4097);
        host->sink.Send(command, payload);
    }
    host->sink.Send(527, {});
    host->sink.Send(531, {});
    host->sink.Send(HOST_CMD_EXER_ABORT, {});
    if (!host->sink.WaitAborts(++host->aborts, 20)) {
        std::fprintf(stderr, "the host exerciser stopped answering (command %u)\n",
                     module->CommandThread()->GetCurrentCommand());
        std::abort();
    }
    module->PostThread(sim::WM_QUIT);
    if (!module->Stop(20000)) {
        std::fprintf(stderr, "the host exerciser did not stop\n");
        std::abort();
    }
    module.reset();
    pontalis::CQbWinDriver::FreeLibrary();
    return 0;
}
