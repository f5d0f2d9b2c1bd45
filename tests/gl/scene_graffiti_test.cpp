// The Graffiti scene rendered by vantrel-render (Graffiti alone, one post tap so the scene shows unchanged) at
// the times its timeline fixes, compared by picture regions. Rows are chosen clear of the overlay's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "core/gl_objects.h"
#include "gl/glsl_harness.h"
#include "gl/scene_picture.h"

namespace {

constexpr int width = 320, height = 180; // pixels

Picture renderGraffiti(const char* time)
{
    const std::string path = temporaryPath(std::string("graffiti-") + time + ".png");
    EXPECT_EQ(runRender(std::string("frame --scene 1 --fsaa 1 --size ") + std::to_string(width) + "x" +
                        std::to_string(height) + " --time " + time + " --out " + path),
              0);
    return loadPng(path);
}

struct Rgb {
    int r, g, b;
};

// Calls visit for every pixel whose row centre lies between uv.y = lo and hi (screen units: the image
// height is 1 and the centre row is 0).
void forRows(const Picture& picture, double lo, double hi, const std::function<void(Rgb)>& visit)
{
    for(int y = 0; y < picture.height; ++y)
    {
        const double uvy = (y + 0.5) / picture.height - 0.5;
        if(uvy < lo || uvy > hi) continue;
        for(int x = 0; x < picture.width; ++x) visit({picture.at(x, y, 0), picture.at(x, y, 1), picture.at(x, y, 2)});
    }
}

// Pixels of thin bright lines across the rows of the near floor (the lower fifth of the picture): brighter by
// a clear step than the floor 3 pixels to either side.
int gridLinePixels(const Picture& picture)
{
    int count = 0;
    for(int y = 0; y < picture.height / 5; ++y)
        for(int x = 3; x + 3 < picture.width; ++x)
        {
            const int g = picture.at(x, y, 1);
            count += g >= picture.at(x - 3, y, 1) + 16 && g >= picture.at(x + 3, y, 1) + 16;
        }
    return count;
}

// Everything below the time display at the top edge.
constexpr double belowTimeDisplay = 0.4;
// The rows around the screen centre, on the letter band.
constexpr double bandRows = 0.08;

TEST(GraffitiScene, BlackAtTheStartAndFromTheEndOfTheFadeOut)
{
    // 60 s lies past the scene's usual end: shown alone it runs on, black
    for(const char* time : {"0", "49.655", "60"})
    {
        const Picture picture = renderGraffiti(time);
        ASSERT_EQ(picture.width, width);
        int brightest = 0;
        forRows(picture, -0.5, belowTimeDisplay, [&](Rgb p) { brightest = std::max({brightest, p.r, p.g, p.b}); });
        EXPECT_EQ(brightest, 0) << "at " << time << " s";
    }
}

TEST(GraffitiScene, FloorThenPaintedThenSolidLetters)
{
    enum Stage { bareFloor, painted, solid };
    const struct {
        const char* time;
        Stage stage;
    } cases[] = {
        {"12", bareFloor},                      // under the title cards, whose tint of grey stays grey
        {"17.5", bareFloor},                    // the painted letters are blending in but do not show yet
        {"19.5", painted},   {"21.5", painted}, // the solid letters are blending in but do not show yet
        {"23.5", solid},     {"40", solid},
    };
    for(const auto& test : cases)
    {
        SCOPED_TRACE(std::string("at ") + test.time + " s");
        const Picture picture = renderGraffiti(test.time);
        ASSERT_EQ(picture.width, width);

        int pixels = 0, grey = 0;
        forRows(picture, -0.5, belowTimeDisplay, [&](Rgb p) {
            ++pixels;
            grey += std::abs(p.r - p.g) <= 1 && std::abs(p.g - p.b) <= 1;
        });

        int bandPixels = 0, red = 0;
        double green = 0;
        forRows(picture, -bandRows, bandRows, [&](Rgb p) {
            ++bandPixels;
            red += p.r > p.b + 30;
            green += p.g;
        });
        green /= bandPixels;

        switch(test.stage)
        {
        case bareFloor:
            EXPECT_EQ(grey, pixels) << "only grey and white before the paint shows";
            EXPECT_GT(gridLinePixels(picture), 200) << "white grid lines";
            break;
        case painted:
            // the fill's green grows with the distance from the band's centre line, so it is red there
            EXPECT_GT(red, bandPixels / 2) << "painted band across the centre";
            EXPECT_LT(green, 10) << "no lit orange letters yet";
            break;
        case solid: EXPECT_GT(green, 40) << "lit orange letters across the centre"; break;
        }
    }
}

TEST(GraffitiScene, LettersArePureOrangeBetweenPulsesAndShiftColourOnThem)
{
    // Unsaturated letter pixels between pulses keep the channel ratios of the squared orange (0.99, 0.43, 0.15),
    // whatever the lighting; at a pulse peak (30/29 s + k 60/29 s) the colour mix moves them away.
    const double greenRatio = std::pow(0.43 / 0.99, 2), blueRatio = std::pow(0.15 / 0.99, 2);
    const struct {
        const char* time;
        bool pulse;
    } cases[] = {{"24.2", false}, {"25", false}, {"25.862", true}, {"30", true}};
    for(const auto& test : cases)
    {
        SCOPED_TRACE(std::string("at ") + test.time + " s");
        const Picture picture = renderGraffiti(test.time);
        ASSERT_EQ(picture.width, width);
        int candidates = 0, orange = 0;
        forRows(picture, -bandRows, bandRows, [&](Rgb p) {
            if(p.r < 80 || p.r > 250) return;
            ++candidates;
            orange +=
                std::fabs(double(p.g) / p.r - greenRatio) < 0.015 && std::fabs(double(p.b) / p.r - blueRatio) < 0.015;
        });
        ASSERT_GT(candidates, 500);
        if(test.pulse)
            EXPECT_LT(orange, 0.4 * candidates);
        else
            EXPECT_GT(orange, 0.5 * candidates);
    }
}

// The library units linked into the Graffiti program, for the scene's own picture drawn headless into floats.
const std::vector<const ShaderSource*> graffitiUnits = linkedUnits(graffitiScene);

// Inside a letter's slab the distance field is flat, so a ray that ends there has no gradient for a normal;
// such points still get a colour. Looked at before the final clamp, which would turn a NaN into a black speck.
TEST(GraffitiScene, EveryPixelOfTheSolidLettersGetsAColour)
{
    for(float time : {30.f, 43.f, 48.f})
    {
        const ScenePicture picture = renderUnclamped(embedded::graffitiShader, graffitiUnits, time, 320, 180);
        ASSERT_FALSE(picture.pixels.empty());
        EXPECT_EQ(undefinedPixels(picture), 0) << "at " << time << " s";
    }
}

// The letters' highlights lie far above 1 before the clamp; the fades still reach black.
TEST(GraffitiScene, FadesInAndOutAreRealFades)
{
    expectFade(embedded::graffitiShader, graffitiUnits, 0.f, 1.f);
    expectFade(embedded::graffitiShader, graffitiUnits, 49.655f, 48.655f);
}

// The march's first steps, taken against a lower bound on the scene's distance, change no pixel: the picture is
// the one of the march against the whole scene from the start, while the letters grow in and once they stand.
TEST(GraffitiScene, StepsAgainstTheBoundDrawTheWholeScenesPicture)
{
    std::string text = embedded::graffitiShader.text;
    const std::string boundSteps = "for(below = true; i < 150; ++i)";
    const size_t at = text.find(boundSteps);
    ASSERT_NE(at, std::string::npos) << "the march's steps against the bound are written differently now";
    text.replace(at, boundSteps.size(), "for(below = true; i < 0; ++i)");
    const ShaderSource wholeScene = {"graffiti without the bound", text.c_str(), int(text.size())};
    for(float time : {21.f, 25.f, 30.f, 43.f})
    {
        const ScenePicture got = renderScene(embedded::graffitiShader, graffitiUnits, time, 480, 270),
                           want = renderScene(wholeScene, graffitiUnits, time, 480, 270);
        ASSERT_EQ(got.pixels.size(), want.pixels.size());
        ASSERT_FALSE(got.pixels.empty());
        size_t differing = 0;
        for(size_t i = 0; i < got.pixels.size(); ++i) differing += got.pixels[i] != want.pixels[i];
        EXPECT_EQ(differing, 0u) << "pixels at " << time << " s";
    }
}

// The programs of the scene's early time ranges, which leave out the letter code that cannot show there, draw
// the picture of the program for every time at each time of their range.
TEST(GraffitiScene, EarlyRangeProgramsDrawTheWholeProgramsPicture)
{
    auto pictures = [](const char* definitions, const std::vector<double>& times) {
        std::string text = embedded::graffitiShader.text;
        text.insert(text.find('\n') + 1, definitions);
        std::vector<std::string> units = {text};
        for(const ShaderSource* unit : graffitiUnits) units.push_back(unit->text);
        std::vector<std::vector<Uniform>> draws;
        for(double t : times) draws.push_back({{"iTime", {float(t)}}, {"iResolution", {640, 360}}});
        return renderDraws(units, 640, 360, {}, draws);
    };
    const std::vector<std::vector<double>> times = {{0.5, 5, 10, 14.5, 14.99}, {15, 16, 17, 18, 18.99}};
    double start = 0;
    size_t range = 0;
    for(double end : sceneDefinition(graffitiScene).earlyRangeEnds)
    {
        ASSERT_LT(range, times.size());
        const auto got = pictures(TimeRangeDefinitions(start, end).text, times[range]),
                   want = pictures("", times[range]);
        ASSERT_EQ(got.size(), times[range].size());
        ASSERT_EQ(want.size(), times[range].size());
        for(size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == want[i]) << "at " << times[range][i] << " s, range up to " << end << " s";
        start = end;
        ++range;
    }
    EXPECT_EQ(range, times.size());
}

// A time range's definitions, and the driver's line numbers of a program made with them: those of the source.
TEST(TimeRangePrograms, DefinitionsKeepTheSourcesLineNumbers)
{
    const struct {
        double start, end;
        const char* text;
    } rows[] = {
        {0, 15, "#define TIME_RANGE_START 0.000\n#define TIME_RANGE_END 15.000\n#line 1\n"},
        {49.655, -1, "#define TIME_RANGE_START 49.655\n#line 1\n"}, // an open end is left to the shader
        {-1, 1e30, ""},
    };
    ensureContext();
    const char text[] = "#version 130\nout vec4 colour;\nvoid main()\n{\n    colour = vec4(undefinedName);\n}\n";
    const ShaderSource source = {"lines", text, int(sizeof text - 1)};
    for(const auto& row : rows)
    {
        const TimeRangeDefinitions definitions(row.start, row.end);
        EXPECT_STREQ(definitions.text, row.text);
        BuildProblem problem;
        EXPECT_EQ(compileShader(source, definitions.text, &problem), 0u);
        EXPECT_NE(std::string(problem.text).find("0:5("), std::string::npos) << row.text << problem.text;
    }
}

} // namespace
