// SDL2 audio through the transport: the callback reads the soundtrack at the song frame the transport gives for
// each device frame (between two frames by their weights at a speed off 1x, so the sound follows like a tape),
// and the playback clock counts the device frames the speaker has had.
#include "studio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/clock.h"
#include "core/playback_clock.h"
#include "core/settings.h"
#include "platform/linux/sdl_common.h"
#include "studio/stems.h"

namespace {

// Everything shared with the audio thread is used under the device lock.
SDL_AudioDeviceID device;    // 0 when there is none
PlaybackClock playbackClock; // device frames of the current stretch
Transport transport;
const int16_t* song; // interleaved stereo frames
uint32_t songFrames, deviceRate;
uint32_t handedFrames; // device frames of the current stretch handed to the device
bool paused;

// The stems of each block of the soundtrack (see stems.h), heard in place of its words while the gains are not
// those of the song as written; a block without stems yet plays its words.
std::vector<StemBlock> stems;
TrackGains gains;
bool asWritten = true;

// Called under the lock.
void swapStemBlock(int block, StemBlock& blockStems)
{
    if(stems.size() <= size_t(block)) stems.resize(size_t(block) + 1);
    std::swap(stems[size_t(block)], blockStems);
}

// The song's left and right at a song frame: its words, or its stems mixed at the gains; silence past the end.
void frameAt(int64_t frame, float values[2])
{
    values[0] = values[1] = 0.0f;
    if(frame < 0 || frame >= int64_t(songFrames)) return;
    const size_t block = size_t(frame / settings.blockFrames);
    int16_t words[2] = {song[frame * 2], song[frame * 2 + 1]};
    if(!asWritten && block < stems.size() && !stems[block].tracks.empty())
        mixStemFrame(stems[block], int(frame % settings.blockFrames), gains, words);
    values[0] = words[0];
    values[1] = words[1];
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
        float a[2], b[2] = {0, 0};
        frameAt(whole, a);
        // At 1x every frame is whole and plays exactly as rendered.
        if(weight != 0.0f) frameAt(whole + 1, b);
        for(int channel = 0; channel < 2; ++channel)
        {
            const float value = weight == 0.0f ? a[channel] : a[channel] + (b[channel] - a[channel]) * weight;
            out[2 * i + channel] = transport.ended(double(handedFrames + i)) ? 0 : int16_t(std::lround(value));
        }
    }
    handedFrames += frames;
    playbackClock.deviceTook(monotonicNanoseconds(), frames);
}

double deviceFramesNow()
{
    return double(playbackClock.position(monotonicNanoseconds()));
}

// A new stretch from the transport's startFrame, made whole so that 1x plays every frame as rendered: the device
// frames count from 0 again. Called under the lock.
void restartStretch()
{
    const uint64_t now = monotonicNanoseconds();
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

    const char* problem;
    device = openSdlAudioDevice(sampleRate, channels, fillPeriod, problem);
    if(problem)
        std::fprintf(stderr, "vantrel-studio: %s could be opened (%s); the studio plays without sound.\n", problem,
                     SDL_GetError());
    SdlAudioLock lock(device);
    restartStretch();
    if(device) SDL_PauseAudioDevice(device, 0);
}

void pauseStudioAudio()
{
    {
        SdlAudioLock lock(device);
        paused = true;
        playbackClock.pause(monotonicNanoseconds());
    }
    if(device) SDL_PauseAudioDevice(device, 1);
}

void restartStudioAudio()
{
    {
        SdlAudioLock lock(device);
        paused = false;
        // From where it stood: a stretch that ended at the last frame starts again there, not at once ended.
        transport.startFrame = transport.songFrameAt(deviceFramesNow());
        restartStretch();
    }
    if(device) SDL_PauseAudioDevice(device, 0);
}

double songFrameNow()
{
    SdlAudioLock lock(device);
    return transport.songFrameAt(deviceFramesNow());
}

uint32_t studioAudioPosition()
{
    return uint32_t(songFrameNow());
}

bool playbackEnded()
{
    SdlAudioLock lock(device);
    return transport.ended(deviceFramesNow());
}

void seekToFrame(double frame)
{
    SdlAudioLock lock(device);
    transport.startFrame = std::clamp(frame, 0.0, transport.lastFrame);
    restartStretch();
}

void setPlaybackSpeed(double speed)
{
    SdlAudioLock lock(device);
    transport.startFrame = transport.songFrameAt(deviceFramesNow());
    transport.speed = std::clamp(speed, 0.25, 2.0);
    restartStretch();
}

void setLoop(bool on, double start, double end)
{
    SdlAudioLock lock(device);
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
    SdlAudioLock lock(device);
    return transport;
}

void playSoundtrack(const uint16_t* frames, std::vector<std::pair<int, StemBlock>>& blocks)
{
    SdlAudioLock lock(device);
    song = reinterpret_cast<const int16_t*>(frames);
    for(auto& [block, blockStems] : blocks) swapStemBlock(block, blockStems);
}

void playStemBlock(int block, StemBlock& blockStems)
{
    SdlAudioLock lock(device);
    swapStemBlock(block, blockStems);
}

void setTrackGains(const TrackGains& heard)
{
    SdlAudioLock lock(device);
    gains = heard;
    asWritten = gains.asWritten();
}

size_t stemBytes()
{
    SdlAudioLock lock(device);
    size_t total = 0;
    for(const StemBlock& block : stems) total += block.bytes();
    return total;
}

void writeIntoSoundtrack(const uint16_t* words, uint32_t first, uint32_t count)
{
    SdlAudioLock lock(device);
    std::memcpy(const_cast<int16_t*>(song) + first, words, size_t(count) * 2);
}
