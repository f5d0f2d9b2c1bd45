// The soundtrack's format, shared by the host and the song compiler: 16-bit PCM, two interleaved channels.
#pragma once

#include <cstdint>

constexpr int32_t sampleRate = 44100; // stereo frames per second, of the render and of the device
constexpr int channels = 2;
