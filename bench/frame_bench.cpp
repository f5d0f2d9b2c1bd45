// Frame costs headless on this machine's OpenGL: each scene's pass, the post pass and the overlay pass of one
// frame, timed apart (each draw finished before the clock stops), for one image size and several tap counts.
// Usage: vantrel-bench-frame [--size WxH] [--fsaa N[,N...]] [--repeat N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/frame.h"
#include "core/gl.h"
#include "core/settings.h"
#include "platform/headless/headless.h"

namespace {

struct Measured {
    const char* name;
    const SceneProgram* program;
    float sceneTime;   // seconds into the scene: away from its fades
    float frameTime;   // the demo time of that moment, for the post and overlay passes
};

template <typename Draw> double millisecondsPerDraw(int repeat, Draw draw)
{
    draw(); // warm: the first draw of a program may still compile on the driver
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for(int i = 0; i < repeat; ++i)
    {
        draw();
        glFinish();
    }
    return 1e3 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeat;
}

} // namespace

int main(int argc, char** argv)
{
    int repeat = 3;
    std::vector<int> tapCounts = {1, 25};
    for(int i = 1; i + 1 < argc; i += 2)
    {
        if(!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &settings.width, &settings.height);
        else if(!std::strcmp(argv[i], "--repeat")) repeat = std::atoi(argv[i + 1]);
        else if(!std::strcmp(argv[i], "--fsaa"))
        {
            tapCounts.clear();
            for(const char* p = argv[i + 1]; *p; ++p)
                if(p == argv[i + 1] || p[-1] == ',') tapCounts.push_back(std::atoi(p));
        }
    }
    if(repeat < 1) repeat = 1;
    startHeadlessContext(settings.width, settings.height);
    buildEverything();
    std::printf("renderer: %s, %dx%d, mean of %d draws after one warm-up\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), settings.width, settings.height, repeat);

    // a moment in the middle of each scene, outside the post pass's kaleidoscope windows
    const Measured scenes[] = {{"Graffiti", &graffitiProgram, 30.f, 30.f},
                               {"Transparent Blocks", &blocksProgram, 10.f, 59.655f},
                               {"Voronoi Canyon", &canyonProgram, 8.f, 90.76f},
                               {"Blood Cells", &cellsProgram, 10.f, 109.31f}};
    std::printf("%-20s %5s %10s %10s %10s %10s\n", "scene", "fsaa", "scene ms", "post ms", "overlay ms", "frame ms");
    for(const Measured& m : scenes)
    {
        const double scene = millisecondsPerDraw(repeat, [&] { drawScenePass(*m.program, m.sceneTime); });
        for(int taps : tapCounts)
        {
            settings.fsaa = taps;
            const double post = millisecondsPerDraw(repeat, [&] { drawPostPass(m.frameTime); });
            const double overlay = millisecondsPerDraw(repeat, [&] { drawOverlayPass(m.frameTime); });
            std::printf("%-20s %5d %10.1f %10.1f %10.1f %10.1f\n", m.name, taps, scene, post, overlay,
                        scene + post + overlay);
        }
    }
    return 0;
}
