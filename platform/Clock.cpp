// Monotonic tick counter and the per-thread classic random generator.
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace plat {
namespace {

thread_local std::uint32_t tlsRandomState = 1;

} // namespace

std::uint64_t GetTickCount64()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u
        + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::uint32_t GetTickCount()
{
    return static_cast<std::uint32_t>(GetTickCount64());
}

void SleepMs(int ms)
{
    if (ms <= 0)
        return;
    // For 1500 ms this is 1 s and 500,000,000 ns. nanosleep writes the unslept rest back into
    // left, so a signal resumes the wait instead of starting it over.
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void SeedRandom(std::uint32_t seed)
{
    tlsRandomState = seed;
}

int Random15()
{
    // Unsigned arithmetic wraps at 2^32, as the sequence requires. From state 1 the new state is
    // 2745024, and shifting out its low 16 bits gives 41 as the first value.
    tlsRandomState = tlsRandomState * 214013u + 2531011u;
    return static_cast<int>((tlsRandomState >> 16) & 0x7FFFu);
}

} // namespace plat
