// Making the demo's GL objects: fragment shaders compiled and programs linked (a failure ends the program with
// the driver's log), textures and image targets.
#pragma once

#include "core/embedded.h"
#include "core/gl.h"

// A fragment shader of the whole source, handed to GL with its explicit length and compiled; `definitions`
// (#define lines) go right after the source's first line, its version line.
GLuint compileShader(const ShaderSource& source, const char* definitions = "");
// The #define lines of a program made for the time range from `start` to `end` (seconds): TIME_RANGE_START
// and TIME_RANGE_END, with which a shader leaves out the work that cannot show in that range.
struct TimeRangeDefinitions {
    char text[96];
    TimeRangeDefinitions(double start, double end);
};

// Links the program and makes it current; `name` is for the message when it does not link.
void linkAndUse(GLuint program, const char* name);
// A program of one fragment shader, linked and made current.
GLuint buildSingleShaderProgram(const ShaderSource& source);

// A 2D texture, bound, with one filter for minification and magnification and one wrap for s and t.
GLuint createTexture(GLint filter, GLint wrap);
// An RGBA8 image of width x height pixels with a framebuffer that draws into it; the framebuffer stays bound.
void createImageTarget(GLuint& framebuffer, GLuint& image, int width, int height);
