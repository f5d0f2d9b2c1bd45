// The settings record's initial values and the actions of the settings window's controls.
#include <gtest/gtest.h>

#include "core/settings.h"

namespace {

TEST(Settings, StartsWithTheDefaultsOfAnUntouchedDialog)
{
    const PlayerSettings fresh;
    EXPECT_EQ(fresh.width, 1920);
    EXPECT_EQ(fresh.height, 1080);
    EXPECT_EQ(fresh.fsaa, 25);
    EXPECT_EQ(fresh.mute, 0);
    EXPECT_EQ(fresh.soundTargetSide, 512.0f);
    EXPECT_EQ(fresh.blockFrames, 262144);
    EXPECT_EQ(fresh.sceneSelected, 0);
    EXPECT_EQ(fresh.sceneIndex, 0);
    EXPECT_EQ(fresh.paused, 0);
    EXPECT_EQ(fresh.demoEnd, demoLength);
    EXPECT_EQ(fresh.songLength, demoLength);
    EXPECT_EQ(fresh.loadingProgress, 0.0f);
}

} // namespace
