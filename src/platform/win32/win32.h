// The pieces of the Windows backend: settings window, demo window with its WGL context, and wave-out.
#pragma once

#include <windows.h>

#include <cstdint>

// Shows the settings window and runs its message loop until "Party!" (closing it ends the process with 0).
void runSettingsWindow(HINSTANCE instance);

// Creates the borderless demo window over the whole monitor with a legacy OpenGL context made current.
void createDemoWindow(HINSTANCE instance);
// Hides the demo window so that a message box is not drawn behind it; harmless before it exists.
void hideDemoWindow();
// The demo window, for owning message boxes; null before it exists.
HWND demoWindowHandle();
// Presents the frame drawn since the last call, then handles every waiting message; false on WM_QUIT.
bool pumpDemoMessages();

// Wave-out playback of the whole buffer, or a clock of its own when no device can be opened.
void startWaveOut(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels);
void pauseWaveOut();
void restartWaveOut();
uint32_t waveOutFrames();

// Writes the text to the standard error handle, where there is one (under Wine, or from a console): no C runtime.
void writeToStderr(const char* text);
// Writes the message to stderr, shows it in a message box and ends the process with exit code 1.
[[noreturn]] void failWithMessage(const char* message);
