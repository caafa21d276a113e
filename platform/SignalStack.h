#pragma once
// An alternate signal stack for the calling thread, so that a fault handler
// can run when the thread's own stack is exhausted. Made at thread start,
// released (and the alternate stack switched off) when destroyed on the
// same thread.

#include <cstddef>

namespace plat {

class SignalStack {
public:
    static constexpr std::size_t kSize = 256 * 1024;

    SignalStack();    // mmap's the stack with a guard page and installs it
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

    bool Installed() const { return base_ != nullptr; }

private:
    void* base_ = nullptr;
    std::size_t mapped_ = 0;
};

} // namespace plat
