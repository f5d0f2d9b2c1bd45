// The headless backend (vantrel-render, the GL tests and the benchmarks).
// Implemented services of the Platform table:
//  - settings: none here; the renderer's command line sets the settings record.
//  - window: none; an EGL pbuffer of the picture's size is the default framebuffer.
//  - GL context: EGL on Mesa's surfaceless platform, compatibility profile, entry points through
//    eglGetProcAddress.
//  - present: glFinish.
//  - audio clock: none; the position is 0 and the renderer sets the song time of each frame it draws.
//  - input: none.
//  - failure messages: one line on stderr, exit 1.
// Beside the table: the picture read back as RGB and written as a PNG file.
#pragma once

#include <cstdint>
#include <string>

class OutputSet; // common/output_file.h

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

// Adds the picture readPicture returned, as a PNG file at `path`, to `outputs`, whose commit() gives it its name.
// Returns "", or why it could not ("cannot write PATH: REASON").
std::string writePng(const std::string& path, OutputSet& outputs);
