// The studio window and its OpenGL context, asked for exactly as the Linux player asks for its own.
#include "studio/window.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "core/frame.h"
#include "core/gl.h"
#include "core/gl_objects.h"
#include "core/platform.h"
#include "core/settings.h"
#include "platform/linux/sdl_common.h"

namespace {

// createStudioWindow sets the first window and the context, which the functions below rely on;
// buildWindow stays null until createBuildContext.
SDL_Window *window, *buildWindow;
SDL_GLContext context;

// Room for the panel to the right of the picture, pixels, with the margin around it.
constexpr int panelWidth = 440, panelHeight = 640, panelMargin = 8;

typedef void(GLAPIENTRY* BlitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
BlitFramebuffer blitFramebuffer;
// Separate targets let a blit read from the picture while drawing stays on the window.
constexpr GLenum readFramebuffer = 0x8CA8, drawFramebuffer = 0x8CA9;
GLuint pictureImage;

[[noreturn]] void failWithSdlError(const std::string& what)
{
    failf("%s (%s)", what.c_str(), SDL_GetError());
}

} // namespace

// The order matters: the hint before SDL_Init, the context attributes before the window whose
// pixel format they choose, the window before its context.
void createStudioWindow(int width, int height)
{
    // Otherwise SDL catches SIGINT and SIGTERM and turns them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if(SDL_Init(SDL_INIT_VIDEO) != 0) failWithSdlError("The studio window cannot be opened");
    askForLegacyGlContext();
    window =
        SDL_CreateWindow("vantrel studio", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width + panelWidth,
                         std::max(height, panelHeight), SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if(!window) failWithSdlError("No double-buffered RGB OpenGL visual with depth and stencil is available");
    context = SDL_GL_CreateContext(window);
    if(!context) failWithSdlError("No compatibility-profile OpenGL context can be created for the studio window");
    SDL_GL_SetSwapInterval(1);
}

SDL_Window* studioWindow()
{
    return window;
}

// In a window of 1720 x 720 the shown panel gets x 1288, y 8, width 424 and height 704. Hidden, it
// has no width and starts at the right edge, which gives presentPicture the whole width.
PanelPlace panelPlace(bool shown)
{
    int width, height;
    SDL_GetWindowSize(window, &width, &height);
    if(!shown) return {float(width), 0, 0, float(height)};
    return {float(std::max(width - panelWidth + panelMargin, 0)), float(panelMargin),
            float(panelWidth - 2 * panelMargin), float(std::max(height - 2 * panelMargin, 1))};
}

// Needs the context current for the lookup, and has to run before presentPicture, which calls
// through the pointer set here.
void createPictureFramebuffer(int width, int height)
{
    blitFramebuffer = reinterpret_cast<BlitFramebuffer>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
    if(!blitFramebuffer)
        failf("The OpenGL context has no glBlitFramebuffer, which the studio draws its picture with");
    createImageTarget(pictureFramebuffer, pictureImage, width, height);
}

void presentPicture(bool panelShown, bool actualPixels)
{
    int windowWidth, windowHeight;
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    const int spaceWidth = std::max(int(panelPlace(panelShown).x) - (panelShown ? panelMargin : 0), 1);
    const int width = settings.width, height = settings.height;
    // This binds both reading and drawing to the window; the later bind of readFramebuffer changes
    // only the source.
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    // The blit covers only part of the window, so the rest is cleared of the frame before.
    glClear(GL_COLOR_BUFFER_BIT);
    if(actualPixels)
    {
        // The picture's upper left where it does not fit, at the lower left of the space.
        const int shownWidth = std::min(width, spaceWidth), shownHeight = std::min(height, windowHeight);
        gl.bindFramebuffer(readFramebuffer, pictureFramebuffer);
        // OpenGL counts rows from the bottom, so the top of the picture is its highest rows: 1080
        // rows in a window of 720 are read from 360 to 1080.
        blitFramebuffer(0, height - shownHeight, shownWidth, height, 0, 0, shownWidth, shownHeight,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    else
    {
        // The smaller ratio makes both sides fit. A 1920 x 1080 picture in a space of 1280 x 800
        // takes 1280 / 1920 and becomes 1280 x 720, with 80 rows left clear above it.
        const double scale = std::min(double(spaceWidth) / width, double(windowHeight) / height);
        const int shownWidth = std::max(int(width * scale + 0.5), 1),
                  shownHeight = std::max(int(height * scale + 0.5), 1);
        gl.bindFramebuffer(readFramebuffer, pictureFramebuffer);
        // At equal size GL_NEAREST copies the pixels unchanged; any scaling is smoothed.
        blitFramebuffer(0, 0, width, height, 0, 0, shownWidth, shownHeight, GL_COLOR_BUFFER_BIT,
                        shownWidth == width && shownHeight == height ? GL_NEAREST : GL_LINEAR);
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The viewport is set again because presentPicture leaves it at the window's size.
void bindPictureFramebuffer()
{
    gl.bindFramebuffer(GL_FRAMEBUFFER, pictureFramebuffer);
    glViewport(0, 0, settings.width, settings.height);
}

void* studioGlContext()
{
    return context;
}

void* studioProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

void* createBuildContext()
{
    // The window's attributes are still set: the hidden window gets the same pixel format.
    buildWindow = SDL_CreateWindow("vantrel studio build", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if(!buildWindow) return nullptr;
    // SDL shares with whatever context is current at creation, so the studio's must be current on
    // the calling thread.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext shared = SDL_GL_CreateContext(buildWindow); // current from here on
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Creating a context makes it current. Switching back keeps the studio's here and frees the
    // new one for the build thread, as a context can be current on only one thread at a time.
    SDL_GL_MakeCurrent(window, context);
    if(!shared) SDL_DestroyWindow(buildWindow);
    return shared;
}

// Call it on the build thread itself, with the non-null result of createBuildContext, since the
// current context belongs to the calling thread.
void makeBuildContextCurrent(void* shared)
{
    if(SDL_GL_MakeCurrent(buildWindow, shared) != 0)
        failWithSdlError("The build thread's OpenGL context cannot be made current");
}
