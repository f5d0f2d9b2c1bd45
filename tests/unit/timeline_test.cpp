// Which scene a frame shows and with what times, over audio times and both modes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/frame.h"

namespace {

struct Case {
    double audioTime;
    int sceneSelected, sceneIndex;
    Scene scene;
    double sceneTime, frameTime;
};

TEST(Timeline, PicksTheSceneAndItsTimes)
{
    const Case cases[] = {
        // all scenes: the first scene whose end lies ahead; a start time belongs to the scene starting there
        {0.0, 0, 0, graffitiScene, 0.0, 0.0},
        {49.0, 0, 0, graffitiScene, 49.0, 49.0},
        {50.0, 0, 0, blocksScene, 0.345, 50.0},
        {100.0, 0, 0, cellsScene, 0.69, 100.0},
        {156.99, 0, 0, cellsScene, 57.68, 156.99},
        {157.0, 0, 0, demoOver, 0, 0},
        // one scene alone: its own time from 0, the post and overlay passes as within the whole demo
        {10.0, 1, 1, graffitiScene, 10.0, 10.0},
        {60.0, 1, 1, graffitiScene, 60.0, 60.0},
        {10.0, 1, 2, blocksScene, 10.0, 59.655},
        {10.0, 1, 3, canyonScene, 10.0, 92.76},
        {100.0, 1, 4, cellsScene, 100.0, 199.31},
        {157.0, 1, 3, canyonScene, 157.0, 239.76},
        {157.01, 1, 3, demoOver, 0, 0},
        {157.01, 1, 1, demoOver, 0, 0},
        // an unknown scene ends cleanly
        {10.0, 1, 5, demoOver, 0, 0},
        {10.0, 1, -1, demoOver, 0, 0},
    };
    for(const Case& c : cases)
    {
        const TimelinePoint point = timelineAt(c.audioTime, c.sceneSelected, c.sceneIndex, 157.0);
        EXPECT_EQ(point.scene, c.scene) << "at " << c.audioTime << " with scene " << c.sceneIndex;
        if(point.scene == demoOver) continue;
        EXPECT_NEAR(point.sceneTime, c.sceneTime, 2e-5) << "scene time at " << c.audioTime;
        EXPECT_NEAR(point.frameTime, c.frameTime, 2e-5) << "frame time at " << c.audioTime;
    }
}

TEST(Timeline, AStartTimeBelongsToTheSceneThatStartsThere)
{
    // Times reach the comparison as floats: the first float at or past a start shows the new scene from
    // scene time 0, the float before it still the old scene.
    const struct {
        double start;
        Scene before, after;
    } starts[] = {{49.655, graffitiScene, blocksScene},
                  {82.76, blocksScene, canyonScene},
                  {99.31, canyonScene, cellsScene}};
    for(const auto& s : starts)
    {
        float first = float(s.start);
        if(double(first) < s.start) first = std::nextafter(first, 200.0f);
        const TimelinePoint at = timelineAt(first, 0, 0, 157.0),
                            before = timelineAt(std::nextafter(first, 0.0f), 0, 0, 157.0);
        EXPECT_EQ(at.scene, s.after) << s.start;
        EXPECT_GE(at.sceneTime, 0.0f);
        EXPECT_LT(at.sceneTime, 1e-5f);
        EXPECT_EQ(before.scene, s.before) << s.start;
    }
}

TEST(Timeline, TimesAreRoundedToFloatAsTheShadersGetThem)
{
    // 50 s: the float time widened back minus the start, rounded again
    const TimelinePoint blocks = timelineAt(50.0, 0, 0, 157.0);
    EXPECT_EQ(blocks.sceneTime, float(double(50.0f) - 49.655));
    // a single scene: the frame time is rounded first, the scene time derived from it
    const TimelinePoint canyon = timelineAt(10.0, 1, 3, 157.0);
    EXPECT_EQ(canyon.frameTime, float(10.0 + 82.76));
    EXPECT_EQ(canyon.sceneTime, float(double(float(92.76)) - 82.76));
    // the end test uses the float time: just above 157 in double but 157.0f in float still plays
    EXPECT_EQ(timelineAt(157.000001, 1, 2, 157.0).scene, blocksScene);
}

} // namespace
