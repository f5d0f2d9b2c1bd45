// Draws a scene unit's own picture (its mainImage, before the post and overlay passes) headless into floats,
// linked with the library units the way its program is, so that a test can look at exact colours.
#pragma once

#include <algorithm>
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
inline ScenePicture renderScene(const ShaderSource& scene, const std::vector<const ShaderSource*>& units,
                                float time, int pictureWidth, int pictureHeight, int x0 = 0, int y0 = 0,
                                int width = -1, int height = -1)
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
        const std::vector<Vec4> part = evaluate(
            driver, texts, rows * picture.width, {},
            {{"iTime", {time}},
             {"iResolution", {float(pictureWidth), float(pictureHeight)}},
             {"iOrigin", {float(x0), float(y0 + row)}},
             {"iSpan", {float(picture.width)}}});
        if(part.empty()) return {};
        picture.pixels.insert(picture.pixels.end(), part.begin(), part.end());
    }
    return picture;
}
