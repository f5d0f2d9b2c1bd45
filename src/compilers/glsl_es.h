// Joining a program's fragment shaders into one GLSL ES 3.00 source, for WebGL 2, which takes one shader per
// stage: the program's own source and the library units whose functions it declares, as a linker would.
#pragma once

#include <string>
#include <vector>

struct GlslSource {
    std::string name; // for the comments of the joined source and for messages
    std::string text; // includes already expanded
};

// The program's source followed by the library units that define the functions it declares without defining
// them (and, in turn, those that these units declare), in library order. It opens with `#version 300 es` and
// highp precision; gl_FragColor becomes the declared output fragmentColor; the version lines go, and a
// declaration that repeats an earlier one token for token (numbers by value) is written once. The macros a
// source defines are undefined after it, as each source was compiled alone. False, with `problem` saying
// where, when a source's comments or brackets do not close.
bool joinForGlslEs(const GlslSource& program, const std::vector<GlslSource>& library, std::string& joined,
                   std::string& problem);
