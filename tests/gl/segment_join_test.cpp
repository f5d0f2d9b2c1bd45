// A capture split into segments and joined: the very capture a single run makes, its sound the soundtrack's
// span (bit for bit with FLAC, in step with AAC), and every set of segments that is not the span's frames once
// refused before any work.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "gl/glsl_harness.h"

namespace {

// An unreadable file gives an empty string rather than an error, so callers check the command that
// writes a file before they read it.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every decoded frame's hash with its time stamps, as ffmpeg's framemd5 lists them.
std::string decodedFrames(const std::string& video)
{
    // Leaving the sound out with -map 0:v lets captures with different sound compare equal, and
    // dropping the '#' header lines leaves exactly one line per frame, which makes the lines
    // countable.
    return commandOutput("ffmpeg -v error -i " + video + " -map 0:v -f framemd5 - | grep -v '^#'");
}

// Two seconds of Transparent Blocks at 64x36 and 30 fps, once in a single run and once as two segments (given to
// join in the wrong order) joined, with each sound.
class Joined : public ::testing::Test {
protected:
    static std::string single, joined, singleFlac, joinedFlac, song;
    // Shared by the segments and the single runs alike: frames can only match when rate, size and
    // taps do, and join refuses segments that were drawn differently from each other.
    static constexpr const char* drawing = " --fps 30 --size 64x36 --fsaa 1";

