// Playback on the default wave-out device: the whole song in one buffer, one write, the device's position as
// the demo's clock. Without a device (or when it stops answering) a clock of our own on the performance
// counter keeps the time.
#include "platform/win32/win32.h"

#include <mmsystem.h>

#include "core/playback_clock.h"
#include "core/settings.h"

namespace {

HWAVEOUT waveOut;
WAVEHDR songHeader;    // the whole buffer; never unprepared, never looped
MMTIME playedPosition; // asked for in samples; a driver may answer in bytes

PlaybackClock ownClock; // keeps the time when the device does not
bool ownClockRunning;
uint32_t frameRate;  // frames per second, from startWaveOut
uint32_t frameBytes; // 16-bit samples of every channel

uint64_t nowNanoseconds()
{
    LARGE_INTEGER now, frequency; // counter ticks, ticks per second
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return uint64_t(double(now.QuadPart) * 1e9 / double(frequency.QuadPart));
}

// From `frames` on, the clock stops at the buffer's end as the device would.
void runOwnClockFrom(uint32_t frames, uint32_t frameCount, bool paused)
{
    const uint64_t now = nowNanoseconds();
    ownClock.start(now, frameRate, frameCount, false, frames);
    if(paused) ownClock.pause(now);
    ownClockRunning = true;
}

} // namespace

void startWaveOut(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels)
{
    frameRate = sampleRate;
    frameBytes = uint32_t(channels) * 2;
    waveOut = nullptr;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(sampleRate);
    format.nAvgBytesPerSec = DWORD(sampleRate * frameBytes);
    format.nBlockAlign = WORD(frameBytes);
    format.wBitsPerSample = 16;
    format.cbSize = 0;

    MMRESULT result = waveOutOpen(&waveOut, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if(result == MMSYSERR_NOERROR)
    {
        songHeader = {};
        songHeader.lpData = static_cast<LPSTR>(const_cast<void*>(frames));
        songHeader.dwBufferLength = frameCount * frameBytes;
        result = waveOutPrepareHeader(waveOut, &songHeader, sizeof songHeader);
        if(result == MMSYSERR_NOERROR) result = waveOutWrite(waveOut, &songHeader, sizeof songHeader);
        if(result == MMSYSERR_NOERROR)
        {
            playedPosition.wType = TIME_SAMPLES;
            return;
        }
    }

    // The demo still plays, in silence, on a clock that starts now.
    waveOut = nullptr;
    warn("vantrel: no audio device could be opened; the demo plays without sound.\n");
    runOwnClockFrom(0, frameCount, false);
}

void pauseWaveOut()
{
    if(ownClockRunning)
        ownClock.pause(nowNanoseconds());
    else
        waveOutPause(waveOut);
}

void restartWaveOut()
{
    if(ownClockRunning)
        ownClock.resume(nowNanoseconds());
    else
        waveOutRestart(waveOut);
}

uint32_t waveOutFrames()
{
    if(ownClockRunning) return ownClock.position(nowNanoseconds());
    static uint32_t lastFrames;
    if(waveOutGetPosition(waveOut, &playedPosition, sizeof playedPosition) != MMSYSERR_NOERROR)
    {
        // The device went away (unplugged, its service stopped): carry on in silence from the last position
        // rather than freeze the picture for good.
        warn("vantrel: the audio device stopped answering; the demo goes on without sound.\n");
        runOwnClockFrom(lastFrames, songHeader.dwBufferLength / frameBytes, settings.paused == 1);
        return lastFrames;
    }
    lastFrames = playedPosition.wType == TIME_BYTES ? playedPosition.u.cb / frameBytes : playedPosition.u.sample;
    return lastFrames;
}
