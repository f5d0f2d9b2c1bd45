// The GPU objects that the frame draws with, and the start-up build that makes every GPU object of the demo
// in one fixed order behind the loading screen.
#pragma once

#include <iterator>

#include "core/embedded.h"
#include "core/gl.h"

struct BuildProblem; // gl_objects.h
#include "core/scenes.h"

struct SceneProgram {
    GLuint program;
    GLint time, resolution; // iTime: seconds since the scene's start; iResolution: image size in pixels
};

// By row of the scene table.
extern SceneProgram scenePrograms[sceneCount];
extern GLuint overlayProgram;
extern struct OverlayUniforms {
    GLint time, resolution, font, fontWidth, channel0;
} overlayUniforms;

// The post pass's own target, which the overlay reads: a pass cannot read the image it writes.
extern GLuint postFramebuffer, processedImage;
constexpr int fontDataWidth = 22; // texels; the font data texture is square
extern GLuint fontTexture;

// The library units' shader objects, by place in embedded::libraryUnits: compiled once by the build, attached to
// every scene program that calls them.
extern GLuint libraryUnitShaders[std::size(embedded::libraryUnits)];

// The steps that build one program, from its embedded source or another, into the globals above: false (with
// `problem` given, see gl_objects.h) when it cannot be built, and the program built before stays. A scene program
// is the row's shader (or `source`) linked with the row's units from libraryUnitShaders.
bool buildSceneProgram(int row, const ShaderSource* source = nullptr, BuildProblem* problem = nullptr);
bool buildOverlayProgram(const ShaderSource& source = embedded::overlayShader, BuildProblem* problem = nullptr);
// Puts a font block (22 x 22 RGBA8 texels) into fontTexture.
void uploadFontData(const unsigned char* block);

// Builds every program, image, target and data texture in order and allocates the sample buffer, with a
// loading screen after every step. Needs a current context with the entry points fetched.
void buildEverything();
