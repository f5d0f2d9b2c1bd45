// Linux entry: the platform table over GTK, SDL2 video and SDL2 audio, and the start-up in its fixed order.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/demo.h"
#include "core/platform.h"
#include "platform/linux/linux.h"

namespace {

void* allocateZeroed(size_t bytes)
{
    return std::calloc(bytes, 1);
}

void fail(const char* message)
{
    failWithMessage(message);
}

void quit()
{
    quitProcess();
}

const Platform linuxPlatform = {
    .getProcAddress = demoProcAddress,
    .pumpMessages = pumpDemoEvents,
    .allocateZeroed = allocateZeroed,
    .startAudio = startSdlAudio,
    .pauseAudio = pauseSdlAudio,
    .restartAudio = restartSdlAudio,
    .audioPosition = sdlAudioFrames,
    .fail = fail,
    .quit = quit,
};

} // namespace

void failWithMessage(const char* message)
{
    std::fprintf(stderr, "vantrel: %s\n", message);
    closeDemoWindow();
    showErrorDialog(message);
    std::fflush(nullptr);
    _exit(1);
}

// Immediate, like ExitProcess: no destructors, no waiting for the audio and rendering threads.
void quitProcess()
{
    std::fflush(nullptr);
    _exit(0);
}

int main(int argc, char** argv)
{
    platform = &linuxPlatform;
    if(!startGtk(argc, argv))
        failWithMessage("No display to open the settings window on (is DISPLAY or WAYLAND_DISPLAY set?).");
    runSettingsWindow();
    createDemoWindow();
    playDemo();
    return 0;
}
