#include "crashreport/ReportZip.h"

#include "platform/Files.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

namespace crash {

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

bool AddFile(zipFile zip, const std::string& path, const std::string& name)
{
    const int fd = plat::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
        ::close(fd);
        return false;
    }
    std::vector<char> piece(kPieceBytes);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n == 0) break;
        if (n < 0 || zipWriteInFileInZip(zip, piece.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    return ok;
}

} // namespace

int CreateReportZip(const ReportFileList& list, const std::string& archivePath)
{
    (void)BackupExistingFile(archivePath);   // a failed copy does not stop the new archive
    zipFile zip = nullptr;
    int count = 0;
    for (const auto& entry : list) {
        if (!entry->send || !plat::FileExists(entry->path)) continue;
        if (!zip) {
            zip = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
            if (!zip) break;
        }
        if (AddFile(zip, entry->path, GetFileNamePart(entry->path))) ++count;
    }
    if (zip && zipClose(zip, nullptr) != ZIP_OK) return 0;
    return count;
}

} // namespace crash
