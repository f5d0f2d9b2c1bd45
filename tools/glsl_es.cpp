// Joining a program's fragment shaders into one GLSL ES 3.00 source. Each source is cut into its top-level
// items (directives, declarations, function definitions), which are what the joining works on.
#include "glsl_es.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// Takes the place of gl_FragColor, which GLSL ES 3.00 does not have. lex() writes this name into
// the bodies and joinForGlslEs() declares it, so both must use the same constant.
const char outputName[] = "fragmentColor";

// One top-level piece of a source. Written one after another, leading and body give the text back,
// while the tokens serve only for comparing declarations and finding function names.
struct Item {
    enum Kind { directive, declaration, definition } kind = declaration;
    std::string leading;             // blank lines and comments before it, kept with whatever happens to it
    std::string body;                // as written, gl_FragColor renamed
    std::vector<std::string> tokens; // without comments; numbers by value
    std::string function;            // the function a prototype declares or a definition defines
};

// What lex() finds in one source. The sets hold names only: declared and defined drive the
// linking, macros the #undef lines after the source.
struct Lexed {
    std::vector<Item> items;
    std::string trailing; // blank lines and comments after the last item
    std::set<std::string> declared, defined, macros;
    bool writesFragColor = false;
};

// The cast matters: isalpha has undefined behaviour for a negative char, which a byte above 127
// can be.
bool identifierStart(char ch)
{
    return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_';
}

bool identifierPart(char ch)
{
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
}