    // Runs once before the first test of the suite, since drawing is the slow part; the tests only
    // read the files whose paths are kept in the static strings.
    static void SetUpTestSuite()
    {
        single = temporaryPath("single.mp4"), joined = temporaryPath("joined.mp4");
        singleFlac = temporaryPath("single.mkv"), joinedFlac = temporaryPath("joined.mkv");
        song = temporaryPath("song.wav");
        const std::string first = temporaryPath("first.mkv"), second = temporaryPath("second.mkv");
        // At 30 fps this segment holds frames 1800 to 1829 and the next one 1830 to 1859: the end
        // time is exclusive, so the two meet without sharing a frame.
        ASSERT_EQ(runRender(std::string("video --segment --from 60 --to 61") + drawing + " --out " + first), 0);
        ASSERT_EQ(runRender(std::string("video --segment --from 61 --to 62") + drawing + " --out " + second), 0);
        // Only this join gets its segments reversed; the FLAC join below gets them in order, so
        // both orders are covered.
        ASSERT_EQ(runRender("join --from 60 --to 62 --out " + joined + " " + second + " " + first), 0);
        ASSERT_EQ(runRender("join --from 60 --to 62 --sound flac --out " + joinedFlac + " " + first + " " + second),
                  0);
        ASSERT_EQ(runRender(std::string("video --from 60 --to 62") + drawing + " --out " + single), 0);
        ASSERT_EQ(runRender(std::string("video --from 60 --to 62 --sound flac") + drawing + " --out " + singleFlac),
                  0);
        ASSERT_EQ(runRender("music --from 60 --to 62 --out " + song), 0);
    }
};
std::string Joined::single, Joined::joined, Joined::singleFlac, Joined::joinedFlac, Joined::song;

TEST_F(Joined, IsTheSingleRunsCaptureFrameForFrame)
{
    const std::string frames = decodedFrames(single);
    // Two seconds at 30 fps. Without this count, two failed decodes would both give an empty list
    // and compare equal.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), '\n'), 60) << frames;
    EXPECT_EQ(decodedFrames(joined), frames);
    EXPECT_EQ(decodedFrames(joinedFlac), frames);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a failure.
    EXPECT_TRUE(fileBytes(joined) == fileBytes(single)) << "encoded once, as the single run encodes";
    const std::string streams = commandOutput("ffprobe -v error -show_entries stream=codec_name,profile,color_space,"
                                       "color_transfer,color_primaries,bit_rate -of compact " +
                                       joined);
    EXPECT_NE(streams.find("codec_name=h264|profile=High|color_space=bt709|color_transfer=bt709|"
                           "color_primaries=bt709"),
              std::string::npos)
        << streams;
    EXPECT_NE(streams.find("codec_name=aac|profile=LC"), std::string::npos) << streams;
}

TEST_F(Joined, ItsSoundIsTheSoundtracksSpanFromFrameZero)
{
    // What remains is interleaved left and right words, 4 bytes per sample frame, the same layout
    // that ffmpeg's s16le output has below.
    const std::string track = fileBytes(song).substr(44); // 16-bit stereo after the WAV header
    const std::string flac = temporaryPath("flac.raw"), aac = temporaryPath("aac.raw");
    ASSERT_EQ(std::system(("ffmpeg -v error -y -i " + joinedFlac + " -f s16le " + flac).c_str()), 0);
    EXPECT_TRUE(fileBytes(flac) == track) << "FLAC gives the soundtrack bit for bit";

    // AAC: the MP4's edit list leaves exactly the span's samples, from the first one
    const std::string duration = commandOutput("ffprobe -v error -select_streams a -show_entries stream=duration_ts "
                                        "-of csv=p=0 " +
                                        joined);
    // The audio stream's duration is counted in sample frames, hence the division by 4 bytes;
    // leftover priming or padding would make it longer than the span.
    EXPECT_EQ(std::atol(duration.c_str()), long(track.size() / 4));
    ASSERT_EQ(std::system(("ffmpeg -v error -y -i " + joined + " -f s16le " + aac).c_str()), 0);
    const std::string decoded = fileBytes(aac);
    const auto* want = reinterpret_cast<const int16_t*>(track.data());
    const auto* got = reinterpret_cast<const int16_t*>(decoded.data());
    // Counts 16-bit words of both channels, up to the shorter of the two buffers, so that neither
    // is read past its end.
    const size_t samples = std::min(track.size(), decoded.size()) / 2;
    // in step at its start: the decoded sound matches best with no shift, not shifted by the encoder's priming
    const auto match = [&](size_t shift) {
        double dot = 0, a = 0, b = 0;
        for(size_t i = 0; i + shift < samples; ++i)
        {
            dot += double(want[i]) * got[i + shift];
            a += double(want[i]) * want[i];
            b += double(got[i + shift]) * got[i + shift];
        }
        return dot / std::sqrt(a * b);
    };
    // AAC is lossy, so the match is close to 1 but not exact.
    EXPECT_GT(match(0), 0.95);
    // 1024 sample frames are one AAC frame, and two words each keep left against left. Had the
    // priming been left in, this shift would match better than none.
    EXPECT_GT(match(0), match(2 * 1024) + 0.1);
}

// A segment made by ffmpeg alone (no drawing): FIRST and COUNT frames of the grid, tagged as vantrel-render tags.
std::string fakeSegment(const std::string& name, int first, int count, const std::string& drawing = "30 64x36 1 0 0")
{
    // COUNT sets both the frames encoded and the number in the tag, so the file holds what it
    // claims. The quotes keep the tag, which contains spaces, one shell argument.
    const std::string path = temporaryPath(name);
    const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=s=64x36:r=30 -frames:v " +
                                std::to_string(count) +
                                " -c:v ffv1 -pix_fmt bgr0 -metadata 'vantrel_segment=" + std::to_string(first) + " " +
                                std::to_string(count) + " " + drawing + "' -f matroska " + path;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
}

TEST(JoinErrors, SegmentsThatAreNotTheSpansFramesOnceAreRefusedBeforeAnyWork)
{
    // With the span starting at frame 1800 (60 s at 30 fps), a and b fill it exactly; overlapping
    // holds 1820 to 1859, late 1840 to 1859, and taps differs from b only in its drawing tag.
    const std::string a = fakeSegment("a.mkv", 1800, 30), b = fakeSegment("b.mkv", 1830, 30),
                      overlapping = fakeSegment("overlapping.mkv", 1820, 40),
                      late = fakeSegment("late.mkv", 1840, 20),
                      taps = fakeSegment("taps.mkv", 1830, 30, "30 64x36 4 0 0"), notOne = temporaryPath("plain.mkv"),
                      cut = temporaryPath("cut.mkv");
    // The same kind of video without the vantrel_segment tag.
    ASSERT_EQ(std::system(
                  ("ffmpeg -v error -y -f lavfi -i testsrc=s=64x36:r=30 -frames:v 5 -c:v ffv1 " + notOne).c_str()),
              0);
    {
        // Half of b's bytes: the start of the file survives, and the refusal must name the cut.
        const std::string bytes = fileBytes(b);
        std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    }
    const std::string out = temporaryPath("never.mp4");
    const struct {
        std::string segments, says;
    } cases[] = {
        {a, "frames 1830 to 1859 (61 s to before 62 s) are in no segment"},
        {a + " " + late, "frames 1830 to 1839 (61 s to before 61.333 s) are in no segment"},
        {b, "frames 1800 to 1829 (60 s to before 61 s) are in no segment"},
        {a + " " + overlapping,
         "frames 1820 to 1829 (60.666 s to before 61 s) are in both " + a + " and " + overlapping},
        {a + " " + b + " " + b, "are in both " + b + " and " + b},
        {a + " " + b + " " + late, "are in both"},
        {a + " " + taps, "was drawn otherwise than"},
        {a + " " + notOne, notOne + " is not a segment of vantrel-render video --segment"},
        {a + " " + cut, cut + " is cut short"},
        {"", "join needs the segment files"},
    };
    // The messages go to the same pipe as the exit code that echo appends, so one string shows
    // both. Times in them are cut, not rounded, to milliseconds: frame 1820 is 60.666 s.
    for(const auto& c : cases)
    {
        const std::string said = commandOutput(std::string(VANTREL_RENDER) + " join --from 60 --to 62 --out " + out + " " +
                                        c.segments + " 2>&1; echo exit $?");
        EXPECT_NE(said.find(c.says), std::string::npos) << c.segments << ": " << said;
        EXPECT_NE(said.find("exit 2"), std::string::npos) << c.segments << ": " << said;
    }
    // 61.5 s is frame 1845, so the last 15 frames of b are too many, although a and b leave no
    // gap.
    const std::string pastTheEnd = commandOutput(std::string(VANTREL_RENDER) + " join --from 60 --to 61.5 --out " + out +
                                          " " + a + " " + b + " 2>&1; echo exit $?");
    EXPECT_NE(pastTheEnd.find("frames 1845 to 1859 (61.5 s to before 62 s) of " + b + " lie past the span's end"),
              std::string::npos)
        << pastTheEnd;
    EXPECT_NE(pastTheEnd.find("exit 2"), std::string::npos) << pastTheEnd;
    EXPECT_EQ(runRender("video --segment --sound flac --to 1 --out " + out + " 2>/dev/null"), 2);
    // Every refused command above was given this same path, so one check at the end covers them
    // all.
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
