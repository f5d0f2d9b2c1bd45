// The demo window: an SDL2 full-screen window over the whole primary display with a compatibility-profile
// (legacy) OpenGL context, and its input: Escape, the right mouse button and closing end the demo, Space
// pauses it.
#include <SDL.h>

#include <string>

#include "core/music.h"
#include "core/settings.h"
#include "platform/linux/linux.h"
#include "platform/linux/sdl_common.h"

namespace {

SDL_Window* demoWindow;

[[noreturn]] void failWithSdlError(const std::string& what)
{
    failWithMessage((what + " (" + SDL_GetError() + ")").c_str());
}

// The primary monitor, as on Windows: SDL lists XRandR's primary output first, wherever it stands.
SDL_Rect primaryDisplayBounds()
{
    SDL_Rect bounds;
    if(SDL_GetDisplayBounds(0, &bounds) != 0) failWithSdlError("The display's size cannot be read");
    return bounds;
}

} // namespace

void createDemoWindow()
{
    // Signals keep their default meaning: a terminated demo dies rather than wait for a frame to notice.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if(SDL_Init(SDL_INIT_VIDEO) != 0) failWithSdlError("The demo window cannot be opened");

    askForLegacyGlContext();

    // Full screen at the desktop's mode, on the display where the window is placed: a window manager then puts
    // it over that whole display, above its panels, rather than in the work area they leave.
    const SDL_Rect area = primaryDisplayBounds();
    demoWindow = SDL_CreateWindow(demoWindowTitle, area.x, area.y, area.w, area.h,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN);
    if(!demoWindow)
        failWithSdlError("No double-buffered RGB OpenGL visual with depth and stencil is available for the "
                         "demo window");
    if(!SDL_GL_CreateContext(demoWindow))
        failWithSdlError("No compatibility-profile OpenGL context can be created for the demo window");
    SDL_RaiseWindow(demoWindow);
}

void closeDemoWindow()
{
    if(demoWindow) SDL_DestroyWindow(demoWindow);
    demoWindow = nullptr;
}

void* demoProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

bool pumpDemoEvents()
{
    SDL_GL_SwapWindow(demoWindow);
    SDL_Event event;
    while(SDL_PollEvent(&event))
    {
        switch(event.type)
        {
        case SDL_KEYDOWN:
            if(event.key.keysym.sym == SDLK_ESCAPE) quitProcess();
            // Key repeats toggle as well.
            if(event.key.keysym.sym == SDLK_SPACE) togglePause();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if(event.button.button == SDL_BUTTON_RIGHT) quitProcess();
            break;
        case SDL_WINDOWEVENT:
            if(event.window.event == SDL_WINDOWEVENT_CLOSE) quitProcess();
            break;
        case SDL_QUIT: quitProcess();
        case SDL_AUDIODEVICEREMOVED:
            if(!event.adevice.iscapture) sdlAudioDeviceRemoved(event.adevice.which);
            break;
        default: break;
        }
    }
    return true;
}
