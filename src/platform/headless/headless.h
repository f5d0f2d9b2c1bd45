// The headless backend: an OpenGL context on Mesa through EGL without a display, a pbuffer of the demo's size
// standing in for the window, no audio device (the renderer picks each frame's time), and picture files.
#pragma once

#include <cstdint>
#include <string>

// Creates and makes current a legacy (compatibility) OpenGL context with a width x height pbuffer as its
// default framebuffer, and installs the headless platform table. Returns an empty string, or what failed.
std::string startHeadless(int width, int height);
// startHeadless, then the entry points; a failure ends the program with a message and exit code 1.
void startHeadlessContext(int width, int height);

// Makes the one buffer that readPicture fills, for width x height pixels. Made before the long work, so that a
// size too large for memory fails at once; a failure ends the program with "Not enough memory" and exit code 1.
void allocatePicture(int width, int height);
// Reads the default framebuffer's lower-left pixels, at the size allocatePicture was given, as 8-bit RGB, top
// row first, into that buffer and returns it.
const uint8_t* readPicture();

// Writes the picture readPicture returned as a PNG file, whole or not at all. Returns "", or why it could not
// ("cannot write PATH: REASON"); whatever stood at `path` is then left as it was.
std::string writePng(const std::string& path);
