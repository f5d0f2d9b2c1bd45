// The picture and sound files the programs write: PNG from 8-bit RGB and WAV of 16-bit stereo PCM.
#pragma once

#include <cstdint>
#include <string>

// `rgb` (width x height pixels, 3 bytes each, rows top first or, `bottomRowFirst`, as GL reads them) compressed
// as PNG into `png`; false when it cannot be. A failed allocation ends the program with a message on stderr, for
// the compressor cannot recover from one.
bool encodePng(const uint8_t* rgb, int width, int height, bool bottomRowFirst, std::string& png);
// The 44 bytes that open the WAV file of `frameCount` 16-bit stereo frames at `sampleRate`; the frames follow as
// they are, little-endian words.
std::string wavHeader(uint32_t frameCount, uint32_t sampleRate);
// The whole WAV file at `path`, whole or not at all; "" or why it could not be written.
std::string writeWav(const std::string& path, const uint16_t* frames, uint32_t frameCount, uint32_t sampleRate);
