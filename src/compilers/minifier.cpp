// The GLSL minifier: a lexer, a parser of just enough of GLSL 1.30 to know every declaration and the scope it
// is seen in, the naming, and the writer.
#include "compilers/minifier.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <set>

#include "compilers/glsl_lexer.h"
#include "compilers/reference_compiler.h"

namespace {

// ---- words of the language ----

// clang-format off
const std::set<std::string> typeWords = {
    "void", "bool", "int", "uint", "float", "vec2", "vec3", "vec4", "bvec2", "bvec3", "bvec4", "ivec2", "ivec3",
    "ivec4", "uvec2", "uvec3", "uvec4", "mat2", "mat3", "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3",
    "mat3x4", "mat4x2", "mat4x3", "mat4x4", "sampler1D", "sampler2D", "sampler3D", "samplerCube",
    "sampler1DShadow", "sampler2DShadow", "samplerCubeShadow", "sampler1DArray", "sampler2DArray",
    "sampler1DArrayShadow", "sampler2DArrayShadow", "isampler1D", "isampler2D", "isampler3D", "isamplerCube",
    "isampler1DArray", "isampler2DArray", "usampler1D", "usampler2D", "usampler3D", "usamplerCube",
    "usampler1DArray", "usampler2DArray", "sampler2DRect", "sampler2DRectShadow", "samplerBuffer"};

const std::set<std::string> qualifierWords = {"const", "uniform", "in", "out", "inout", "attribute", "varying",
                                              "centroid", "flat", "smooth", "noperspective", "invariant", "highp",
                                              "mediump", "lowp", "precise"};

// Qualifiers of a global that the host or the pipeline sees by name.
const std::set<std::string> interfaceQualifiers = {"uniform", "in", "out", "attribute", "varying"};

const std::set<std::string> otherKeywords = {
    "break", "continue", "do", "for", "while", "switch", "case", "default", "if", "else", "true", "false",
    "discard", "return", "struct", "precision", "layout",
    // reserved for later versions
    "common", "partition", "active", "asm", "class", "union", "enum", "typedef", "template", "this", "packed",
    "goto", "inline", "noinline", "volatile", "public", "static", "extern", "external", "interface", "long",
    "short", "double", "half", "fixed", "unsigned", "superp", "input", "output", "hvec2", "hvec3", "hvec4",
    "dvec2", "dvec3", "dvec4", "fvec2", "fvec3", "fvec4", "sampler3DRect", "filter", "sizeof", "cast",
    "namespace", "using", "row_major", "image1D", "image2D", "image3D", "buffer", "shared", "coherent",
    "restrict", "readonly", "writeonly", "resource", "subroutine", "patch", "sample"};

const std::set<std::string> builtinFunctions = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
    "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "trunc", "round",
    "roundEven", "ceil", "fract", "mod", "modf", "min", "max", "clamp", "mix", "step", "smoothstep", "isnan",
    "isinf", "floatBitsToInt", "floatBitsToUint", "intBitsToFloat", "uintBitsToFloat", "fma", "frexp", "ldexp",
    "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract", "matrixCompMult",
    "outerProduct", "transpose", "determinant", "inverse", "lessThan", "lessThanEqual", "greaterThan",
    "greaterThanEqual", "equal", "notEqual", "any", "all", "not", "textureSize", "texture", "textureProj",
    "textureLod", "textureOffset", "texelFetch", "texelFetchOffset", "textureProjOffset", "textureLodOffset",
    "textureProjLod", "textureProjLodOffset", "textureGrad", "textureGradOffset", "textureProjGrad",
    "textureProjGradOffset", "textureGather", "texture1D", "texture1DProj", "texture1DLod", "texture1DProjLod",
    "texture2D", "texture2DProj", "texture2DLod", "texture2DProjLod", "texture3D", "texture3DProj",
    "texture3DLod", "texture3DProjLod", "textureCube", "textureCubeLod", "shadow1D", "shadow2D",
    "shadow1DProj", "shadow2DProj", "shadow1DLod", "shadow2DLod", "shadow1DProjLod", "shadow2DProjLod", "dFdx",
    "dFdy", "fwidth", "noise1", "noise2", "noise3", "noise4", "ftransform", "packUnorm2x16", "unpackUnorm2x16",
    "packHalf2x16", "unpackHalf2x16", "bitfieldExtract", "bitfieldInsert", "bitCount", "findLSB", "findMSB"};
// clang-format on

bool isKeyword(const std::string& word)
{
    return typeWords.count(word) || qualifierWords.count(word) || otherKeywords.count(word);
}

