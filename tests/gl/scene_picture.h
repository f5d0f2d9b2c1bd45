// Draws a scene unit's own picture (its mainImage, before the post and overlay passes) headless into floats,
// linked with the library units the way its program is, so that a test can look at exact colours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/scenes.h"
#include "gl/glsl_harness.h"

// The library units a scene's program links, in the order the build attaches them.
inline std::vector<const ShaderSource*> linkedUnits(Scene scene)
{
    std::vector<const ShaderSource*> units;
    for(int unit : sceneDefinition(scene).libraryUnits) units.push_back(&embedded::libraryUnits[unit]);
    return units;
}

// A rectangle of a scene's picture: rows counted from the bottom, as gl_FragCoord counts them.
struct ScenePicture {
    int width = 0, height = 0;
    std::vector<Vec4> pixels;
    const Vec4& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The columns x0 .. x0+width-1 and rows y0 .. y0+height-1 of the picture that `scene` draws at `time` seconds
// into an image of pictureWidth x pictureHeight pixels (width and height -1: the whole picture).
inline ScenePicture renderScene(const ShaderSource& scene, const std::vector<const ShaderSource*>& units, float time,
                                int pictureWidth, int pictureHeight, int x0 = 0, int y0 = 0, int width = -1,
                                int height = -1)
{
    ScenePicture picture;
    picture.width = width < 0 ? pictureWidth : width;
    picture.height = height < 0 ? pictureHeight : height;
    const std::string driver = withDriverMain(scene.text, R"(
uniform vec2 iOrigin;   // pixel of the first case
uniform float iSpan;    // cases per row of the rectangle
void main()
{
    float i = floor(gl_FragCoord.x);
    mainImage(gl_FragColor, iOrigin+vec2(mod(i, iSpan), floor(i/iSpan))+.5);
})");
    std::vector<std::string> texts;
    for(const ShaderSource* unit : units) texts.push_back(unit->text);

    // a float target of one row holds at most 16384 cases (the widest texture that llvmpipe makes)
    const int rowsPerDraw = std::max(1, 16384 / picture.width);
    for(int row = 0; row < picture.height; row += rowsPerDraw)
    {
        const int rows = std::min(rowsPerDraw, picture.height - row);
        const std::vector<Vec4> part = evaluate(driver, texts, rows * picture.width, {},
                                                {{"iTime", {time}},
                                                 {"iResolution", {float(pictureWidth), float(pictureHeight)}},
                                                 {"iOrigin", {float(x0), float(y0 + row)}},
                                                 {"iSpan", {float(picture.width)}}});
        if(part.empty()) return {};
        picture.pixels.insert(picture.pixels.end(), part.begin(), part.end());
    }
    return picture;
}

// The picture of `scene` with its final clamp taken out, so that colours come out as computed: the clamp would
// turn a NaN into black. Empty (and a failure) when the clamp is written differently.
inline ScenePicture renderUnclamped(const ShaderSource& scene, const std::vector<const ShaderSource*>& units,
                                    float time, int pictureWidth, int pictureHeight)
{
    std::string text = scene.text;
    const std::string clamp = "clamp(col, 0., 1.)";
    const size_t at = text.rfind(clamp);
    if(at == std::string::npos)
    {
        ADD_FAILURE() << scene.name << ": the final clamp is written differently now";
        return {};
    }
    text.replace(at, clamp.size(), "col");
    const ShaderSource unclamped = {scene.name, text.c_str(), int(text.size())};
    return renderScene(unclamped, units, time, pictureWidth, pictureHeight);
}

// Pixels whose colour is not a number (a NaN or an infinity in any channel).
inline int undefinedPixels(const ScenePicture& picture)
{
    return int(std::count_if(picture.pixels.begin(), picture.pixels.end(),
                             [](const Vec4& p) { return !std::isfinite(p[0] + p[1] + p[2]); }));
}

// Mean of the colour channels over the picture.
inline double meanLevel(const ScenePicture& picture)
{
    double sum = 0;
    for(const Vec4& p : picture.pixels) sum += p[0] + p[1] + p[2];
    return picture.pixels.empty() ? 0 : sum / (3.0 * picture.pixels.size());
}

// A fade of one second between the times `black` (where the picture has gone) and `full` (where it is whole) is
// a real one: the mean level grows strictly from the black end to the full end, and nothing is brighter than the
// share of the colour that the fade lets through, u^2 (3 - 2u) at the part u of the way from black.
inline void expectFade(const ShaderSource& scene, const std::vector<const ShaderSource*>& units, float black,
                       float full)
{
    double lastLevel = -1;
    for(float way : {0.05f, 0.25f, 0.5f, 0.75f, 1.f})
    {
        const float time = black + way * (full - black);
        const ScenePicture picture = renderScene(scene, units, time, 160, 90);
        ASSERT_FALSE(picture.pixels.empty());
        const double level = meanLevel(picture), share = way * way * (3 - 2 * way);
        float brightest = 0;
        for(const Vec4& p : picture.pixels) brightest = std::max({brightest, p[0], p[1], p[2]});
        EXPECT_GT(level, lastLevel) << scene.name << " at " << time << " s is no nearer to the whole picture";
        EXPECT_LE(brightest, share + 1e-4) << scene.name << " at " << time << " s";
        lastLevel = level;
    }
}
