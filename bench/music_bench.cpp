// The music render headless on this machine's OpenGL, for one sound target side: the whole render, and how
// much of it is the host's work per block (read-back, conversion, loading screen) rather than the synthesizer.
// Usage: vantrel-bench-music [--side S]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/build.h"
#include "core/screen.h"
#include "core/gl.h"
#include "core/music.h"
#include "core/settings.h"
#include "platform/headless/headless.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    int side = 512;
    for(int i = 1; i + 1 < argc; i += 2)
        if(!std::strcmp(argv[i], "--side")) side = std::atoi(argv[i + 1]);
    const int selection = soundBufferSelection(side);
    if(selection == noSelection)
    {
        std::fprintf(stderr, "vantrel-bench-music: --side must be 128, 256, 512 or 1024\n");
        return 2;
    }
    chooseFromList(soundBufferList, selection);
    startHeadlessContext(settings.width, settings.height);
    buildEverything();

    auto start = std::chrono::steady_clock::now();
    renderMusic();
    const double whole = secondsSince(start);

    // The host's share: the same read-backs, conversions and loading screens without the synthesizer's draws.
    start = std::chrono::steady_clock::now();
    for(int k = 0; k < blockCount; ++k)
    {
        gl.bindFramebuffer(GL_FRAMEBUFFER, soundFramebuffer);
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, sampleBuffer);
        convertBlock(sampleBuffer, size_t(settings.blockFrames) * 2, false);
        showLoadingScreen();
    }
    const double host = secondsSince(start);
    std::printf("side %4d: %3d blocks, whole render %7.2f s, host %6.2f s (%4.1f%%), synthesizer %7.2f s\n", side,
                blockCount, whole, host, 100 * host / whole, whole - host);
    return 0;
}
