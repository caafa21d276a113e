#include "chart/doc/CStatisticsExportJob.h"

#include "platform/Files.h"

#include <algorithm>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stop_token>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace chartdoc {

namespace {

std::string ErrorText(int error)
{
    std::string text = std::strerror(error);
    if (text.size() > 255)
        text.resize(255);
    return text;
}

// The threads that make lines: one per processor this one may run on, at
// most four.
std::size_t MakerCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int n = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        n = CPU_COUNT(&set);
    if (n <= 0)
        n = static_cast<int>(std::thread::hardware_concurrency());
    return static_cast<std::size_t>(std::clamp(n, 1, 4));
}

} // namespace

CStatisticsExportJob::CStatisticsExportJob(std::string path, int kind, ExportSnapshot snapshot, FreeSpaceProvider provider)
    : path_(std::move(path)), kind_(kind), snapshot_(std::make_shared<const ExportSnapshot>(std::move(snapshot))),
      provider_(std::move(provider))
{
}

CStatisticsExportJob::~CStatisticsExportJob()
{
    Cancel();
    Join();
}

void CStatisticsExportJob::Start(std::function<void()> onDone)
{
    worker_ = std::thread([this, onDone = std::move(onDone)] {
        Run();
        if (onDone)
            onDone();
    });
}

void CStatisticsExportJob::Join()
{
    if (worker_.joinable())
        worker_.join();
}

ExportResult CStatisticsExportJob::Run()
{
    ExportResult r = Write();
    {
        std::lock_guard guard(resultLock_);
        result_ = r;
    }
    finished_ = true;
    return r;
}

ExportResult CStatisticsExportJob::GetResult() const
{
    std::lock_guard guard(resultLock_);
    return result_;
}

