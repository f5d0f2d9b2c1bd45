// binary16, the number format of every word in the song and font blocks, made one way for both compilers: the
// compiler's _Float16, which rounds to the nearest value with ties to even.
#pragma once

#include <cstdint>
#include <cstring>

// The value binary16 holds for `value`: infinite beyond the largest finite binary16 (65504 and a half step).
inline double storedAsBinary16(double value)
{
    return double(_Float16(value));
}

inline uint16_t binary16Bits(double value)
{
    const _Float16 half = _Float16(value);
    uint16_t bits;
    static_assert(sizeof half == sizeof bits);
    std::memcpy(&bits, &half, sizeof bits);
    return bits;
}
