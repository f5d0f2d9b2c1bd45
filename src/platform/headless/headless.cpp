// EGL surfaceless context on Mesa and the headless platform table.
#include "platform/headless/headless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/gl.h"
#include "core/platform.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

void* getProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// There is no window: finishing the GL work is all that presenting means here.
bool pumpMessages()
{
    glFinish();
    return true;
}

void* allocateZeroed(size_t bytes)
{
    return std::calloc(bytes, 1);
}

// No device and no frame loop: the renderer sets audioTime itself for every frame it draws, so there is no
// position to report.
void startAudio(const void*, uint32_t, uint32_t, int) {}
void pauseAudio() {}
void restartAudio() {}
uint32_t audioPosition() { return 0; }

void fail(const char* message)
{
    std::fprintf(stderr, "vantrel-render: %s\n", message);
    std::exit(1);
}

void quit()
{
    std::exit(0);
}

const Platform headlessPlatform = {
    .getProcAddress = getProcAddress,
    .pumpMessages = pumpMessages,
    .allocateZeroed = allocateZeroed,
    .startAudio = startAudio,
    .pauseAudio = pauseAudio,
    .restartAudio = restartAudio,
    .audioPosition = audioPosition,
    .fail = fail,
    .quit = quit,
};

} // namespace

std::string startHeadless(int width, int height)
{
    platform = &headlessPlatform;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if(!getPlatformDisplay) return "EGL has no eglGetPlatformDisplayEXT";
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if(display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return "no EGL display on Mesa's surfaceless platform";

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                       EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                                       EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    if(!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
        return "no EGL configuration with an RGBA8 pbuffer for desktop OpenGL";

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if(surface == EGL_NO_SURFACE) return "cannot create a pbuffer of " + std::to_string(width) + "x" +
                                         std::to_string(height);

    if(!eglBindAPI(EGL_OPENGL_API)) return "EGL cannot bind desktop OpenGL";
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if(context == EGL_NO_CONTEXT) return "cannot create a compatibility-profile OpenGL context";
    if(!eglMakeCurrent(display, surface, surface, context)) return "cannot make the OpenGL context current";
    return "";
}

void startHeadlessContext(int width, int height)
{
    const std::string problem = startHeadless(width, height);
    if(!problem.empty()) failf("no OpenGL context: %s", problem.c_str());
    fetchGlEntryPoints();
}

std::vector<uint8_t> readPicture(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4), rgb(size_t(width) * height * 3);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL delivers the bottom row first; picture files start at the top.
    for(int y = 0; y < height; ++y)
        for(int x = 0; x < width; ++x)
            std::memcpy(&rgb[(size_t(height - 1 - y) * width + x) * 3], &rgba[(size_t(y) * width + x) * 4], 3);
    return rgb;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb)
{
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}
