// The playback position of a device that takes audio in whole periods (an SDL callback each time): smooth
// from frame to frame, never more than the period being played ahead of what the device has consumed, never
// more than one period behind it, and never backwards. Also the clock of a demo without a device, on every
// backend. Pure logic over times handed in, so it can be tested without a device; the caller serialises the
// calls (the device lock).
#pragma once

#include <cstdint>

struct PlaybackClock {
    // frameRate: stereo frames per second; endFrames: the song buffer's length, where the clock stops.
    // followsDevice: false for a clock that runs on its own (no device could be opened). startFrames: where a
    // clock taking over from a device that stopped answering begins.
    void start(uint64_t nowNanoseconds, uint32_t frameRate, uint32_t endFrames, bool followsDevice,
               uint32_t startFrames = 0);

    // The device asks for `frames` more frames (one period) at nowNanoseconds: what it had before is consumed.
    void deviceTook(uint64_t nowNanoseconds, uint32_t frames);
    // The device is gone: from here on the clock runs on its own from where it stands.
    void runAlone();

    void pause(uint64_t nowNanoseconds);
    void resume(uint64_t nowNanoseconds);

    // Frames played at nowNanoseconds. Advances at the frame rate, held back to the frames handed to the
    // device and pulled forward to what it had consumed one request earlier.
    uint32_t position(uint64_t nowNanoseconds);

private:
    void advanceTo(uint64_t nowNanoseconds);

    double frameRate = 0.0; // stereo frames per second, from start
    double endFrames = 0.0;
    bool followsDevice = false;
    bool paused = false;
    double handed = 0.0;           // frames handed to the device so far
    double consumed = 0.0;         // frames the device had before its latest request
    double previousConsumed = 0.0; // ... and before the request ahead of that
    double reported = 0.0;         // the last position answered, or frozen while paused
    uint64_t reportedAt = 0;       // when it was answered
};
