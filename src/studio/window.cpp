// The studio window and its OpenGL context, asked for exactly as the Linux player asks for its own.
#include "studio/window.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "core/platform.h"
#include "platform/linux/sdl_common.h"

namespace {

SDL_Window *window, *buildWindow;
SDL_GLContext context;

// Room for the panel to the right of the picture, pixels.
constexpr int panelWidth = 440, panelHeight = 640;

[[noreturn]] void failWithSdlError(const std::string& what)
{
    failf("%s (%s)", what.c_str(), SDL_GetError());
}

} // namespace

void createStudioWindow(int width, int height)
{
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
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext shared = SDL_GL_CreateContext(buildWindow); // current from here on
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_MakeCurrent(window, context);
    if(!shared) SDL_DestroyWindow(buildWindow);
    return shared;
}

void makeBuildContextCurrent(void* shared)
{
    if(SDL_GL_MakeCurrent(buildWindow, shared) != 0)
        failWithSdlError("The build thread's OpenGL context cannot be made current");
}
