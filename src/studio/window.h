// The studio's window: a resizable SDL2 window with the same compatibility-profile OpenGL context as the Linux
// player, the picture at its render size in the lower-left corner and the panel beside it.
#pragma once

struct SDL_Window;

// Opens the window for a picture of width x height pixels with room for the panel; ends the program with a
// message when it cannot.
void createStudioWindow(int width, int height);
SDL_Window* studioWindow();
void* studioGlContext();
void* studioProcAddress(const char* name);

// A second context that shares its objects with the studio's, on a hidden window of the same kind (so that its
// default framebuffer is like the studio's), for the build thread; the studio's context stays current. Null when
// the driver cannot make one.
void* createBuildContext();
// Makes it current on the calling thread, once.
void makeBuildContextCurrent(void* context);
