// The playback clock against simulated devices: smooth, bounded by what the device has taken,
// never backwards; paused and device-less clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "core/playback_clock.h"

namespace {

constexpr uint32_t frameRate = 44100;        // stereo frames per second
constexpr uint32_t period = 1024;            // frames per device request
constexpr uint32_t songFrames = 7077888;     // the default buffer: 27 blocks of 512 x 512
constexpr uint64_t millisecond = 1000000;    // nanoseconds
constexpr uint64_t frameInterval = 16666667; // nanoseconds between two queries: a 60 Hz picture

// A device whose requests come every period (scaled by `speed`), each moved by up to `jitter` either way,
// queried by a 60 Hz frame loop. Checks on every frame that the position never goes back, never passes what
// the device was handed and never lags what it has consumed by more than a period; returns the positions after `settle` seconds.
struct DeviceRun {
    std::vector<uint32_t> positions;
    std::vector<uint64_t> times;
};

DeviceRun runDevice(double speed, double jitterMilliseconds, double seconds, double settle = 0.0)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-jitterMilliseconds, jitterMilliseconds);
    const double periodNanoseconds = 1e9 * period / frameRate / speed;

    PlaybackClock clock;
    const uint64_t start = 1000 * millisecond;
    clock.start(start, frameRate, songFrames, true);
    uint64_t handed = 0, consumed = 0, requests = 0;
    uint64_t nextRequest = start + 5 * millisecond; // the device starts a little later
    uint32_t last = 0;
    DeviceRun run;
    for(uint64_t now = start; now < start + uint64_t(seconds * 1e9); now += frameInterval)
    {
        while(nextRequest <= now)
        {
            clock.deviceTook(nextRequest, period);
            consumed = handed;
            handed += period;
            ++requests;
            nextRequest = start + 5 * millisecond + uint64_t(requests * periodNanoseconds + jitter(random) * 1e6);
        }
        const uint32_t position = clock.position(now);
        EXPECT_GE(position, last) << "backwards at " << (now - start) * 1e-9 << " s";
        EXPECT_LE(position, handed) << "ahead of the device at " << (now - start) * 1e-9 << " s";
        EXPECT_GE(position + period, consumed)
            << "more than a period behind the device at " << (now - start) * 1e-9 << " s";
        last = position;
        if(now >= start + uint64_t(settle * 1e9))
        {
            run.positions.push_back(position);
            run.times.push_back(now);
        }
    }
    return run;
}

TEST(PlaybackClock, StaysWithinWhatTheDeviceTookWhateverItsPaceAndJitter)
{
    const struct {
        double speed, jitterMilliseconds;
    } devices[] = {{1.0, 0.0}, {1.0, 3.0}, {1.0, 11.0}, {1.01, 2.0}, {0.99, 2.0}, {1.05, 0.0}};
    for(const auto& device : devices)
    {
        SCOPED_TRACE(testing::Message() << "speed " << device.speed << ", jitter " << device.jitterMilliseconds);
        const DeviceRun run = runDevice(device.speed, device.jitterMilliseconds, 20.0);
        // Over the run the clock keeps the device's pace, not the nominal one.
        const double seconds = (run.times.back() - run.times.front()) * 1e-9;
        EXPECT_NEAR(run.positions.back() / seconds, frameRate * device.speed, frameRate * 0.002);
    }
}

TEST(PlaybackClock, AdvancesEvenlyFromFrameToFrameBetweenRequests)
{
    // A clock that steps by whole periods would move 0, 1024 or 2048 frames from one frame to the next; this
    // one moves by the frame's own duration once it has settled, whatever the requests' jitter.
    const double stepFrames = frameInterval * 1e-9 * frameRate; // 735 frames at 60 Hz
    for(double jitter : {0.0, 3.0})
    {
        SCOPED_TRACE(testing::Message() << "jitter " << jitter << " ms");
        const DeviceRun run = runDevice(1.0, jitter, 20.0, 2.0);
        int uneven = 0;
        for(size_t i = 1; i < run.positions.size(); ++i)
            if(std::fabs(double(run.positions[i]) - run.positions[i - 1] - stepFrames) > 2.0) ++uneven;
        EXPECT_LE(uneven, int(run.positions.size() / 100)) << "of " << run.positions.size() << " frames";
    }
}

