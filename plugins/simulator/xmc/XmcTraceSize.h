#pragma once
// The trace sizes an analyzer FPGA of the XMC board keeps for its link
// direction: the trace size (the size of the link's trace memory) and the
// usable trace size (what the memory can hold of a recording).

#include <cstdint>

class CXmcTraceSize {
public:
    virtual ~CXmcTraceSize() = default;

    std::uint32_t GetTraceSize() const { return traceSize_; }
    std::uint32_t GetUsableTraceSize() const { return usableTraceSize_; }

    // Set with the link memory; the usable size follows it.
    virtual void SetTraceSize(std::uint32_t bytes);
    // A usable size equal to the trace size counts 32 bytes less.
    void SetUsableTraceSize(std::uint32_t bytes);

private:
    std::uint32_t traceSize_ = 0;
    std::uint32_t usableTraceSize_ = 0;
};
