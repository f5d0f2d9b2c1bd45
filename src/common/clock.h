// The programs' one monotonic clock (steady: it never jumps with the wall clock), and the wall clock's seconds.
#pragma once

#include <chrono>
#include <cstdint>

inline uint64_t monotonicNanoseconds()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

inline double monotonicSeconds()
{
    return double(monotonicNanoseconds()) * 1e-9;
}

// Seconds of the wall clock, to compare with a file's time of change.
inline double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
