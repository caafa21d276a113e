#pragma once
// Tick counter and the per-thread 15-bit random generator.

#include <cstdint>

namespace plat {

std::uint32_t GetTickCount();      // milliseconds of a monotonic clock, wraps at 2^32
std::uint64_t GetTickCount64();
void SleepMs(int ms);

// The classic C library generator: per thread, seed 1 until seeded,
// values 0 to 0x7FFF (state = state * 214013 + 2531011; value = (state >> 16) & 0x7FFF).
void SeedRandom(std::uint32_t seed);
int Random15();

} // namespace plat
