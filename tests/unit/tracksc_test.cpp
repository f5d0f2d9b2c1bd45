// The sync tracks: vantrel-tracksc on small trees (what it carries, every rejection with its line), the source
// form the studio writes back, and the curves the host sets from them.
#include <gtest/gtest.h>

#include <string>

#include "common/tool_run.h"
#include "compilers/tracks_compiler.h"
#include "core/sync.h"

namespace {

namespace fs = std::filesystem;

const std::string twoTracks = "rows-per-beat 4 # comment\n"
                              "track flash\n"
                              "key 0 0 linear\n"
                              "key 16 1 step\n"
                              "key 24 -0.5 smooth\n"
                              "\n"
                              "track unread\n"
                              "key 3 2 ramp\n";

// Each test works in a scratch tree named after itself, so the files of one test are not the
// inputs of another.
class Tracksc : public testing::Test {
protected:
    void SetUp() override
    {
        dir = toolRun::scratchDirectory(testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "shaders/scenes");
    }
    // Runs after a failed ASSERT as well, so the tree is gone by then; the checks therefore print
    // the tool's errors or the header themselves.
    void TearDown() override { fs::remove_all(dir); }

    // The tool runs inside `dir` with relative paths, which is why its messages can be expected to
    // begin with `shaders/tracks.txt:` wherever the scratch tree lies. `extra` is appended as it
    // is and must begin with a space.
    toolRun::Result compile(const std::string& extra = "")
    {
        return toolRun::run(dir, std::string(VANTREL_TRACKSC) +
                                     " shaders/tracks.txt --header sync.h --shaders shaders" + extra);
    }
    std::string header() { return toolRun::readFile(dir / "sync.h"); }

    fs::path dir;
};

TEST_F(Tracksc, CarriesOnlyWhatTheShadersDeclare)
{
    // No tracks file: no tracks, no music data.
    toolRun::Result result = compile();
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // Without a tracks file the header still defines `tracks`, with 8 rows per beat, a null list
    // and a count of 0.
    EXPECT_NE(header().find("tracks = {8, nullptr, 0}"), std::string::npos) << header();
    EXPECT_NE(header().find("music = {false, nullptr, 0}"), std::string::npos);

    // Only the declared track; a commented-out declaration declares nothing.
    toolRun::writeFile(dir / "shaders/tracks.txt", twoTracks);
    // `flash` is the second name of its declaration, so the tool has to read past the comma to
    // find it.
    toolRun::writeFile(dir / "shaders/scenes/a.frag", "uniform float iTime, flash;\n// uniform float unread;\n");
    result = compile();
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(header().find("{\"flash\", track0Keys, 3}"), std::string::npos) << header();
    // A key becomes row, value and interpolation: `key 24 -0.5 smooth` turns into `{24, -0.5f,
    // smoothKey}`.
    EXPECT_NE(header().find("{{0, 0.f, linearKey}, {16, 1.f, stepKey}, {24, -0.5f, smoothKey}}"), std::string::npos);
    EXPECT_EQ(header().find("unread"), std::string::npos);
    EXPECT_NE(header().find("tracks = {4, trackList, 1}"), std::string::npos);
    EXPECT_NE(header().find("music = {false"), std::string::npos);

    // A music datum declared: the song's note starts of every song track, in 1/64 beats.
    toolRun::writeFile(dir / "shaders/scenes/b.frag", "uniform highp float iNoteTime[10], x;\n");
    // These are the production's real files, so an edit to the song can change the track count and
    // the first note expected below.
    const std::string song = std::string(VANTREL_SOURCE_DIR) + "/shaders/sound/song.txt",
                      production = std::string(VANTREL_SOURCE_DIR) + "/shaders/production.txt";
    result = compile(" --song " + song + " --production " + production);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(header().find("music = {true, songTracks, 10}"), std::string::npos);
    // track 0's first note: beat 24, A3 (45), velocity 0.25
    EXPECT_NE(header().find("songTrack0Notes[] = {{1536, 45, 64}"), std::string::npos);
}

TEST_F(Tracksc, NamesTheLineOfEveryFault)
{
    struct Case {
        std::string from, to; // the first `from` of the good source becomes `to`
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"rows-per-beat 4", "rows-per-beat 0", 1, "rows-per-beat must be a whole number from 1 to 64, not 0"},
        {"rows-per-beat 4", "rows-per-beat 65", 1, "rows-per-beat must be a whole number from 1 to 64, not 65"},
        {"rows-per-beat 4", "rows-per-beat 4\nrows-per-beat 8", 2, "rows-per-beat is given twice (first on line 1)"},
        {"rows-per-beat 4 # comment\ntrack flash", "track flash\nrows-per-beat 8", 2,
         "rows-per-beat comes before the first track"},
        {"rows-per-beat 4", "key 0 1 step", 1, "a key belongs to a track, and no track is open"},
        {"track unread", "track flash", 7, "track flash is named twice"},
        {"track unread", "track 2d", 7, "a track's name is a GLSL name of letters, digits and _, not 2d"},
        {"track unread", "track iTime", 7, "the track name iTime is the host's"},
        {"track unread", "track gl_x", 7, "the track name gl_x is the host's"},
        {"track unread", "track", 7, "track takes the form: track NAME"},
        {"key 16 1 step", "key 16 1", 4, "key takes the form: key ROW VALUE step|linear|smooth|ramp"},
        {"key 16 1 step", "key 0 1 step", 4, "the keys of track flash are in ascending rows, and row 0 comes after"},
        {"key 16 1 step", "key 1.5 1 step", 4, "a key's row must be a whole number from 0 to 1000000, not 1.5"},
        {"key 16 1 step", "key 16 1e3 step", 4, "a key's value must be a plain decimal number, not 1e3"},
        {"key 16 1 step", "key 16 1 cubic", 4, "unknown interpolation cubic (step, linear, smooth or ramp)"},
        {"track flash", "curve flash", 2, "unknown statement curve"},
        {"track flash", "track fl\xc3\xa4sh", 2, "only printable ASCII is allowed"},
    };
    for(const Case& c : cases)
    {
        // A fresh copy for each case, so that faults do not add up.
        std::string source = twoTracks;
        // `from` must occur in `twoTracks`: otherwise find gives npos and replace throws
        // std::out_of_range.
        source.replace(source.find(c.from), c.from.size(), c.to);
        toolRun::writeFile(dir / "shaders/tracks.txt", source);
        const toolRun::Result result = compile();
        EXPECT_EQ(result.exitCode, 2) << c.to;
        // rfind from position 0 tests for a prefix, so the tool may say more after the expected
        // text.
        EXPECT_EQ(result.errors.rfind("shaders/tracks.txt:" + std::to_string(c.line) + ": " + c.message, 0), 0u)
            << c.to << "\n"
            << result.errors;
        EXPECT_FALSE(fs::exists(dir / "sync.h")) << "nothing is written after " << c.to;
    }
    // No arguments, no `--header`, `--header` twice, and `--song` without `--production`. The
    // tracks file still holds the last faulty source, which also ends with code 2; only the usage
    // prefix shows that the arguments were refused first.
    for(const char* arguments : {"", "shaders/tracks.txt", "shaders/tracks.txt --header a --header b",
                                 "shaders/tracks.txt --header a --song s"})
    {
        const toolRun::Result result = toolRun::run(dir, std::string(VANTREL_TRACKSC) + " " + arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.errors.rfind("usage: vantrel-tracksc", 0), 0u) << arguments;
    }
}

