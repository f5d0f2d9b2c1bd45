// The GLSL lexer shared by the minifier and the GLSL ES joiner.
#include "compilers/glsl_lexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Plain ASCII ranges keep the answer independent of the locale, and a negative char, such as a
// byte of UTF-8 text, is simply no match.
bool isWordStart(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_';
}
bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}
bool isWordChar(char ch)
{
    return isWordStart(ch) || isDigit(ch);
}

// Longest first.
const char* const operators[] = {"<<=", ">>=", "++", "--", "+=", "-=", "*=", "/=", "%=", "<<", ">>",
                                 "<=",  ">=",  "==", "!=", "&&", "||", "^^", "&=", "|=", "^="};

} // namespace

// One pass from left to right that appends to `tokens` without clearing it, so after a failure the
// tokens read before it are still there. It calls itself once for each directive, with
// `inDirective` set, which stops the recursion at one level.
bool lexGlsl(const std::string& text, int firstLine, bool inDirective, std::vector<GlslToken>& tokens,
             GlslLexProblem& problem)
{
    int line = firstLine;
    bool lineStart = true;
    size_t i = 0;
    while(i < text.size())
    {
        const char ch = text[i];
        if(ch == '\n')
        {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if(ch == ' ' || ch == '\t' || ch == '\r' || ch == '\f' || ch == '\v')
        {
            ++i;
            continue;
        }
        if(text.compare(i, 2, "//") == 0)
        {
            while(i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if(text.compare(i, 2, "/*") == 0)
        {
            const size_t end = text.find("*/", i + 2);
            if(end == std::string::npos)
            {
                problem = {line, "a comment does not close"};
                return false;
            }
            // The main loop never sees the line breaks inside the comment, so they are counted
            // here to keep later line numbers right.
            line += int(std::count(text.begin() + long(i), text.begin() + long(end), '\n'));
            i = end + 2;
            continue;
        }
        if(ch == '#' && lineStart && !inDirective)
        {
            // To the end of the line, joined with the next where a backslash ends it.
            std::string directive;
            int lines = 0;
            size_t j = i + 1;
            for(; j < text.size() && text[j] != '\n'; ++j)
            {
                if(text[j] == '\\' && j + 1 < text.size() && text[j + 1] == '\n')
                {
                    // Steps onto the line break, and the loop's own ++j then goes past it, so the
                    // loop condition does not end the directive there.
                    ++j;
                    ++lines;
                    directive += ' ';
                    continue;
                }
                directive += text[j];
            }
            // `end` stops before the line break, which the main loop then reads to count the line
            // and set `lineStart` again.
            GlslToken token{GlslTokenKind::directive, directive, line, i, j, {}};
            // The parts' `begin` and `end` are offsets into `directive`, not into `text`, and they
            // carry the directive's first line even when they stand on a continued one.
            if(!lexGlsl(directive, line, true, token.parts, problem)) return false;
            tokens.push_back(std::move(token));
            line += lines;
            i = j;
            continue;
        }
        lineStart = false;
        const size_t start = i;
        GlslTokenKind kind = GlslTokenKind::symbol;
        if(isWordStart(ch))
        {
            while(i < text.size() && isWordChar(text[i])) ++i;
            kind = GlslTokenKind::word;
        }
        else if(isDigit(ch) || (ch == '.' && i + 1 < text.size() && isDigit(text[i + 1])))
        {
            if(text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0)
            {
                i += 2;
                while(i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
            }
            else
            {
                while(i < text.size() && isDigit(text[i])) ++i;
                if(i < text.size() && text[i] == '.')
                    for(++i; i < text.size() && isDigit(text[i]);) ++i;
                // An exponent counts only with a digit after its optional sign: in 2.5e-3 `sign`
                // is 2 and the digit tested is the 3.
                const size_t sign = i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-') ? 2 : 1;
                if(i < text.size() && (text[i] == 'e' || text[i] == 'E') && i + sign < text.size() &&
                   isDigit(text[i + sign]))
                    for(i += sign; i < text.size() && isDigit(text[i]);) ++i;
            }
            while(i < text.size() && isWordChar(text[i])) ++i; // u, f, lf
            kind = GlslTokenKind::number;
        }
        else
        {
            // A character that starts no listed operator becomes a symbol of its own, so the loop
            // moves on whatever it meets.
            size_t length = 1;
            for(const char* op : operators)
                if(text.compare(i, std::strlen(op), op) == 0)
                {
                    length = std::strlen(op);
                    break;
                }
            i += length;
        }
        tokens.push_back({kind, text.substr(start, i - start), line, start, i, {}});
    }
    return true;
}
