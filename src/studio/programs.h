// The programs the studio rebuilds: freed with the shaders that are their own, and drawn once where they are
// built, in the state the frame draws them in, so that the driver's compile at the first draw happens there.
#pragma once

#include "core/gl.h"

// How the frame draws a program: into which kind of target, reading which textures on which units.
enum class DrawnAs {
    scene,   // into an RGBA8 image, no texture (the loading program too)
    post,    // into an RGBA8 image, the scene image on unit 0
    overlay, // into the window, the processed image on unit 0 and the font texture on unit 1
    synth,   // into an RGBA8 image, the song data on unit 0
};

// Fetches the entry points beyond the core's through the platform, once; needs a current context.
void fetchProgramEntryPoints();

// Frees a program no longer drawn with, and every shader attached to it but the library units (which later
// links attach again); a shader that other programs still hold goes with the last of them.
void freeProgram(GLuint program);
void freeShader(GLuint shader);

// Draws `program` once into a 1 x 1 pixel corner of a target of the kind the frame draws it into, with the
// frame's textures bound (nothing is read back); the caller waits for it with glFinish.
void drawOnce(GLuint program, DrawnAs as);
