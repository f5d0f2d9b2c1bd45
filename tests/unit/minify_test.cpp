// The GLSL minifier on small fixtures: float literals that read back as the same float, names shared by linked
// units, scopes, macros written out, declarations nothing reaches, and the constructs it refuses; vantrel-minify's
// outputs and refusals. That the minified demo shaders play and draw exactly what the readable ones do is the
// minified renderer's test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/tool_run.h"
#include "compilers/minifier.h"

namespace {

std::vector<std::string> minified(const std::vector<std::string>& texts)
{
    std::vector<ShaderUnit> units;
    for(size_t i = 0; i < texts.size(); ++i) units.push_back({"unit" + std::to_string(i), texts[i]});
    MinifyProblem problem;
    EXPECT_TRUE(minifyShaders(units, problem)) << problem.unit << ":" << problem.line << ": " << problem.message;
    std::vector<std::string> out;
    for(const ShaderUnit& unit : units) out.push_back(unit.text);
    return out;
}

TEST(ShortestFloatLiteral, WritesTheShortestTextOfTheSameFloat)
{
    // clang-format off
    const struct {
        const char* literal;
        const char* shortest;
    } cases[] = {
        {"1.0", "1."},           {"0.5", ".5"},          {"0.0", "0."},          {"00.000", "0."},
        {"100000.0", "1e5"},     {"120.0", "120."},      {"1200.0", "12e2"},     {"1.e-4", "1e-4"},
        {"0.0002", "2e-4"},      {".00001", "1e-5"},     {"0.05", ".05"},        {"1337.333", "1337.333"},
        {"1.5f", "1.5"},         {"2.5E+3", "25e2"},    {"3.14159265358979", "3.1415927"},
        // 43758.5453 is the float 43758.546875, which 43758.547 also reads as.
        {"43758.5453", "43758.547"},
        // not float literals, or nothing to gain: as they are
        {"12", "12"},            {"0x1F", "0x1F"},       {"2u", "2u"},           {"1e50", "1e50"},
        {"1.0lf", "1.0lf"},      {".5", ".5"},
    };
    // clang-format on
    for(const auto& c : cases) EXPECT_EQ(shortestFloatLiteral(c.literal), c.shortest) << c.literal;
}

TEST(ShortestFloatLiteral, AnyFloatReadsBackTheSame)
{
    std::mt19937 random(7);
    for(int n = 0; n < 20000; ++n)
    {
        uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        value = std::abs(value);
        if(!(value - value == 0.0f)) continue; // literals are finite
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, double(value), std::chars_format::scientific, 12);
        const std::string literal(text, end.ptr);
        const std::string shortest = shortestFloatLiteral(literal);
        float asFloat = 0.0f;
        double asDouble = 0.0;
        std::from_chars(shortest.data(), shortest.data() + shortest.size(), asFloat);
        std::from_chars(shortest.data(), shortest.data() + shortest.size(), asDouble);
        ASSERT_EQ(asFloat, value) << literal << " -> " << shortest;
        ASSERT_EQ(float(asDouble), value) << literal << " -> " << shortest;
        ASSERT_NE(shortest.find_first_of(".e"), std::string::npos) << shortest; // still a float
        ASSERT_LE(shortest.size(), literal.size());
    }
}

TEST(MinifyShaders, LinkedUnitsShareTheirGlobalNamesAndKeepTheInterface)
{
    const std::vector<std::string> out = minified({
        "#version 130\n"
        "// Reads the wave.\n"
        "uniform float iTime;   // seconds\n"
        "const vec3 c = vec3(1.0, 0.0, -1.0);\n"
        "void wave(in float t, out float value);\n"
        "void main()\n"
        "{\n"
        "    float value;\n"
        "    wave(iTime, value);\n"
        "    gl_FragColor = vec4(value * c.xxy, 1.0);\n"
        "}\n",
        "#version 130\n"
        "void wave(in float t, out float value)\n"
        "{\n"
        "    value = sin(t) - -t;\n"
        "}\n",
    });
    // wave, written most, is a in both; a parameter may take its function's name.
    EXPECT_EQ(out[0], "#version 130\nuniform float iTime;const vec3 b=vec3(1.,0.,-1.);void a(float,out float);"
                      "void main(){float c;a(iTime,c);gl_FragColor=vec4(c*b.xxy,1.);}");
    EXPECT_EQ(out[1], "#version 130\nvoid a(float a,out float b){b=sin(a)- -a;}");
}

