// vantrel-songc run on small song sources: the layout it emits, the bytes of the block, and every rejection.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/tool_run.h"

namespace {

namespace fs = std::filesystem;
using toolRun::readFile;

struct Compiled {
    int exitCode = -1;
    std::string errors; // what the compiler wrote on stderr
    std::string block;  // the .bin file, empty when none was written
    std::string layout; // the .glsl file, empty when none was written
    bool wroteAnything = false;
    std::vector<std::string> files; // what the directory holds afterwards
};

// Compiles `source` (written to song.txt in a fresh directory) and collects what the compiler produced. `setup`
// is shell commands run first in the same shell, so a limit it sets applies to the compiler.
Compiled compile(const std::string& source,
                 const std::string& arguments = "song.txt --out song.bin --layout song.glsl",
                 const std::string& setup = "")
{
    static int runs = 0;
    const fs::path dir =
        fs::temp_directory_path() / ("vantrel-songc-" + std::to_string(getpid()) + "-" + std::to_string(runs++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "song.txt", std::ios::binary) << source;
    const std::string command = "cd " + dir.string() + " && " + setup + " " + VANTREL_SONGC + " " + arguments +
                                " --production " + VANTREL_SOURCE_DIR + "/shaders/production.txt 2> errors.txt";
    Compiled c;
    c.exitCode = toolRun::shell(command);
    c.errors = readFile(dir / "errors.txt");
    c.wroteAnything = fs::exists(dir / "song.bin") || fs::exists(dir / "song.glsl");
    if(fs::exists(dir / "song.bin")) c.block = readFile(dir / "song.bin");
    if(fs::exists(dir / "song.glsl")) c.layout = readFile(dir / "song.glsl");
    for(const auto& entry : fs::directory_iterator(dir)) c.files.push_back(entry.path().filename().string());
    std::sort(c.files.begin(), c.files.end());
    fs::remove_all(dir);
    return c;
}

uint16_t word(const std::string& block, int i)
{
    return uint16_t(uint8_t(block[2 * i]) | uint8_t(block[2 * i + 1]) << 8);
}

// A valid song of the given counts: tracks alternate synthesizer and drum instruments, modules half a beat apart
// are spread over the tracks in order, notes over the patterns.
std::string songOfCounts(int tracks, int modules, int patterns, int notes, int drums)
{
    std::ostringstream s;
    for(int t = 0; t < tracks; ++t)
        s << "track " << t << " instrument " << (t % 2 ? 82 : 72) << " gain 1 release 0 slide 0\n";
    for(int d = 0; d < drums; ++d) s << "drumrelease " << d << " 0\n";
    for(int m = 0; m < modules; ++m)
    {
        const int track = m * tracks / modules;
        s << "module " << track << " " << m % patterns << " 0 " << m << "/2 " << m + 2 << "/2\n";
    }
    for(int p = 0; p < patterns; ++p)
    {
        s << "pattern " << p << "\n";
        const int count = notes / patterns + (p < notes % patterns ? 1 : 0);
        for(int n = 0; n < count; ++n) s << "note " << n << "/64 " << n + 1 << "/64 " << n % 20 << " 1\n";
    }
    return s.str();
}

TEST(Songc, DumpListsThePlayedNotesSoThatAChangedNoteIsAChangedLine)
{
    const fs::path dir = toolRun::scratchDirectory("songc-dump");
    const std::string fixture = readFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/sequencer_song.txt");
    const auto dump = [&](const std::string& song) {
        toolRun::writeFile(dir / "song.txt", song);
        const toolRun::Result result = toolRun::run(dir, std::string(VANTREL_SONGC) + " song.txt --production " +
                                                             VANTREL_SOURCE_DIR + "/shaders/production.txt --dump");
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        std::vector<std::string> lines;
        std::istringstream in(result.output);
        for(std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> before = dump(fixture);
    // pattern 0 plays at beats 2 and 10 on track 0: its second note, E4 (40), one line for each
    EXPECT_NE(std::find(before.begin(), before.end(),
                        "  0 3-4 beats 6.207-8.276 s pitch 40 velocity 0.75 pan 0 slide 0 line 33"),
              before.end());
    std::string changed = fixture;
    changed.replace(changed.find("note 1 2 E4 0.75"), 16, "note 1 2 F4 0.75");
    const std::vector<std::string> after = dump(changed);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::string> differing;
    for(size_t i = 0; i < before.size(); ++i)
        if(before[i] != after[i]) differing.push_back(after[i]);
    EXPECT_EQ(differing, (std::vector<std::string>{
                             "  0 3-4 beats 6.207-8.276 s pitch 41 velocity 0.75 pan 0 slide 0 line 33",
                             "  0 11-12 beats 22.759-24.828 s pitch 53 velocity 0.75 pan 0 slide 0 line 33"}));
    fs::remove_all(dir);
}

TEST(Songc, LayoutOfTheRealSongsCounts)
{
    const Compiled c = compile(songOfCounts(10, 83, 19, 1086, 26));
    ASSERT_EQ(c.exitCode, 0) << c.errors;
    EXPECT_EQ(c.layout.substr(0, c.layout.find("#define TRACKS")),
              "// Generated by vantrel-songc from song.txt; do not edit.\n"
              "#define NTRK 10\n#define NMOD 83\n#define NPTN 19\n#define NNOT 1086\n#define NDRM 26\n"
              "#define TRK_SEP_OFF 0\n#define TRK_SYN_OFF 11\n#define TRK_NORM_OFF 21\n"
              "#define TRK_REL_OFF 31\n#define TRK_SLIDE_OFF 41\n#define MOD_ON_OFF 51\n"
              "#define MOD_OFF_OFF 134\n#define MOD_PTN_OFF 217\n#define MOD_TRANSP_OFF 300\n"
              "#define PTN_SEP_OFF 383\n#define NOTE_ON_OFF 403\n#define NOTE_OFF_OFF 1489\n"
              "#define NOTE_PITCH_OFF 2575\n#define NOTE_PAN_OFF 3661\n#define NOTE_VEL_OFF 4747\n"
              "#define NOTE_SLIDE_OFF 5833\n#define DRUM_REL_OFF 6919\n"
              "#define DRUM_INDEX 82   // instrument number of a drum track\n"
              "#define MAX_DRUM 26   // highest drum number a song may play\n"
              "const float BPM = 29.; // the production's tempo, beats per minute\n");
    ASSERT_EQ(c.block.size(), 13924u);
    EXPECT_EQ(word(c.block, 10), 0x5530) << "trk_sep(NTRK) is NMOD, 83";
    EXPECT_EQ(word(c.block, 402), 0x643E) << "ptn_sep(NPTN) is NNOT, 1086";
    for(int i = 6945; i < 6962; ++i) EXPECT_EQ(word(c.block, i), 0) << "word " << i << " after the song data";
}

TEST(Songc, LayoutListsEachTracksInstrumentAndDrums)
{
    const std::string source = R"(track 0 instrument 72 gain 1 release 0.5 slide 0
track 1 instrument 82 gain 1 release 3 slide 0
drumrelease 0 0
drumrelease 1 0.25
drumrelease 2 0
drumrelease 3 0
drumrelease 4 0
drumrelease 5 0
drumrelease 6 3
module 0 0 0 0 8
module 1 1 0 0 1
module 1 1 0 1 2
pattern 0
note 0 2 C3 1
pattern 1
note 0 1/4 1 1
note 0 1/4 6 1
note 1/2 3/4 0 1
)";
    const Compiled c = compile(source);
    ASSERT_EQ(c.exitCode, 0) << c.errors;
    // The drum track's drums as bits: 0, 1 and 6; the synthesizer track plays none.
    EXPECT_EQ(c.layout.substr(c.layout.find("#define TRACKS")), "#define TRACKS TRACK(0, 72, 0) TRACK(1, 82, 67)\n");
}

TEST(Songc, BlockHoldsEachValueAsTheNearestBinary16)
{
    const std::string source = R"(# every array of a small song, with the forms of times and pitches
track 0 instrument 79 gain 0.28 release 1/3 slide 0.125   # comment after an entry
track 1 instrument 0 gain 1 release 3 slide 0
drumrelease 0 0
drumrelease 1 0.2

module 0 1 -12 8 16
module 0 0 0 16 20
module 1 0 0 24 25
pattern 0
note 0 1+7/8 F#2 0.75 pan -0.5 slide -60
pattern 1
note 15/8 2 Bb4 0.55
note 1.875 2.25 0 1 slide 10 pan 1
)";
    const Compiled c = compile(source);
    ASSERT_EQ(c.exitCode, 0) << c.errors;
    ASSERT_EQ(c.block.size(), 13924u);
    // NTRK 2, NMOD 3, NPTN 2, NNOT 3, NDRM 2: offsets 0, 3, 5, 7, 9, 11, 14, 17, 20, 23, 26, 29, 32, 35, 38, 41, 44
    const uint16_t want[] = {
        0x0000, 0x4000, 0x4200, // trk_sep: 0, 2, 3
        0x54F0, 0x0000,         // trk_syn: 79, 0
        0x347B, 0x3C00,         // trk_norm: 0.28 -> 0.280029296875, 1
        0x3555, 0x4200,         // trk_rel: 1/3, 3
        0x3000, 0x0000,         // trk_slide: 0.125, 0
        0x4800, 0x4C00, 0x4E00, // mod_on: 8, 16, 24
        0x4C00, 0x4D00, 0x4E40, // mod_off: 16, 20, 25
        0x3C00, 0x0000, 0x0000, // mod_ptn: 1, 0, 0
        0xCA00, 0x0000, 0x0000, // mod_transp: -12, 0, 0
        0x0000, 0x3C00, 0x4200, // ptn_sep: 0, 1, 3
        0x0000, 0x3F80, 0x3F80, // note_on: 0, 15/8, 1.875
        0x3F80, 0x4000, 0x4080, // note_off: 1+7/8, 2, 2.25
        0x4C80, 0x51C0, 0x0000, // note_pitch: F#2 = 18, Bb4 = 46, drum 0
        0xB800, 0x0000, 0x3C00, // note_pan: -0.5, 0, 1
        0x3A00, 0x3866, 0x3C00, // note_vel: 0.75, 0.55 -> 0.5498046875, 1
        0xD380, 0x0000, 0x4900, // note_slide: -60, 0, 10
        0x0000, 0x3266,         // drum_rel: 0, 0.2 -> 0.199951171875
        0x0000,                 // the zero word after the table
    };
    for(size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(word(c.block, int(i)), want[i]) << "word " << i << std::hex << ": 0x" << word(c.block, int(i));
    for(int i = int(std::size(want)); i < 6962; ++i) ASSERT_EQ(word(c.block, i), 0) << "word " << i;

    // CRLF line ends read as LF ones.
    std::string crlf;
    for(char ch : source) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const Compiled fromCrlf = compile(crlf);
    EXPECT_EQ(fromCrlf.exitCode, 0) << fromCrlf.errors;
    EXPECT_EQ(fromCrlf.block, c.block);
}

struct Rejection {
    std::string source;
    int line;
    std::string message;
};

// Each source is refused with exit 2, its first error on the expected line, and nothing written.
void expectRejections(const std::vector<Rejection>& rows)
{
    for(const Rejection& r : rows)
    {
        const Compiled c = compile(r.source);
        EXPECT_EQ(c.exitCode, 2) << r.message;
        EXPECT_EQ(c.errors.rfind("song.txt:" + std::to_string(r.line) + ": ", 0), 0u)
            << "expected line " << r.line << ", got: " << c.errors;
        EXPECT_NE(c.errors.find(r.message), std::string::npos) << "expected '" << r.message << "', got: " << c.errors;
        EXPECT_FALSE(c.wroteAnything) << r.message;
    }
}

TEST(Songc, RejectsSongsTheSequencerCannotPlay)
{
    const std::string tracks = "track 0 instrument 72 gain 1 release 0 slide 0\n"
                               "track 1 instrument 82 gain 1 release 0 slide 0\n"
                               "drumrelease 0 0\n";
    const std::string pattern = "pattern 0\nnote 0 1 0 1\n";
    expectRejections({
        // entries out of order: the error is on the line out of place, and names the other
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\nmodule 0 0 0 2 3\n" + pattern, 6,
         "module of track 1 on line 5, then of track 0 on line 6: the modules of track 0 are not consecutive"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\nmodule 0 0 0 2 3\nmodule 0 0 0 3 4\nmodule 1 0 0 1 2\n" +
             pattern,
         5, "module of track 1 on line 5, then of track 0 on line 6: the modules of track 0 are not consecutive"},
        {tracks + "module 1 0 0 0 1\nmodule 0 0 0 0 1\n" + pattern, 5,
         "module of track 1 on line 4, then of track 0 on line 5: tracks out of order"},
        {tracks + "module 0 0 0 4 5\nmodule 0 0 0 2 3\nmodule 1 0 0 0 1\n" + pattern, 5,
         "modules of track 0 not ordered by start: 4 on line 4, then 2 on line 5"},
        {tracks + "module 0 0 0 0 1\nmodule 0 0 0 40 41\nmodule 0 0 0 2 3\nmodule 0 0 0 3 4\nmodule 1 0 0 0 1\n" +
             pattern,
         5, "modules of track 0 not ordered by start: 40 on line 5, then 2 on line 6"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 0.5 1 0 1\nnote 0.25 1 0 1\n", 8,
         "notes of pattern 0 not ordered by start: 0.5 on line 7, then 0.25 on line 8"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 0 1 0 1\nnote 5 6 0 1\nnote 1 2 0 1\n" +
             "note 2 3 0 1\n",
         8, "notes of pattern 0 not ordered by start: 5 on line 8, then 1 on line 9"},
        // a track number out of range on its own line, not on the next module's, whose order it upsets
        {tracks + "module 5 0 0 0 1\nmodule 0 0 0 0 1\nmodule 1 0 0 0 1\n" + pattern, 4, "track 5 out of range 0..1"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\nmodule 50 0 0 1 2\nmodule 1 0 0 2 3\n" + pattern, 6,
         "track 50 out of range 0..1"},
        {"track 0 instrument 83 gain 1 release 0 slide 0\n", 1, "instrument 83 out of range"},
        {tracks + "module 0 0 0 0 1\nmodule 1 1 0 0 1\n" + pattern, 5, "pattern 1 out of range"},
        {tracks + "module 0 0 0 0 1\nmodule 2 0 0 1 2\n" + pattern, 5, "track 2 out of range"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 0.01 1 0 1\n", 7, "off the 1/64-beat grid"},
        {tracks + "module 0 0 0 1/128 1\n", 4, "off the 1/64-beat grid"},
        // times are checked as binary16 stores them: rounding must not move a note or close a module
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 1024 1024+1/64 0 1\n", 7,
         "note end 1024+1/64 is not exact in binary16 (it would be stored as 1024)"},
        {tracks + "module 0 0 0 4096 4096+1/64\nmodule 1 0 0 0 1\n" + pattern, 4,
         "module end 4096+1/64 is not exact in binary16"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 33+1/64 34 0 1\n", 7,
         "note start 33+1/64 is not exact in binary16 (it would be stored as 33)"},
        {tracks + "module 0 0 0 0 70000\n", 4, "module end 70000 does not fit binary16"},
        {"track 0 instrument 2049 gain 1 release 0 slide 0\n", 1, "instrument 2049 is not exact in binary16"},
        {tracks + "module 0 2049 0 0 1\n", 4, "pattern number 2049 is not exact in binary16"},
        {tracks + "module 0 0.5 0 0 1\n", 4, "pattern number must be a whole number"},
        {"track 0 instrument 72 gain 1 release 0\n", 1, "missing 'slide'"},
        {"track 0 instrument 72 gain 1,5 release 0 slide 0\n", 1, "gain must be a number"},
        {"track 0 instrument 72 gain 1e6 release 0 slide 0\n", 1, "gain must be a number"},
        {"track 0 instrument 72 gain 70000 release 0 slide 0\n", 1, "does not fit binary16"},
        {"track 1 instrument 72 gain 1 release 0 slide 0\n", 1, "track 1 out of order, expected 0"},
        {"tempo 120\n", 1, "unknown entry 'tempo'"},
        {"note 0 1 0 1\n", 1, "note outside a pattern"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 0 1 H2 1\n", 7, "pitch must be"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 0 1 0 1 pan 2\n", 7, "pan 2 outside -1..1"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 0 1 0 1.5\n", 7, "velocity 1.5 outside 0..1"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 0 1 0 1 pan 0 pan 0\n", 7, "unexpected 'pan'"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 1 1 0 1\n", 7, "not after its start"},
        {tracks + "module 0 0 0 2 2\n", 4, "not after its start"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\n", 6, "pattern without notes"},
        {tracks + "module 0 0 0 0 1\n" + pattern, 2, "track 1 has no module"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\npattern 0\nnote 0 1 2 1\n", 7,
         "drum 2 out of range 0..1 (pattern 0 plays on drum track 1, in the module of line 5)"},
        {tracks + "module 0 0 0 0 1\nmodule 1 0 0 0 1\n" + pattern +
             "track 2 instrument 0 gain 1 release 0 slide 0\n",
         8, "'track' entries must form one block"},
        {songOfCounts(1, 1, 1, 1158, 0) + "note 20 21 0 1\n", 1162,
         "the song needs 6966 words, the block holds 6960"},
        {songOfCounts(33, 33, 1, 1, 1), 33, "track 32: the synthesizer renders at most 32 tracks"},
        {"", 1, "the song has no track"},
        {"# no song yet\n\n", 2, "the song has no track"},
        {"\xEF\xBB\xBF" + tracks, 1, "byte-order mark"},
        {"# a song\r" + tracks, 1, "carriage return alone (CR-only line ends)"},
    });
    // the largest song that fits is accepted
    EXPECT_EQ(compile(songOfCounts(1, 1, 1, 1158, 0)).exitCode, 0);
}

// Notes and modules the synthesizer would not play as written: a frequency at or above half the 44100 Hz sample
// rate (it would sound folded back below it, or as silence once the phase loses all precision), a transposition
// on a drum track (drum numbers are played untransposed), and modules or notes past the end of the song (the demo
// ends at 157 s, beat 75.88, within the song's last beat, 76). What does play as written is kept: the edges of
// each limit, a negative gain (an inverted track), overlapping modules on one track (each sounds in full).
TEST(Songc, RejectsWhatTheSynthesizerWouldNotPlayAsWritten)
{
    // track 0 of instrument 0 (a sine) with a slide time, drum track 1; `synthModule` plays pattern 0, which
    // holds `note` alone, on track 0; `drumModule` plays pattern 1 on track 1
    const auto song = [](const std::string& synthModule, const std::string& note,
                         const std::string& drumModule = "module 1 1 0 0 1", const std::string& gain = "1") {
        return "track 0 instrument 0 gain " + gain + " release 0 slide 0.25\n" +
               "track 1 instrument 82 gain 1 release 0 slide 0\n" + "drumrelease 0 0\n" + synthModule + "\n" +
               drumModule + "\n" + "pattern 0\n" + note + "\n" + "pattern 1\nnote 0 1 0 1\n";
    };
    const std::string module = "module 0 0 0 0 4";
    expectRejections({
        {song(module, "note 0 1 A99 1"), 7, "pitch 1185 sounds at 1.74285e+31 Hz"},
        {song(module, "note 0 1 113 1"), 7,
         "pitch 113 sounds at 22348.4 Hz, not below half the sample rate, 22050 Hz (the highest pitch is 112)"},
        {song("module 0 0 -12 0 4", "note 0 1 140 1"), 7,
         "pitch 140 transposed by -12 in the module of line 4 sounds at 53153.8 Hz"},
        {song("module 0 0 1000 0 4", "note 0 1 C3 1"), 4,
         "transpose 1000 puts the note of line 7 (pitch 24) at pitch 1024, which sounds at 1.59383e+27 Hz, not "
         "below half the sample rate, 22050 Hz (the highest pitch is 112)"},
        {song("module 0 0 1 0 4", "note 0 1 112 1"), 4,
         "transpose 1 puts the note of line 7 (pitch 112) at pitch 113"},
        // a slide starts at 1 + .999 ln(2)/12 times its semitones times the note's frequency; far down that factor
        // is below -1, and the phase runs backwards as fast
        {song(module, "note 0 1 100 1 slide 24"), 7,
         "pitch 100 with its slide of 24 semitones sounds at up to 25153.7 Hz, not below half the sample rate"},
        {song(module, "note 0 1 100 1 slide -60"), 7, "slide of -60 semitones sounds at up to 25969.7 Hz"},
        {song(module, "note 0 1 C3 1", "module 1 1 1000 0 1"), 5,
         "transpose 1000 on drum track 1, which plays its drum numbers untransposed"},
        {song(module, "note 0 1 C3 1", "module 1 1 -1 0 1"), 5, "transpose -1 on drum track 1"},
        {song("module 0 0 0 76 77", "note 0 1 C3 1"), 4,
         "module starts at beat 76, not before the song ends at beat 75.88 (157 s): it is never heard"},
        {song("module 0 0 0 75+15/16 76", "note 0 1 C3 1"), 4, "module starts at beat 75.9375, not before"},
        {song("module 0 0 0 0 4000", "note 0 1 C3 1"), 4,
         "module ends at beat 4000, past 76, the end of the song's last beat (the song ends at 157 s)"},
        {song("module 0 0 0 72 76+1/16", "note 0 1 C3 1"), 4, "module ends at beat 76.0625, past 76"},
        {song("module 0 0 0 72 76", "note 3+57/64 4 C3 1"), 4,
         "the note of line 7 starts at beat 75.890625, not before the song ends at beat 75.88 (157 s): it is "
         "never heard"},
    });
    const std::string accepted[] = {
        song(module, "note 0 1 112 1"),                              // the highest pitch, 21094 Hz
        song("module 0 0 -12 0 4", "note 0 1 124 1"),                // played at 112
        song(module, "note 0 1 100 1 slide 12"),                     // 10547 Hz, its slide starting at 17850 Hz
        song(module, "note 0 1 C3 1", "module 1 1 0 0 1", "-5"),     // gain -5: the track inverted, five times louder
        song("module 0 0 0 0 4\nmodule 0 0 7 1 3", "note 0 3 C3 1"), // overlapping modules of one track
        song("module 0 0 0 75+7/8 76", "note 0 1 C3 1"),             // heard for 17 ms, then the song ends
        song("module 0 0 0 72 76", "note 3+56/64 4 C3 1"),
    };
    for(const std::string& source : accepted)
    {
        const Compiled c = compile(source);
        EXPECT_EQ(c.exitCode, 0) << source << c.errors;
    }
}

// Exit 2 for a bad argument or input, found before anything is written; 1 for a failure while writing, which
// leaves both outputs as they were.
TEST(Songc, ExitsWithTwoForBadInputAndOneForAFailedWrite)
{
    const std::string song = songOfCounts(1, 1, 1, 4, 0);
    // A file size limit of 2 blocks (1 or 2 KiB, by the shell): the layout include fits, the block does not.
    const std::string oldOutputs = "printf old > song.bin && printf old > song.glsl &&";
    struct Row {
        std::string arguments, setup;
        int exitCode;
        std::string message;
    };
    const Row rows[] = {
        {"", "", 2, "usage: vantrel-songc SONG --production PRODUCTION --out FILE.bin --layout FILE.glsl"},
        {"song.txt --out song.bin", "", 2, "usage:"},
        {"song.txt --layout song.glsl", "", 2, "usage:"},
        {"song.txt --out", "", 2, "usage:"},
        {"song.txt --out a --layout b --verbose", "", 2, "usage:"},
        {"missing.txt --out song.bin --layout song.glsl", "", 2, "cannot read missing.txt: No such file"},
        {". --out song.bin --layout song.glsl", "", 2, "cannot read .: Is a directory"},
        {"song.txt --out . --layout song.glsl", "", 2, ". is a directory"},
        {"song.txt --out song.bin --layout ./song.bin", "", 2, "--out and --layout name the same file"},
        {"song.txt --out song.bin --layout song.glsl", oldOutputs + " trap '' XFSZ && ulimit -f 2 &&", 1,
         "cannot write song.bin: File too large"},
        {"song.txt --out song.bin --layout song.glsl", oldOutputs + " ulimit -f 2 &&", 1, "File too large"},
    };
    for(const Row& r : rows)
    {
        const Compiled c = compile(song, r.arguments, r.setup);
        EXPECT_EQ(c.exitCode, r.exitCode) << r.arguments << ": " << c.errors;
        EXPECT_NE(c.errors.find(r.message), std::string::npos) << r.arguments << ": " << c.errors;
        const bool hadOutputs = !r.setup.empty();
        EXPECT_TRUE(c.block == (hadOutputs ? "old" : "")) << r.arguments << ": the block is left as it was";
        EXPECT_TRUE(c.layout == (hadOutputs ? "old" : "")) << r.arguments << ": the layout is left as it was";
        std::vector<std::string> files = {"errors.txt", "song.txt"};
        if(hadOutputs) files = {"errors.txt", "song.bin", "song.glsl", "song.txt"};
        EXPECT_EQ(c.files, files) << r.arguments << ": no temporary file is left";
    }
}

} // namespace
