#include "chart/doc/CStatisticsExportJob.h"

#include "platform/Files.h"

#include <cerrno>
#include <cstring>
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
    // Lines go out in blocks of about a mebibyte.
    constexpr std::size_t kBlock = 1 << 20;
    std::string buffer;
    buffer.reserve(kBlock + 4096);
    bool failed = false;
    int error = 0;
    auto flush = [&] {
        if (!failed && !buffer.empty() && !plat::WriteAll(fd, buffer.data(), buffer.size())) {
            failed = true;
            error = errno;
        }
        buffer.clear();
    };
    for (const std::string& line : heading) {
        buffer += line;
        buffer += "\r\n";
        ++linesWritten_;
    }
    for (std::size_t k = 0; k < samples && !failed; ++k) {
        if (cancel_) {
            r.cancelled = true;
            break;
        }
        exporter.AppendSampleLine(buffer, k);
        buffer += "\r\n";
        if (buffer.size() >= kBlock)
            flush();
        ++linesWritten_;
    }
    if (!r.cancelled)
        flush();
    if (!failed && !r.cancelled && ::fsync(fd) != 0) {
        failed = true;
        error = errno;
    }
    ::close(fd);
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
