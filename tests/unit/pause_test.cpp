// The Space key over a recording backend: ignored until playback has started, then pause and restart in turn.
#include <gtest/gtest.h>

#include <string>

#include "core/music.h"
#include "core/platform.h"
#include "core/settings.h"

namespace {

std::string calls;   // what the backend was asked, in order

const Platform recordingPlatform = {
    [](const char*) -> void* { return nullptr; },
    [] { return true; },
    [](size_t) -> void* { return nullptr; },
    [](const void*, uint32_t) { calls += "start "; },
    [] { calls += "pause "; },
    [] { calls += "restart "; },
    [] { return uint32_t(0); },
    [](const char*) {},
    [] {},
};

TEST(Pause, SpaceIsIgnoredBeforePlaybackAndThenPausesAndRestartsTheDevice)
{
    platform = &recordingPlatform;
    settings = PlayerSettings();

    // During loading there is no device yet: `paused` must keep telling the device's real state.
    togglePause();
    togglePause();
    togglePause();
    EXPECT_EQ(calls, "");
    EXPECT_EQ(settings.paused, 0);

    startPlayback();
    togglePause();
    EXPECT_EQ(settings.paused, 1);
    togglePause();
    EXPECT_EQ(settings.paused, 0);
    togglePause();
    EXPECT_EQ(calls, "start pause restart pause ");
    EXPECT_EQ(settings.paused, 1);
}

} // namespace