TEST(MinifyShaders, EveryNameMeansWhatItMeantInItsScope)
{
    const std::vector<std::string> out = minified({
        "#version 130\n"
        "const float k = 2.0;\n"
        "float twice(float length) { return length * k; }\n" // a parameter named like a built-in
        "void main()\n"
        "{\n"
        "    float x = 1.0;\n"
        "    {\n"
        "        float k = x;\n" // hides the global k in this block only
        "        x += k;\n"
        "    }\n"
        "    for(int k = 0; k < 2; ++k) x += float(k);\n"
        "    float y = x * k + length(vec2(x));\n" // the global k again, and the built-in
        "    gl_FragColor = vec4(twice(y));\n"
        "}\n",
    });
    // Locals avoid the names of the globals their function uses (a and b in main), not the others.
    EXPECT_EQ(out[0], "#version 130\nconst float a=2.;float b(float b){return b*a;}"
                      "void main(){float c=1.;{float e=c;c+=e;}for(int d=0;d<2;++d)c+=float(d);"
                      "float f=c*a+length(vec2(c));gl_FragColor=vec4(b(f));}");
}

TEST(MinifyShaders, WritesOutEveryMacroWhereItIsUsed)
{
    const std::vector<std::string> out = minified({
        "#version 130\n"
        "#define COUNT 4\n"
        "#define HALF (0.50)\n"
        "#define ADD(x, y) total += (x) * HALF + y;\n" // total: the name at the place of use
        "void main()\n"
        "{\n"
        "    float total = 0.0;\n"
        "    ADD(float(COUNT), total)\n"
        "#undef ADD\n"
        "    float ADD = 1.0;\n"
        "    gl_FragColor = vec4(total, ADD, 0.0, 1.0);\n"
        "}\n",
    });
    EXPECT_EQ(out[0], "#version 130\nvoid main(){float a=0.;a+=(float(4))*(.5)+a;float b=1.;"
                      "gl_FragColor=vec4(a,b,0.,1.);}");
}

TEST(MinifyShaders, KeepsTheMacrosThatConditionalDirectivesTestAsTheyAre)
{
    // A default that a build may override by defining the macro before it.
    const std::vector<std::string> out = minified({
        "#version 130\n"
        "#define LIMIT 5.0\n"
        "#ifndef LIMIT\n"
        "#define LIMIT 1.0e30 // the default\n"
        "#endif\n"
        "#define SCALE 2.0\n"
        "void main() { float limit = LIMIT; gl_FragColor = vec4(min(limit, SCALE)); }\n",
    });
    EXPECT_EQ(out[0], "#version 130\n#define LIMIT 5.\n#ifndef LIMIT\n#define LIMIT 1e30\n#endif\n"
                      "void main(){float a=LIMIT;gl_FragColor=vec4(min(a,2.));}");
}

TEST(MinifyShaders, LeavesOutWhatNoProgramReaches)
{
    const std::vector<std::string> out = minified({
        "#version 130\n"
        "const float pi = acos(-1.0);\n" // unused here
        "const float tau = 6.28;\n"
        "float helper(float x);\n" // defined in the library unit below
        "float unused(float x) { return x; }\n"
        "void main() { gl_FragColor = vec4(helper(tau)); }\n",
        "#version 130\n"
        "const float pi = acos(-1.0);\n" // used by helper
        "float helper(float x) { return x * pi; }\n"
        "float alsoUnused() { return pi; }\n",
        "#version 130\n" // nothing here is used: its shortest declaration stays
        "const float pi = acos(-1.0);\n"
        "float lonely(float x) { return sin(x) * pi; }\n",
    });
    EXPECT_EQ(out[0], "#version 130\nconst float c=6.28;float b(float);void main(){gl_FragColor=vec4(b(c));}");
    EXPECT_EQ(out[1], "#version 130\nconst float a=acos(-1.);float b(float b){return b*a;}");
    EXPECT_EQ(out[2], "#version 130\nconst float a=acos(-1.);");

    // Two programs that include the same function: the one that does not call it leaves its copy out.
    const std::vector<std::string> included = minified({
        "#version 130\nfloat pulse(float t) { return t; }\nvoid main() { gl_FragColor = vec4(pulse(1.0)); }\n",
        "#version 130\nfloat pulse(float t) { return t; }\nvoid main() { gl_FragColor = vec4(0.5); }\n",
    });
    EXPECT_EQ(included[0], "#version 130\nfloat a(float a){return a;}void main(){gl_FragColor=vec4(a(1.));}");
    EXPECT_EQ(included[1], "#version 130\nvoid main(){gl_FragColor=vec4(.5);}");
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for(int n = 0; n < times; ++n) out += text;
    return out;
}

