// Start-up costs headless on this machine's OpenGL: the whole build sequence, and one loading screen.
// Usage: vantrel-bench-startup [--size WxH] [--fsaa N] [--repeat N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/build.h"
#include "core/screen.h"
#include "core/gl.h"
#include "core/settings.h"
#include "platform/headless/headless.h"

namespace {

// Reads the steady clock, so a change of the wall clock during a run cannot bend the result.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    int repeat = 20;
    // Options are taken as name and value pairs: with argc 4, i = 1 is read, and i = 3 stops the
    // loop, so a last name without a value is ignored. An unknown name is skipped along with its
    // value.
    for(int i = 1; i + 1 < argc; i += 2)
    {
        if(!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[i + 1], "%dx%d", &settings.width, &settings.height);
        else if(!std::strcmp(argv[i], "--fsaa"))
            settings.fsaa = std::atoi(argv[i + 1]);
        else if(!std::strcmp(argv[i], "--repeat"))
            repeat = std::atoi(argv[i + 1]);
    }
    // Comes after the options, which set the size, and before glGetString, which needs a current
    // context.
    startHeadlessContext(settings.width, settings.height);
    std::printf("renderer: %s, %dx%d, fsaa %d\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                settings.width, settings.height, settings.fsaa);

    auto start = std::chrono::steady_clock::now();
    buildEverything();
    // Waits for the GPU to finish the queued commands, so their time counts in the build.
    glFinish();
    std::printf("build sequence (25 loading screens included): %.3f s\n", secondsSince(start));

    showLoadingScreen(); // warm
    start = std::chrono::steady_clock::now();
    for(int i = 0; i < repeat; ++i) showLoadingScreen();
    // Total seconds to milliseconds per screen: 0.5 s over 20 screens prints 25.00 ms.
    std::printf("one loading screen: %.2f ms (mean of %d)\n", 1e3 * secondsSince(start) / repeat, repeat);
    return 0;
}
