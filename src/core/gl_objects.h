// Making the demo's GL objects: fragment shaders compiled and programs linked, textures and image targets.
// A shader that does not compile or a program that does not link ends the program with the driver's log, unless
// the caller asks for the log instead (the studio, which keeps its last good program).
#pragma once

#include "core/embedded.h"
#include "core/gl.h"

// Why a step of the build failed: the driver's log with the name of the shader or program, for a caller that
// goes on (the studio keeps its last good program). A fixed buffer, so that the core needs no string library.
struct BuildProblem {
    char text[4352]; // the driver's log (at most 4096 bytes) and the line that names what failed
};

// Copies `text` without its terminator to `out`, for the #define lines of a program; returns the end.
char* putText(char* out, const char* text);
// A fragment shader of the whole source, handed to GL with its explicit length and compiled; `definitions`
// (#define lines) go right after the source's first line, its version line. When it does not compile: with
// `problem` given, 0 and the driver's log there; otherwise the program ends.
GLuint compileShader(const ShaderSource& source, const char* definitions = "", BuildProblem* problem = nullptr);
// The #define lines of a program made for the time range from `start` to `end` (seconds, to the millisecond):
// TIME_RANGE_START and TIME_RANGE_END, with which a shader leaves out the work that cannot show in that range. An
// end below 0 or beyond 1e6 s is open and not defined (the shader's own default holds). A #line directive after
// them keeps the driver's line numbers those of the source.
struct TimeRangeDefinitions {
    char text[96];
    TimeRangeDefinitions(double start, double end);
};
// Links the program and makes it current; `name` is for the message when it does not link. When it does not
// link: with `problem` given, false and the driver's log there; otherwise the program ends.
bool linkAndUse(GLuint program, const char* name, BuildProblem* problem = nullptr);
// A program of one fragment shader (with `definitions`, as compileShader), linked and made current; 0 (with
// `problem` given) when it cannot be built.
GLuint buildSingleShaderProgram(const ShaderSource& source, BuildProblem* problem = nullptr,
                                const char* definitions = "");

// A 2D texture, bound, with one filter for minification and magnification and one wrap for s and t.
GLuint createTexture(GLint filter, GLint wrap);
// An RGBA8 image of width x height pixels with a framebuffer that draws into it; the framebuffer stays bound.
void createImageTarget(GLuint& framebuffer, GLuint& image, int width, int height);
