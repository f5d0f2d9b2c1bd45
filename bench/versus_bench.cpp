// This build against another build of the tree (the one before a change, say), in one run on this machine's
// OpenGL, the two measured in turn: the synthesizer's build with Mesa's shader cache off (compile, link and the
// driver's first draw of every program), the whole song at sound target side 512, the party build's song render
// (the renderer over the party build's minified shaders, run as a program of each build) and Graffiti at
// 1920x1080 at 25 s. The other build's synthesizer and Graffiti are its own expanded sources (BUILD/generated/
// expanded), drawn as that build drew them: the synthesizer as one program, one draw per block. CPU time counts
// every thread of the renderer; each row checks that the two builds make the same words or pixels.
// Usage: vantrel-bench-versus OTHER_BUILD [--rounds N] [--only build,song,party,graffiti]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/embedded.h"
#include "core/frame.h"
#include "core/gl.h"
#include "core/gl_objects.h"
#include "core/music.h"
#include "core/scenes.h"
#include "core/screen.h"
#include "core/settings.h"
#include "platform/headless/headless.h"

#include "bench_common.h"

namespace {

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "vantrel-bench-versus: %s\n", message.c_str());
    std::exit(1);
}

std::string readText(const std::string& path)
{
    return ::readText("vantrel-bench-versus", path);
}

// The cheaper of the rounds of each build: the machine is shared, and other work only ever adds time.
struct Row {
    explicit Row(const char* what) : what(what) {}
    const char* what;
    std::vector<Cost> ours, theirs;
    std::string check;
};

Cost best(const std::vector<Cost>& costs)
{
    Cost b = costs.front();
    for(const Cost& c : costs)
    {
        b.wall = std::min(b.wall, c.wall);
        b.cpu = std::min(b.cpu, c.cpu);
    }
    return b;
}

void printRow(const Row& row)
{
    const Cost ours = best(row.ours), theirs = best(row.theirs);
    std::printf("%-36s %8.2f %8.2f   %8.2f %8.2f   %6.3f %6.3f  %s\n", row.what, ours.wall, ours.cpu, theirs.wall,
                theirs.cpu, ours.wall / theirs.wall, ours.cpu / theirs.cpu, row.check.c_str());
}

// ---- the other build's programs, as it drew them ----

GLuint buildFrom(const std::string& text, const char* name)
{
    const ShaderSource source = {name, text.c_str(), int(text.size())};
    return buildSingleShaderProgram(source);
}

constexpr int side = 512, blockFrames = side * side;

// Blocks of the song drawn with one program and read back, converted, as that build's music render did: every
// block, or with `warmUp` one pixel.
void renderTheirSong(GLuint program, GLuint songTexture, GLuint framebuffer, std::vector<uint16_t>& words,
                     bool warmUp)
{
    const int blocks = warmUp ? 1 : blockCount;
    words.resize(size_t(blocks) * blockFrames * 2);
    drawSongInOnePass(program, songTexture, framebuffer, side, blocks, reinterpret_cast<unsigned char*>(words.data()),
                      warmUp);
    convertBlock(words.data(), words.size(), false);
}

// ---- the party builds: a renderer over their minified shaders, run as a program ----

struct Run {
    Cost cost;
    int status;
};

Run runProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for(const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double start = now();
    const pid_t child = fork();
    if(child < 0) fail("cannot start " + arguments[0]);
    if(child == 0)
    {
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {{now() - start, cpuSeconds(usage)}, WIFEXITED(status) ? WEXITSTATUS(status) : 128};
}

} // namespace

