// The pieces of the Linux backend (the program `vantrel`).
// Implemented services of the Platform table:
//  - settings: a GTK 3 window with the core's labels and lists; every choice goes to the core's handlers.
//  - window: an SDL2 full-screen window at the desktop's mode over the primary display (SDL's display 0), which
//    window managers put above their panels.
//  - GL context: SDL2 compatibility-profile context, entry points through SDL_GL_GetProcAddress.
//  - present: SDL_GL_SwapWindow, then every waiting SDL event.
//  - audio clock: SDL2 audio, the buffer handed over period by period in the callback, the position smoothed
//    by PlaybackClock; without a device one warning line and the same clock running on its own.
//  - input: Escape, the right button and closing quit (exit 0); Space pauses and resumes.
//  - failure messages: one line on stderr and a GTK dialog, exit 1; a display that goes away: one line, exit 1.
#pragma once

#include <cstdint>

// Opens GTK on the display; false when there is no display to show the settings window on. From then on a
// display that goes away ends the process with a message and 1.
bool startGtk(int& argc, char**& argv);
// Shows the settings window until "Party!" (closing it ends the process with 0).
void runSettingsWindow();
// A modal GTK error message, when GTK is running; otherwise nothing.
void showErrorDialog(const char* message);

// Creates the full-screen demo window over the whole primary display with a compatibility-profile context.
void createDemoWindow();
// Closes the demo window so that an error message is not hidden behind it; harmless before it exists.
void closeDemoWindow();
void* demoProcAddress(const char* name);
// Presents the frame drawn since the last call, then handles every waiting event; true (quitting is an exit).
bool pumpDemoEvents();

// SDL2 audio of the whole buffer, or a clock of its own when no device can be opened.
void startSdlAudio(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels);
void pauseSdlAudio();
void restartSdlAudio();
uint32_t sdlAudioFrames();
// The event loop saw a device go away; when it is ours, the clock carries on alone.
void sdlAudioDeviceRemoved(uint32_t deviceId);

[[noreturn]] void failWithMessage(const char* message);
[[noreturn]] void quitProcess();