// Twenty macros, each written out twice in the next: a few lines that write out two million tokens.
std::string doublingMacros()
{
    std::string text = "#define A0 1.0\n";
    for(int n = 1; n <= 20; ++n)
        text += "#define A" + std::to_string(n) + " A" + std::to_string(n - 1) + "+A" + std::to_string(n - 1) + "\n";
    return text + "void main() { gl_FragColor = vec4(A20); }\n";
}

TEST(MinifyShaders, RefusesWhatIsNotValidOrNotHandledAndSaysWhere)
{
    const struct {
        std::string text;
        int line;
        const char* message; // a part of it
    } cases[] = {
        // not valid GLSL, as the reference compiler finds: a unit is refused even where the minifier would have
        // left the fault out (an unused function)
        {"uniform float iTime;\nvoid main() {\n    float x = iTime +;\n}\n", 3, "not valid GLSL: syntax error"},
        {"void main() { gl_FragColor = vec4(undeclared); }\n", 1, "'undeclared' : undeclared identifier"},
        {"void main() {\n    float x = 1.0 \xc3\xa9;\n}\n", 2, "not valid GLSL"},
        {"float unused() { return vec3(1.0); }\nvoid main() {}\n", 1, "not valid GLSL: 'return'"},
        // nesting that would exhaust the minifier's stack or the compiler's
        {"void f() {" + repeated("{", 100000) + repeated("}", 100000) + "}\n", 1,
         "statements nest more than 256 deep"},
        {"void f() {\nfloat x = " + repeated("(", 100000) + "1.0" + repeated(")", 100000) + ";\n}\n", 2,
         "brackets nest more than 256 deep"},
        {"void f() {\nfloat x = 1.0" + repeated("+1.0", 40000) + ";\n}\n", 2,
         "an expression longer than 30000 tokens"},
        {"#define F(x) x\nvoid f() { float x = " + repeated("F(", 300) + "1.0" + repeated(")", 300) + "; }\n", 2,
         "macros are written out inside each other more than 256 deep"},
        {"#define F(x) x\nvoid f() { float x = " + repeated("F(", 100000) + "1.0" + repeated(")", 100000) + "; }\n",
         2, "the macros write out more than 1000000 tokens"},
        {doublingMacros(), 22, "the macros write out more than 1000000 tokens"},
        {"void main() {}\nprecision highp float\n", 2, "the text ends early"},
        // constructs the minifier does not handle
        {"#version 130\nstruct S { float x; };\n", 2, "'struct' is not handled"},
        {"#version 130\n#ifdef X\nfloat y;\n#endif\n", 3, "code inside #if blocks is not handled"},
        {"#version 130\n#endif\n", 2, "#endif without #if"},
        {"#ifndef X\n#define X 1\n#define Y X + other\n#endif\nvoid main() {}\n", 3, "names other"},
        {"#version 130\n#include \"layout.glsl\"\n", 2, "#include is not handled"},
        {"#version 130\nlayout(location = 0) out vec4 colour;\n", 2, "'layout' is not handled"},
        {"#define F(x) (x * 2.0)\nvoid main() { float y = F(1.0, 2.0); }\n", 2,
         "F has 1 parameters but is given 2 arguments"},
        {"#define F(x) x\nvoid main() {\nF(1.0; }\n", 3, "the call of F is not closed"},
        {"void main() {}\n/* open", 2, "a comment does not close"},
        {"void main() { float x = (1.0; }\n", 1, "unexpected ';'"},
        {"void main() {\n", 1, "the text ends early"},
    };
    for(const auto& c : cases)
    {
        const std::string shown = c.text.substr(0, 80);
        std::vector<ShaderUnit> units = {{"first", "void main() {}\n"}, {"second", c.text}};
        MinifyProblem problem;
        EXPECT_FALSE(minifyShaders(units, problem)) << shown;
        EXPECT_EQ(problem.unit, "second") << shown;
        EXPECT_EQ(problem.line, c.line) << shown;
        EXPECT_NE(problem.message.find(c.message), std::string::npos) << shown << ": " << problem.message;
        EXPECT_FALSE(problem.minifierFault) << shown;
        EXPECT_EQ(units[0].text, "void main() {}\n") << "units are left as they were";
    }
}

TEST(MinifyShaders, MinifiesUpToItsBoundsIntoValidGlsl)
{
    const std::string cases[] = {
        "void main() {" + repeated("{", 256) + repeated("}", 256) + "}\n",
        "void main() { float x = " + repeated("(", 256) + "1.0" + repeated(")", 256) + "; }\n",
        "void main() { float x = 1.0" + repeated("+1.0", 14990) + "; }\n",
    };
    for(const std::string& text : cases)
    {
        std::vector<ShaderUnit> units = {{"unit", text}};
        MinifyProblem problem;
        EXPECT_TRUE(minifyShaders(units, problem)) << text.substr(0, 80) << ": " << problem.message;
    }
}

