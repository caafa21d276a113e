// The host exerciser over a fake PCI tree (regular files, never /sys).
//  - BM_FillCompare: 504 (fill) and 506 (compare) over a 1 MiB memory BAR
//    through the exerciser module, size 4, address as data (bytes/s: the
//    bytes written plus the bytes read back). Peer in the same run:
//    BM_MappedCopy, a plain copy into and out of the same mapped BAR file.
//  - BM_ImmediateTransfer: one 4-byte memory read as an immediate transfer
//    (register: open and map; transfer; unregister). Peers: BM_QueuedTransfer,
//    the same read from a queue whose function stays registered, and
//    BM_RawMapCycle, the system calls alone (open, fstat, map one page,
//    read, unmap, close), the floor of any open-map-close transfer.

#include "plugins/pontalis/FakeSysfs.h"
#include "plugins/pontalis/PontalisTestSupport.h"

#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/pontalis/PontalisCmd.h"
#include "plugins/pontalis/QbWinDriver.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

using pontalis::test::Bytes;

constexpr std::uint64_t kBarSize = 0x100000;
constexpr std::uint64_t kBarStart = 0xF0000000;

// root is built from tree.Root(), so tree has to stay declared before it; members are destroyed in
// reverse order, which ends the override before the tree behind it goes.
struct Tree {
    pontalis::test::FakeSysfs tree;
    pontalis::test::RootOverride root{tree.Root()};
    Tree() { tree.Add(0, 2, 0, 0x8086, 0x1234, {pontalis::test::Bar{0, kBarStart, kBarSize, false}}); }
};

// Payload for one run over the whole BAR. The second address is that of the last 4-byte word, not
// the end: 0xF0000000 + 0x100000 - 4 = 0xF00FFFFC. 504 takes the first layout; any other code gets
// the compare layout, which has one more word at its end.
std::vector<std::uint8_t> Range(std::uint16_t code)
{
    Bytes b;
    b.u64(kBarStart).u64(kBarStart + kBarSize - 4);
    if (code == 504)
        b.u32(7).u32(4).u32(0).u32(2).u64(kBarStart);
    else
        b.u32(6).u32(4).u32(0).u32(2).u64(kBarStart).u32(1);
    return b.b;
}

// The Recorder plays the host link on the same dispatcher: it sends each command to the exerciser
// module and takes the replies, so a pass times the messages both ways as well as the bus work.
void BM_FillCompare(benchmark::State& state)
{
    Tree t;
    pontalis::test::AllowBusWrites(true);
    sim::CMessageHeap heap;
    sim::CMsgDispatcher dispatcher;
    pontalis::test::Recorder host(&dispatcher, sim::kModuleHostLink);
    if (!host.Create() || !host.Start()) {
        state.SkipWithError("no host");
        return;
    }
    auto module = std::make_unique<pontalis::CPontalisCmd>(&dispatcher);
    if (!module->Create() || !module->Start()) {
        state.SkipWithError("no module");
        return;
    }
    const auto fill = Range(504), compare = Range(506);
    for (auto _ : state) {
        host.Send(504, fill, sim::kModuleExerciser);
        if (host.Next(504).Word(0) != 0) {
            // Break, not return: a failed pass still has to reach the shutdown below the loop.
            state.SkipWithError("fill failed");
            break;
        }
        // A compare answers twice under the same code. The first reply has to be taken off before
        // the result is read, or the check would look at the wrong one and later passes would run
        // one reply behind.
        host.Send(506, compare, sim::kModuleExerciser);
        host.Next(506);   // running
        const auto done = host.Next(506);
        if (done.Word(0) != 0 || done.Word(1) != 0) {
            state.SkipWithError("compare failed");
            break;
        }
    }
    // A pass writes 1 MiB and reads it back: 2 * 0x100000 = 2,097,152 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kBarSize));
    // The module goes first, while the host it replies to is still there: quit is posted, Stop
    // waits for the end, and only then is the object destroyed. The driver library is released
    // last.
    module->PostThread(sim::WM_QUIT);
    module->Stop(20000);
    module.reset();
    host.Quit();
    pontalis::CQbWinDriver::FreeLibrary();
}
BENCHMARK(BM_FillCompare)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MappedCopy(benchmark::State& state)
{
    Tree t;
    const std::string path = t.tree.Folder(0, 2, 0) + "resource0";
    const int fd = ::open(path.c_str(), O_RDWR);
    void* map = ::mmap(nullptr, kBarSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Filling both buffers here keeps the first touch of their pages out of the timing.
    std::vector<std::uint8_t> data(kBarSize, 0x5A), back(kBarSize);
    for (auto _ : state) {
        std::memcpy(map, data.data(), kBarSize);
        std::memcpy(back.data(), map, kBarSize);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kBarSize));
    ::munmap(map, kBarSize);
    ::close(fd);
}
BENCHMARK(BM_MappedCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImmediateTransfer(benchmark::State& state)
{
    Tree t;
    pontalis::CQbWinDriver driver;
    if (!driver.Open()) {
        state.SkipWithError("no tree");
        return;
    }
    std::uint32_t word = 0;
    for (auto _ : state) {
        // Reads at 0xF0000000 + 0x100 = 0xF0000100, the offset BM_QueuedTransfer and
        // BM_RawMapCycle read too, so the three times compare.
        if (!driver.Transfer(6, kBarStart + 0x100, 4, 4, &word)) {
            state.SkipWithError("transfer failed");
            break;
        }
        benchmark::DoNotOptimize(word);
    }
    pontalis::CQbWinDriver::FreeLibrary();
}
BENCHMARK(BM_ImmediateTransfer)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawMapCycle(benchmark::State& state)
{
    Tree t;
    const std::string path = t.tree.Folder(0, 2, 0) + "resource0";
    const long page = ::sysconf(_SC_PAGESIZE);
    std::uint32_t word = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // The size from fstat is not used; the call is here for its cost.
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            state.SkipWithError("no file");
            break;
        }
        void* map = ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            ::close(fd);
            state.SkipWithError("no mapping");
            break;
        }
        // The pointer counts in 4-byte words: 0x40 * 4 = byte offset 0x100, within the one mapped
        // page. volatile makes the read happen in every pass, and that read faults the page in
        // after each new mapping.
        word = *(static_cast<const volatile std::uint32_t*>(map) + 0x40);
        benchmark::DoNotOptimize(word);
        ::munmap(map, static_cast<std::size_t>(page));
        ::close(fd);
    }
}
BENCHMARK(BM_RawMapCycle)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QueuedTransfer(benchmark::State& state)
{
    Tree t;
    pontalis::CQbWinDriver driver;
    std::uint32_t word = 0;
    // The read is queued once with the address of word, and each RunTransfers puts its value
    // there, so word must outlive the queue.
    if (!driver.Open() || !driver.AddTransfer(6, kBarStart + 0x100, 4, 4, &word)) {
        state.SkipWithError("no tree");
        return;
    }
    for (auto _ : state) {
        if (!driver.RunTransfers()) {
            state.SkipWithError("transfer failed");
            break;
        }
        benchmark::DoNotOptimize(word);
    }
    driver.UnregisterCards();
    pontalis::CQbWinDriver::FreeLibrary();
}
BENCHMARK(BM_QueuedTransfer)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
