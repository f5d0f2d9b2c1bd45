#include "platform/linux/sdl_common.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// The sound libraries behind SDL's drivers report each device they fail to open on stderr themselves
// (libasound's "ALSA lib ..." lines): while SDL tries them stderr goes nowhere, and the caller's own message
// says what came of it. Returns a copy of stderr for restoreStderr, or -1.
int silenceStderr()
{
    const int copy = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    if(copy >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    if(nowhere >= 0) close(nowhere);
    return copy;
}

void restoreStderr(int copy)
{
    if(copy < 0) return;
    dup2(copy, STDERR_FILENO);
    close(copy);
}

} // namespace

void askForLegacyGlContext()
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

SDL_AudioDeviceID openSdlAudioDevice(uint32_t sampleRate, int channels, SDL_AudioCallback fill, const char*& problem)
{
    SDL_AudioDeviceID device = 0;
    problem = nullptr;
    const int stderrCopy = silenceStderr();
    if(SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        problem = "no audio driver";
    else
    {
        SDL_AudioSpec wanted = {};
        wanted.freq = int(sampleRate);
        wanted.format = AUDIO_S16LSB;
        wanted.channels = Uint8(channels);
        wanted.samples = 1024;
        wanted.callback = fill;
        SDL_AudioSpec obtained;
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if(!device) problem = "no audio device";
    }
    restoreStderr(stderrCopy);
    return device;
}
