// The one GLSL lexer of the tools: the minifier and the GLSL ES joiner both read shaders through it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class GlslTokenKind { word, number, symbol, directive };

struct GlslToken {
    GlslTokenKind kind;
    std::string text; // a directive's: what follows the #, continued lines joined with a space
    int line;
    size_t begin, end; // the token as written in the text: text[begin, end); a directive's runs to its line's end
    std::vector<GlslToken> parts; // a directive's tokens after the #
};

struct GlslLexProblem {
    int line = 0;
    std::string message;
};

// The tokens of `text`, whose first line is `firstLine`; comments and white space are left out. A # that opens a
// line (after white space or comments) starts a directive, unless `inDirective`. Numbers keep their suffix
// (1.5f, 3u); symbols are the longest operator that matches (<=, ++) or a single character. False, with the line,
// when a comment is not closed.
bool lexGlsl(const std::string& text, int firstLine, bool inDirective, std::vector<GlslToken>& tokens,
             GlslLexProblem& problem);