// ---- tokens ----

using Kind = GlslTokenKind;

struct Token {
    Token(Kind kind, std::string text, int line) : kind(kind), text(std::move(text)), line(line) {}

    Kind kind;
    std::string text;
    int line;
    int symbol = -1;          // the declaration a word names
    bool dropped = false;     // left out of the output
    std::vector<Token> parts; // a directive's tokens after the #
};

struct Failure {
    int line;
    std::string message;
};

// Bounds that keep the minifier's recursion and the reference compiler's within their stacks; the demo's shaders
// stay far below them.
const int maxNesting = 256; // statements in statements, brackets in brackets, macros written out in macros
// glslang builds a chain of operators as a tree as deep as the chain is long, and walks it recursively: a chain
// of 70,000 tokens still fits its 8 MB stack, 80,000 do not. The longest in the demo, the song's index, has 6,200.
const int maxExpressionTokens = 30000;
const size_t maxExpandedTokens = 1000000; // what the macros of one unit write out: no exponential growth

bool isWordChar(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

Token fromLexed(const GlslToken& lexed)
{
    Token token{lexed.kind, lexed.text, lexed.line};
    for(const GlslToken& part : lexed.parts) token.parts.push_back(fromLexed(part));
    return token;
}

std::vector<Token> lex(const std::string& text)
{
    std::vector<GlslToken> lexed;
    GlslLexProblem problem;
    if(!lexGlsl(text, 1, false, lexed, problem)) throw Failure{problem.line, problem.message};
    std::vector<Token> tokens;
    for(const GlslToken& token : lexed) tokens.push_back(fromLexed(token));
    return tokens;
}

// ---- macros ----

struct Macro {
    bool functionLike = false;
    std::vector<std::string> parameters;
    std::vector<Token> body;
};

bool isConditional(const std::string& kind)
{
    return kind == "if" || kind == "ifdef" || kind == "ifndef" || kind == "elif" || kind == "else" || kind == "endif";
}

// The unit's tokens with every macro written out where it is used, as the preprocessor will: the minified text
// has no #define left, so that every name in it is one the parser sees in its scope. #version, #extension,
// #pragma and #line stay. So do conditional blocks that hold only directives (a default for a macro that a
// build may define before the text): the macros they test or define keep their names and their #define lines.
class Preprocessor {
public:
    std::vector<Token> run(const std::vector<Token>& tokens)
    {
        findConditionalMacros(tokens);
        std::vector<Token> out, code;
        for(const Token& token : tokens)
        {
            if(token.kind != Kind::directive)
            {
                code.push_back(token);
                continue;
            }
            expand(code, out, -1);
            code.clear();
            directive(token, out);
        }
        expand(code, out, -1);
        return out;
    }

private:
    std::map<std::string, Macro> macros;
    std::set<std::string> expanding;   // no macro is written out inside itself
    int expansionDepth = 0;            // of the macro being written out, 1 outside any
    size_t written = 0;                // tokens the macros have written out or copied
    std::set<std::string> conditional; // macros that a conditional directive tests or defines: kept as written

    static std::string kindOf(const Token& token) { return token.parts.empty() ? "" : token.parts[0].text; }

    void findConditionalMacros(const std::vector<Token>& tokens)
    {
        int depth = 0;
        for(const Token& token : tokens)
        {
            if(token.kind != Kind::directive)
            {
                if(depth > 0) throw Failure{token.line, "code inside #if blocks is not handled: only directives"};
                continue;
            }
            const std::string kind = kindOf(token);
            if(kind == "if" || kind == "ifdef" || kind == "ifndef")
                ++depth;
            else if(kind == "endif" && --depth < 0)
                throw Failure{token.line, "#endif without #if"};
            else if((kind == "elif" || kind == "else") && depth == 0)
                throw Failure{token.line, "#" + kind + " without #if"};
            const bool tests = isConditional(kind), defines = (kind == "define" || kind == "undef") && depth > 0;
            for(size_t p = 1; p < token.parts.size() && (tests || (defines && p == 1)); ++p)
                if(token.parts[p].kind == Kind::word && token.parts[p].text != "defined")
                    conditional.insert(token.parts[p].text);
        }
        if(depth > 0) throw Failure{tokens.back().line, "#if without #endif"};
    }

    void directive(const Token& token, std::vector<Token>& out)
    {
        const std::vector<Token>& parts = token.parts;
        const std::string kind = kindOf(token);
        if(kind == "version" || kind == "extension" || kind == "pragma" || kind == "line" || isConditional(kind))
        {
            out.push_back(token);
            return;
        }
        if((kind != "define" && kind != "undef") || parts.size() < 2 || parts[1].kind != Kind::word)
            throw Failure{token.line, "#" + kind +
                                          " is not handled: the minifier knows #version, #extension, "
                                          "#pragma, #line, #define, #undef and conditional blocks of directives"};
        const std::string& name = parts[1].text;
        if(conditional.count(name))
        {
            // Kept as written; its body may name only what keeps its name everywhere.
            for(size_t p = 2; p < parts.size(); ++p)
                if(parts[p].kind == Kind::word && !isKeyword(parts[p].text) &&
                   !builtinFunctions.count(parts[p].text) && !conditional.count(parts[p].text))
                    throw Failure{token.line, "the macro " + name + ", which a conditional directive tests, names " +
                                                  parts[p].text};
            out.push_back(token);
            return;
        }
        if(kind == "undef")
        {
            macros.erase(name);
            return;
        }
        Macro macro;
        size_t body = 2;
        // Function-like when the parenthesis follows the name at once.
        const size_t nameEnd = token.text.find(name, token.text.find("define") + 6) + name.size();
        if(nameEnd < token.text.size() && token.text[nameEnd] == '(')
        {
            macro.functionLike = true;
            for(body = 3; body < parts.size() && parts[body].text != ")"; ++body)
                if(parts[body].kind == Kind::word)
                    macro.parameters.push_back(parts[body].text);
                else if(parts[body].text != ",")
                    throw Failure{token.line, "the parameters of " + name + " are not names"};
            if(body == parts.size()) throw Failure{token.line, "the parameters of " + name + " are not closed"};
            ++body;
        }
        macro.body.assign(parts.begin() + long(body), parts.end());
        macros[name] = macro;
    }

    // Appends `tokens` to `out` with the macros in them written out; `line` is the use's line (-1: their own).
    void expand(const std::vector<Token>& tokens, std::vector<Token>& out, int line)
    {
        if(++expansionDepth > maxNesting)
            throw Failure{line >= 0 || tokens.empty() ? line : tokens.front().line,
                          "macros are written out inside each other more than " + std::to_string(maxNesting) +
                              " deep"};
        for(size_t i = 0; i < tokens.size(); ++i)
        {
            Token token = tokens[i];
            if(line >= 0) token.line = line;
            const auto found =
                token.kind == Kind::word && !expanding.count(token.text) ? macros.find(token.text) : macros.end();
            const bool call = i + 1 < tokens.size() && tokens[i + 1].text == "(";
            if(found == macros.end() || (found->second.functionLike && !call))
            {
                writeOut(token, out);
                continue;
            }
            const Macro& macro = found->second;
            std::vector<Token> body;
            if(!macro.functionLike)
                body = macro.body;
            else
            {
                // The arguments, split at the commas outside brackets, each written out before it is used.
                std::vector<std::vector<Token>> arguments(1);
                int depth = 0;
                for(i += 2;; ++i)
                {
                    if(i >= tokens.size()) throw Failure{token.line, "the call of " + token.text + " is not closed"};
                    const std::string& text = tokens[i].text;
                    if(depth == 0 && text == ")") break;
                    if(depth == 0 && text == ",")
                    {
                        arguments.emplace_back();
                        continue;
                    }
                    depth += (text == "(" || text == "[") - (text == ")" || text == "]");
                    countWritten(tokens[i]);
                    arguments.back().push_back(tokens[i]);
                }
                if(macro.parameters.empty() && arguments.size() == 1 && arguments[0].empty()) arguments.clear();
                if(arguments.size() != macro.parameters.size())
                    throw Failure{token.line, token.text + " has " + std::to_string(macro.parameters.size()) +
                                                  " parameters but is given " + std::to_string(arguments.size()) +
                                                  " arguments"};
                for(const Token& part : macro.body)
                {
                    const auto parameter = std::find(macro.parameters.begin(), macro.parameters.end(), part.text);
                    if(part.kind != Kind::word || parameter == macro.parameters.end())
                        writeOut(part, body);
                    else
                        expand(arguments[size_t(parameter - macro.parameters.begin())], body, -1);
                }
            }
            expanding.insert(token.text);
            expand(body, out, token.line);
            expanding.erase(token.text);
        }
        --expansionDepth;
    }
    // The text's own tokens pass freely; those a macro writes out, and the arguments it copies, are counted.
    void writeOut(const Token& token, std::vector<Token>& out)
    {
        if(expansionDepth > 1) countWritten(token);
        out.push_back(token);
    }
    void countWritten(const Token& token)
    {
        if(++written > maxExpandedTokens)
            throw Failure{token.line,
                          "the macros write out more than " + std::to_string(maxExpandedTokens) + " tokens"};
    }
};

// ---- declarations ----

struct Symbol {
    std::string name, newName;
    bool global = false;
    bool kept = false; // keeps its name
    int uses = 0;
    int order = 0; // declaration order, for a stable naming
};

struct Function {
    std::set<int> globalsUsed;
    std::vector<int> locals;
};

// A declaration at global scope: tokens begin to end - 1 of its unit.
struct Declaration {
    enum Kind { definition, prototype, constant, variable } kind = variable;
    size_t unit = 0, begin = 0, end = 0;
    std::vector<int> symbols; // the names it declares
    std::set<int> references; // the globals it names
    bool live = false;
};

struct Program {
    std::vector<Symbol> symbols;
    std::map<std::string, int> globals; // by name, shared by every unit
    std::vector<Function> functions;
    std::vector<Declaration> declarations;
    std::set<std::string> externals; // names used and never declared: built-ins
};

// One unit's pass over its tokens: every declaration and the symbol of every word that names one.
class UnitParser {
public:
    UnitParser(std::vector<Token>& tokens, Program& program, size_t unit)
        : tokens(tokens), program(program), unit(unit)
    {}

    void parse()
    {
        while(i < tokens.size())
        {
            if(tokens[i].kind == Kind::directive)
                ++i; // as it is
            else
                externalDeclaration();
        }
    }

private:
    std::vector<Token>& tokens;
    Program& program;
    size_t unit;
    size_t i = 0;
    int declaration = -1;                           // the global declaration being read
    std::set<std::string> declaredHere;             // the unit's globals so far
    std::vector<std::map<std::string, int>> scopes; // the locals seen at this point, innermost last
    int function = -1;
    int nesting = 0; // of the statement being read

    // -- looking at tokens --
    Token& current()
    {
        if(i >= tokens.size()) throw Failure{tokens.empty() ? 1 : tokens.back().line, "the text ends early"};
        return tokens[i];
    }
    bool at(const char* text, size_t ahead = 0) const
    {
        return i + ahead < tokens.size() && tokens[i + ahead].kind != Kind::directive &&
               tokens[i + ahead].text == text;
    }
    bool atWordIn(const std::set<std::string>& words, size_t ahead = 0) const
    {
        return i + ahead < tokens.size() && tokens[i + ahead].kind == Kind::word &&
               words.count(tokens[i + ahead].text);
    }
    bool atName(size_t ahead = 0) const
    {
        return i + ahead < tokens.size() && tokens[i + ahead].kind == Kind::word &&
               !isKeyword(tokens[i + ahead].text);
    }
    // Past the next semicolon.
    void skipStatement()
    {
        while(!at(";"))
        {
            current();
            ++i;
        }
        ++i;
    }
    void expect(const char* text)
    {
        if(!at(text))
            throw Failure{current().line, std::string("expected '") + text + "', found '" + current().text + "'"};
        ++i;
    }
    Token& expectName()
    {
        if(!atName()) throw Failure{current().line, "expected a name, found '" + current().text + "'"};
        return tokens[i++];
    }

    // -- symbols --
    int addSymbol(const std::string& name, bool global)
    {
        Symbol symbol;
        symbol.name = name;
        symbol.global = global;
        symbol.order = int(program.symbols.size());
        program.symbols.push_back(symbol);
        return int(program.symbols.size()) - 1;
    }
    int declareGlobal(Token& token, bool kept)
    {
        auto found = program.globals.find(token.text);
        const int id = found != program.globals.end() ? found->second : addSymbol(token.text, true);
        program.globals[token.text] = id;
        Symbol& symbol = program.symbols[id];
        symbol.kept = symbol.kept || kept || token.text == "main" || token.text.rfind("gl_", 0) == 0 ||
                      builtinFunctions.count(token.text);
        declaredHere.insert(token.text);
        if(declaration >= 0) program.declarations[declaration].symbols.push_back(id);
        use(token, id);
        return id;
    }
    void declareLocal(Token& token)
    {
        const int id = addSymbol(token.text, false);
        program.functions[function].locals.push_back(id);
        scopes.back()[token.text] = id;
        use(token, id);
    }
    void use(Token& token, int id)
    {
        token.symbol = id;
        if(!program.symbols[id].global) return;
        if(declaration >= 0) program.declarations[declaration].references.insert(id);
        if(function >= 0) program.functions[function].globalsUsed.insert(id);
    }
    // A word in an expression: a local in scope, else a global of this unit, else a built-in.
    void resolve(Token& token)
    {
        if(isKeyword(token.text)) return;
        for(auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
        {
            auto found = scope->find(token.text);
            if(found != scope->end()) return use(token, found->second);
        }
        if(declaredHere.count(token.text)) return use(token, program.globals.at(token.text));
        program.externals.insert(token.text);
    }

    // -- declarations --
    // Qualifiers from here on; true when one of them makes a global part of the interface.
    bool qualifiers()
    {
        bool interface = false;
        while(atWordIn(qualifierWords))
        {
            interface = interface || interfaceQualifiers.count(tokens[i].text);
            ++i;
        }
        if(at("layout") || at("struct"))
            throw Failure{current().line, "'" + current().text + "' is not handled by the minifier"};
        return interface;
    }
    void type()
    {
        if(!atWordIn(typeWords)) throw Failure{current().line, "expected a type, found '" + current().text + "'"};
        ++i;
        arraySize();
    }
    void arraySize()
    {
        while(at("["))
        {
            ++i;
            expression({"]"});
            expect("]");
        }
    }
    // The start of a declaration: qualifiers, a type, an optional array size and a name.
    bool atDeclaration() const
    {
        size_t ahead = 0;
        while(atWordIn(qualifierWords, ahead)) ++ahead;
        if(!atWordIn(typeWords, ahead)) return false;
        ++ahead;
        if(at("[", ahead))
        {
            int depth = 0;
            for(; i + ahead < tokens.size(); ++ahead)
            {
                depth += at("[", ahead) - at("]", ahead);
                if(depth == 0) break;
            }
            ++ahead;
        }
        return atName(ahead);
    }

    void externalDeclaration()
    {
        if(at("precision"))
        {
            skipStatement();
            return;
        }
        if(at(";"))
        {
            ++i;
            return;
        }
        declaration = int(program.declarations.size());
        program.declarations.emplace_back();
        program.declarations[declaration].unit = unit;
        program.declarations[declaration].begin = i;
        const bool constant = at("const");
        const bool interface = qualifiers();
        type();
        Token& name = expectName();
        if(at("("))
            functionDeclaration(name);
        else
        {
            program.declarations[declaration].kind = constant ? Declaration::constant : Declaration::variable;
            declarators(name, true, interface);
        }
        program.declarations[declaration].end = i;
        declaration = -1;
    }

    // After the first name: sizes, initialisers, further names, up to the semicolon. A name is seen from the
    // end of its initialiser on.
    void declarators(Token& first, bool global, bool interface)
    {
        for(Token* name = &first;;)
        {
            arraySize();
            if(at("="))
            {
                ++i;
                expression({",", ";"});
            }
            if(global)
                declareGlobal(*name, interface);
            else
                declareLocal(*name);
            if(at(";")) break;
            expect(",");
            name = &expectName();
        }
        ++i;
    }

    void functionDeclaration(Token& name)
    {
        declareGlobal(name, false);
        program.functions.push_back({});
        function = int(program.functions.size()) - 1;
        scopes.push_back({});
        expect("(");
        std::vector<Token*> parameterNames;
        if(at("void") && at(")", 1)) tokens[i++].dropped = true;
        while(!at(")"))
        {
            while(atWordIn(qualifierWords))
            {
                if(tokens[i].text == "in") tokens[i].dropped = true; // the default
                ++i;
            }
            type();
            if(atName())
            {
                Token& parameter = tokens[i++];
                if(at("["))
                    arraySize();
                else
                    parameterNames.push_back(&parameter);
                declareLocal(parameter);
            }
            if(!at(")")) expect(",");
        }
        ++i;
        if(at(";"))
        {
            // A prototype needs no parameter names.
            for(Token* parameter : parameterNames) parameter->dropped = true;
            program.declarations[declaration].kind = Declaration::prototype;
            ++i;
        }
        else
        {
            program.declarations[declaration].kind = Declaration::definition;
            expect("{");
            while(!at("}")) statement();
            ++i;
        }
        scopes.pop_back();
        function = -1;
    }

    // -- statements and expressions --
    void statement()
    {
        if(++nesting > maxNesting)
            throw Failure{current().line, "statements nest more than " + std::to_string(maxNesting) + " deep"};
        if(at("{"))
        {
            ++i;
            scopes.push_back({});
            while(!at("}")) statement();
            ++i;
            scopes.pop_back();
        }
        else if(at("if"))
        {
            ++i;
            parenthesised();
            statement();
            if(at("else"))
            {
                ++i;
                statement();
            }
        }
        else if(at("for"))
        {
            ++i;
            expect("(");
            scopes.push_back({});
            simpleStatement();
            expression({";"});
            expect(";");
            expression({")"});
            expect(")");
            statement();
            scopes.pop_back();
        }
        else if(at("while") || at("switch"))
        {
            ++i;
            parenthesised();
            statement();
        }
        else if(at("do"))
        {
            ++i;
            statement();
            expect("while");
            parenthesised();
            expect(";");
        }
        else if(at("case"))
        {
            ++i;
            expression({":"});
            expect(":");
        }
        else if(at("default"))
        {
            ++i;
            expect(":");
        }
        else if(at("precision"))
            skipStatement();
        else
            simpleStatement();
        --nesting;
    }
    // A declaration or an expression, with its semicolon.
    void simpleStatement()
    {
        if(atDeclaration())
        {
            qualifiers();
            type();
            declarators(expectName(), false, false);
            return;
        }
        expression({";"});
        expect(";");
    }
    void parenthesised()
    {
        expect("(");
        expression({")"});
        expect(")");
    }
    // Up to one of the stop symbols outside brackets; names are looked up, fields and swizzles are not.
    void expression(std::initializer_list<const char*> stops)
    {
        int depth = 0;
        for(int length = 1;; ++i, ++length)
        {
            Token& token = current();
            if(token.kind == Kind::directive) throw Failure{token.line, "a directive inside a statement"};
            if(length > maxExpressionTokens)
                throw Failure{token.line,
                              "an expression longer than " + std::to_string(maxExpressionTokens) + " tokens"};
            if(depth == 0)
                for(const char* stop : stops)
                    if(token.kind == Kind::symbol && token.text == stop) return;
            if(token.kind == Kind::symbol)
            {
                if(token.text == "(" || token.text == "[")
                {
                    if(++depth > maxNesting)
                        throw Failure{token.line, "brackets nest more than " + std::to_string(maxNesting) + " deep"};
                }
                else if(token.text == ")" || token.text == "]")
                    --depth;
                else if(token.text == "{" || token.text == "}" || (token.text == ";" && depth > 0))
                    throw Failure{token.line, "unexpected '" + token.text + "'"};
                if(depth < 0) throw Failure{token.line, "unbalanced '" + token.text + "'"};
            }
            else if(token.kind == Kind::word &&
                    !(i > 0 && tokens[i - 1].kind == Kind::symbol && tokens[i - 1].text == "."))
                resolve(token);
        }
    }
};

// ---- declarations nothing needs ----

// Leaves out every global declaration that no program can reach: a function that nothing live calls, a
// variable that nothing live reads or writes. Kept names and main are live from the start.
// Constants and prototypes belong to their unit and serve only it; functions and variables are one object for
// every unit a program links.
void dropUnreachable(Program& program, std::vector<std::vector<Token>>& tokens)
{
    std::vector<std::set<int>> referencedInUnit(tokens.size()), declaredInUnit(tokens.size());
    for(const Declaration& declaration : program.declarations)
        if(declaration.kind != Declaration::prototype)
            declaredInUnit[declaration.unit].insert(declaration.symbols.begin(), declaration.symbols.end());
    auto makeLive = [&](Declaration& declaration) {
        declaration.live = true;
        referencedInUnit[declaration.unit].insert(declaration.references.begin(), declaration.references.end());
    };
    // A unit reaches what it names, and through the link what other units name without a declaration of their
    // own (a prototype); a constant or prototype serves its own unit alone.
    auto reached = [&](const Declaration& declaration, int id) {
        if(referencedInUnit[declaration.unit].count(id)) return true;
        if(declaration.kind == Declaration::constant || declaration.kind == Declaration::prototype) return false;
        for(size_t u = 0; u < tokens.size(); ++u)
            if(u != declaration.unit && referencedInUnit[u].count(id) && !declaredInUnit[u].count(id)) return true;
        return false;
    };
    for(bool changed = true; changed;)
    {
        changed = false;
        for(Declaration& declaration : program.declarations)
        {
            if(declaration.live) continue;
            bool needed = false;
            for(int id : declaration.symbols) needed = needed || program.symbols[id].kept || reached(declaration, id);
            if(!needed) continue;
            makeLive(declaration);
            changed = true;
        }
        // A shader must declare something: a unit with nothing reachable keeps its shortest declaration.
        std::vector<Declaration*> shortest(tokens.size(), nullptr), live(tokens.size(), nullptr);
        for(Declaration& declaration : program.declarations)
        {
            Declaration*& kept = declaration.live ? live[declaration.unit] : shortest[declaration.unit];
            if(!kept || declaration.end - declaration.begin < kept->end - kept->begin) kept = &declaration;
        }
        for(size_t u = 0; u < tokens.size(); ++u)
            if(!live[u] && shortest[u])
            {
                makeLive(*shortest[u]);
                changed = true;
            }
    }
    for(const Declaration& declaration : program.declarations)
        if(!declaration.live)
            for(size_t t = declaration.begin; t < declaration.end; ++t) tokens[declaration.unit][t].dropped = true;
}

// ---- naming ----

// 1, 2 and 3 character names, in the order they are handed out; none that GLSL reserves (gl_, __).
std::vector<std::string> candidateNames()
{
    std::string first, next;
    for(char ch = 'a'; ch <= 'z'; ++ch) first += ch;
    for(char ch = 'A'; ch <= 'Z'; ++ch) first += ch;
    next = first + "0123456789_";
    std::vector<std::string> names;
    for(char a : first) names.push_back(std::string(1, a));
    for(char a : first)
        for(char b : next) names.push_back(std::string{a, b});
    for(char a : first)
        for(char b : next)
            for(char c : next)
                if(std::string{a, b, c} != "gl_" && !(b == '_' && c == '_')) names.push_back(std::string{a, b, c});
    return names;
}

bool byUses(const Symbol& a, const Symbol& b)
{
    return a.uses != b.uses ? a.uses > b.uses : a.order < b.order;
}

void nameSymbols(Program& program, const std::vector<std::vector<Token>>& tokens)
{
    // The names written most get the shortest names.
    for(const std::vector<Token>& unit : tokens)
        for(const Token& token : unit)
            if(!token.dropped && token.symbol >= 0) ++program.symbols[token.symbol].uses;
    std::set<std::string> reserved(program.externals);
    for(const auto* words : {&typeWords, &qualifierWords, &otherKeywords, &builtinFunctions})
        reserved.insert(words->begin(), words->end());
    std::vector<int> globals;
    for(size_t id = 0; id < program.symbols.size(); ++id)
    {
        Symbol& symbol = program.symbols[id];
        if(symbol.kept)
        {
            symbol.newName = symbol.name;
            reserved.insert(symbol.name);
        }
        else if(symbol.global)
            globals.push_back(int(id));
    }
    const std::vector<std::string> candidates = candidateNames();
    auto assign = [&](std::vector<int>& ids, const std::set<std::string>& taken) {
        std::sort(ids.begin(), ids.end(),
                  [&](int a, int b) { return byUses(program.symbols[a], program.symbols[b]); });
        size_t next = 0;
        for(int id : ids)
        {
            while(taken.count(candidates.at(next)) || reserved.count(candidates.at(next))) ++next;
            program.symbols[id].newName = candidates[next++];
        }
    };
    assign(globals, {});
    for(Function& function : program.functions)
    {
        std::set<std::string> taken;
        for(int global : function.globalsUsed) taken.insert(program.symbols[global].newName);
        assign(function.locals, taken);
    }
}

// ---- writing ----

// Whether two tokens written side by side would read as other tokens.
bool needsSpace(const std::string& before, const std::string& after)
{
    if(before.empty() || after.empty()) return false;
    const char a = before.back(), b = after.front();
    if(isWordChar(a) && isWordChar(b)) return true;
    const char pair[] = {a, b, '\0'};
    for(const char* joined : {"++", "--", "+=", "-=", "*=", "/=", "%=", "<<", ">>", "<=", ">=",
                              "==", "!=", "&&", "||", "^^", "&=", "|=", "^=", "//", "/*"})
        if(std::strcmp(pair, joined) == 0) return true;
    return false;
}

std::string tokenText(const Token& token, const Program& program)
{
    if(token.kind == Kind::number) return shortestFloatLiteral(token.text);
    if(token.symbol < 0) return token.text;
    return program.symbols[token.symbol].newName;
}

void append(std::string& out, const std::string& text)
{
    if(needsSpace(out, text)) out += ' ';
    out += text;
}

std::string write(const std::vector<Token>& tokens, const Program& program)
{
    std::string out;
    for(const Token& token : tokens)
    {
        if(token.dropped) continue;
        if(token.kind != Kind::directive)
        {
            append(out, tokenText(token, program));
            continue;
        }
        if(!out.empty() && out.back() != '\n') out += '\n';
        std::string line = "#";
        for(size_t p = 0; p < token.parts.size(); ++p)
        {
            append(line, tokenText(token.parts[p], program));
            // A body that starts with a parenthesis must not make the macro a function-like one.
            if(p == 1 && token.parts[0].text == "define" && token.parts.size() > 2) line += ' ';
        }
        out += line + '\n';
    }
    return out;
}

// ---- float literals ----

bool readsAs(const std::string& text, float value)
{
    float asFloat;
    double asDouble;
    const char* end = text.data() + text.size();
    const auto f = std::from_chars(text.data(), end, asFloat);
    const auto d = std::from_chars(text.data(), end, asDouble);
    return f.ec == std::errc() && f.ptr == end && d.ec == std::errc() && d.ptr == end && asFloat == value &&
           float(asDouble) == value;
}

// The shorter GLSL form of digits x 10^power (digits without leading or trailing zeros): with a point, or with
// an exponent; the point when they tie.
std::string shortestForm(const std::string& digits, int power)
{
    const int pointAfter = int(digits.size()) + power; // digits before the point
    std::string fixed;
    if(power >= 0)
        fixed.append(digits).append(size_t(power), '0').append(".");
    else if(pointAfter > 0)
        fixed.append(digits, 0, size_t(pointAfter)).append(".").append(digits, size_t(pointAfter));
    else
        fixed.append(".").append(size_t(-pointAfter), '0').append(digits);
    const std::string scientific = digits + "e" + std::to_string(power);
    return power != 0 && scientific.size() < fixed.size() ? scientific : fixed;
}

} // namespace

std::string shortestFloatLiteral(const std::string& literal)
{
    std::string body = literal;
    if(!body.empty() && (body.back() == 'f' || body.back() == 'F')) body.pop_back();
    if(body.empty() || body.find_first_not_of("0123456789.eE+-") != std::string::npos ||
       body.find_first_of(".eE") == std::string::npos)
        return literal; // an integer, a double (lf) or not a number
    float value;
    const auto read = std::from_chars(body.data(), body.data() + body.size(), value);
    if(read.ec != std::errc() || read.ptr != body.data() + body.size() || !(value - value == 0.0f)) return literal;
    if(value == 0.0f) return "0.";
    std::string best = body;
    for(int precision = 1; precision <= 9; ++precision)
    {
        char buffer[32];
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
        const std::string text(buffer, written.ptr); // d.ddde+XX
        const size_t e = text.find('e');
        std::string digits = text.substr(0, e);
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        int power = std::stoi(text.substr(e + 1)) - (int(digits.size()) - 1);
        while(digits.size() > 1 && digits.back() == '0')
        {
            digits.pop_back();
            ++power;
        }
        const std::string form = shortestForm(digits, power);
        if(readsAs(form, value))
        {
            if(form.size() < best.size()) best = form;
            break;
        }
    }
    return best;
}

bool minifyShaders(std::vector<ShaderUnit>& units, MinifyProblem& problem)
{
    Program program;
    std::vector<std::vector<Token>> tokens(units.size());
    for(size_t u = 0; u < units.size(); ++u)
    {
        try
        {
            tokens[u] = Preprocessor().run(lex(units[u].text));
            UnitParser(tokens[u], program, u).parse();
        }
        catch(const Failure& failure)
        {
            problem = {units[u].name, failure.line, failure.message};
            return false;
        }
        // The minifier reads only what it needs to rename: whether the unit is GLSL is the compiler's to say.
        CompilerRefusal refusal;
        if(!referenceCompilerAccepts(units[u].text, refusal))
        {
            problem = {units[u].name, refusal.line, "not valid GLSL: " + refusal.message};
            return false;
        }
    }
    dropUnreachable(program, tokens);
    nameSymbols(program, tokens);
    std::vector<std::string> minified;
    for(size_t u = 0; u < units.size(); ++u)
    {
        minified.push_back(write(tokens[u], program));
        CompilerRefusal refusal;
        if(!referenceCompilerAccepts(minified.back(), refusal))
        {
            problem = {units[u].name, 0,
                       "the minifier made GLSL that the compiler refuses (" + refusal.message + " at line " +
                           std::to_string(refusal.line) + " of the minified text)",
                       true};
            return false;
        }
    }
    for(size_t u = 0; u < units.size(); ++u) units[u].text = minified[u];
    return true;
}
