// The pieces of the Windows backend (the program `vantrel.exe`).
// Implemented services of the Platform table:
//  - settings: a Win32 window with combo boxes, a check box and "Party!"; every choice goes to the core's
//    handlers.
//  - window: a borderless popup over the primary monitor.
//  - GL context: a legacy WGL context on a double-buffered pixel format, entry points through
//    wglGetProcAddress.
//  - present: SwapBuffers, then PeekMessage until the queue is empty.
//  - audio clock: wave-out, the whole buffer in one write, the position asked for in samples; without a device
//    (or when it stops answering) a warning line and PlaybackClock on the performance counter.
//  - input: Escape, the right button and closing quit (exit 0); Space pauses and restarts the device.
//  - failure messages: a message box (and stderr), exit 1.
#pragma once

#include <windows.h>

#include <cstdint>

// Shows the settings window and runs its message loop until "Party!" (closing it ends the process with 0).
void runSettingsWindow(HINSTANCE instance);

// Creates the borderless demo window over the whole monitor with a legacy OpenGL context made current.
void createDemoWindow(HINSTANCE instance);
// Hides the demo window so that a message box is not drawn behind it; harmless before it exists.
void hideDemoWindow();
// Presents the frame drawn since the last call, then handles every waiting message; false on WM_QUIT.
bool pumpDemoMessages();

// Wave-out playback of the whole buffer, or a clock of its own when no device can be opened.
void startWaveOut(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels);
void pauseWaveOut();
void restartWaveOut();
uint32_t waveOutFrames();

// Writes the text to the standard error handle, where there is one (under Wine, or from a console): no C runtime.
void writeToStderr(const char* text);
// A line for whoever watches while the demo goes on: on stderr and on a debugger's output (OutputDebugString),
// never in a message box, which would hold the demo until someone answers it.
void warn(const char* line);
// Writes the message to stderr, shows it in a message box and ends the process with exit code 1.
[[noreturn]] void failWithMessage(const char* message);
