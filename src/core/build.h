// The GPU objects that the frame draws with, and the start-up build that makes every GPU object of the demo
// in one fixed order behind the loading screen.
#pragma once

#include "core/gl.h"
#include "core/scenes.h"
#include "core/screen.h"   // the loading screen that the build shows, for callers that show it again

struct SceneProgram {
    GLuint program;
    GLint time, resolution;   // iTime: seconds since the scene's start; iResolution: image size in pixels
};

// By row of the scene table: the program for every time of the scene, and those of its early time ranges.
extern SceneProgram scenePrograms[sceneCount];
extern SceneProgram earlyScenePrograms[sceneCount][maxEarlyRanges];

struct OverlayProgram {
    GLuint program;
    GLint time, resolution, channel0;
};
// The overlay for every time, and the one from the end of the first scene on, without the title sequence.
extern OverlayProgram overlayProgram, overlayAfterTitles;

// The post pass's own target, which the overlay reads: a pass cannot read the image it writes.
extern GLuint postFramebuffer, processedImage;

// Builds every program, image, target and data texture in order and allocates the sample buffer, with a
// loading screen after every step. Needs a current context with the entry points fetched.
void buildEverything();
