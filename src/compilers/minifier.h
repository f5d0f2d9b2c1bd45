// The GLSL minifier of the party build, as a library: vantrel-minify and vantrel-embed --minify share it.
// Shaders that are linked together are minified together, so that the names they share stay one name.
#pragma once

#include <string>
#include <vector>

struct ShaderUnit {
    std::string name; // for messages
    std::string text; // GLSL 1.30, includes already expanded; replaced by its minified form
};

struct MinifyProblem {
    std::string unit;
    int line = 0; // of the unit; 0 when the problem has none
    std::string message;
    bool minifierFault = false; // the unit is good GLSL, and what the minifier made of it is not
};

// Minifies every unit in place: comments and spaces out, every macro written out where it is used, each float
// literal in its shortest form that reads back as the same float, parameter names out of prototypes, the
// declarations that no program can reach left out, and identifiers shortened. Names defined at global scope
// get one new name in every unit; locals get names per function, avoiding the global names the function uses.
// Kept as they are: main, uniforms and shader inputs and outputs, built-ins, gl_* and every name no unit
// defines. Each unit and its minified text must compile as a fragment shader with the reference compiler
// (minify/reference_compiler.h).
// False, with the unit, the line and the reason, for a unit that is not valid GLSL, for a construct the minifier
// does not handle (structs, layout qualifiers, conditional directives), for nesting or macros beyond its bounds,
// and for a minified text that the compiler refuses; the units are then left as they were.
bool minifyShaders(std::vector<ShaderUnit>& units, MinifyProblem& problem);

// The shortest GLSL float literal that reads back as the same float as `literal` (digits, a point or an
// exponent, no sign; an f suffix is dropped), read as float directly or through double. `literal` itself when
// nothing shorter does, or when it is not a float literal.
std::string shortestFloatLiteral(const std::string& literal);
