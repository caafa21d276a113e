#include "app/SettingsFileCheck.h"

#include "platform/SettingsStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

constexpr const char* kHeader = "QUORBIT5 SETTINGS 1";
constexpr off_t kLargest = off_t{64} << 20;   // what the store reads at most

SettingsFileProblem Problem(SettingsFileProblem::Kind kind, const std::string& path, const std::string& cause,
                            const std::string& consequence) {
    return {kind, "The settings file " + path + " " + cause + "; " + consequence};
}

} // namespace

SettingsFileProblem CheckSettingsFile(const plat::SettingsStore& store) {
    const std::string& path = store.FilePath();
    const std::string notChanged = "the program starts with default settings and leaves the file as it is.";
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return Problem(SettingsFileProblem::Kind::Unreadable, path, std::string("cannot be read: ") + std::strerror(errno),
                       notChanged);
    }
    if (!S_ISREG(st.st_mode))
        return Problem(SettingsFileProblem::Kind::NotRegular, path, "is not a regular file", notChanged);
    if (st.st_size > kLargest)
        return Problem(SettingsFileProblem::Kind::TooLarge, path, "is larger than 64 MiB", notChanged);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Problem(SettingsFileProblem::Kind::Unreadable, path, std::string("cannot be read: ") + std::strerror(errno),
                       notChanged);
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return Problem(SettingsFileProblem::Kind::Unreadable, path, std::string("cannot be read: ") + std::strerror(code),
                           notChanged);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    // The store takes a file it cannot parse for empty. A file of only its
    // first line and blank lines is empty too, and sound.
    const std::size_t firstEnd = text.find('\n');
    std::string first = text.substr(0, firstEnd);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    const bool onlyHeader = text.find_first_not_of("\r\n", firstEnd == std::string::npos ? text.size() : firstEnd) ==
                            std::string::npos;
    const bool damaged = !text.empty() && (first != kHeader || (!onlyHeader && store.EnumKeys("").empty()));
    if (damaged)
        return Problem(SettingsFileProblem::Kind::Damaged, path,
                       "is damaged", "the program starts with default settings and keeps the damaged file as " + path +
                                         ".bad.");
    return {};
}

} // namespace app
