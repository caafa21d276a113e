// Copies the "config", "resource" and "vpd" files of every PCI function of
// the sysfs tree into <output>/<address>/, the layout the host scan reads,
// so a machine's devices become test data. Only reads the sysfs tree.

#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Copy(const std::string& from, const std::string& to) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<std::uint8_t> bytes(64 * 1024);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return plat::WriteFileAtomic(to, bytes.data(), got);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: capture_bus_devices <output folder> [sysfs devices folder]\n");
        return 2;
    }
    const std::string out = plat::JoinPath(argv[1], "");
    const std::string root = plat::JoinPath(argc > 2 ? argv[2] : "/sys/bus/pci/devices", "");
    int written = 0;
    for (const std::string& address : plat::ListFolder(root)) {
        const std::string folder = out + address + "/";
        if (!plat::MakeFolders(folder)) {
            std::fprintf(stderr, "cannot create %s\n", folder.c_str());
            return 1;
        }
        for (const char* file : {"config", "resource", "vpd"})
            if (plat::FileExists(root + address + "/" + file) && !Copy(root + address + "/" + file, folder + file) &&
                std::string(file) != "vpd")
                std::fprintf(stderr, "cannot copy %s%s/%s\n", root.c_str(), address.c_str(), file);
        ++written;
    }
    std::printf("%d functions written to %s\n", written, out.c_str());
    return 0;
}
