// The pieces of the Linux backend: GTK settings window, SDL2 demo window with its OpenGL context, SDL2 audio.
#pragma once

#include <cstdint>

// Opens GTK on the display; false when there is no display to show the settings window on. From then on a
// display that goes away ends the process with a message and 1.
bool startGtk(int& argc, char**& argv);
// Shows the settings window until "Party!" (closing it ends the process with 0).
void runSettingsWindow();
// A modal GTK error message, when GTK is running; otherwise nothing.
void showErrorDialog(const char* message);

// Creates the borderless demo window over the whole primary display with a compatibility-profile context.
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
