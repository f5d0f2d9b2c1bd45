// The loading picture and the post-process pass: through vantrel-render, and the post pass's tap grid and
// kaleidoscope measured by standing in for its texture reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/embedded.h"
#include "core/scenes.h"
#include "gl/glsl_harness.h"

namespace {

constexpr double width = 1920, height = 1080;

struct TapStatistics {
    double meanX, meanY; // mean tap position relative to the pixel, pixels
    double spread;       // mean squared distance of the taps from their mean, pixels^2
};

// Runs the real post shader at the given pixels with every texture read replaced by one that returns the
// tap's offset from the pixel, so that the pass's average is the taps' mean offset and mean squared offset.
std::vector<TapStatistics> postTaps(float fsaa, float time, const std::vector<std::array<double, 2>>& pixels)
{
    std::string post = embedded::postShader.text;
    post.insert(post.find('\n') + 1,
                "#define texture tapOffset\nvec4 tapOffset(sampler2D s, vec2 uv);\nvec2 tapOrigin;\n");
    std::string table = "const vec2 pixels[" + std::to_string(pixels.size()) + "] = vec2[](";
    for(size_t i = 0; i < pixels.size(); ++i)
        table += (i ? ", vec2(" : "vec2(") + std::to_string(pixels[i][0]) + ", " + std::to_string(pixels[i][1]) + ")";
    const std::string driver = table + R"();
vec4 tapOffset(sampler2D s, vec2 uv)
{
    vec2 d = uv*iResolution-tapOrigin;
    return vec4(d, dot(d, d), 1.);
}
void main()
{
    tapOrigin = pixels[int(gl_FragCoord.x)];
    vec4 average;
    mainImage(average, tapOrigin);
    gl_FragColor = average;
})";
    const auto r = evaluate(withDriverMain(post, driver), {}, int(pixels.size()), {},
                            {{"iFSAA", {fsaa}}, {"iTime", {time}}, {"iResolution", {float(width), float(height)}}});
    std::vector<TapStatistics> stats;
    for(const Vec4& v : r) stats.push_back({v[0], v[1], v[2] - v[0] * v[0] - v[1] * v[1]});
    return stats;
}

// Tap spacing outside the kaleidoscope windows, pixels per unit of the tap index.
double edgeSpacing(double x, double y)
{
    return (3 + 12 * 2 * std::fabs(y / height - 0.5)) * std::exp(-std::fabs(0.01 * std::hypot(x, y) / height - 0.5));
}

// Mean squared distance from the centre of a (b+1) x (b+1) grid spanning +-k/2 in each axis.
double gridSpread(int taps, double k)
{
    const int bound = int(std::lround(std::sqrt(taps))) - 1;
    double meanSquare = 0;
    for(int i = 0; i <= bound; ++i) meanSquare += std::pow(i - bound / 2.0, 2);
    meanSquare /= bound + 1;
    return 2 * meanSquare * std::pow(k / std::max(bound, 1), 2);
}

TEST(PostPass, OneTapSamplesThePixelItself)
{
    const auto stats = postTaps(1, 0, {{0.5, 0.5}, {960.5, 540.5}, {1919.5, 1079.5}});
    ASSERT_EQ(stats.size(), 3u);
    for(const TapStatistics& s : stats)
    {
        EXPECT_NEAR(s.meanX, 0, 1e-3);
        EXPECT_NEAR(s.meanY, 0, 1e-3);
        EXPECT_NEAR(s.spread, 0, 1e-3);
    }
}

