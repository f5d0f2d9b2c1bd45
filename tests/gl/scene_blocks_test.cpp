// The Transparent Blocks scene: its pulse and brightness through vantrel-render (the scene alone, one post
// tap), and its tiles and blocks through a driver that evaluates the scene's distance at chosen floor points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gl/scene_picture.h"

namespace {

using namespace embedded;

struct PictureStatistics {
    double meanLevel;     // mean of all channels, 0 to 255
    double blackFraction; // share of pixels with every channel at most 1
};

// Renders the scene alone at a scene time; the rows of the time display at the top edge are left out.
PictureStatistics renderBlocks(const char* time)
{
    const std::string path = temporaryPath(std::string("blocks-") + time + ".png");
    EXPECT_EQ(runRender(std::string("frame --scene 2 --fsaa 1 --size 320x180 --time ") + time + " --out " + path), 0);
    const Picture picture = loadPng(path);
    double sum = 0;
    int pixels = 0, black = 0;
    for(int y = 0; y < picture.height * 9 / 10; ++y)
        for(int x = 0; x < picture.width; ++x)
        {
            const int r = picture.at(x, y, 0), g = picture.at(x, y, 1), b = picture.at(x, y, 2);
            sum += r + g + b;
            black += r <= 1 && g <= 1 && b <= 1;
            ++pixels;
        }
    if(pixels == 0) return {0, 0};
    return {sum / (3.0 * pixels), double(black) / pixels};
}

TEST(BlocksScene, PulsePeaksAtWholeMultiplesOfAQuarterBeatFromTheSceneStartWithoutAFade)
{
    // At a peak the colour is squared once more, which sends the dark floor to black; between peaks
    // (the middle third of each 15/29 s interval) the floor keeps its grey. Time 0 is a peak like any other,
    // drawn at full brightness: the scene has no fade.
    const struct {
        const char* time;
        bool peak;
    } cases[] = {{"0", true}, {"1.034483", true}, {"5.172414", true}, {"0.26", false}, {"5.43", false}};
    double startLevel = 0, laterPeakLevels = 0;
    int laterPeaks = 0;
    for(const auto& test : cases)
    {
        SCOPED_TRACE(std::string("at ") + test.time + " s");
        const PictureStatistics stats = renderBlocks(test.time);
        if(test.peak)
            EXPECT_GT(stats.blackFraction, 0.2);
        else
            EXPECT_LT(stats.blackFraction, 0.05);
        if(std::string(test.time) == "0")
            startLevel = stats.meanLevel;
        else if(test.peak)
            laterPeakLevels += stats.meanLevel, ++laterPeaks;
    }
    EXPECT_GT(startLevel, 0.7 * laterPeakLevels / laterPeaks) << "the first frame is as bright as later peaks";
}

// The link set of the scene's program, in the order the program attaches them.
std::vector<std::string> blocksUnits()
{
    std::vector<std::string> texts;
    for(const ShaderSource* unit : linkedUnits(blocksScene)) texts.push_back(unit->text);
    return texts;
}

constexpr int tileSide = 20, tiles = tileSide * tileSide;

// For each tile (m, n) of a 20 x 20 block of the pattern, m and n from -10 to 9: the scene evaluated at the
// world point above the tile's centre at the scene time, with the pulse at `pulse`. Returns per tile the
// material at height z (1 block, 2 floor), the distance there, and the tile index the scene found.
struct TileSample {
    float material, distance, indexX, indexY;
};
std::vector<TileSample> sampleTiles(float time, float pulse, float z)
{
    const std::string driver = R"(
uniform float pulseLevel, height;
void main()
{
    int i = int(gl_FragCoord.x);
    // tile centre in the pattern frame, back to the world: turned clockwise by pi/4, then unscrolled
    vec2 q = .1*(vec2(i%20-10, i/20-10)+.5);
    float cs = cos(.25*pi), sn = sin(.25*pi);
    vec2 p = mat2(cs, -sn, sn, cs)*q-vec2(0., iTime*(1.+.01*pulseLevel));
    pulse = pulseLevel;
    vec2 s;
    scene(vec3(p, height), s);
    gl_FragColor = vec4(s.y, s.x, ind);
})";
    const auto r = evaluate(withDriverMain(blocksShader.text, driver), blocksUnits(), tiles, {},
                            {{"iTime", {time}}, {"pulseLevel", {pulse}}, {"height", {z}}});
    std::vector<TileSample> samples;
    for(const Vec4& v : r) samples.push_back({v[0], v[1], v[2], v[3]});
    return samples;
}

