// The reference GLSL compiler (glslang, as a library) asked about one fragment shader, as the shader validation
// (tests/validate_shaders.sh) asks glslangValidator: compiled alone, under the desktop default (#version 110)
// when the text has no version line. A library unit, which another unit's main calls, compiles alone too.
#pragma once

#include <string>

struct CompilerRefusal {
    int line = 0; // of the text, counted from 1; 0 when the compiler names none
    std::string message;
};

// True when glslang compiles `text`; otherwise false with its first error.
bool referenceCompilerAccepts(const std::string& text, CompilerRefusal& refusal);
