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
