// The studio's window: a resizable SDL2 window with the same compatibility-profile OpenGL context as the Linux
// player, the panel along its right edge and the picture, drawn at its render size into a framebuffer of its own,
// fitted into the space beside it (scaled and letterboxed at the lower left, or at 1:1 pixels).
// Implemented services of the Platform table (the table itself is in main.cpp):
//  - settings: the command-line options (common/options.h) and the panel.
//  - window: this resizable SDL2 window; GL context: SDL2 compatibility profile, entry points through
//    SDL_GL_GetProcAddress, and a second shared context on a hidden window for the build thread.
//  - present: the Dear ImGui panel over the frame, SDL_GL_SwapWindow, the events, the saved sources, the next
//    soundtrack blocks.
//  - audio clock: SDL2 audio through the transport (seek, loop, speed) and PlaybackClock (studio/audio.h).
//  - input: the transport's keys and the panel; closing the window quits.
//  - failure messages: stderr and exit 1 at the start; source errors in the panel and on stdout, the studio goes
//    on.
#pragma once

struct SDL_Window;

// Opens the window for a picture of width x height pixels with room for the panel; ends the program with a
// message when it cannot.
void createStudioWindow(int width, int height);
SDL_Window* studioWindow();

// Where the panel stands, in window pixels from the top left: along the right edge, the window's height.
struct PanelPlace {
    float x, y, width, height;
};
PanelPlace panelPlace(bool shown);

// After the build: the framebuffer of render size that every frame's overlay pass draws into
// (pictureFramebuffer), which the read-back of a picture reads from.
void createPictureFramebuffer(int width, int height);
// The picture drawn into the window beside the panel: fitted to the space, or at 1:1 pixels when `actualPixels`.
void presentPicture(bool panelShown, bool actualPixels);
// The picture's framebuffer bound for reading and drawing, at its size.
void bindPictureFramebuffer();
void* studioGlContext();
void* studioProcAddress(const char* name);

// A second context that shares its objects with the studio's, on a hidden window of the same kind (so that its
// default framebuffer is like the studio's), for the build thread; the studio's context stays current. Null when
// the driver cannot make one.
void* createBuildContext();
// Makes it current on the calling thread, once.
void makeBuildContextCurrent(void* context);
