// Playback through SDL2 audio: the callback hands the device the song buffer period by period, once, and
// the playback clock turns the device's progress into a smooth position. Without a device the same clock
// runs on its own, so the demo still plays, silently.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/playback_clock.h"
#include "common/clock.h"
#include "platform/linux/linux.h"
#include "platform/linux/sdl_common.h"

namespace {

SDL_AudioDeviceID device; // 0 when there is none
// Shared with the audio thread: outside the callback used under the device lock.
PlaybackClock playbackClock;
const uint8_t* song; // 16-bit frames of frameBytes bytes each
uint32_t songFrames, frameBytes;
uint32_t nextFrame; // the first frame not yet handed to the device

// Runs on SDL's audio thread with the device locked.
void fillPeriod(void*, Uint8* stream, int bytes)
{
    const uint32_t frames = uint32_t(bytes) / frameBytes;
    const uint32_t fromSong = nextFrame < songFrames ? std::min(frames, songFrames - nextFrame) : 0;
    std::memcpy(stream, song + size_t(nextFrame) * frameBytes, size_t(fromSong) * frameBytes);
    // after the song: silence
    std::memset(stream + size_t(fromSong) * frameBytes, 0, size_t(frames - fromSong) * frameBytes);
    nextFrame += fromSong;
    playbackClock.deviceTook(monotonicNanoseconds(), frames);
}

} // namespace

void startSdlAudio(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels)
{
    song = static_cast<const uint8_t*>(frames);
    songFrames = frameCount;
    frameBytes = uint32_t(channels) * 2;

    const char* problem;
    device = openSdlAudioDevice(sampleRate, channels, fillPeriod, problem);
    if(problem)
    {
        std::fprintf(stderr, "vantrel: %s could be opened (%s); the demo plays without sound.\n", problem,
                     SDL_GetError());
        playbackClock.start(monotonicNanoseconds(), sampleRate, frameCount, false);
        return;
    }
    playbackClock.start(monotonicNanoseconds(), sampleRate, frameCount, true);
    SDL_PauseAudioDevice(device, 0);
}

void pauseSdlAudio()
{
    {
        SdlAudioLock lock(device);
        playbackClock.pause(monotonicNanoseconds());
    }
    if(device) SDL_PauseAudioDevice(device, 1);
}

void restartSdlAudio()
{
    if(device) SDL_PauseAudioDevice(device, 0);
    SdlAudioLock lock(device);
    playbackClock.resume(monotonicNanoseconds());
}

uint32_t sdlAudioFrames()
{
    SdlAudioLock lock(device);
    return playbackClock.position(monotonicNanoseconds());
}

void sdlAudioDeviceRemoved(uint32_t deviceId)
{
    if(!device || deviceId != device) return;
    std::fprintf(stderr, "vantrel: the audio device went away; the demo goes on without sound.\n");
    SdlAudioLock lock(device);
    playbackClock.runAlone();
}
