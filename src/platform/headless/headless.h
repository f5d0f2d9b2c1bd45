// The headless backend: an OpenGL context on Mesa through EGL without a display, a pbuffer of the demo's size
// standing in for the window, no audio device (the renderer picks each frame's time), and picture files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Creates and makes current a legacy (compatibility) OpenGL context with a width x height pbuffer as its
// default framebuffer, and installs the headless platform table. Returns an empty string, or what failed.
std::string startHeadless(int width, int height);
// startHeadless, then the entry points; a failure ends the program with a message and exit code 1.
void startHeadlessContext(int width, int height);

// The default framebuffer's lower-left width x height pixels as RGB, top row first.
std::vector<uint8_t> readPicture(int width, int height);

// Writes 8-bit RGB pixels, top row first, as a PNG file; false when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
