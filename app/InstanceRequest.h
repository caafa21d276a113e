#pragma once
// One request of a later start, read by the running copy without blocking:
// Read() takes what the socket holds now and returns at once; the owner
// calls it again when the socket turns readable, and drops the request when
// its deadline has passed. The request is bounded in size.
//
// Format: the absolute file names, each ended by a NUL byte, then one more
// NUL. Answer: the byte 'K' once the running copy took the request.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace app {

class CInstanceRequest {
public:
    enum class State { Waiting, Complete, Failed };
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kMaxBytes = 256 * 1024;
    static constexpr int kDeadlineMs = 2000;   // for the whole request, however it arrives

    // Takes the connected, non-blocking descriptor.
    explicit CInstanceRequest(int fd, int deadlineMs = kDeadlineMs);
    ~CInstanceRequest();
    CInstanceRequest(const CInstanceRequest&) = delete;
    CInstanceRequest& operator=(const CInstanceRequest&) = delete;

    int Fd() const { return fd_; }
    // Reads what is there; never waits.
    State Read();
    // Adds bytes as if read (the reading itself goes through Read).
    State Append(const char* data, std::size_t size);
    State GetState() const { return state_; }
    // Milliseconds left before the deadline (0 once it has passed).
    int MillisLeft() const;
    // The names of a complete request: absolute names shorter than 4096 bytes.
    const std::vector<std::string>& Files() const { return files_; }
    // Tells the later start that its request was taken.
    void Answer();

private:
    void Parse();

    int fd_;
    Clock::time_point deadline_;
    std::string data_;
    State state_ = State::Waiting;
    std::vector<std::string> files_;
};

} // namespace app