TEST(PostPass, TapsSpreadWiderTowardsTheTopAndBottom)
{
    const std::vector<std::array<double, 2>> pixels = {{960.5, 540.5},
                                                       {960.5, 0.5},
                                                       {100.5, 1079.5},
                                                       {1800.5, 300.5}};
    for(int taps : {4, 25, 100})
    {
        const auto stats = postTaps(float(taps), 0, pixels);
        ASSERT_EQ(stats.size(), pixels.size());
        for(size_t i = 0; i < pixels.size(); ++i)
        {
            const double expected = gridSpread(taps, edgeSpacing(pixels[i][0], pixels[i][1]));
            EXPECT_NEAR(stats[i].spread, expected, 2e-3 * expected + 1e-3) << taps << " taps at pixel " << i;
            EXPECT_NEAR(stats[i].meanX, 0, 1e-3);
            EXPECT_NEAR(stats[i].meanY, 0, 1e-3);
        }
    }
    // Four taps sit at (+-k/2, +-k/2): about 1.8 pixels apart at the centre line, 9 at the top and bottom.
    EXPECT_NEAR(edgeSpacing(960.5, 540.5), 1.8, 0.05);
    EXPECT_NEAR(edgeSpacing(960.5, 0.5), 9.2, 0.2);
}

TEST(PostPass, KaleidoscopeWindowsFoldWithTheirWeightsAndNarrowTheTaps)
{
    const std::array<double, 2> pixel = {1500.5, 900.5};
    // Where a fully folded pixel samples: the angle about the centre cut into 14 mirrored sectors.
    const double a = width / height;
    const double ux = pixel[0] / height - 0.5 * a, uy = pixel[1] / height - 0.5;
    const double phi = std::fabs(std::fmod(std::atan2(uy, ux) + 2 * M_PI, M_PI / 7) - M_PI / 14);
    const double r = std::hypot(ux, uy);
    const double foldedX = (r * std::cos(phi) + 0.5 * a) * height, foldedY = (r * std::sin(phi) + 0.5) * height;

    struct Case {
        float time;
        double weight;
        bool inWindow;
    };
    // each of the production's windows: its edges, the middles of its blends, and between them; and before it
    std::vector<Case> cases;
    for(const KaleidoscopeWindow& w : kaleidoscopeWindows)
        for(const Case c : {Case{float(w.start - 1), 0, false}, Case{float(w.start), 0, false},
                            Case{float((w.start + w.fullStart) / 2), 0.5, true}, Case{float(w.fullStart), 1, true},
                            Case{float((w.fullStart + w.fullEnd) / 2), 1, true},
                            Case{float((w.fullEnd + w.end) / 2), 0.5, true}, Case{float(w.end), 0, false}})
            cases.push_back(c);
    for(const Case& c : cases)
    {
        const auto stats = postTaps(25, c.time, {pixel});
        ASSERT_EQ(stats.size(), 1u);
        // smoothstep weight at the half-second points is exactly 0.5
        EXPECT_NEAR(stats[0].meanX, c.weight * (foldedX - pixel[0]), 0.05) << "time " << c.time;
        EXPECT_NEAR(stats[0].meanY, c.weight * (foldedY - pixel[1]), 0.05) << "time " << c.time;
        const double k = c.inWindow ? 3.0 : edgeSpacing(pixel[0], pixel[1]);
        // folded taps lie hundreds of pixels away, which costs the float sums some precision
        EXPECT_NEAR(stats[0].spread, gridSpread(25, k), 0.05) << "time " << c.time;
    }
}

struct Rgb {
    int r, g, b;
};

Rgb pixelOf(const Picture& picture, int x, int y)
{
    return {picture.at(x, y, 0), picture.at(x, y, 1), picture.at(x, y, 2)};
}

