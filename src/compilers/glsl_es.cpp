// Joining a program's fragment shaders into one GLSL ES 3.00 source. Each source is cut into its top-level
// items (directives, declarations, function definitions), which are what the joining works on.
#include "compilers/glsl_es.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "compilers/glsl_lexer.h"

namespace {

const char outputName[] = "fragmentColor";

struct Item {
    enum Kind { directive, declaration, definition } kind = declaration;
    std::string leading;             // blank lines and comments before it, kept with whatever happens to it
    std::string body;                // as written, gl_FragColor renamed
    std::vector<std::string> tokens; // without comments; numbers by value
    std::string function;            // the function a prototype declares or a definition defines
};

struct Lexed {
    std::vector<Item> items;
    std::string trailing; // blank lines and comments after the last item
    std::set<std::string> declared, defined, macros;
    bool writesFragColor = false;
};

// A number literal written so that equal values compare equal: 1. and 1.0 alike, 1 apart.
std::string numberValue(const std::string& written)
{
    const bool hex = written.size() > 1 && written[0] == '0' && (written[1] == 'x' || written[1] == 'X');
    size_t digitsEnd = written.size();
    while(digitsEnd > 0 && std::strchr(hex ? "uU" : "uUfFlL", written[digitsEnd - 1])) --digitsEnd;
    const std::string digits = written.substr(0, digitsEnd);
    const std::string suffix = digitsEnd < written.size() && std::strchr("uUfF", written[digitsEnd])
                                   ? std::string(1, char(std::tolower(written[digitsEnd])))
                                   : "";
    const bool isFloat = !hex && digits.find_first_of(".eE") != std::string::npos;
    char value[64];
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
        if(tokens[i] == "=") return "";
        if(tokens[i] == "(")
        {
            const std::string& before = i > 0 ? tokens[i - 1] : "";
            return !before.empty() && (std::isalpha(static_cast<unsigned char>(before[0])) || before[0] == '_') &&
                           before != "layout"
                       ? before
                       : "";
        }
    }
    return "";
}

bool lex(const GlslSource& source, Lexed& lexed, std::string& problem)
{
    const std::string& text = source.text;
    std::vector<GlslToken> tokens;
    GlslLexProblem lexProblem;
    auto fail = [&](int line, const std::string& what) {
        problem = source.name + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    if(!lexGlsl(text, 1, false, tokens, lexProblem)) return fail(lexProblem.line, lexProblem.message);

    Item item;
    int braces = 0, brackets = 0;
    bool bracketBeforeBrace = false;
    size_t written = 0; // the text up to here is in an item
    auto finishItem = [&](Item::Kind kind) {
        item.kind = kind;
        item.function = kind == Item::directive ? "" : functionName(item.tokens);
        if(!item.function.empty()) (kind == Item::definition ? lexed.defined : lexed.declared).insert(item.function);
        lexed.items.push_back(item);
        item = Item();
        bracketBeforeBrace = false;
    };

    for(const GlslToken& token : tokens)
    {
        // The blank lines and comments before an item's first token are its leading text; those after, its body's.
        (item.tokens.empty() ? item.leading : item.body) += text.substr(written, token.begin - written);
        written = token.end;
        if(token.kind == GlslTokenKind::directive)
        {
            const std::string name = token.parts.empty() ? "" : token.parts[0].text;
            item.body += text.substr(token.begin, token.end - token.begin);
            const bool alone = braces == 0 && item.tokens.empty();
            item.tokens.push_back("#");
            item.tokens.push_back(name);
            if(!alone) continue; // inside a definition or a declaration: part of its body
            if(name == "define" && token.parts.size() > 1) lexed.macros.insert(token.parts[1].text);
            finishItem(Item::directive);
            continue;
        }
        std::string word = token.text;
        if(token.kind == GlslTokenKind::word && word == "gl_FragColor")
        {
            word = outputName;
            lexed.writesFragColor = true;
        }
        item.body += word;
        item.tokens.push_back(token.kind == GlslTokenKind::number ? numberValue(word) : word);
        if(token.kind != GlslTokenKind::symbol) continue;
        if(word == "(")
            ++brackets;
        else if(word == ")")
            --brackets;
        else if(word == "{")
        {
            // A function's body, or the members of a struct or block, whose declaration goes on to its ;
            if(braces++ == 0) bracketBeforeBrace = !functionName(item.tokens).empty();
        }
        else if(word == "}")
        {
            if(--braces < 0) return fail(token.line, "a } closes no {");
            if(braces == 0 && bracketBeforeBrace) finishItem(Item::definition);
        }
        else if(word == ";" && braces == 0 && brackets == 0)
            finishItem(Item::declaration);
    }
    (item.tokens.empty() ? item.leading : item.body) += text.substr(written);
    const int lastLine = 1 + int(std::count(text.begin(), text.end(), '\n'));
    if(braces != 0 || brackets != 0) return fail(lastLine, "a bracket does not close");
    if(!item.tokens.empty()) return fail(lastLine, "the last declaration has no ;");
    lexed.trailing = item.leading;
    return true;
}

std::string joinedTokens(const std::vector<std::string>& tokens)
{
    std::string key;
    for(const std::string& token : tokens) key += token + '\n';
    return key;
}

} // namespace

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
    for(size_t i = 0; i < library.size(); ++i)
        if(linked[i])
        {
            sources.push_back(&library[i]);
            lexed.push_back(units[i]);
        }

    bool writesFragColor = false;
    for(const Lexed& source : lexed) writesFragColor |= source.writesFragColor;
    joined = "#version 300 es\n// " + program.name +
             " for WebGL 2: the program's source and the library units it calls, joined by vantrel-embed.\n"
             "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    if(writesFragColor) joined += "out vec4 " + std::string(outputName) + ";\n";

    std::set<std::string> written; // declarations, by their tokens
    for(size_t s = 0; s < sources.size(); ++s)
    {
        joined += s == 0 ? "\n" : "\n// ---- library unit " + sources[s]->name + " ----\n";
        for(const Item& item : lexed[s].items)
        {
            joined += item.leading;
            const bool version = item.kind == Item::directive && item.tokens[1] == "version";
            const bool repeated = item.kind == Item::declaration && !written.insert(joinedTokens(item.tokens)).second;
            if(!version && !repeated) joined += item.body;
        }
        joined += lexed[s].trailing;
        if(!joined.empty() && joined.back() != '\n') joined += '\n';
        for(const std::string& macro : lexed[s].macros) joined += "#undef " + macro + "\n";
    }
    return true;
}