int main(int argc, char** argv)
{
    if(argc < 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr,
                     "usage: vantrel-bench-versus OTHER_BUILD [--rounds N] [--only build,song,party,graffiti]\n");
        return 2;
    }
    const std::string other = argv[1], ours = VANTREL_BINARY_DIR;
    int rounds = 2;
    std::string only = "build,song,party,graffiti";
    for(int i = 2; i < argc; ++i)
    {
        if(!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if(!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
        else
        {
            std::fprintf(stderr, "vantrel-bench-versus: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    auto wanted = [&](const char* row) { return only.find(row) != std::string::npos; };
    const std::string theirSynth = readText(other + "/generated/expanded/soundShader.frag");

    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1); // a build is timed as on a first start
    startMeasuring();
    std::printf("; the better of %d rounds\n", rounds);
    std::printf("%-36s %17s   %17s   %13s\n", "", "this build", "other build", "ratio");
    std::printf("%-36s %8s %8s   %8s %8s   %6s %6s\n", "seconds", "wall", "CPU", "wall", "CPU", "wall", "CPU");

    const GLuint songTexture = createTexture(GL_NEAREST, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, songDataWidth, songDataWidth, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 embedded::songData);
    GLuint theirFramebuffer, theirTarget, theirProgram = 0; // as many programs as rounds: none is freed
    createImageTarget(theirFramebuffer, theirTarget, side, side);
    std::vector<uint16_t> theirWords;

    // Each round builds both synthesizers anew and renders the whole song with each: this build makes the programs
    // of the tracks that cannot sound in the first block between blocks, which the song's row counts.
    if(wanted("build") || wanted("song"))
    {
        Row build("synthesizer build, shader cache off"), song("whole song, side 512"), both("build and song");
        std::vector<uint16_t> ourWords(size_t(blockCount) * blockFrames * 2);
        for(int round = 0; round < rounds; ++round)
        {
            build.ours.push_back(measureOnce([] { buildSoundProgram(); }));
            song.ours.push_back(measureOnce([&] {
                for(int k = 0, blocks = 1; k < blockCount; k += blocks)
                {
                    blocks = std::min({std::max(1, k), musicRunBlocks(), blockCount - k}); // as renderMusic
                    renderMusicBlocks(k, blocks, ourWords.data() + size_t(k) * blockFrames * 2);
                }
            }));
            build.theirs.push_back(measureOnce([&] {
                theirProgram = buildFrom(theirSynth, "other synthesizer");
                renderTheirSong(theirProgram, songTexture, theirFramebuffer, theirWords, true);
            }));
            song.theirs.push_back(measureOnce(
                [&] { renderTheirSong(theirProgram, songTexture, theirFramebuffer, theirWords, false); }));
            both.ours.push_back(
                {build.ours.back().wall + song.ours.back().wall, build.ours.back().cpu + song.ours.back().cpu});
            both.theirs.push_back({build.theirs.back().wall + song.theirs.back().wall,
                                   build.theirs.back().cpu + song.theirs.back().cpu});
        }
        song.check = ourWords == theirWords ? "same words" : "WORDS DIFFER";
        printRow(build);
        printRow(song);
        printRow(both);
    }

    if(wanted("party"))
    {
        // The renderer's music command over the party build's shaders, less the same renderer's start-up alone
        // (a loading picture of one pixel): what is left is the song's render.
        Row row("party build's song render"), whole("party build's renderer, music command");
        const std::string wav[2] = {"/tmp/vantrel-bench-versus-ours.wav", "/tmp/vantrel-bench-versus-theirs.wav"};
        const std::string png = "/tmp/vantrel-bench-versus.png";
        for(int round = 0; round < rounds; ++round)
            for(int build = 0; build < 2; ++build)
            {
                const std::string renderer = (build == 0 ? ours : other) + "/vantrel-render-minified";
                const Run music = runProgram({renderer, "music", "--side", "512", "--out", wav[build]});
                const Run start = runProgram(
                    {renderer, "loading", "--progress", "0", "--size", "1x1", "--fsaa", "1", "--out", png});
                if(music.status || start.status) fail(renderer + " failed");
                (build == 0 ? whole.ours : whole.theirs).push_back(music.cost);
                (build == 0 ? row.ours : row.theirs)
                    .push_back({music.cost.wall - start.cost.wall, music.cost.cpu - start.cost.cpu});
            }
        const bool same = readText(wav[0]) == readText(wav[1]);
        whole.check = same ? "same soundtrack" : "SOUNDTRACKS DIFFER";
        printRow(whole);
        printRow(row);
        for(const std::string& file : {wav[0], wav[1], png}) std::remove(file.c_str());
    }

    if(wanted("graffiti"))
    {
        // The scene program the frame loop picks at 25 s, against the other build's program for every time,
        // linked with that build's library units.
        const SceneDefinition& graffiti = sceneDefinition(graffitiScene);
        std::string theirText = readText(other + "/generated/expanded/graffitiShader.frag");
        const ShaderSource theirSource = {"other graffiti", theirText.c_str(), int(theirText.size())};
        const GLuint theirs = gl.createProgram();
        gl.attachShader(theirs, compileShader(theirSource));
        std::vector<std::string> unitTexts;
        for(int unit : graffiti.libraryUnits)
        {
            const std::string text =
                readText(other + "/generated/expanded/" + embedded::libraryUnits[unit].name + ".frag");
            const ShaderSource unitSource = {embedded::libraryUnits[unit].name, text.c_str(), int(text.size())};
            gl.attachShader(theirs, compileShader(unitSource));
        }
        linkAndUse(theirs, "other graffiti");
        const SceneProgram theirScene = {theirs, gl.getUniformLocation(theirs, "iTime"),
                                         gl.getUniformLocation(theirs, "iResolution")};
        const float time = 25;
        const SceneProgram& ourScene = sceneProgramAt(graffitiScene, time);
        glViewport(0, 0, settings.width, settings.height); // the music render leaves its own
        std::vector<unsigned char> pictures[2];
        for(int build = 0; build < 2; ++build)
        {
            drawScenePass(build == 0 ? ourScene : theirScene, time); // the driver's first-draw compile
            pictures[build].resize(size_t(settings.width) * settings.height * 4);
            glReadPixels(0, 0, settings.width, settings.height, GL_RGBA, GL_UNSIGNED_BYTE, pictures[build].data());
        }
        Row row("Graffiti at 25 s, 1920x1080, a frame");
        const int frames = 3;
        for(int round = 0; round < rounds; ++round)
        {
            Cost c = measureOnce([&] {
                for(int i = 0; i < frames; ++i) drawScenePass(ourScene, time);
            });
            row.ours.push_back({c.wall / frames, c.cpu / frames});
            c = measureOnce([&] {
                for(int i = 0; i < frames; ++i) drawScenePass(theirScene, time);
            });
            row.theirs.push_back({c.wall / frames, c.cpu / frames});
        }
        row.check = pictures[0] == pictures[1] ? "same pixels" : "PIXELS DIFFER";
        printRow(row);
    }
    return 0;
}
