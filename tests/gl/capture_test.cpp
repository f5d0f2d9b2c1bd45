// The video capture: its streams, that its frames are the frames the player draws, that its sound is the
// rendered soundtrack, and its error paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "gl/glsl_harness.h"

namespace {

// Runs the renderer as a child process and judges its output from outside, with ffprobe and ffmpeg
// reading the file back. The suite's set-up makes one video, which the Capture tests only read;
// their decoded files go beside it through temporaryPath. Both codecs are lossy, so pictures are
// compared by mean byte difference and sound by normalised correlation, not byte for byte. The
// error cases need no capture and check exit codes and that no output file appears.
std::vector<int16_t> readSamples(const std::string& path, size_t skipBytes)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(skipBytes));
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // An odd last byte is dropped: 5 bytes give 2 samples, and only 4 bytes are copied.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

double meanDifference(const Picture& a, const Picture& b)
{
    // A picture that failed to load is empty; the huge value fails the limits below and avoids
    // dividing by zero.
    if(a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 1e9;
    double sum = 0;
    for(size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / a.rgb.size();
}

// One capture shared by the tests below: two seconds of Transparent Blocks at 160x90 and 30 fps.
class Capture : public ::testing::Test {
protected:
    // These must agree with the times spelled out in the command below, since the tests compute
    // frame times and sample counts from them.
    static constexpr double from = 60.0, to = 62.0;
    static std::string video;

    static void SetUpTestSuite()
    {
        video = temporaryPath("capture.mp4");
        ASSERT_EQ(runRender("video --from 60 --to 62 --fps 30 --size 160x90 --out " + video), 0);
    }
};
std::string Capture::video;

TEST_F(Capture, HasOneVideoAndOneAudioStreamOfTheRightLength)
{
    const std::string streams = commandOutput("ffprobe -v error -count_frames -show_entries "
                                       "stream=codec_type,codec_name,nb_read_frames,width,height,pix_fmt "
                                       "-show_entries format=duration -of compact " +
                                       video);
    // The fields stand in the order ffprobe prints them, not the order requested.
    EXPECT_NE(streams.find("codec_name=h264|codec_type=video|width=160|height=90|pix_fmt=yuv420p"), std::string::npos)
        << streams;
    EXPECT_NE(streams.find("codec_type=video"), std::string::npos);
    // 2 seconds at 30 fps make 60 frames, counted by decoding them.
    EXPECT_NE(streams.find("nb_read_frames=60"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac|codec_type=audio"), std::string::npos) << streams;
    const size_t at = streams.find("duration=");
    ASSERT_NE(at, std::string::npos);
    // Skips the 9 characters of "duration="; stod stops at the first character that cannot belong
    // to the number.
    EXPECT_NEAR(std::stod(streams.substr(at + 9)), 2.0, 0.05);
    for(const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(video).parent_path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file is left: " << entry.path();
}

TEST_F(Capture, FirstAndLastFramesAreThePlayersFrames)
{
    // Each decoded frame is nearer to the player's frame at its own time than to the frames beside it.
    const auto drawnAt = [](double time) {
        // The time in the name keeps the drawings apart: frame 59 uses 61.966667, 61.933333 and
        // 62.000000.
        const std::string path = temporaryPath("drawn" + std::to_string(time) + ".png");
        EXPECT_EQ(runRender("frame --time " + std::to_string(time) + " --size 160x90 --out " + path), 0);
        return loadPng(path);
    };
    for(int index : {0, 59})
    {
        const std::string decoded = temporaryPath("decoded" + std::to_string(index) + ".png");
        // The filter parser needs the comma escaped, and the single quotes keep the shell from
        // eating the backslash.
        ASSERT_EQ(std::system(("ffmpeg -v error -y -i " + video + " -vf 'select=eq(n\\," + std::to_string(index) +
                               ")' -frames:v 1 " + decoded)
                                  .c_str()),
                  0);
        const Picture frame = loadPng(decoded);
        const double time = from + index / 30.0;
        const double same = meanDifference(frame, drawnAt(time));
        // YUV 4:2:0 and H.264 cost a little on sharp edges at this size, but not a different picture
        EXPECT_LT(same, 6.0) << "frame " << index;
        // Comparing with both neighbours catches a capture shifted by one frame, which the fixed
        // limit alone could miss in a slow scene.
        EXPECT_LT(same, meanDifference(frame, drawnAt(time - 1 / 30.0))) << "frame " << index;
        EXPECT_LT(same, meanDifference(frame, drawnAt(time + 1 / 30.0))) << "frame " << index;
    }
}

TEST_F(Capture, ItsSoundIsTheSoundtracksSpan)
{
    const std::string wav = temporaryPath("song.wav"), decoded = temporaryPath("sound.raw");
    ASSERT_EQ(runRender("music --from 60 --to 62 --out " + wav), 0);
    ASSERT_EQ(std::system(("ffmpeg -v error -y -i " + video + " -f s16le -ac 2 -ar 44100 " + decoded).c_str()), 0);
    const std::vector<int16_t> song = readSamples(wav, 44), sound = readSamples(decoded, 0);
    // Interleaved stereo values: 2 s * 44100 * 2 = 176400.
    const size_t first = 0, count = size_t((to - from) * 44100) * 2;
    ASSERT_GE(song.size(), first + count);
    // The decoded sound may fall up to 1% short; the loop then stops at its end.
    ASSERT_GE(sound.size(), count * 99 / 100);
    double dot = 0, songEnergy = 0, soundEnergy = 0;
    for(size_t i = 0; i < std::min(count, sound.size()); ++i)
    {
        dot += double(song[first + i]) * sound[i];
        songEnergy += double(song[first + i]) * song[first + i];
        soundEnergy += double(sound[i]) * sound[i];
    }
    ASSERT_GT(songEnergy, 0) << "the span is not silent";
    // The correlation ignores loudness, so the level needs its own check below.
    EXPECT_GT(dot / std::sqrt(songEnergy * soundEnergy), 0.95) << "the same sound, in step";
    EXPECT_NEAR(std::sqrt(soundEnergy / songEnergy), 1.0, 0.1) << "at the same level";
}

TEST(CaptureErrors, MissingFfmpegAndUnwritableDirectoriesFailCleanly)
{
    const std::string out = temporaryPath("never.mp4");
    const std::string render = VANTREL_RENDER;
    // The empty PATH holds for this one command. A failure while running exits with 1, the
    // rejected requests below with 2.
    const int status =
        std::system(("PATH= " + render + " video --to 1 --size 160x90 --out " + out + " 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(std::filesystem::exists(out));
    // /dev/null is not a directory, so nothing can be created under it, whatever the user's
    // rights.
    EXPECT_EQ(runRender("video --to 1 --size 160x90 --out /dev/null/never.mp4 2>/dev/null"), 2);
    EXPECT_EQ(runRender("video --to 1 --size 161x90 --out " + out + " 2>/dev/null"), 2)
        << "odd sizes cannot be yuv420p";
    EXPECT_EQ(runRender("video --from 2 --to 1 --out " + out + " 2>/dev/null"), 2);
    EXPECT_EQ(runRender("video --to 158 --out " + out + " 2>/dev/null"), 2);
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
