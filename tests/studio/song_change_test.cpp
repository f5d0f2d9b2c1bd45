// What a song change reaches, on the small sequencer song: a note reaches its own sound in each module that plays
// it, a drum track's last note also the next module's search, a module its notes; anything else the whole song.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "compilers/production_compiler.h"
#include "studio/song_change.h"

namespace {

const std::string fixture = std::string(VANTREL_SOURCE_DIR) + "/tests/data/sequencer_song.txt";

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixture with the line that starts with `line` replaced, compiled.
CompiledSong compiledWith(const std::string& line, const std::string& replacement)
{
    std::string text = readText(fixture);
    if(!line.empty())
    {
        const size_t at = text.find("\n" + line) + 1;
        EXPECT_NE(at, 0u) << line;
        if(at != 0) text.replace(at, text.find('\n', at) - at, replacement);
    }
    // One file per test and process: ctest runs them side by side, and other checkouts may test at once.
    const std::string path = testing::TempDir() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() +
                             "." + std::to_string(getpid()) + ".song.txt";
    std::ofstream(path) << text;
    Production production;
    SourceProblem problem;
    EXPECT_TRUE(compileProduction(std::string(VANTREL_SOURCE_DIR) + "/shaders/production.txt", production, problem))
        << problem.line << ": " << problem.message;
    CompiledSong song;
    EXPECT_TRUE(compileSong(path, songTiming(production), song, problem)) << problem.line << ": " << problem.message;
    std::remove(path.c_str());
    return song;
}

bool reaches(const SongChange& change, double beat)
{
    for(const auto& [first, last] : change.beats)
        if(beat >= first && beat <= last) return true;
    return false;
}

TEST(SongChange, ANoteReachesItsSoundInEveryModuleThatPlaysIt)
{
    const CompiledSong before = compiledWith("", "");
    // pattern 0 plays at beats 2 and 10 (track 0, release 0.5); its second note sounds from 1 to 2 and its release
    const SongChange change = songChange(before, compiledWith("note 1 2 E4 0.75", "note 1 2 F4 0.75"));
    ASSERT_FALSE(change.whole);
    for(double beat : {3.0, 4.4, 11.0, 12.4}) EXPECT_TRUE(reaches(change, beat)) << beat;
    for(double beat : {0.0, 2.9, 10.9, 20.0, 29.5, 48.0}) EXPECT_FALSE(reaches(change, beat)) << beat;

    const SongChange unchanged = songChange(before, compiledWith("", ""));
    EXPECT_FALSE(unchanged.whole);
    EXPECT_TRUE(unchanged.beats.empty());
}

TEST(SongChange, ADrumTracksLastNoteReachesTheNextModulesSearch)
{
    // The last note of pattern 2 (modules at 48 and 52 of the drum track) sets the release the module at 52
    // searches its notes with, for as long as the module at 48 is still passed over.
    const CompiledSong before = compiledWith("", "");
    const SongChange change = songChange(before, compiledWith("note 3 3+1/4 8 1", "note 3 3+1/4 8 0.5"));
    ASSERT_FALSE(change.whole);
    for(double beat : {51.0, 53.0, 54.9, 55.0, 58.0}) EXPECT_TRUE(reaches(change, beat)) << beat;
    for(double beat : {48.0, 50.9, 30.0}) EXPECT_FALSE(reaches(change, beat)) << beat;

    // Another drum changes the drums the track plays and its notes' ends, which the synthesizer is built for: a
    // new program, which renders the whole song again.
    EXPECT_TRUE(songChange(before, compiledWith("note 3 3+1/4 8 1", "note 3 3+1/4 1 1")).whole);
}

TEST(SongChange, AModuleReachesItsNotesAndNotTheOtherModulesOfThePattern)
{
    const SongChange change =
        songChange(compiledWith("", ""), compiledWith("module 0 0 12 10 12", "module 0 0 7 10 12"));
    ASSERT_FALSE(change.whole);
    for(double beat : {10.0, 11.5, 12.4}) EXPECT_TRUE(reaches(change, beat)) << beat;
    for(double beat : {2.0, 4.0, 9.9, 29.0}) EXPECT_FALSE(reaches(change, beat)) << beat;
}

TEST(SongChange, TracksDrumReleasesAndNewNotesReachTheWholeSong)
{
    const CompiledSong before = compiledWith("", "");
    const std::pair<const char*, const char*> changes[] = {
        {"track 0 instrument 0 gain 1 release", "track 0 instrument 0 gain 0.5 release 0.5 slide 0.25"},
        {"note 0 0.5 0 0.6", "note 0 0.5 0 0.6\nnote 0.5 0.75 0 0.6"}, // one note more: another layout
    };
    for(const auto& [line, replacement] : changes)
        EXPECT_TRUE(songChange(before, compiledWith(line, replacement)).whole) << replacement;
    EXPECT_TRUE(songChange(before, compiledWith("drumrelease 1 ", "drumrelease 1 0.7")).whole);
}

} // namespace
