// Every GPU object of the demo, built once in a fixed order behind the loading screen, and the two drawing
// helpers that every pass uses.
#pragma once

#include "core/gl.h"

struct SceneProgram {
    GLuint program;
    GLint time, resolution;   // iTime: seconds since the scene's start; iResolution: image size in pixels
};

extern GLuint loadingProgram, postProgram, soundProgram, overlayProgram;
extern SceneProgram canyonProgram, blocksProgram, graffitiProgram, cellsProgram;

extern struct LoadingUniforms { GLint progress, time, resolution; } loadingUniforms;
extern struct PostUniforms { GLint channel0, fsaa, resolution, time; } postUniforms;
extern struct SoundUniforms {
    GLint sampleRate, blockOffset, volume, texSize, sequence, sequenceWidth;
} soundUniforms;
extern struct OverlayUniforms { GLint time, resolution, font, fontWidth, channel0; } overlayUniforms;

// The scene image (drawn by the scenes and the loading picture) and the post pass's own target, which the
// overlay reads: a pass cannot read the image it writes.
extern GLuint sceneFramebuffer, offscreenImage;
extern GLuint postFramebuffer, processedImage;
extern GLuint sequenceTexture, fontTexture;
extern GLuint soundFramebuffer;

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

// Builds every program, image, target and data texture in order and allocates the sample buffer, with a
// loading screen after every step. Needs a current context with the entry points fetched.
void buildEverything();
