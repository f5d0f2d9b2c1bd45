// Playback on the default wave-out device: the whole song in one buffer, one write, the device's position as
// the demo's clock. Without a device (or when it stops answering) a performance-counter clock keeps the time.
#include "platform/win32/win32.h"

#include <mmsystem.h>

#include <cstdio>

#include "core/settings.h"

namespace {

HWAVEOUT waveOut;
WAVEHDR songHeader;       // the whole buffer; never unprepared, never looped
MMTIME playedPosition;    // asked for in samples; a driver may answer in bytes

// The clock used when there is no device: stereo frames counted from the performance counter, standing still
// while paused.
struct {
    bool running;          // true when it, not the device, keeps the time
    bool paused;
    LONGLONG startTicks;   // counter value at which frame `startFrames` was due
    uint32_t startFrames;
    uint32_t endFrames;    // the buffer's length: the clock stops there, as the device would
} ownClock;

LONGLONG counterTicks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

uint32_t ownClockFrames()
{
    if(ownClock.paused) return ownClock.startFrames;
    LARGE_INTEGER frequency;   // ticks per second
    QueryPerformanceFrequency(&frequency);
    const double frames = double(ownClock.startFrames) +
                          double(counterTicks() - ownClock.startTicks) * settings.sampleRate / double(frequency.QuadPart);
    return frames < ownClock.endFrames ? uint32_t(frames) : ownClock.endFrames;
}

void runOwnClockFrom(uint32_t frames, uint32_t frameCount, bool paused)
{
    ownClock = {true, paused, counterTicks(), frames, frameCount};
}

} // namespace

void startWaveOut(const void* frames, uint32_t frameCount)
{
    waveOut = nullptr;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(settings.channels);
    format.nSamplesPerSec = DWORD(settings.sampleRate);
    format.nAvgBytesPerSec = DWORD(settings.channels * settings.sampleRate * 2);
    format.nBlockAlign = WORD(settings.channels * 2);
    format.wBitsPerSample = 16;
    format.cbSize = 0;

    MMRESULT result = waveOutOpen(&waveOut, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if(result == MMSYSERR_NOERROR)
    {
        songHeader = {};
        songHeader.lpData = static_cast<LPSTR>(const_cast<void*>(frames));
        songHeader.dwBufferLength = frameCount * 4;   // 16-bit stereo frames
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
    std::fprintf(stderr, "vantrel: no sound device could be opened; the demo plays without sound.\n");
    MessageBoxA(demoWindowHandle(), "No sound device could be opened: the demo plays without sound.",
                "Vantrel/Korvex", MB_OK | MB_ICONWARNING);
    runOwnClockFrom(0, frameCount, false);
}

void pauseWaveOut()
{
    if(ownClock.running) runOwnClockFrom(ownClockFrames(), ownClock.endFrames, true);
    else waveOutPause(waveOut);
}

void restartWaveOut()
{
    if(ownClock.running) runOwnClockFrom(ownClock.startFrames, ownClock.endFrames, false);
    else waveOutRestart(waveOut);
}

uint32_t waveOutFrames()
{
    if(ownClock.running) return ownClockFrames();
    static uint32_t lastFrames;
    if(waveOutGetPosition(waveOut, &playedPosition, sizeof playedPosition) != MMSYSERR_NOERROR)
    {
        // The device went away (unplugged, its service stopped): carry on in silence from the last position
        // rather than freeze the picture for good.
        std::fprintf(stderr, "vantrel: the sound device stopped answering; the demo goes on without sound.\n");
        runOwnClockFrom(lastFrames, songHeader.dwBufferLength / 4, settings.paused == 1);
        return lastFrames;
    }
    lastFrames = playedPosition.wType == TIME_BYTES ? playedPosition.u.cb / 4 : playedPosition.u.sample;
    return lastFrames;
}