TEST(LoadingScreen, TheBarGrowsFromTheTroughsLeftEndAndStopsShortAtTheEnd)
{
    // 960x540: centre (480, 270); the trough's segment reaches 240 pixels either side, radius 27.
    const std::string empty = temporaryPath("empty.png"), full = temporaryPath("full.png");
    ASSERT_EQ(runRender("loading --progress 0 --size 960x540 --out " + empty), 0);
    ASSERT_EQ(runRender("loading --progress 0.95 --size 960x540 --out " + full), 0);
    const Picture atStart = loadPng(empty), atEnd = loadPng(full);
    ASSERT_EQ(atStart.width, 960);
    ASSERT_EQ(atStart.height, 540);

    const int troughGrey = 92; // 0.3 doubled and squared
    const auto isBar = [](Rgb p) { return p.r > 200 && p.g < 120; };
    const auto isTrough = [&](Rgb p) { return std::abs(p.r - troughGrey) <= 3 && p.r == p.g && p.g == p.b; };

    EXPECT_TRUE(isBar(pixelOf(atStart, 240, 270))) << "a disc at the trough's left end";
    EXPECT_TRUE(isTrough(pixelOf(atStart, 280, 270)));
    EXPECT_TRUE(isTrough(pixelOf(atStart, 480, 270)));

    EXPECT_TRUE(isBar(pixelOf(atEnd, 240, 270)));
    EXPECT_TRUE(isBar(pixelOf(atEnd, 700, 270)));
    EXPECT_TRUE(isTrough(pixelOf(atEnd, 732, 270))) << "the bar never reaches the trough's end";

    // Away from the trough: a dark background (0.04) with brighter dots (0.36) every 5.4 pixels.
    int darkest = 255, brightest = 0;
    for(int y = 230; y < 240; ++y)
        for(int x = 100; x < 120; ++x)
            darkest = std::min(darkest, atStart.at(x, y, 1)), brightest = std::max(brightest, atStart.at(x, y, 1));
    EXPECT_LE(darkest, 16);
    EXPECT_GE(brightest, darkest + 15) << "the dots show through the softening";
    int outline = 0;
    for(int y = 294; y <= 300; ++y) outline = std::max(outline, atStart.at(480, y, 0));
    EXPECT_GE(outline, 180) << "a thin white outline along the trough's top edge";
}

TEST(LoadingScreen, NoneForFsaaShowsTheLoadingPictureUnsoftened)
{
    const std::string path = temporaryPath("sharp.png");
    ASSERT_EQ(runRender("loading --progress 0.5 --size 960x540 --fsaa 1 --out " + path), 0);
    const Picture picture = loadPng(path);
    ASSERT_EQ(picture.width, 960);

    // The loading shader alone at the same pixels of rows near the top, centre and bottom.
    for(int row : {2, 270, 300, 537})
    {
        const auto direct = evaluate(withDriverMain(embedded::loadingShader.text, R"(
void main()
{
    vec4 colour;
    mainImage(colour, vec2(gl_FragCoord.x, )" + std::to_string(row) + R"(.5));
    gl_FragColor = colour;
})"),
                                     {}, 960, {}, {{"iResolution", {960, 540}}, {"iProgress", {0.5f}}});
        ASSERT_EQ(direct.size(), 960u);
        for(int x = 0; x < 960; ++x)
            for(int ch = 0; ch < 3; ++ch)
                ASSERT_NEAR(picture.at(x, row, ch), std::lround(direct[x][ch] * 255), 1)
                    << "pixel " << x << ", " << row;
    }
}

TEST(Renderer, RejectsBadArgumentsWithExitCodeTwoAndWritesNothing)
{
    const std::string out = temporaryPath("never.png");
    const char* const bad[] = {
        "loading --progress 0.5 --out",  // missing value
        "loading --progress 1.5 --out ", // progress out of range
        "loading --progress -0.1 --out ",
        "loading --progress abc --out ",
        "loading --out ", // no progress
        "loading --progress 0.5 --size 0x10 --out ",
        "loading --progress 0.5 --size 8193x10 --out ",
        "loading --progress 0.5 --size 100 --out ",
        "loading --progress 0.5 --size 10x10x10 --out ",
        "loading --progress 0.5 --fsaa 8 --out ", // not a perfect square
        "loading --progress 0.5 --fsaa 121 --out ",
        "loading --progress 0.5 --fsaa 0 --out ",
        "loading --progress 0.5 --colour red --out ", // unknown option
        "paint --out ",                               // unknown command
    };
    for(const char* arguments : bad)
    {
        std::filesystem::remove(out);
        EXPECT_EQ(runRender(std::string(arguments) + out + " 2>/dev/null"), 2) << arguments;
        EXPECT_FALSE(std::filesystem::exists(out)) << arguments;
    }
    EXPECT_EQ(runRender("loading --progress 0.5 --out /nonexistent-dir/x.png 2>/dev/null"), 2);
    EXPECT_EQ(runRender("loading --progress 0.5 --out / 2>/dev/null"), 2);
}

} // namespace
