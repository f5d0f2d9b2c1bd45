// The transport's mapping from device frames to song frames.
#include "studio/transport.h"

#include <algorithm>
#include <cmath>

double Transport::songFrameAt(double deviceFrames) const
{
    double frame = startFrame + speed * deviceFrames;
    // A stretch that starts before the loop's end wraps once it gets there; one that starts beyond it (the loop
    // set behind the position) plays on.
    if(looping && loopEnd > loopStart && startFrame < loopEnd && frame >= loopEnd)
        frame = loopStart + std::fmod(frame - loopStart, loopEnd - loopStart);
    return std::min(frame, lastFrame);
}

bool Transport::ended(double deviceFrames) const
{
    return songFrameAt(deviceFrames) >= lastFrame;
}

double seekTarget(double seconds, double frameRate, double lastFrame)
{
    if(!std::isfinite(seconds)) return 0.0;
    return std::clamp(std::round(seconds * frameRate), 0.0, lastFrame);
}