ExportResult CStatisticsExportJob::Write()
{
    ExportResult r;
    const CStatisticsExport exporter(kind_, snapshot_);
    if (!exporter.IsValid()) {
        r.message = "Unknown kind of chart export.";
        return r;
    }
    const std::vector<std::string>& heading = exporter.GetHeadingLines();
    const std::size_t samples = exporter.GetSampleCount();
    lineCount_ = heading.size() + samples;
    if (auto noRoom = CheckDiskSpace(path_, ExportNeed(heading.back().size(), samples), provider_)) {
        r.message = *noRoom;
        return r;
    }
    std::string temp;
    const int fd = plat::CreateTempBeside(path_, &temp);
    if (fd < 0) {
        r.message = ErrorText(errno);
        return r;
    }
    bool failed = false;
    int error = 0;
    // What is written goes to the disk while the lines are still made: each
    // time another kSyncBytes were written, a thread of its own syncs the
    // file's data, so the closing sync waits for the last part only. (An
    // error one of these syncs sees is the export's: the closing sync would
    // not report it again.)
    constexpr std::size_t kSyncBytes = 4u << 20;
    std::size_t unsynced = 0;
    std::mutex syncLock;
    std::condition_variable_any syncWanted;
    bool syncAsked = false;
    int syncError = 0;
    std::jthread syncer([&](std::stop_token stop) {
        std::unique_lock guard(syncLock);
        while (syncWanted.wait(guard, stop, [&] { return syncAsked; })) {
            syncAsked = false;
            guard.unlock();
            const int rc = ::fdatasync(fd);
            const int e = errno;
            guard.lock();
            if (rc != 0 && syncError == 0)
                syncError = e;
        }
    });
    // Before the closing sync and before the file is closed: the syncs end,
    // and an error one of them saw is the export's.
    auto endSyncs = [&] {
        syncer.request_stop();
        if (syncer.joinable())
            syncer.join();
        if (!failed && syncError != 0) {
            failed = true;
            error = syncError;
        }
    };
    auto closeFile = [&] {
        endSyncs();
        ::close(fd);
    };
    auto write = [&](const char* data, std::size_t size) {
        if (!failed && size > 0 && !plat::WriteAll(fd, data, size)) {
            failed = true;
            error = errno;
        }
        unsynced += size;
        if (!failed && unsynced >= kSyncBytes) {
            unsynced = 0;
            {
                std::lock_guard guard(syncLock);
                syncAsked = true;
            }
            syncWanted.notify_one();
        }
    };
    {
        std::string head;
        for (const std::string& line : heading) {
            head += line;
            head += "\r\n";
        }
        write(head.data(), head.size());
        linesWritten_ += heading.size();
    }
    // The sample lines are made in blocks by a few threads at once (each
    // takes every n-th block) and written in their order by this one; a
    // ring of finished blocks holds them until written.
    constexpr std::size_t kLinesPerBlock = 2048;
    const std::size_t blocks = (samples + kLinesPerBlock - 1) / kLinesPerBlock;
    const std::size_t makers = std::min<std::size_t>(MakerCount(), std::max<std::size_t>(blocks, 1));
    const std::size_t ringSize = 2 * makers;
    struct Block {
        std::vector<char> text;   // the lines in the first used bytes
        std::size_t used = 0;
        std::size_t lines = 0;
        bool ready = false;
    };
    std::vector<Block> ring(ringSize);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t written = 0;   // blocks written so far
    bool stop = false;
    std::exception_ptr makerError;
    const std::size_t room = exporter.GetLineRoom() + 2;
    auto fill = [&](Block& block, std::size_t b) {
        block.used = 0;
        const std::size_t end = std::min(samples, (b + 1) * kLinesPerBlock);
        constexpr std::size_t kLinesAtOnce = 64;
        for (std::size_t k = b * kLinesPerBlock; k < end; k += kLinesAtOnce) {
            const std::size_t lines = std::min(kLinesAtOnce, end - k);
            if (block.text.size() - block.used < lines * room)
                block.text.resize(std::max(2 * block.text.size(), block.used + std::max<std::size_t>(lines * room, 1 << 16)));
            char* at = block.text.data() + block.used;
            block.used += static_cast<std::size_t>(exporter.WriteSampleLines(at, k, lines) - at);
        }
        block.lines = end - b * kLinesPerBlock;
    };
    auto make = [&](std::size_t first) {
        try {
            for (std::size_t b = first; b < blocks; b += makers) {
                Block& block = ring[b % ringSize];
                {
                    std::unique_lock guard(lock);
                    changed.wait(guard, [&] { return stop || b < written + ringSize; });
                    if (stop)
                        return;
                }
                fill(block, b);
                {
                    std::lock_guard guard(lock);
                    block.ready = true;
                }
                changed.notify_all();
            }
        } catch (...) {
            std::lock_guard guard(lock);
            if (!makerError)
                makerError = std::current_exception();
            stop = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < makers; ++w)
        threads.emplace_back(make, w);
    // This thread makes every block with an index divisible by the number
    // of makers (all of them with one maker).
    auto finish = [&] {
        {
            std::lock_guard guard(lock);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    };
    try {
        for (std::size_t b = 0; b < blocks && !failed; ++b) {
            if (cancel_) {
                r.cancelled = true;
                break;
            }
            Block& block = ring[b % ringSize];
            if (b % makers == 0) {
                fill(block, b);
            } else {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return block.ready || stop; });
                if (!block.ready)
                    break;
            }
            write(block.text.data(), block.used);
            linesWritten_ += block.lines;
            {
                std::lock_guard guard(lock);
                block.ready = false;
                written = b + 1;
            }
            changed.notify_all();
        }
    } catch (...) {
        finish();
        closeFile();
        plat::RemoveFile(temp);
        throw;
    }
    finish();
    if (makerError) {
        closeFile();
        plat::RemoveFile(temp);
        std::rethrow_exception(makerError);
    }
    endSyncs();
    if (!failed && !r.cancelled && ::fsync(fd) != 0) {
        failed = true;
        error = errno;
    }
    closeFile();
    if (!failed && !r.cancelled && !plat::AtomicReplace(temp, path_)) {
        failed = true;
        error = errno;
    }
    if (failed || r.cancelled) {
        plat::RemoveFile(temp);
        if (failed)
            r.message = ErrorText(error);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace chartdoc
