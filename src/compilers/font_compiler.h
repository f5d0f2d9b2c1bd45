// The font compiler as a library: vantrel-fontc and the programs that compile the font while they run share it.
#pragma once

#include <string>
#include <vector>

#include "compilers/source_text.h"

// Compiles the font source at `fontPath` into the font block's bytes. False when the font breaks a rule
// (`problem` gives the line and the rule) or the file cannot be read as text (`problem.line` is 0).
bool compileFont(const std::string& fontPath, std::vector<unsigned char>& block, SourceProblem& problem);

// The overlay's font include for a compiled block: its words decoded, as the constant array fontValues4 (four
// words to a vec4), and FONT_HAS_ARCS, whether any glyph has an arc. `source` names the font in its first line.
std::string fontInclude(const std::vector<unsigned char>& block, const std::string& source);

// A picture of a compiled block as the overlay reads it: every glyph in code order, ten to a row, then every
// string on a row of its own; dark strokes on white, 8-bit RGB, top row first (vantrel-fontc --sheet).
void fontSheet(const std::vector<unsigned char>& block, int& width, int& height, std::vector<unsigned char>& rgb);
