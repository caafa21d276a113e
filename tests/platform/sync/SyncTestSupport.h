#pragma once
// Helpers of the platform concurrency tests: wait on a condition with a
// generous deadline instead of sleeping a guessed time.

#include <chrono>
#include <functional>
#include <thread>

namespace qbtest {

constexpr int kGenerousMs = 30000;

inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kGenerousMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace qbtest
