// Runs GLSL as GLSL: a driver shader evaluates a function over a table of cases, one case per pixel of a
// float target, on Mesa llvmpipe through the headless backend. Also runs vantrel-render and reads pictures.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using Vec4 = std::array<float, 4>;

// An RGBA8 data texture bound on a texture unit while the driver runs (nearest filtering, repeat wrapping).
struct DataTexture {
    int unit;
    int width, height;
    const unsigned char* rgba;
};

// A uniform set before the draw: one value (float, or int when `integer`) or two (a vec2).
struct Uniform {
    std::string name;
    std::vector<float> values;
    bool integer = false;
};

// Makes the headless context current and fetches the core's GL entry points, once; the functions below call it.
void ensureContext();

// Links `driver` (a whole fragment shader with main; case number = int(gl_FragCoord.x)) with the given unit
// sources, draws `cases` pixels in one row of an RGBA32F target and returns what each pixel got.
// A compile or link failure fails the current test with the driver's log and returns an empty vector.
std::vector<Vec4> evaluate(const std::string& driver, const std::vector<std::string>& units, int cases,
                           const std::vector<DataTexture>& textures = {}, const std::vector<Uniform>& uniforms = {});

// Links the units (one of them with main) and draws the program over a width x height RGBA8 target once per
// entry of `draws`, with that entry's uniforms set first; returns each draw's bytes, bottom row first. A compile
// or link failure fails the current test and returns nothing.
std::vector<std::vector<uint8_t>> renderDraws(const std::vector<std::string>& units, int width, int height,
                                              const std::vector<DataTexture>& textures,
                                              const std::vector<std::vector<Uniform>>& draws);

// A unit that has its own main, with that main renamed so that `driverMain` (which defines main) can follow.
std::string withDriverMain(const std::string& unit, const std::string& driverMain);

// A picture read back from a PNG file: 8-bit RGB, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Channel ch (0 red, 1 green, 2 blue) of the pixel in column x, row y counted from the bottom (GL's order).
    int at(int x, int y, int ch) const { return rgb[(size_t(height - 1 - y) * width + x) * 3 + ch]; }
};
Picture loadPng(const std::string& path);

// Runs vantrel-render with the given arguments; returns its exit code. Output goes to the test's log.
int runRender(const std::string& arguments);

// A fresh path for an output file in the test's temporary directory.
std::string temporaryPath(const std::string& name);

// The file's bytes (empty when it cannot be read).
std::string readText(const std::string& path);

// A song source compiled by vantrel-songc with the tree's production, its files named after `name` in the test's
// temporary directory: the song-data block and the synthesizer's layout include.
struct SongFiles {
    std::vector<unsigned char> block;
    std::string layout;
};
SongFiles compileSongText(const std::string& source, const std::string& name);

// What a shell command writes on its standard output.
inline std::string commandOutput(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if(!pipe) return text;
    char buffer[4096];
    for(size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    return text;
}
