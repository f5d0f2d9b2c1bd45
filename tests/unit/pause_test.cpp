// The Space key over a recording backend: ignored until playback has started, then pause and restart in turn.
#include <gtest/gtest.h>

#include <string>

#include "core/music.h"
#include "core/platform.h"
#include "core/settings.h"

namespace {

std::string calls; // what the backend was asked, in order

const Platform recordingPlatform = {
    .getProcAddress = [](const char*) -> void* { return nullptr; },
    .pumpMessages = [] { return true; },
    .allocateZeroed = [](size_t) -> void* { return nullptr; },
    .startAudio =
        [](const void*, uint32_t, uint32_t sampleRate, int channels) {
            calls += "start " + std::to_string(sampleRate) + " Hz " + std::to_string(channels) + " channels ";
        },
    .pauseAudio = [] { calls += "pause "; },
    .restartAudio = [] { calls += "restart "; },
    .audioPosition = [] { return uint32_t(0); },
    .fail = [](const char*) {},
    .quit = [] {},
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
    EXPECT_EQ(calls, "start 44100 Hz 2 channels pause restart pause ");
    EXPECT_EQ(settings.paused, 1);
}

} // namespace