// Just above the tile tops every marked tile's block is nearer than the floor.
std::vector<bool> markedTiles(float time)
{
    std::vector<bool> marked;
    const auto samples = sampleTiles(time, 0, 0.0005f);
    for(int i = 0; i < int(samples.size()); ++i)
    {
        const TileSample& s = samples[i];
        EXPECT_EQ(s.indexX, float(i % tileSide - 10) + 0.5f) << "tile " << i << " at " << time << " s";
        EXPECT_EQ(s.indexY, float(i / tileSide - 10) + 0.5f) << "tile " << i << " at " << time << " s";
        marked.push_back(s.material == 1);
    }
    return marked;
}

TEST(BlocksScene, TileMarksAreDrawnAnewOnlyAtWholeSeconds)
{
    // Each tile is followed as it scrolls (1 unit per second towards -y, on a grid turned by 45 degrees).
    const struct {
        float first, second;
        bool sameMarks;
    } cases[] = {{3.25f, 3.8f, true}, {4.f, 4.99f, true}, {3.99f, 4.f, false}, {3.5f, 12.5f, false}};
    for(const auto& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.first) + " s and " + std::to_string(test.second) + " s");
        const auto first = markedTiles(test.first), second = markedTiles(test.second);
        ASSERT_EQ(first.size(), size_t(tiles));
        ASSERT_EQ(second.size(), size_t(tiles));
        int markedFirst = 0, markedSecond = 0, agreeing = 0;
        for(int i = 0; i < tiles; ++i)
        {
            markedFirst += first[i];
            markedSecond += second[i];
            agreeing += first[i] == second[i];
        }
        // about three tiles in ten are marked
        EXPECT_NEAR(markedFirst, 0.3 * tiles, 0.08 * tiles);
        EXPECT_NEAR(markedSecond, 0.3 * tiles, 0.08 * tiles);
        if(test.sameMarks)
            EXPECT_EQ(agreeing, tiles);
        else
            EXPECT_LT(agreeing, 0.75 * tiles) << "independent draws agree on about 0.3^2 + 0.7^2 of the tiles";
    }
}

TEST(BlocksScene, BlocksDoubleTheirHeightOnThePulseAndStayBelowTheRayStart)
{
    // High above a tile centre the nearest surface is the block's top, if the tile has one.
    const float probe = 0.4f, time = 7.3f;
    const auto calm = sampleTiles(time, 0, probe), peak = sampleTiles(time, 1, probe);
    ASSERT_EQ(calm.size(), size_t(tiles));
    ASSERT_EQ(peak.size(), size_t(tiles));
    const float grown = 0.001f; // the block's outward growth, units
    float highestCalm = 0, highestPeak = 0;
    int blocks = 0;
    for(int i = 0; i < tiles; ++i)
    {
        if(calm[i].material != 1) continue;
        ++blocks;
        ASSERT_EQ(peak[i].material, 1) << "tile " << i;
        const float calmTop = probe - calm[i].distance, peakTop = probe - peak[i].distance;
        EXPECT_NEAR(peakTop - grown, 2 * (calmTop - grown), 1e-5) << "tile " << i;
        highestCalm = std::max(highestCalm, calmTop);
        highestPeak = std::max(highestPeak, peakTop);
    }
    EXPECT_GT(blocks, tiles / 5);
    // the tallest tiles (values near 1) reach 0.075 between pulses and 0.15, the ray start plane, at a peak
    EXPECT_GT(highestCalm, 0.07f);
    EXPECT_LE(highestCalm, 0.075f + grown);
    EXPECT_LE(highestPeak, 0.15f + grown);
}

} // namespace
