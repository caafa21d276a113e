/*
 * Packs the report files marked for sending into one zip archive, with progress callbacks and a
 * cancel flag. The archive grows under a temporary name and takes its final name only after it has
 * been closed without error. CreateReportZip returns the number of files packed, 0 when there is
 * no archive, or -1 when cancelled. AddFile handles one entry, and its failure does not stop the
 * files after it.
 */
#include "crashreport/ReportZip.h"

#include "platform/Files.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace crash {

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

// The flag may be missing, which means that the work cannot be cancelled.
bool Cancelled(const ReportZipProgress& progress)
{
    return progress.cancel && progress.cancel->load();
}

bool AddFile(zipFile zip, const std::string& path, const std::string& name, const ReportZipProgress& progress)
{
    const int fd = plat::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    zip_fileinfo info{};
    // The entry carries the file's own time (local time, as archivers show it).
    struct stat st{};
    std::tm local{};
    if (::fstat(fd, &st) == 0 && ::localtime_r(&st.st_mtime, &local) != nullptr) {
        info.tmz_date.tm_sec = static_cast<unsigned>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<unsigned>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<unsigned>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<unsigned>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<unsigned>(local.tm_mon);
        // tm_year counts from 1900 while the archive library takes the full year; the month is
        // zero-based in both and needs no change.
        info.tmz_date.tm_year = static_cast<unsigned>(local.tm_year + 1900);
    }
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
        ::close(fd);
        return false;
    }
    std::vector<char> piece(kPieceBytes);
    bool ok = true;
    for (;;) {
        // Asked before every piece, so a cancel during a large file waits for at most one 64 KB
        // piece.
        if (Cancelled(progress)) {
            ok = false;
            break;
        }
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n == 0) break;
        if (n < 0 || zipWriteInFileInZip(zip, piece.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    // The entry is closed even after a failed read or a cancel, because the next entry needs the
    // current one finished.
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    return ok;
}

} // namespace

int CreateReportZip(const ReportFileList& list, const std::string& archivePath, bool keepOldArchive)
{
    return CreateReportZip(list, archivePath, keepOldArchive, ReportZipProgress{});
}

int CreateReportZip(const ReportFileList& list, const std::string& archivePath, bool keepOldArchive,
                    const ReportZipProgress& progress)
{
    // Must come before the rename at the end, which replaces the old archive.
    if (keepOldArchive) (void)BackupExistingFile(archivePath);   // a failed copy does not stop the new archive
    int total = 0;
    for (const auto& entry : list) total += entry->send && plat::FileExists(entry->path) ? 1 : 0;
    // Packed under a temporary name and renamed: a failure leaves no half archive.
    const std::string temporary = archivePath + ".part";
    zipFile zip = nullptr;
    int count = 0;
    int place = 0;
    for (const auto& entry : list) {
        if (Cancelled(progress)) break;
        if (!entry->send || !plat::FileExists(entry->path)) continue;
        // The archive is created only at the first file to pack, so a list with nothing to send
        // creates no file and leaves an old archive in place.
        if (!zip) {
            if (progress.creating) progress.creating(archivePath);
            zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
            if (!zip) break;
        }
        // place counts attempts and count only successes: with three files of which one cannot be
        // opened, the calls run from 1 to 3 and the result is 2.
        if (progress.packing) progress.packing(++place, total, entry->path);
        if (AddFile(zip, entry->path, GetFileNamePart(entry->path), progress)) ++count;
    }
    if (!zip) return Cancelled(progress) ? -1 : 0;
    // Closing writes the zip directory and releases the handle, so it happens on a cancel too,
    // before the temporary file is removed.
    const bool closed = zipClose(zip, nullptr) == ZIP_OK;
    // A cancel that arrives after the last file still wins: the finished archive is dropped and
    // the old one stays.
    if (Cancelled(progress)) {
        ::unlink(temporary.c_str());
        return -1;
    }
    if (!closed || ::rename(temporary.c_str(), archivePath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    return count;
}

} // namespace crash