// A number literal from text[i], written so that equal values compare equal: 1. and 1.0 alike, 1 apart.
std::string numberToken(const std::string& text, size_t& i)
{
    // On return i stands just past the literal, suffix included.
    const size_t start = i;
    bool isFloat = false;
    // Hexadecimal is tried first, so that the e in 0x1e is a digit and not an exponent.
    if(text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0)
        for(i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]));) ++i;
    else
    {
        while(i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
            isFloat |= text[i++] == '.';
        if(i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        {
            // An exponent makes a float even without a point: 1e3 and 1000.0 both give f1000.
            isFloat = true;
            ++i;
            if(i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
            while(i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
    }
    const std::string digits = text.substr(start, i - start);
    std::string suffix;
    // strchr also finds the terminating zero of its list, so a zero byte in the text has to be
    // ruled out first.
    if(i < text.size() && text[i] != '\0' && std::strchr("uUfF", text[i])) suffix = char(std::tolower(text[i++]));
    char value[64];
    // The first letter keeps the types apart: 1.50 gives f1.5, 1 gives i1 and 1u gives i1u.
    // Seventeen digits tell any two doubles apart, and base 0 reads hexadecimal and octal too, so
    // 0x10 and 16 both give i16.
    if(isFloat || suffix == "f")
        std::snprintf(value, sizeof value, "f%.17g", std::strtod(digits.c_str(), nullptr));
    else
        std::snprintf(value, sizeof value, "i%lld%s", std::strtoll(digits.c_str(), nullptr, 0), suffix.c_str());
    return value;
}

// The name before the first bracket of a prototype or a definition; empty for a variable with an initialiser
// (`const vec3 c = vec3(...)`) or a layout qualifier.
std::string functionName(const std::vector<std::string>& tokens)
{
    for(size_t i = 0; i < tokens.size(); ++i)
    {
        // An = before any bracket means an initialiser, whose own brackets must not be taken for a
        // parameter list.
        if(tokens[i] == "=") return "";
        if(tokens[i] == "(")
            return i > 0 && identifierStart(tokens[i - 1][0]) && tokens[i - 1] != "layout" ? tokens[i - 1] : "";
    }
    return "";
}

// Cuts the source in one pass. Blank space and comments go wherever out points: to leading before
// an item's first token, to body after it. On false, problem holds the source's name, the line and
// the reason.
bool lex(const GlslSource& source, Lexed& lexed, std::string& problem)
{
    const std::string& text = source.text;
    Item item;
    std::string* out = &item.leading; // the body starts with the item's first token
    int braces = 0, brackets = 0;
    bool bracketBeforeBrace = false, lineStart = true;
    auto fail = [&](size_t at, const char* what) {
        int line = 1;
        for(size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
        problem = source.name + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    // Takes the text as written for the body and a normalised value for comparing; they differ
    // only for numbers.
    auto token = [&](const std::string& written, const std::string& value) {
        out = &item.body;
        *out += written;
        item.tokens.push_back(value);
    };
    // Files the function name under defined or declared, then starts a fresh item. out must go
    // back to leading, or the next item's comments would land in its body.
    auto finishItem = [&](Item::Kind kind) {
        item.kind = kind;
        item.function = kind == Item::directive ? "" : functionName(item.tokens);
        if(!item.function.empty()) (kind == Item::definition ? lexed.defined : lexed.declared).insert(item.function);
        lexed.items.push_back(item);
        item = Item();
        out = &item.leading;
        bracketBeforeBrace = false;
    };

    for(size_t i = 0; i < text.size();)
    {
        const char ch = text[i];
        if(ch == '\n' || std::isspace(static_cast<unsigned char>(ch)))
        {
            *out += ch;
            // Blanks keep the flag set, so an indented # still counts as the first thing on its
            // line.
            lineStart = ch == '\n' || lineStart;
            ++i;
            continue;
        }
        const bool atLineStart = lineStart;
        lineStart = false;
        if(text.compare(i, 2, "//") == 0)
        {
            const size_t end = text.find('\n', i);
            // The line end is left for the blank-space branch, which sets lineStart for a
            // directive on the next line.
            const size_t stop = end == std::string::npos ? text.size() : end;
            *out += text.substr(i, stop - i);
            i = stop;
        }
        else if(text.compare(i, 2, "/*") == 0)
        {
            const size_t end = text.find("*/", i + 2);
            if(end == std::string::npos) return fail(i, "a comment does not close");
            *out += text.substr(i, end + 2 - i);
            i = end + 2;
        }
        else if(ch == '#' && atLineStart && braces == 0 && item.tokens.empty())
        {
            // A directive runs to the end of its line, continued lines included.
            size_t end = i;
            while(end < text.size() && text[end] != '\n') end += text[end] == '\\' && end + 1 < text.size() ? 2 : 1;
            const std::string line = text.substr(i, end - i);
            size_t at = 1;
            while(at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
            size_t wordEnd = at;
            while(wordEnd < line.size() && identifierPart(line[wordEnd])) ++wordEnd;
            item.body = line;
            // There are always two tokens, the second empty for a lone #, so joinForGlslEs() can
            // read tokens[1] of any directive.
            item.tokens = {"#", line.substr(at, wordEnd - at)};
            if(item.tokens[1] == "define")
            {
                size_t nameStart = wordEnd;
                while(nameStart < line.size() && std::isspace(static_cast<unsigned char>(line[nameStart])))
                    ++nameStart;
                size_t nameEnd = nameStart;
                while(nameEnd < line.size() && identifierPart(line[nameEnd])) ++nameEnd;
                // The name ends at the first character no identifier has, so #define SQ(x) records
                // SQ.
                lexed.macros.insert(line.substr(nameStart, nameEnd - nameStart));
            }
            finishItem(Item::directive);
            i = end;
        }
        else if(identifierStart(ch))
        {
            size_t end = i;
            while(end < text.size() && identifierPart(text[end])) ++end;
            std::string word = text.substr(i, end - i);
            if(word == "gl_FragColor")
            {
                word = outputName;
                lexed.writesFragColor = true;
            }
            token(word, word);
            i = end;
        }
        else if(std::isdigit(static_cast<unsigned char>(ch)) ||
                (ch == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))))
        {
            const size_t start = i;
            const std::string value = numberToken(text, i);
            token(text.substr(start, i - start), value);
        }
        else
        {
            token(std::string(1, ch), std::string(1, ch));
            switch(ch)
            {
            case '(': ++brackets; break;
            case ')': --brackets; break;
            case '{':
                // A function's body, or the members of a struct or block, whose declaration goes on to its ;
                if(braces++ == 0) bracketBeforeBrace = !functionName(item.tokens).empty();
                break;
            case '}':
                if(--braces < 0) return fail(i, "a } closes no {");
                if(braces == 0 && bracketBeforeBrace) finishItem(Item::definition);
                break;
            case ';':
                // Semicolons between struct members or inside a function body lie within braces
                // and end nothing.
                if(braces == 0 && brackets == 0) finishItem(Item::declaration);
                break;
            default: break;
            }
            ++i;
        }
    }
    if(braces != 0 || brackets != 0) return fail(text.size(), "a bracket does not close");
    if(!item.tokens.empty()) return fail(text.size(), "the last declaration has no ;");
    // No token followed the last finished item, so what its successor gathered is the end of the
    // file.
    lexed.trailing = item.leading;
    return true;
}

// No token contains a line end, so the separator keeps "ab", "c" distinct from "a", "bc".
std::string joinedTokens(const std::vector<std::string>& tokens)
{
    std::string key;
    for(const std::string& token : tokens) key += token + '\n';
    return key;
}

} // namespace

// Every library unit is lexed, linked or not, so a malformed one fails the join. joined is
// assigned only after the last failure exit and is untouched on false.
bool joinForGlslEs(const GlslSource& program, const std::vector<GlslSource>& library, std::string& joined,
                   std::string& problem)
{
    std::vector<const GlslSource*> sources = {&program};
    std::vector<Lexed> lexed(1);
    if(!lex(program, lexed[0], problem)) return false;
    std::vector<Lexed> units(library.size());
    for(size_t i = 0; i < library.size(); ++i)
        if(!lex(library[i], units[i], problem)) return false;

    // Resolved like a link: a unit comes in when it defines a function declared and not yet defined.
    std::set<std::string> declared = lexed[0].declared, defined = lexed[0].defined;
    std::vector<bool> linked(library.size());
    // Passes repeat until one links nothing, so library order does not limit what is found. If the
    // program declares a function of the second unit, and that unit one of the first, pass one
    // links the second, pass two the first, and pass three ends the loop.
    for(bool more = true; more;)
    {
        more = false;
        for(size_t i = 0; i < library.size(); ++i)
        {
            if(linked[i]) continue;
            bool needed = false;
            for(const std::string& function : units[i].defined)
                needed |= declared.count(function) && !defined.count(function);
            if(!needed) continue;
            linked[i] = more = true;
            declared.insert(units[i].declared.begin(), units[i].declared.end());
            defined.insert(units[i].defined.begin(), units[i].defined.end());
        }
    }
    // Linked units are appended in library order, whatever order they were found in. sources and
    // lexed stay parallel, with the program at index 0.
    for(size_t i = 0; i < library.size(); ++i)
        if(linked[i])
        {
            sources.push_back(&library[i]);
            lexed.push_back(units[i]);
        }

    bool writesFragColor = false;
    for(const Lexed& source : lexed) writesFragColor |= source.writesFragColor;
    // GLSL ES 3.00 requires the version directive on the very first line, so nothing may be put
    // before it.
    joined = "#version 300 es\n// " + program.name +
             " for WebGL 2: the program's source and the library units it calls, joined by vantrel-embed.\n"
             "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    if(writesFragColor) joined += "out vec4 " + std::string(outputName) + ";\n";

    // Shared by all sources: a uniform or prototype that several of them declare is written once,
    // at its first place. "const float a = 1.;" and "const float a=1.0;" have the same key.
    std::set<std::string> written; // declarations, by their tokens
    for(size_t s = 0; s < sources.size(); ++s)
    {
        joined += s == 0 ? "\n" : "\n// ---- library unit " + sources[s]->name + " ----\n";
        for(const Item& item : lexed[s].items)
        {
            joined += item.leading;
            // The sources' own version directives are dropped, since one is only allowed at the
            // top of the joined text.
            const bool version = item.kind == Item::directive && item.tokens[1] == "version";
            const bool repeated = item.kind == Item::declaration && !written.insert(joinedTokens(item.tokens)).second;
            if(!version && !repeated) joined += item.body;
        }
        joined += lexed[s].trailing;
        // A source may end in a // comment without a line end, which would swallow the line that
        // follows.
        if(!joined.empty() && joined.back() != '\n') joined += '\n';
        // Macros end with their source, as they would in separately compiled shaders, so a later
        // unit can define the same name differently.
        for(const std::string& macro : lexed[s].macros) joined += "#undef " + macro + "\n";
    }
    return true;
}
