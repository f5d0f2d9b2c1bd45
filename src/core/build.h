// The GPU objects that the frame draws with, and the start-up build that makes every GPU object of the demo
// in one fixed order behind the loading screen.
#pragma once

#include "core/gl.h"
#include "core/scenes.h"

struct SceneProgram {
    GLuint program;
    GLint time, resolution;   // iTime: seconds since the scene's start; iResolution: image size in pixels
};

// By row of the scene table.
extern SceneProgram scenePrograms[sceneCount];
extern GLuint overlayProgram;
extern struct OverlayUniforms { GLint time, resolution, font, fontWidth, channel0; } overlayUniforms;

// The post pass's own target, which the overlay reads: a pass cannot read the image it writes.
extern GLuint postFramebuffer, processedImage;
constexpr int fontDataWidth = 22;   // texels; the font data texture is square
extern GLuint fontTexture;

// Builds every program, image, target and data texture in order and allocates the sample buffer, with a
// loading screen after every step. Needs a current context with the entry points fetched.
void buildEverything();
