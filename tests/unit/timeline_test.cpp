// Which scene a frame shows and with what times, over audio times and both modes, for the production's scenes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/frame.h"

namespace {

double sceneEnd(int scene)
{
    return scene < sceneCount ? sceneDefinition(scene + 1).startSeconds : demoLength;
}

TEST(Timeline, PicksTheSceneAndItsTimes)
{
    for(int scene = 1; scene <= sceneCount; ++scene)
    {
        // all scenes: in the middle of each, the scene and its own time; the post and overlay passes the demo's
        const double start = sceneDefinition(scene).startSeconds, middle = (start + sceneEnd(scene)) / 2;
        const TimelinePoint all = timelineAt(middle, 0, 0, demoLength);
        EXPECT_EQ(all.scene, scene) << "at " << middle;
        EXPECT_NEAR(all.sceneTime, middle - start, 2e-5) << "at " << middle;
        EXPECT_NEAR(all.frameTime, middle, 2e-5) << "at " << middle;
        // one scene alone: its own time from 0, the post and overlay passes as within the whole demo, up to the
        // demo's length and no further
        const TimelinePoint alone = timelineAt(10.0, 1, scene, demoLength);
        EXPECT_EQ(alone.scene, scene);
        EXPECT_NEAR(alone.sceneTime, 10.0, 2e-5);
        EXPECT_NEAR(alone.frameTime, 10.0 + start, 2e-5);
        EXPECT_EQ(timelineAt(demoLength, 1, scene, demoLength).scene, scene);
        EXPECT_EQ(timelineAt(demoLength + 0.01, 1, scene, demoLength).scene, demoOver);
    }
    EXPECT_EQ(timelineAt(0.0, 0, 0, demoLength).scene, 1);
    EXPECT_EQ(timelineAt(demoLength - 0.01, 0, 0, demoLength).scene, sceneCount);
    EXPECT_EQ(timelineAt(demoLength, 0, 0, demoLength).scene, demoOver);
    // an unknown scene ends cleanly
    EXPECT_EQ(timelineAt(10.0, 1, sceneCount + 1, demoLength).scene, demoOver);
    EXPECT_EQ(timelineAt(10.0, 1, -1, demoLength).scene, demoOver);
}

TEST(Timeline, AStartTimeBelongsToTheSceneThatStartsThere)
{
    // Times reach the comparison as floats: the first float at or past a start shows the new scene from
    // scene time 0, the float before it still the old scene.
    for(int scene = 2; scene <= sceneCount; ++scene)
    {
        const double start = sceneDefinition(scene).startSeconds;
        float first = float(start);
        if(double(first) < start) first = std::nextafter(first, float(demoLength));
        const TimelinePoint at = timelineAt(first, 0, 0, demoLength),
                            before = timelineAt(std::nextafter(first, 0.0f), 0, 0, demoLength);
        EXPECT_EQ(at.scene, scene) << start;
        EXPECT_GE(at.sceneTime, 0.0f);
        EXPECT_LT(at.sceneTime, 1e-5f);
        EXPECT_EQ(before.scene, scene - 1) << start;
    }
}

TEST(Timeline, TimesAreRoundedToFloatAsTheShadersGetThem)
{
    // the float time widened back minus the start, rounded again
    const double start = sceneDefinition(sceneCount).startSeconds, time = std::floor(start) + 1;
    const TimelinePoint last = timelineAt(time, 0, 0, demoLength);
    EXPECT_EQ(last.sceneTime, float(double(float(time)) - start));
    // a single scene: the frame time is rounded first, the scene time derived from it
    const TimelinePoint alone = timelineAt(10.0, 1, sceneCount, demoLength);
    EXPECT_EQ(alone.frameTime, float(10.0 + start));
    EXPECT_EQ(alone.sceneTime, float(double(float(10.0 + start)) - start));
    // the end test uses the float time: just above 157 in double but 157.0f in float still plays
    EXPECT_EQ(timelineAt(157.000001, 1, 2, 157.0).scene, 2);
}

} // namespace
