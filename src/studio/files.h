// The files the studio writes on request, whole or not at all: the picture of the current frame as a PNG at the
// render size, and the soundtrack as a WAV file.
#pragma once

#include <cstdint>
#include <string>

// The picture the frame drew (the lower-left width x height pixels of the window, read before the panel is
// drawn over it). Returns "" or why the file could not be written.
std::string writeFramePng(const std::string& path, int width, int height);
// 16-bit stereo frames at `sampleRate`.
std::string writeSoundtrackWav(const std::string& path, const uint16_t* frames, uint32_t frameCount,
                               uint32_t sampleRate);
