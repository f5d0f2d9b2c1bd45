// The loading screen and the drawing helpers every pass uses: the full-screen quad, the post program over the
// scene image, and the loading picture drawn through it into the window.
#pragma once

#include "core/embedded.h"
#include "core/gl.h"

struct BuildProblem; // gl_objects.h

// The scene image: the scenes and the loading picture are drawn into it, the post pass reads it.
extern GLuint sceneFramebuffer, offscreenImage;
// The programs in use; whoever rebuilds one frees the one it replaces.
extern GLuint loadingProgram, postProgram;

// The first steps of the build: the loading and post programs, then the scene image of the demo's size.
void buildLoadingScreen();
// The loading or the post program alone, from the embedded source or another; false (with `problem` given, see
// gl_objects.h) when it cannot be built, and the program built before stays.
bool buildLoadingProgram(const ShaderSource& source = embedded::loadingShader, BuildProblem* problem = nullptr);
bool buildPostProgram(const ShaderSource& source = embedded::postShader, BuildProblem* problem = nullptr);
// Puts a program built from the loading or the post shader in use with its uniforms (the steps above end so); the
// caller frees the one it replaces.
void useLoadingProgram(GLuint program);
void usePostProgram(GLuint program);

// One quad over the whole of clip space at depth 0, then a flush.
void drawFullScreenQuad();

// The post program over offscreenImage (texture unit 0) into the bound framebuffer, at a demo time in seconds:
// the loading screen's second pass and the frame's post pass.
void drawPostProcess(float time);

// Draws the loading picture with the bar at settings.loadingProgress through the post pass into the window,
// then presents it and handles waiting messages; returns what pumpMessages returned.
bool showLoadingScreen();

// Adds to the loading bar, widening the stored float to double for the sum.
void addLoadingProgress(double amount);
