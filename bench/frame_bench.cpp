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
    Scene scene;
    float sceneTime; // seconds into the scene: away from its fades
};

template <typename Draw>
double millisecondsPerDraw(int repeat, Draw draw)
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
        if(!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[i + 1], "%dx%d", &settings.width, &settings.height);
        else if(!std::strcmp(argv[i], "--repeat"))
            repeat = std::atoi(argv[i + 1]);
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
    const Measured moments[] = {{graffitiScene, 30.f}, {blocksScene, 10.f}, {canyonScene, 8.f}, {cellsScene, 10.f}};
    std::printf("%-20s %5s %10s %10s %10s %10s\n", "scene", "fsaa", "scene ms", "post ms", "overlay ms", "frame ms");
    for(const Measured& m : moments)
    {
        // the demo time of that moment, for the post and overlay passes
        const float frameTime = float(sceneDefinition(m.scene).startSeconds + m.sceneTime);
        const SceneProgram& program = sceneProgramAt(m.scene, m.sceneTime);
        const double scene = millisecondsPerDraw(repeat, [&] { drawScenePass(program, m.sceneTime); });
        for(int taps : tapCounts)
        {
            settings.fsaa = taps;
            const double post = millisecondsPerDraw(repeat, [&] { drawPostPass(frameTime); });
            const double overlay = millisecondsPerDraw(repeat, [&] { drawOverlayPass(frameTime); });
            std::printf("%-20s %5d %10.1f %10.1f %10.1f %10.1f\n", sceneDefinition(m.scene).name, taps, scene, post,
                        overlay, scene + post + overlay);
        }
    }
    return 0;
}
