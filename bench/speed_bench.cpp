// The programs this build runs against the readable forms they were made fast from, in one run on this machine's
// OpenGL: the whole soundtrack at sound target side 512, the overlay pass during the titles and after them, and
// scene passes at 1920x1080. Wall and CPU time of each (CPU time counts every thread of the renderer) and the
// ratios of this build to the reference. The reference forms are the tests' general forms (the synthesizer's one
// source without definitions, drawn in one pass per block; the overlay as the party build has it, with the font
// read from its texture) and, for the scenes, the scene's program for every time. Mesa's shader cache is off, so
// a build costs what it costs on a first start.
// Usage: vantrel-bench-speed [--repeat N] [--no-music]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/embedded.h"
#include "core/frame.h"
#include "core/gl.h"
#include "core/gl_objects.h"
#include "core/music.h"
#include "core/screen.h"
#include "core/settings.h"
#include "platform/headless/headless.h"

#include "bench_common.h"

namespace {

// The cost of one call of work, averaged over `repeat` calls after one that warms up.
Cost measure(int repeat, const std::function<void()>& work)
{
    work();
    glFinish();
    const double start = now(), cpuStart = ownCpuSeconds();
    for(int i = 0; i < repeat; ++i)
    {
        work();
        glFinish();
    }
    return {(now() - start) / repeat, (ownCpuSeconds() - cpuStart) / repeat};
}

// A file of the build tree.
std::string buildFile(const char* file)
{
    return readText("vantrel-bench-speed", std::string(VANTREL_BINARY_DIR) + "/" + file);
}

GLuint buildProgram(const std::string& text, const char* name)
{
    const ShaderSource source = {name, text.c_str(), int(text.size())};
    return buildSingleShaderProgram(source);
}

GLuint dataTexture(int side, const unsigned char* bytes)
{
    const GLuint texture = createTexture(GL_NEAREST, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return texture;
}

// Blocks of the song at side 512 drawn and read back, as the music render did with one program: every block, or
// with `warmUp` one pixel.
void renderSong(GLuint program, GLuint songTexture, GLuint framebuffer, std::vector<unsigned char>& samples,
                bool warmUp = false)
{
    constexpr int side = 512, blockFrames = side * side;
    const int blocks = warmUp ? 1 : int(44100.0 * settings.songLength / blockFrames + 1.0);
    samples.resize(size_t(blocks) * blockFrames * 4);
    drawSongInOnePass(program, songTexture, framebuffer, side, blocks, samples.data(), warmUp);
}

// The reference overlay reads the font block from the build's font texture on unit 1.
void drawReferenceOverlay(GLuint program, float frameTime)
{
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.useProgram(program);
    gl.uniform2f(gl.getUniformLocation(program, "iResolution"), float(settings.width), float(settings.height));
    gl.uniform1f(gl.getUniformLocation(program, "iTime"), frameTime);
    gl.uniform1f(gl.getUniformLocation(program, "iFontWidth"), 22);
    gl.uniform1i(gl.getUniformLocation(program, "iChannel0"), 0);
    gl.uniform1i(gl.getUniformLocation(program, "iFont"), 1);
    gl.activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, processedImage);
    gl.activeTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    drawFullScreenQuad();
    gl.activeTexture(GL_TEXTURE0);
}

void printRow(const char* what, Cost fast, Cost reference, double unit, const char* unitName)
{
    std::printf("%-34s %9.1f %9.1f   %9.1f %9.1f   %6.3f %6.3f  %s\n", what, fast.wall * unit, fast.cpu * unit,
                reference.wall * unit, reference.cpu * unit, fast.wall / reference.wall, fast.cpu / reference.cpu,
                unitName);
}

} // namespace

int main(int argc, char** argv)
{
    int repeat = 3;
    bool music = true;
    for(int i = 1; i < argc; ++i)
    {
        if(!std::strcmp(argv[i], "--repeat") && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if(!std::strcmp(argv[i], "--no-music"))
            music = false;
        else
        {
            std::fprintf(stderr, "usage: vantrel-bench-speed [--repeat N] [--no-music]\n");
            return 2;
        }
    }
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0); // a build is timed as on a first start
    startMeasuring();
    std::printf("\n");
    std::printf("%-34s %19s   %19s   %13s\n", "", "this build", "readable reference", "ratio");
    std::printf("%-34s %9s %9s   %9s %9s   %6s %6s\n", "", "wall", "CPU", "wall", "CPU", "wall", "CPU");

    if(music)
    {
        // The synthesizer as the music render draws it, track by track, against its general form on the same song
        // data: first built (compiled, linked and made ready for a draw; this build's programs of the tracks that
        // cannot sound in the first block are built when the render first needs them), then the whole song.
        const GLuint songTexture = dataTexture(59, embedded::songData);
        GLuint framebuffer, target, reference = 0;
        createImageTarget(framebuffer, target, 512, 512);
        std::vector<unsigned char> fastSamples(size_t(blockCount) * settings.blockFrames * 4), referenceSamples;
        const Cost fastBuild = measureOnce([&] { buildSoundProgram(); });
        const Cost referenceBuild = measureOnce([&] {
            reference = buildSingleShaderProgram(embedded::soundShader);
            renderSong(reference, songTexture, framebuffer, referenceSamples, true);
        });
        printRow("synthesizer build (s)", fastBuild, referenceBuild, 1, "");
        const Cost fastSong = measureOnce([&] {
            for(int k = 0; k < blockCount; ++k)
            {
                uint16_t* words =
                    reinterpret_cast<uint16_t*>(fastSamples.data()) + size_t(k) * settings.blockFrames * 2;
                renderMusicBlock(k, words);
                convertBlock(words, size_t(settings.blockFrames) * 2, false); // back to the synthesizer's words
            }
        });
        const Cost referenceSong =
            measureOnce([&] { renderSong(reference, songTexture, framebuffer, referenceSamples); });
        printRow("whole song, side 512 (s)", fastSong, referenceSong, 1,
                 fastSamples == referenceSamples ? "same words" : "WORDS DIFFER");
        glViewport(0, 0, settings.width, settings.height);
    }

    // The overlay over whatever the post pass left in processedImage; the frame loop's choice of program.
    const GLuint referenceOverlay =
        buildProgram(buildFile("generated/small-forms/expanded/overlayShader.frag"), "reference overlay");
    for(float time : {2.f, 10.f, 12.f, 33.f, 35.f, 60.f, 120.f})
    {
        char what[64];
        std::snprintf(what, sizeof what, "overlay at %g s (ms)", time);
        printRow(what, measure(repeat, [&] { drawOverlayPass(time); }),
                 measure(repeat, [&] { drawReferenceOverlay(referenceOverlay, time); }), 1e3, "");
    }

    // Scene passes: the program the frame loop picks against the scene's program for every time.
    const struct {
        Scene scene;
        float time; // scene seconds
    } moments[] = {{graffitiScene, 5}, {graffitiScene, 14}, {graffitiScene, 17}, {graffitiScene, 30},
                   {blocksScene, 10},  {canyonScene, 8},    {cellsScene, 10}};
    for(const auto& m : moments)
    {
        char what[64];
        std::snprintf(what, sizeof what, "%s at %g s (ms)", sceneDefinition(m.scene).name, m.time);
        printRow(what, measure(repeat, [&] { drawScenePass(sceneProgramAt(m.scene, m.time), m.time); }),
                 measure(repeat, [&] { drawScenePass(scenePrograms[m.scene - 1], m.time); }), 1e3, "");
    }
    return 0;
}
