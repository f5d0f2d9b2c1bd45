// The services a backend (win32, linux, headless) gives the core: a table of functions, one per job.
// The core calls nothing of the OS directly.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

struct Platform {
    // Address of an OpenGL entry point beyond 1.1, or null when the driver has none.
    void* (*getProcAddress)(const char* name);
    // Shows the picture drawn since the last call, then handles every waiting window message.
    // False when the program has been asked to quit.
    bool (*pumpMessages)();
    // One zero-initialised allocation that lives for the run; null when it cannot be had.
    void* (*allocateZeroed)(size_t bytes);
    // Opens the default audio device for 16-bit PCM of `channels` interleaved channels at `sampleRate` frames
    // per second and starts playing the whole buffer of frameCount frames once. Without a device the backend
    // warns and keeps the same time on a clock of its own, so the demo still runs.
    void (*startAudio)(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels);
    void (*pauseAudio)();
    void (*restartAudio)();
    // Frames played since startAudio (0 before it); stands still while paused.
    uint32_t (*audioPosition)();
    // Tells the viewer what went wrong and ends the process with exit code 1.
    void (*fail)(const char* message);
    // Ends the process at once with exit code 0.
    void (*quit)();
};

extern const Platform* platform;

// Ends the program with exit code 1 and a message built like printf's, of the forms %s, %d, %lu and %%; a
// message longer than 4095 characters is cut.
[[noreturn]] void failf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf's formatting of those forms into `size` bytes at `out`, cut to fit and always terminated; returns
// the characters written. Another form ends the text where it stands.
size_t formatMessage(char* out, size_t size, const char* format, va_list args);
// Ends the program with exit code 0.
[[noreturn]] void quitNow();
