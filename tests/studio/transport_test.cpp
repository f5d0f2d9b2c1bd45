// The studio's transport arithmetic: the song frame at each device frame after a seek, with a loop and at
// speeds off 1x, and where playback stops.
#include <gtest/gtest.h>

#include <cmath>

#include "studio/transport.h"

namespace {

Transport transportAt(double startFrame, double speed = 1.0)
{
    Transport t;
    t.startFrame = startFrame;
    t.speed = speed;
    t.lastFrame = 1000.0;
    return t;
}

TEST(Transport, FollowsTheDeviceAtTheSpeedAndStopsAtTheLastFrame)
{
    const struct {
        double start, speed, deviceFrames, want;
    } cases[] = {
        {100, 1.0, 0, 100},   {100, 1.0, 250, 350},  {100, 0.25, 100, 125}, {100, 2.0, 100, 300},
        {100, 0.5, 3, 101.5}, {900, 1.0, 500, 1000}, {900, 2.0, 51, 1000},  {1000, 1.0, 0, 1000},
    };
    for(const auto& c : cases)
    {
        const Transport t = transportAt(c.start, c.speed);
        EXPECT_DOUBLE_EQ(t.songFrameAt(c.deviceFrames), c.want) << c.start << " at " << c.speed << "x";
        EXPECT_EQ(t.ended(c.deviceFrames), c.want == 1000) << c.start << " at " << c.speed << "x";
    }
}

TEST(Transport, LoopWrapsBetweenItsMarksAndNeverEnds)
{
    Transport t = transportAt(100);
    t.looping = true;
    t.loopStart = 100;
    t.loopEnd = 200;
    EXPECT_DOUBLE_EQ(t.songFrameAt(99), 199);
    EXPECT_DOUBLE_EQ(t.songFrameAt(100), 100);
    EXPECT_DOUBLE_EQ(t.songFrameAt(1050), 150);
    t.speed = 0.5;
    EXPECT_DOUBLE_EQ(t.songFrameAt(250), 125);
    // Started before the loop: plays into it and then wraps.
    t = transportAt(50);
    t.looping = true;
    t.loopStart = 100;
    t.loopEnd = 200;
    EXPECT_DOUBLE_EQ(t.songFrameAt(100), 150);
    EXPECT_DOUBLE_EQ(t.songFrameAt(150), 100);
    EXPECT_FALSE(t.ended(1e6));
}

TEST(Transport, SeekTargetIsAWholeFrameWithinTheSong)
{
    EXPECT_DOUBLE_EQ(seekTarget(1.0, 44100, 1e9), 44100);
    EXPECT_DOUBLE_EQ(seekTarget(49.655, 44100, 1e9), 2189786); // 2189785.5 rounds up
    EXPECT_DOUBLE_EQ(seekTarget(-3, 44100, 1e9), 0);
    EXPECT_DOUBLE_EQ(seekTarget(200, 44100, 1000), 1000);
    EXPECT_DOUBLE_EQ(seekTarget(std::nan(""), 44100, 1000), 0);
}

} // namespace
