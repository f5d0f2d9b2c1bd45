// The files the studio writes on request, as their bytes: the picture of the current frame as a PNG at the render
// size, and the soundtrack as a WAV file (export_file.h writes them).
#pragma once

#include <cstdint>
#include <string>

// The picture the frame drew (the lower-left width x height pixels of the window, read before the panel is
// drawn over it); empty when it cannot be encoded.
std::string framePng(int width, int height);
// 16-bit stereo frames at `sampleRate`.
std::string soundtrackWav(const uint16_t* frames, uint32_t frameCount, uint32_t sampleRate);
