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

// By row of the scene table: the program for every time of the scene, and those of its early time ranges
// (earlyRangeEnds), which leave out what cannot show before each range's end.
extern SceneProgram scenePrograms[sceneCount];
extern SceneProgram earlyScenePrograms[sceneCount][maxEarlyRanges];

struct OverlayProgram {
    GLuint program;
    GLint time, resolution, channel0, font, fontWidth;
};
// The overlay for every time, and the one from titlesEnd on, without the title sequence.
extern OverlayProgram overlayProgram, overlayAfterTitles;

// The post pass's own target, which the overlay reads: a pass cannot read the image it writes.
extern GLuint postFramebuffer, processedImage;
// The font block as a texture, for the overlay's compact form (the party build's), which reads the font from it;
// the fast form has the font's words compiled in.
constexpr int fontDataWidth = 22; // texels; the font data texture is square
extern GLuint fontTexture;

// The library units' shader objects, by place in embedded::libraryUnits: compiled once by the build, attached to
// every scene program that calls them.
extern GLuint libraryUnitShaders[std::size(embedded::libraryUnits)];

// The steps that build one program from its embedded source or another and hand it back; its `program` is 0
// (with `problem` given, see gl_objects.h) when it cannot be built. A scene program is the row's shader (or
// `source`) made for its early time range `range` (-1: for every time) and linked with the row's units from
// libraryUnitShaders. The overlay is made for every time or, `afterTitles`, for the times from titlesEnd on.
SceneProgram buildSceneProgram(int row, int range = -1, const ShaderSource* source = nullptr,
                               BuildProblem* problem = nullptr);
OverlayProgram buildOverlayProgram(bool afterTitles, const ShaderSource& source = embedded::overlayShader,
                                   BuildProblem* problem = nullptr);
// Puts a font block (22 x 22 RGBA8 texels) into fontTexture.
void uploadFontData(const unsigned char* block);

// Whether the build allocates the sample buffer: the players render the soundtrack (the default); a program that
// draws pictures only says before the build that it needs none. A variable, not an argument, so that the party
// build, which never changes it, compiles the choice away.
enum class Soundtrack { needed, notNeeded };
extern Soundtrack buildSoundtrack;
// Builds every program, image, target and data texture in order and allocates the sample buffer when the
// soundtrack is needed, with a loading screen after every step. Needs a current context with the entry points
// fetched.
void buildEverything();
// What the soundtrack alone needs, for a program that writes only the music: the loading screen that its render
// draws between steps, the sound targets, the sample buffer and the synthesizer; no scene, post or overlay
// program of the show.
void buildForMusic();
