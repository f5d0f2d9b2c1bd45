// SDL2 audio through the transport: the callback reads the soundtrack at the song frame the transport gives for
// each device frame (between two frames by their weights at a speed off 1x, so the sound follows like a tape),
// and the playback clock counts the device frames the speaker has had.
#include "studio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/playback_clock.h"
#include "core/settings.h"

namespace {

SDL_AudioDeviceID device;    // 0 when there is none
PlaybackClock playbackClock; // device frames of the current stretch
Transport transport;
const int16_t* song; // interleaved stereo frames
uint32_t songFrames, deviceRate;
uint32_t handedFrames; // device frames of the current stretch handed to the device
bool paused;

uint64_t nowNanoseconds()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The song's sample of `channel` at a song frame; silence past the end.
float sampleAt(int64_t frame, int channel)
{
    return frame >= 0 && frame < int64_t(songFrames) ? float(song[frame * 2 + channel]) : 0.0f;
}

// Runs on SDL's audio thread with the device locked.
void fillPeriod(void*, Uint8* stream, int bytes)
{
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    const uint32_t frames = uint32_t(bytes) / 4;
    for(uint32_t i = 0; i < frames; ++i)
    {
        const double at = transport.songFrameAt(double(handedFrames + i));
        const int64_t whole = int64_t(std::floor(at));
        const float weight = float(at - double(whole));
        for(int channel = 0; channel < 2; ++channel)
        {
            const float a = sampleAt(whole, channel);
            // At 1x every frame is whole and plays exactly as rendered.
            const float value = weight == 0.0f ? a : a + (sampleAt(whole + 1, channel) - a) * weight;
            out[2 * i + channel] = transport.ended(double(handedFrames + i)) ? 0 : int16_t(std::lround(value));
        }
    }
    handedFrames += frames;
    playbackClock.deviceTook(nowNanoseconds(), frames);
}

// Everything shared with the audio thread is used under the device lock.
struct DeviceLock {
    DeviceLock()
    {
        if(device) SDL_LockAudioDevice(device);
    }
    ~DeviceLock()
    {
        if(device) SDL_UnlockAudioDevice(device);
    }
};

double deviceFramesNow()
{
    return double(playbackClock.position(nowNanoseconds()));
}

// A new stretch from the transport's startFrame, made whole so that 1x plays every frame as rendered: the device
// frames count from 0 again. Called under the lock.
void restartStretch()
{
    const uint64_t now = nowNanoseconds();
    transport.startFrame = std::round(transport.startFrame);
    handedFrames = 0;
    playbackClock.start(now, deviceRate, UINT32_MAX, device != 0);
    if(paused) playbackClock.pause(now);
}

} // namespace

void startStudioAudio(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels)
{
    song = static_cast<const int16_t*>(frames);
    songFrames = frameCount;
    deviceRate = sampleRate;
    // The last frame that can be shown: the demo ends once its time reaches its end (see timelineAt).
    transport.lastFrame = std::min<double>(frameCount - 1, std::ceil(settings.demoEnd * sampleRate) - 1);

    const char* problem = nullptr;
    if(SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        problem = "no audio driver";
    else
    {
        SDL_AudioSpec wanted = {};
        wanted.freq = int(sampleRate);
        wanted.format = AUDIO_S16LSB;
        wanted.channels = Uint8(channels);
        wanted.samples = 1024; // frames per period: about 23 ms
        wanted.callback = fillPeriod;
        SDL_AudioSpec obtained;
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if(!device) problem = "no audio device";
    }
    if(problem)
        std::fprintf(stderr, "vantrel-studio: %s could be opened (%s); the studio plays without sound.\n", problem,
                     SDL_GetError());
    DeviceLock lock;
    restartStretch();
    if(device) SDL_PauseAudioDevice(device, 0);
}

void pauseStudioAudio()
{
    {
        DeviceLock lock;
        paused = true;
        playbackClock.pause(nowNanoseconds());
    }
    if(device) SDL_PauseAudioDevice(device, 1);
}

void restartStudioAudio()
{
    {
        DeviceLock lock;
        paused = false;
        // From where it stood: a stretch that ended at the last frame starts again there, not at once ended.
        transport.startFrame = transport.songFrameAt(deviceFramesNow());
        restartStretch();
    }
    if(device) SDL_PauseAudioDevice(device, 0);
}

double songFrameNow()
{
    DeviceLock lock;
    return transport.songFrameAt(deviceFramesNow());
}

uint32_t studioAudioPosition()
{
    return uint32_t(songFrameNow());
}

bool playbackEnded()
{
    DeviceLock lock;
    return transport.ended(deviceFramesNow());
}

void seekToFrame(double frame)
{
    DeviceLock lock;
    transport.startFrame = std::clamp(frame, 0.0, transport.lastFrame);
    restartStretch();
}

void setPlaybackSpeed(double speed)
{
    DeviceLock lock;
    transport.startFrame = transport.songFrameAt(deviceFramesNow());
    transport.speed = std::clamp(speed, 0.25, 2.0);
    restartStretch();
}

void setLoop(bool on, double start, double end)
{
    DeviceLock lock;
    double frame = transport.songFrameAt(deviceFramesNow());
    transport.looping = on && end > start;
    transport.loopStart = start;
    transport.loopEnd = end;
    if(transport.looping && (frame < start || frame >= end)) frame = start;
    transport.startFrame = frame;
    restartStretch();
}

Transport currentTransport()
{
    DeviceLock lock;
    return transport;
}

void playSoundtrack(const uint16_t* frames)
{
    DeviceLock lock;
    song = reinterpret_cast<const int16_t*>(frames);
}

void writeIntoSoundtrack(const uint16_t* words, uint32_t first, uint32_t count)
{
    DeviceLock lock;
    std::memcpy(const_cast<int16_t*>(song) + first, words, size_t(count) * 2);
}
