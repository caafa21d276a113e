#pragma once
// One running copy per user: the first start listens on a Unix-domain
// socket in the user's runtime folder; a later start connects, hands over
// its file names and ends.
//
// Request: the absolute file names, each ended by a NUL byte, then one more
// NUL. Answer: the byte 'K' once the running copy took the request.

#include <optional>
#include <string>
#include <vector>

namespace app {

class CSingleInstance {
public:
    enum class Role { Primary, Secondary, Failed };

    explicit CSingleInstance(std::string socketPath = DefaultSocketPath());
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // $XDG_RUNTIME_DIR/quorbit5/instance, else a private folder in /tmp.
    static std::string DefaultSocketPath();

    Role Start();
    Role GetRole() const { return role_; }
    const std::string& SocketPath() const { return path_; }

    // Secondary: hands the files over (relative names are made absolute
    // against the current folder); true when the running copy answered.
    bool SendFiles(const std::vector<std::string>& files, int timeoutMs = 3000);

    // Primary: the listening descriptor (readable when a request waits) and
    // the next request, read with a bounded wait; nullopt when none or bad.
    int ListenFd() const { return listenFd_; }
    std::optional<std::vector<std::string>> AcceptRequest(int timeoutMs = 1000);

    static constexpr std::size_t kMaxRequestBytes = 256 * 1024;

private:
    bool Listen();
    int Connect() const;

    std::string path_;
    Role role_ = Role::Failed;
    int listenFd_ = -1;
    int clientFd_ = -1;
};

} // namespace app
