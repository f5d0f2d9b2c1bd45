// The studio's stems of the song the build compiled, taken from the music render on llvmpipe: mixed at every
// track's default they give the render's words, and with tracks muted or soloed the words of the song whose other
// tracks have gain 0, to the rounding of a sum taken apart and added again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>

#include "core/gl_objects.h"
#include "core/music.h"
#include "core/settings.h"
#include "gl/glsl_harness.h"
#include "studio/stems.h"

namespace {

// The build's song with the gains of `silenced` tracks at 0, compiled: its song-data block.
std::vector<unsigned char> songWithout(const std::vector<int>& silenced)
{
    std::string song = readText(std::string(VANTREL_SOURCE_DIR) + "/shaders/sound/song.txt");
    for(int t : silenced)
    {
        const std::regex line("\\ntrack " + std::to_string(t) + " instrument \\d+ gain [0-9.]+");
        std::smatch found;
        if(!std::regex_search(song, found, line)) ADD_FAILURE() << "song.txt has no track " << t;
        if(found.empty()) continue;
        const std::string text = found.str();
        song.replace(size_t(found.position()), text.size(), text.substr(0, text.rfind(' ') + 1) + "0");
    }
    return compileSongText(song, "stems_song").block;
}

// The build's synthesizer drawn track by track at side 256 (the studio's blocks of 1.5 s), for song data `block`.
void prepareRender(const std::vector<unsigned char>& block)
{
    ensureContext();
    static const std::string synth =
        readText(std::string(VANTREL_BINARY_DIR) + "/generated/expanded/soundShader.frag");
    static bool prepared = false;
    if(!prepared)
    {
        prepareMusicRender();
        settings.soundTargetSide = 256;
        settings.blockFrames = 256 * 256;
        createSoundTargets();
        BuildProblem problem;
        ASSERT_TRUE(buildSoundProgram({"synth.frag", synth.c_str(), int(synth.size())}, &problem)) << problem.text;
        prepared = true;
    }
    uploadSongData(block.data());
}

// Blocks 69 and 70 at side 256, 104 to 107 s: the climax, where six tracks sound and the kick ducks the others.
const int firstBlock = 69, blocks = 2;
constexpr size_t blockWords = 256 * 256 * 2;

std::vector<int16_t> wordsOf(const std::vector<unsigned char>& song)
{
    prepareRender(song);
    std::vector<int16_t> words(blockWords * blocks);
    for(int k = 0; k < blocks; ++k)
        renderMusicBlock(firstBlock + k, reinterpret_cast<uint16_t*>(words.data() + blockWords * size_t(k)));
    return words;
}

// The largest difference of two soundtracks' words, and how many differ.
struct Difference {
    int largest = 0, count = 0;
};
Difference differenceOf(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    Difference d;
    for(size_t i = 0; i < a.size(); ++i)
    {
        const int by = std::abs(int(a[i]) - int(b[i]));
        d.largest = std::max(d.largest, by);
        d.count += by != 0;
    }
    return d;
}

} // namespace

TEST(Stems, MixedAtTheirGainsTheyGiveTheSongWithTheOtherTracksSilent)
{
    const std::string songBin = readText(std::string(VANTREL_BINARY_DIR) + "/generated/song.bin");
    const std::vector<unsigned char> song(songBin.begin(), songBin.end());
    prepareRender(song);
    std::vector<StemBlock> stems;
    std::vector<int16_t> words(blockWords * blocks);
    for(int k = 0; k < blocks; ++k)
        stems.push_back(renderStemBlock(firstBlock + k, reinterpret_cast<uint16_t*>(words.data() + blockWords * k)));
    EXPECT_EQ(words, wordsOf(song)) << "taking the stems changed the render's words";
    ASSERT_EQ(stems[0].tracks.size(), 10u);
    EXPECT_FALSE(stems[0].sidechain.empty()) << "no ducking where the kick ducks";
    EXPECT_TRUE(stems[0].tracks[2].empty()) << "the strings, silent here, have a stem";
    EXPECT_FALSE(stems[0].tracks[6].empty()) << "the bass of the second half has no stem";

    struct Case {
        const char* what;
        std::vector<TrackMix> mixes; // by track, the rest at their defaults
        std::vector<int> silent;     // the tracks whose gain is 0 in the song compared with
    };
    const TrackMix muted{true, false, 1.0f}, soloed{false, true, 1.0f}, mutedSoloed{true, true, 1.0f};
    const std::vector<Case> cases = {
        {"every track at its default", {}, {}},
        {"the pads muted", {{}, {}, {}, {}, {}, {}, {}, muted}, {7}},
        {"the drums muted", {{}, {}, {}, {}, {}, {}, {}, {}, muted, muted}, {8, 9}},
        {"the second bass and the snares soloed",
         {{}, {}, {}, {}, {}, {}, soloed, {}, soloed},
         {0, 1, 2, 3, 4, 5, 7, 9}},
        {"a muted solo", {{}, {}, {}, {}, {}, {}, soloed, mutedSoloed}, {0, 1, 2, 3, 4, 5, 7, 8, 9}},
    };
    for(const Case& c : cases)
    {
        std::vector<TrackMix> mixes = c.mixes;
        mixes.resize(10);
        const TrackGains gains = gainsOf(mixes);
        EXPECT_EQ(gains.asWritten(), c.silent.empty()) << c.what;
        std::vector<int16_t> mixed(words.size());
        for(int k = 0; k < blocks; ++k)
            for(int i = 0; i < 256 * 256; ++i) mixStemFrame(stems[k], i, gains, &mixed[blockWords * k + 2 * i]);
        const std::vector<int16_t> want = c.silent.empty() ? words : wordsOf(songWithout(c.silent));
        const Difference d = differenceOf(mixed, want);
        // The driver's atan and the C library's differ in the last bits: about one word in 50 is 1 off here.
        EXPECT_LE(d.largest, 2) << c.what;
        EXPECT_LT(d.count, int(want.size() / 10)) << c.what << ": " << d.count << " words differ";
        EXPECT_TRUE(c.silent.empty() || differenceOf(mixed, words).largest > 1000)
            << c.what << ": hardly apart from the song as written";
    }
    settings = PlayerSettings{};
}

TEST(Stems, AGainScalesATrackInTheMix)
{
    // A track's stem at gain 2 is heard as two of it: the mix of the pads at 2 is the mix of the pads counted twice.
    StemBlock block;
    block.tracks = {{0.25f, -0.5f}, {0.1f, 0.1f}};
    block.drums = {false, true};
    block.sidechain = {0.5f};
    std::vector<TrackMix> mixes(2);
    mixes[0].gain = 2.0f;
    int16_t words[2];
    mixStemFrame(block, 0, gainsOf(mixes), words);
    // s_atan(0.5 * 2 * 0.25 + 0.1) and s_atan(0.5 * 2 * -0.5 + 0.1), encoded.
    for(int channel = 0; channel < 2; ++channel)
    {
        const double a = channel == 0 ? 0.35 : -0.4, y = 2.0 / M_PI * std::atan(a);
        EXPECT_EQ(words[channel], int(std::floor((0.5 + 0.5 * y) * 65535.0)) - 32768) << channel;
    }
}
