// The studio's transport as arithmetic: which song frame plays at each frame the audio device takes, given
// where the current stretch of playback began, the speed and the loop. The audio callback and the clock both
// read it, so sound and picture follow the same mapping after every seek, loop and change of speed.
#pragma once

#include <cstdint>

struct Transport {
    double startFrame = 0.0; // song frame at device frame 0 of the current stretch
    double speed = 1.0;      // song frames per device frame, 0.25 to 2
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0; // song frames; the loop plays loopStart up to loopEnd
    double lastFrame = 0.0;                // the last song frame that can be shown: playback stands still there

    // The song frame `deviceFrames` frames into the stretch: the loop wraps it, and it stops at lastFrame.
    double songFrameAt(double deviceFrames) const;
    // Whether the stretch has run up to lastFrame (never while looping).
    bool ended(double deviceFrames) const;
};

// The song frame a seek to `seconds` lands on: a whole frame from 0 to lastFrame.
double seekTarget(double seconds, double frameRate, double lastFrame);
