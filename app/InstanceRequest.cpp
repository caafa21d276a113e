/*
 * Collects the bytes of one request from a socket and turns them into a list of file names. Read
 * drains what the socket holds and passes each block to Append, which calls Parse once the data
 * ends with an empty entry. The state leaves Waiting once, for Complete or Failed, and later calls
 * just return it. The object closes the descriptor when destroyed.
 */
#include "app/InstanceRequest.h"

#include "platform/Files.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace app {

CInstanceRequest::CInstanceRequest(int fd, int deadlineMs)
    : fd_(fd), deadline_(Clock::now() + std::chrono::milliseconds(deadlineMs)) {}

CInstanceRequest::~CInstanceRequest() {
    if (fd_ >= 0) ::close(fd_);
}

int CInstanceRequest::MillisLeft() const {
    // Rounded up, so a fraction of a millisecond still counts as 1; Read takes 0 as a missed
    // deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
}

CInstanceRequest::State CInstanceRequest::Read() {
    if (state_ != State::Waiting) return state_;
    if (MillisLeft() == 0) return state_ = State::Failed;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            if (Append(buffer, static_cast<std::size_t>(n)) != State::Waiting) return state_;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return state_;
        return state_ = State::Failed;   // closed before the end, or an error
    }
}

CInstanceRequest::State CInstanceRequest::Append(const char* data, std::size_t size) {
    if (state_ != State::Waiting) return state_;
    // The stored data never exceeds kMaxBytes, so the subtraction cannot wrap, whereas a sum of
    // the two sizes could.
    if (size > kMaxBytes - data_.size()) return state_ = State::Failed;
    data_.append(data, size);
    // Ends with an empty entry: the request is "\0" alone or "...\0\0".
    const bool complete = data_ == std::string(1, '\0') ||
                          (data_.size() >= 2 && data_[data_.size() - 1] == '\0' && data_[data_.size() - 2] == '\0');
    if (complete) Parse();
    return state_;
}

// The data ends with a NUL here, so each search finds one. A name that is not absolute or is too
// long is left out without failing the request.
void CInstanceRequest::Parse() {
    std::size_t pos = 0;
    while (pos < data_.size() && data_[pos] != '\0') {
        const std::size_t end = data_.find('\0', pos);
        std::string name = data_.substr(pos, end - pos);
        if (plat::IsAbsolutePath(name) && name.size() < 4096) files_.push_back(std::move(name));
        pos = end + 1;
    }
    // Anything after the empty entry is not a request of ours.
    state_ = pos + 1 == data_.size() ? State::Complete : State::Failed;
    if (state_ == State::Failed) files_.clear();
}

void CInstanceRequest::Answer() {
    if (state_ == State::Complete && fd_ >= 0) ::send(fd_, "K", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace app
