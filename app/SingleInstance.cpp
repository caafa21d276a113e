#include "app/SingleInstance.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace app {

namespace {

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A folder of ours only: created 0700, and refused when another user owns it.
bool PrivateFolder(const std::string& folder) {
    ::mkdir(folder.c_str(), 0700);
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 0077) != 0) ::chmod(folder.c_str(), 0700);
    return true;
}

// Waits until fd is ready for events; false on time-out or error.
bool WaitFd(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & (events | POLLHUP)) != 0;
    }
}

std::string Absolute(const std::string& path) {
    if (path.empty() || plat::IsAbsolutePath(path)) return path;
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return path;
    return plat::JoinPath(buffer, path);
}

} // namespace

CSingleInstance::CSingleInstance(std::string socketPath) : path_(std::move(socketPath)) {}

CSingleInstance::~CSingleInstance() {
    if (clientFd_ >= 0) ::close(clientFd_);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }
}

std::string CSingleInstance::DefaultSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime && runtime[0] == '/' && plat::FolderExists(runtime)) folder = plat::JoinPath(runtime, "quorbit5");
    else folder = "/tmp/quorbit5-" + std::to_string(::getuid());
    if (!PrivateFolder(folder)) return {};
    return folder + "/instance";
}

int CSingleInstance::Connect() const {
    sockaddr_un addr{};
    if (!FillAddress(path_, addr)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool CSingleInstance::Listen() {
    sockaddr_un addr{};
    if (!FillAddress(path_, addr)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    return true;
}

CSingleInstance::Role CSingleInstance::Start() {
    if (path_.empty()) return role_ = Role::Failed;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if ((clientFd_ = Connect()) >= 0) return role_ = Role::Secondary;
        // Nobody answers: a socket file left by a copy that ended is removed.
        struct stat st{};
        if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path_.c_str());
        if (Listen()) return role_ = Role::Primary;
    }
    plat::Log(plat::LogLevel::Warning, "Single instance socket not available: " + path_);
    return role_ = Role::Failed;
}

bool CSingleInstance::SendFiles(const std::vector<std::string>& files, int timeoutMs) {
    if (clientFd_ < 0) return false;
    std::string request;
    for (const std::string& f : files) {
        if (f.empty() || f.find('\0') != std::string::npos) continue;
        request += Absolute(f);
        request += '\0';
    }
    request += '\0';
    if (request.size() > CInstanceRequest::kMaxBytes) return false;
    std::size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = ::send(clientFd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    char answer = 0;
    if (!WaitFd(clientFd_, POLLIN, timeoutMs)) return false;
    return ::recv(clientFd_, &answer, 1, 0) == 1 && answer == 'K';
}

std::unique_ptr<CInstanceRequest> CSingleInstance::AcceptRequest(int deadlineMs) {
    if (listenFd_ < 0) return nullptr;
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return nullptr;   // none waiting (the listening socket does not block)
        }
        // Only the same user may hand files over.
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        return std::make_unique<CInstanceRequest>(fd, deadlineMs);
    }
}

} // namespace app