// Calls the compiler in-process, with no shaders involved, so the track `unread` is kept here
// although the tool leaves it out of the header.
TEST(TracksText, ReadsBackAsWritten)
{
    Tracks tracks;
    SourceProblem problem;
    ASSERT_TRUE(compileTracksText(twoTracks, tracks, problem)) << problem.message;
    const std::string text = tracksText(tracks);
    // The source's comment is gone and a blank line follows `rows-per-beat`. Searching instead of
    // comparing whole leaves room for other text around this part.
    EXPECT_NE(text.find("rows-per-beat 4\n\ntrack flash\nkey 0 0 linear\nkey 16 1 step\nkey 24 -0.5 smooth\n\n"
                        "track unread\nkey 3 2 ramp\n"),
              std::string::npos)
        << text;
    Tracks again;
    ASSERT_TRUE(compileTracksText(text, again, problem)) << problem.message;
    // Text written from the reread tracks must match exactly, so repeated saving does not alter
    // the file.
    EXPECT_EQ(tracksText(again), text);
}

TEST(SyncTrackValue, FollowsEachInterpolationAndHoldsAtTheEnds)
{
    // A key's interpolation governs the span up to the next key: linear over rows 8 to 16, smooth
    // to 24, ramp to 32, step to 40. The last key has no span after it.
    const SyncKey keys[] = {
        {8, 1, linearKey}, {16, 3, smoothKey}, {24, 1, rampKey}, {32, 5, stepKey}, {40, 0, linearKey}};
    const SyncTrack track = {"t", keys, 5};
    struct Case {
        double row;
        float value;
    };
    // Every span is 8 rows long. Row 14 is 0.75 of the way from 1 to 3, giving 2.5; row 26 is 0.25
    // into the ramp, giving 1 + 4 * 0.0625 = 1.25. Row 39.9 still holds 5, and row 40 jumps to 0.
    const Case cases[] = {
        {0, 1},
        {8, 1},
        {12, 2},
        {14, 2.5f}, // before the first key, linear
        {18, 3 - 2 * (0.25f * 0.25f * (3 - 2 * 0.25f))},
        {20, 2}, // smoothstep
        {26, 1 + 4 * 0.0625f},
        {28, 2}, // a square ease-in
        {32, 5},
        {39.9, 5},
        {40, 0},
        {100, 0}, // held, and after the last key
    };
    for(const Case& c : cases) EXPECT_FLOAT_EQ(syncTrackValue(track, c.row), c.value) << "row " << c.row;
    // With a count of 0 the value is 0, and the null key pointer must not be read.
    const SyncTrack empty = {"e", nullptr, 0};
    EXPECT_EQ(syncTrackValue(empty, 3), 0);
}

} // namespace
