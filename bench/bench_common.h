// What the benches that time this build against another form of it share: the cost of work (wall time, and the
// CPU time of every thread of the renderer), reading a file, the start they measure from, and the song drawn by
// a synthesizer of one program.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/build.h"
#include "core/gl.h"
#include "core/screen.h"
#include "core/settings.h"
#include "platform/headless/headless.h"

struct Cost {
    double wall, cpu; // seconds
};

inline double cpuSeconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

inline double ownCpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

inline double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The cost of work finished on the GPU.
inline Cost measureOnce(const std::function<void()>& work)
{
    const double start = now(), cpuStart = ownCpuSeconds();
    work();
    glFinish();
    return {now() - start, ownCpuSeconds() - cpuStart};
}

// The bytes of a file; `tool` ends with exit code 1 when it cannot be read or is empty.
inline std::string readText(const char* tool, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if(!in || text.str().empty())
    {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path.c_str());
        std::exit(1);
    }
    return text.str();
}

// The start every row is measured from: a headless context at 1920x1080 without FSAA, and everything built. Then
// the first line of the table, the renderer and the load average, left open for the caller to end.
inline void startMeasuring()
{
    setvbuf(stdout, nullptr, _IOLBF, 0); // each row as soon as it is measured
    settings.width = 1920;
    settings.height = 1080;
    settings.fsaa = 1;
    startHeadlessContext(settings.width, settings.height);
    buildEverything();
    double load[3] = {0, 0, 0};
    std::ifstream("/proc/loadavg") >> load[0] >> load[1] >> load[2];
    std::printf("renderer: %s; load average %.2f %.2f %.2f", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                load[0], load[1], load[2]);
}

// The song drawn as a synthesizer of one program draws it (the general form, or the build before a change): one
// draw per block of side x side frames, each read back at 4 bytes a frame into `out`. With `warmUp`, one pixel of
// the first block only, which makes the driver compile the program for the draw.
inline void drawSongInOnePass(GLuint program, GLuint songTexture, GLuint framebuffer, int side, int blocks,
                              unsigned char* out, bool warmUp)
{
    const int blockFrames = side * side;
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.useProgram(program);
    glViewport(0, 0, warmUp ? 1 : side, warmUp ? 1 : side);
    auto set = [&](const char* name, float value) { gl.uniform1f(gl.getUniformLocation(program, name), value); };
    set("iVolume", 1);
    set("iSampleRate", 44100);
    set("iSequenceWidth", 59);
    gl.uniform1i(gl.getUniformLocation(program, "iTexSize"), side);
    gl.uniform1i(gl.getUniformLocation(program, "iSequence"), 0);
    gl.activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, songTexture);
    for(int k = 0; k < (warmUp ? 1 : blocks); ++k)
    {
        set("iBlockOffset", float(k * blockFrames));
        drawFullScreenQuad();
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, out + size_t(k) * blockFrames * 4);
    }
}