TEST(MinifyShaders, HandsOutNoNameThatGlslReserves)
{
    // Enough locals to reach the three-letter names: gl_ and those with __ are reserved.
    std::string text = "void main()\n{\n    float sum = 0.0;\n";
    for(int n = 0; n < 30000; ++n) text += "    float v" + std::to_string(n) + " = sum;\n";
    const std::string out = minified({text + "    gl_FragColor = vec4(sum);\n}\n"})[0];
    EXPECT_EQ(out.find("gl_="), std::string::npos);
    EXPECT_EQ(out.find("__"), std::string::npos);
    EXPECT_NE(out.find("float gma="), std::string::npos) << "the names after gl_ are handed out";
}

namespace fs = std::filesystem;
using toolRun::readFile;
using toolRun::writeFile;

// vantrel-minify run in a fresh directory holding two linked units, an output directory and a pipe.
class MinifyTool : public testing::Test {
protected:
    void SetUp() override
    {
        static int runs = 0;
        dir =
            fs::temp_directory_path() / ("vantrel-minify-" + std::to_string(getpid()) + "-" + std::to_string(runs++));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        fs::create_directories(dir / "other");
        writeFile(dir / "main.frag",
                  "#version 130\nfloat wave(float t);\nvoid main() { gl_FragColor = vec4(wave(1.0)); }\n");
        writeFile(dir / "wave.frag", "#version 130\nfloat wave(float t) { return sin(t); }\n");
        writeFile(dir / "other/wave.frag", "float wave(float t) { return t; }\n");
        ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Its messages go to errors.txt.
    int minify(const std::string& arguments)
    {
        return toolRun::shell("cd " + dir.string() + " && " + VANTREL_MINIFY + " " + arguments + " 2> errors.txt");
    }
    std::string errors() { return readFile(dir / "errors.txt"); }

    fs::path dir;
};

TEST_F(MinifyTool, WritesEachShaderMinifiedUnderItsOwnName)
{
    ASSERT_EQ(minify("--out-dir out main.frag wave.frag"), 0) << errors();
    EXPECT_EQ(readFile(dir / "out/main.frag"), "#version 130\nfloat a(float);void main(){gl_FragColor=vec4(a(1.));}");
    EXPECT_EQ(readFile(dir / "out/wave.frag"), "#version 130\nfloat a(float a){return sin(a);}");
}

TEST_F(MinifyTool, RefusesBadArgumentsAndInputsBeforeWritingAnything)
{
    writeFile(dir / "accent.frag", "#version 130\n// a caf\xc3\xa9\nvoid main() {}\n");
    writeFile(dir / "broken.frag", "uniform float iTime;\nvoid main()\n{\n    float x = iTime +;\n}\n");
    writeFile(dir / "deep.frag", "void main() {" + repeated("{", 100000) + repeated("}", 100000) + "}\n");
    const struct {
        const char* arguments;
        const char* message; // a part of what the tool says
    } cases[] = {
        {"main.frag", "usage: vantrel-minify"},
        {"--out-dir out", "usage: vantrel-minify"},
        {"--out-dir pipe main.frag", "cannot write pipe/main.frag: Not a directory"},
        {"--out-dir /dev/null main.frag", "cannot write /dev/null/main.frag: Not a directory"},
        {"--out-dir wave.frag main.frag", "cannot write wave.frag/main.frag: Not a directory"},
        {"--out-dir absent main.frag", "cannot write absent/main.frag: absent: No such file or directory"},
        {"--out-dir out wave.frag other/wave.frag", "two inputs are named wave.frag"},
        {"--out-dir out main.frag pipe", "cannot read pipe: a pipe or a socket, not a file"},
        {"--out-dir out main.frag accent.frag", "accent.frag:2:9: shader sources are ASCII"},
        {"--out-dir out main.frag broken.frag", "broken.frag:4: not valid GLSL: syntax error"},
        {"--out-dir out main.frag deep.frag", "deep.frag:1: statements nest more than 256 deep"},
    };
    for(const auto& c : cases)
    {
        EXPECT_EQ(minify(c.arguments), 2) << c.arguments;
        EXPECT_NE(errors().find(c.message), std::string::npos) << c.arguments << ": " << errors();
        EXPECT_TRUE(fs::is_empty(dir / "out")) << c.arguments;
    }
}

} // namespace
