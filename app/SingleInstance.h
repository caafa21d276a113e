#pragma once
// One running copy per user: the first start listens on a Unix-domain
// socket in the user's runtime folder; a later start connects, hands over
// its file names and ends.
//
// The request and its answer are those of CInstanceRequest; the running copy
// reads them without blocking.

#include "app/InstanceRequest.h"

#include <memory>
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

    // Primary: the listening descriptor (readable when a later start
    // connects) and the next connection of the same user, accepted without
    // waiting; null when none is waiting. The caller reads the request.
    int ListenFd() const { return listenFd_; }
    std::unique_ptr<CInstanceRequest> AcceptRequest(int deadlineMs = CInstanceRequest::kDeadlineMs);

private:
    bool Listen();
    int Connect() const;

    std::string path_;
    Role role_ = Role::Failed;
    int listenFd_ = -1;
    int clientFd_ = -1;
};

} // namespace app
