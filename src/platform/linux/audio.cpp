// Playback through SDL2 audio: the callback hands the device the song buffer period by period, once, and
// the playback clock turns the device's progress into a smooth position. Without a device the same clock
// runs on its own, so the demo still plays, silently.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/linux/linux.h"
#include "core/playback_clock.h"

namespace {

SDL_AudioDeviceID device; // 0 when there is none
PlaybackClock playbackClock;
const uint8_t* song; // 16-bit frames of frameBytes bytes each
uint32_t songFrames, frameBytes;
uint32_t nextFrame; // the first frame not yet handed to the device

uint64_t nowNanoseconds()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Runs on SDL's audio thread with the device locked.
void fillPeriod(void*, Uint8* stream, int bytes)
{
    const uint32_t frames = uint32_t(bytes) / frameBytes;
    const uint32_t fromSong = nextFrame < songFrames ? std::min(frames, songFrames - nextFrame) : 0;
    std::memcpy(stream, song + size_t(nextFrame) * frameBytes, size_t(fromSong) * frameBytes);
    // after the song: silence
    std::memset(stream + size_t(fromSong) * frameBytes, 0, size_t(frames - fromSong) * frameBytes);
    nextFrame += fromSong;
    playbackClock.deviceTook(nowNanoseconds(), frames);
}

// The clock is shared with the audio thread: every use outside the callback holds the device lock.
struct ClockLock {
    ClockLock()
    {
        if(device) SDL_LockAudioDevice(device);
    }
    ~ClockLock()
    {
        if(device) SDL_UnlockAudioDevice(device);
    }
};

// The sound libraries behind SDL's drivers report each device they fail to open on stderr themselves
// (libasound's "ALSA lib ..." lines): while SDL tries them stderr goes nowhere, and the player's own message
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

void startSdlAudio(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels)
{
    song = static_cast<const uint8_t*>(frames);
    songFrames = frameCount;
    frameBytes = uint32_t(channels) * 2;

    const char* problem = nullptr;
    const int stderrCopy = silenceStderr();
    if(SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        problem = "no audio driver";
    else
    {
        SDL_AudioSpec wanted = {};
        wanted.freq = int(sampleRate);
        wanted.format = AUDIO_S16LSB;
        wanted.channels = Uint8(channels);
        wanted.samples = 1024; // frames per period: about 23 ms, the clock's coarsest step
        wanted.callback = fillPeriod;
        SDL_AudioSpec obtained;
        // SDL converts to whatever the device takes, so the callback always speaks the song's format.
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if(!device) problem = "no audio device";
    }
    restoreStderr(stderrCopy);
    if(problem)
    {
        std::fprintf(stderr, "vantrel: %s could be opened (%s); the demo plays without sound.\n", problem,
                     SDL_GetError());
        playbackClock.start(nowNanoseconds(), sampleRate, frameCount, false);
        return;
    }
    playbackClock.start(nowNanoseconds(), sampleRate, frameCount, true);
    SDL_PauseAudioDevice(device, 0);
}

void pauseSdlAudio()
{
    {
        ClockLock lock;
        playbackClock.pause(nowNanoseconds());
    }
    if(device) SDL_PauseAudioDevice(device, 1);
}

void restartSdlAudio()
{
    if(device) SDL_PauseAudioDevice(device, 0);
    ClockLock lock;
    playbackClock.resume(nowNanoseconds());
}

uint32_t sdlAudioFrames()
{
    ClockLock lock;
    return playbackClock.position(nowNanoseconds());
}

void sdlAudioDeviceRemoved(uint32_t deviceId)
{
    if(!device || deviceId != device) return;
    std::fprintf(stderr, "vantrel: the audio device went away; the demo goes on without sound.\n");
    ClockLock lock;
    playbackClock.runAlone();
}