TEST(PlaybackClock, StandsAtZeroUntilTheDeviceTakesItsFirstPeriod)
{
    PlaybackClock clock;
    clock.start(0, frameRate, songFrames, true);
    EXPECT_EQ(clock.position(100 * millisecond), 0u);
    EXPECT_EQ(clock.position(900 * millisecond), 0u);
    clock.deviceTook(1000 * millisecond, period);
    EXPECT_EQ(clock.position(1000 * millisecond), 0u);
    EXPECT_GT(clock.position(1010 * millisecond), 0u);
    // A device that stalls holds the clock at what it was handed.
    EXPECT_EQ(clock.position(1500 * millisecond), period);
}

TEST(PlaybackClock, FreezesWhilePausedAndResumesWhereItStood)
{
    for(bool device : {true, false})
    {
        SCOPED_TRACE(device ? "with a device" : "without a device");
        PlaybackClock clock;
        clock.start(0, frameRate, songFrames, device);
        uint64_t now = 0, handed = 0;
        auto play = [&](uint64_t until) {
            for(; now < until; now += 1 * millisecond)
            {
                if(device && now % (23 * millisecond) == 0)
                {
                    clock.deviceTook(now, period);
                    handed += period;
                }
                clock.position(now);
            }
        };
        play(2000 * millisecond);
        clock.pause(now);
        const uint32_t frozen = clock.position(now);
        EXPECT_NEAR(frozen, 2.0 * frameRate, device ? period + 0.0 : 1.0);
        for(int i = 0; i < 60; ++i) EXPECT_EQ(clock.position(now += frameInterval), frozen);

        clock.resume(now);
        EXPECT_EQ(clock.position(now), frozen);
        const uint32_t afterFrame = clock.position(now + frameInterval);
        EXPECT_GT(afterFrame, frozen);
        EXPECT_LE(afterFrame, frozen + 735 + (device ? period : 1));
    }
}

TEST(PlaybackClock, WithoutADeviceRunsOnItsOwnToTheEndOfTheSong)
{
    PlaybackClock clock;
    clock.start(5000 * millisecond, frameRate, songFrames, false);
    EXPECT_EQ(clock.position(5000 * millisecond), 0u);
    EXPECT_NEAR(clock.position(6000 * millisecond), 44100.0, 1.0);
    EXPECT_NEAR(clock.position(5000 * millisecond + 157 * 1000 * millisecond), 157.0 * frameRate, 1.0);
    EXPECT_EQ(clock.position(5000 * millisecond + 400 * 1000 * millisecond), songFrames);
}

TEST(PlaybackClock, CarriesOnAloneWhenTheDeviceGoesAway)
{
    PlaybackClock clock;
    clock.start(0, frameRate, songFrames, true);
    for(uint64_t now = 0; now <= 1000 * millisecond; now += 23 * millisecond)
    {
        clock.deviceTook(now, period);
        clock.position(now);
    }
    const uint32_t before = clock.position(1010 * millisecond);
    clock.runAlone();
    EXPECT_NEAR(clock.position(3010 * millisecond), before + 2.0 * frameRate, 1.0);
}

TEST(PlaybackClock, NeverPassesTheEndOfTheSongWhileTheDevicePlaysSilenceAfterIt)
{
    PlaybackClock clock;
    const uint32_t shortSong = 10 * period + 100;
    clock.start(0, frameRate, shortSong, true);
    uint32_t position = 0;
    for(uint64_t now = 0; now <= 2000 * millisecond; now += 23 * millisecond)
    {
        clock.deviceTook(now, period);
        position = clock.position(now + 10 * millisecond);
        EXPECT_LE(position, shortSong);
    }
    EXPECT_EQ(position, shortSong);
}

} // namespace
