// A smooth playback position between device requests.
#include "core/playback_clock.h"

#include <algorithm>

void PlaybackClock::start(uint64_t now, uint32_t rate, uint32_t end, bool device, uint32_t startFrames)
{
    *this = PlaybackClock();
    frameRate = rate;
    endFrames = end;
    followsDevice = device;
    reported = startFrames;
    reportedAt = now;
}

void PlaybackClock::deviceTook(uint64_t now, uint32_t frames)
{
    // Up to the request the clock runs within the old bounds; then the device has consumed what it had.
    advanceTo(now);
    previousConsumed = consumed;
    consumed = handed;
    handed += frames;
}

void PlaybackClock::runAlone()
{
    followsDevice = false;
}

void PlaybackClock::pause(uint64_t now)
{
    if(paused) return;
    advanceTo(now);
    paused = true;
}

void PlaybackClock::resume(uint64_t now)
{
    if(!paused) return;
    paused = false;
    reportedAt = now; // the time spent paused is not played
}

uint32_t PlaybackClock::position(uint64_t now)
{
    advanceTo(now);
    return uint32_t(reported);
}

void PlaybackClock::advanceTo(uint64_t now)
{
    if(paused) return;
    // A time older than the last one (read before another thread's) adds nothing.
    const double seconds = now > reportedAt ? double(now - reportedAt) * 1e-9 : 0.0;
    double frames = reported + seconds * frameRate;
    // Running at the nominal rate keeps the steps even whatever the requests' jitter; the device only bounds
    // the clock: never past what it was handed, and never more than one request behind what it consumed, so
    // a device that runs a little fast or slow is followed.
    if(followsDevice) frames = std::max(std::min(frames, handed), previousConsumed);
    reported = std::max(std::min(frames, endFrames), reported);
    reportedAt = std::max(now, reportedAt);
}
