#pragma once
// The peer of the simulator upload benchmarks: the same replies (an 8-byte
// message header and the payload sizes of the upload) streamed through a
// plain loopback TCP pair into one reused receive buffer, in the same run.
// Measured between the upload's iterations, so both see the same load; the
// benchmarks compare the fastest pass of each (a busy machine only ever
// slows a pass down).

#include <cstdint>
#include <vector>

namespace simbench {

class RawLoopbackRate {
public:
    // Opens the loopback pair; Ok() is false when it cannot be had.
    RawLoopbackRate();
    ~RawLoopbackRate();
    RawLoopbackRate(const RawLoopbackRate&) = delete;
    RawLoopbackRate& operator=(const RawLoopbackRate&) = delete;

    bool Ok() const;
    // Sends one message per payload size (header + payload) from a second
    // thread and receives them all: the seconds it took, or -1 on a failure.
    double Stream(const std::vector<std::uint32_t>& payloadSizes);

private:
    struct Pair;
    Pair* pair_;
};

} // namespace simbench
