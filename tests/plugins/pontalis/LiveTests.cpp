// The host exerciser on this machine's own bus, read-only: the
// configuration scan lists exactly the machine's domain-0 functions, and
// every file of /sys it touches is opened for reading only. Bus writes stay
// switched off and no other command is sent.

#include "PontalisTestSupport.h"

#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/pontalis/PontalisCmd.h"
#include "plugins/pontalis/QbWinDriver.h"

#include "comm/DeviceCommands.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <tuple>

namespace pontalis {
namespace {

// An independent listing: the folder names of domain 0, by bus, device, function.
std::vector<std::tuple<unsigned, unsigned, unsigned>> MachineFunctions()
{
    std::vector<std::tuple<unsigned, unsigned, unsigned>> out;
    // With an error code, a folder that cannot be opened gives an empty listing instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/bus/pci/devices", ec)) {
        unsigned domain = 0, bus = 0, device = 0, function = 0;
        // The names are hexadecimal: 0000:00:1f.3 becomes bus 0, device 31, function 3. A name
        // without the four fields is skipped.
        if (std::sscanf(entry.path().filename().c_str(), "%x:%x:%x.%x", &domain, &bus, &device, &function) == 4 &&
            domain == 0)
            out.emplace_back(bus, device, function);
    }
    // Directory order is unspecified. Tuples sort by bus, then device, then function, the order
    // the scan is compared in.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(HostLive, ScanListsThisMachinesFunctionsReadOnly)
{
    ::unsetenv(kSysfsRootVariable);
    test::AllowBusWrites(false);
    // The opens are recorded by whichever thread makes them, while the test thread reads the list
    // at the end.
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> opened;
    // Installed before the module exists, so its opens are seen from the start. An open for
    // writing is recorded but answered with -1, so it never reaches the machine.
    CQbWinDriver::SetOpenForTesting([&](const char* path, int flags) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            opened.emplace_back(path, flags);
        }
        // Whatever the test asked, only ever for reading.
        return (flags & O_ACCMODE) == O_RDONLY ? ::open(path, flags) : -1;
    });
    sim::CMessageHeap heap;
    sim::CMsgDispatcher dispatcher;
    test::Recorder host(&dispatcher, sim::kModuleHostLink);
    ASSERT_TRUE(host.Create() && host.Start());
    {
        // The inner scope destroys the module while the recorder and the dispatcher it uses are
        // still there.
        CPontalisCmd module(&dispatcher);
        ASSERT_TRUE(module.Create() && module.Start());
        host.Send(HOST_CMD_CONFIG_SCAN, {}, sim::kModuleExerciser);
        const test::Got scan = host.Next(HOST_CMD_CONFIG_SCAN);
        const auto expected = MachineFunctions();
        if (expected.empty()) {
            EXPECT_EQ(scan.payload, test::Words({0}));
        } else {
            ASSERT_GE(scan.payload.size(), 4u);
            ASSERT_EQ(scan.Word(0), expected.size());
            std::size_t at = 4;
            std::vector<std::tuple<unsigned, unsigned, unsigned>> listed;
            // A record starts with 16 bytes of marker, bus, device and function. The header type
            // is at byte 0Eh of the configuration data behind them, byte 30 of the record, so 32
            // bytes must be left before it is read.
            while (at + 32 <= scan.payload.size()) {
                std::uint32_t w[4];
                std::memcpy(w, scan.payload.data() + at, 16);
                listed.emplace_back(w[1], w[2], w[3]);
                // Bit 7 marks a multi-function device and is masked off, leaving the layout
                // number.
                const unsigned type = scan.payload[at + 16 + 0x0E] & 0x7F;
                // The step covers the whole record with its 16-byte head, and its length depends
                // on the header type.
                at += type == 1 ? 288 : type == 2 ? 272 : 304;
            }
            // A wrong length for one type would leave bytes over or overshoot the end here.
            EXPECT_EQ(at, scan.payload.size());
            EXPECT_EQ(listed, expected);
        }
        module.PostThread(sim::WM_QUIT);
        module.Stop(20000);
    }
    host.Quit();
    // The hook refers to locals of this test, so it is removed once the threads that could call it
    // have stopped.
    CQbWinDriver::SetOpenForTesting({});
    CQbWinDriver::FreeLibrary();
    std::lock_guard<std::mutex> lock(mutex);
    // Without a single recorded open the checks below would pass without having checked anything.
    EXPECT_FALSE(opened.empty());
    for (const auto& [path, flags] : opened) {
        EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << path;
        EXPECT_FALSE(flags & (O_CREAT | O_TRUNC | O_APPEND)) << path;
        EXPECT_EQ(path.rfind("/sys/bus/pci/devices/", 0), 0u) << path;
    }
}

} // namespace
} // namespace pontalis
