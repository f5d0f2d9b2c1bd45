// EGL surfaceless context on Mesa and the headless platform table.
#include "platform/headless/headless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/media_files.h"
#include "common/output_file.h"
#include "core/gl.h"
#include "core/platform.h"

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
uint32_t audioPosition()
{
    return 0;
}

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

constexpr GLenum glRgb = 0x1907; // GL_RGB, which the core's GL subset has no use for

// The picture buffer: width x height RGB pixels and one more row to turn the picture over in.
uint8_t* picture;
int pictureWidth, pictureHeight;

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

    // clang-format off
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                       EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                                       EGL_NONE};
    // clang-format on
    EGLConfig config;
    EGLint configs = 0;
    if(!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
        return "no EGL configuration with an RGBA8 pbuffer for desktop OpenGL";

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if(surface == EGL_NO_SURFACE)
        return "cannot create a pbuffer of " + std::to_string(width) + "x" + std::to_string(height);

    if(!eglBindAPI(EGL_OPENGL_API)) return "EGL cannot bind desktop OpenGL";
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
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

void allocatePicture(int width, int height)
{
    const size_t bytes = size_t(width) * 3 * (size_t(height) + 1);
    picture = static_cast<uint8_t*>(std::malloc(bytes));
    if(!picture)
    {
        char message[128];
        std::snprintf(message, sizeof message, "Not enough memory for a %dx%d picture: %zu bytes are needed.", width,
                      height, bytes);
        fail(message);
    }
    pictureWidth = width;
    pictureHeight = height;
}

const uint8_t* readPicture()
{
    const size_t rowBytes = size_t(pictureWidth) * 3;
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pictureWidth, pictureHeight, glRgb, GL_UNSIGNED_BYTE, picture);
    // GL delivers the bottom row first; picture files start at the top.
    uint8_t* const spare = picture + rowBytes * pictureHeight;
    for(int top = 0, bottom = pictureHeight - 1; top < bottom; ++top, --bottom)
    {
        std::memcpy(spare, picture + rowBytes * top, rowBytes);
        std::memcpy(picture + rowBytes * top, picture + rowBytes * bottom, rowBytes);
        std::memcpy(picture + rowBytes * bottom, spare, rowBytes);
    }
    return picture;
}

std::string writePng(const std::string& path, OutputSet& outputs)
{
    // The whole picture is compressed in memory first; the file is made only then, so that running out of memory
    // while compressing leaves nothing behind.
    std::string png;
    if(!encodePng(picture, pictureWidth, pictureHeight, false, png))
        return "cannot write " + path + ": the picture could not be compressed";
    return outputs.add(path, png) ? "" : outputs.error();
}
