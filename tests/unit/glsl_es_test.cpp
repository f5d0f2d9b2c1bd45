// Joining a program and its library units into one GLSL ES 3.00 source: which units come in, what is written
// once, what is renamed, and the sources that cannot be cut into items. (Every real program's joined source
// is checked by glslangValidator in tests/validate_shaders.sh.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compilers/glsl_es.h"

namespace {

std::string joined(const std::string& program, const std::vector<GlslSource>& library)
{
    std::string text, problem;
    EXPECT_TRUE(joinForGlslEs({"program", program}, library, text, problem)) << problem;
    return text;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(GlslEs, LinksTheUnitsThatDefineWhatIsDeclaredAndWhatTheyDeclareInTurn)
{
    const std::vector<GlslSource> library = {
        {"rand", "void rand(out float n) { n = .5; }\n"}, // called by noise only
        {"unused", "void unused() {}\n"},
        {"noise", "void rand(out float n);\nvoid noise(out float n) { rand(n); }\n"}, // called by main
        {"copy", "float copy() { return 2.; }\n"},                                    // the program has its own
    };
    const std::string text = joined("#version 130\nvoid noise(out float n);\nfloat copy() { return 1.; }\n"
                                    "void main() { float n; noise(n); }\n",
                                    library);
    EXPECT_EQ(text.rfind("#version 300 es\n", 0), 0u);
    EXPECT_TRUE(contains(text, "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"));
    EXPECT_FALSE(contains(text, "#version 130"));
    // In library order, after the program.
    const size_t main = text.find("void main()"), rand = text.find("unit rand"), noise = text.find("unit noise");
    EXPECT_TRUE(main < rand && rand < noise && noise != std::string::npos) << text;
    EXPECT_FALSE(contains(text, "unused"));
    EXPECT_FALSE(contains(text, "return 2."));
}

TEST(GlslEs, WritesARepeatedDeclarationOnceAndKeepsDifferentOnes)
{
    const std::vector<GlslSource> library = {
        {"unit", "const vec3 c = vec3(1.0, 0.0, -1.0);\nconst float one = 1;\nconst float k = 2.;\n"
                 "uniform float iTime;\nvoid f();\nvoid unit() {}\n"},
    };
    const std::string text = joined("const vec3 c = vec3(1.,0.,-1.);   // same values\nconst float one = 1.;\n"
                                    "const float k = 1.;\nuniform float iTime;  // seconds\n"
                                    "void f();\nvoid unit();\n",
                                    library);
    EXPECT_FALSE(contains(text, "vec3(1.0, 0.0, -1.0)")) << text;
    EXPECT_FALSE(contains(text.substr(text.find("unit unit")), "uniform float iTime;")) << text;
    EXPECT_EQ(text.find("void f();"), text.rfind("void f();")) << text;
    // 1 and 1. are not the same literal, and a clash of values is left for the compiler to name.
    EXPECT_TRUE(contains(text, "const float one = 1;")) << text;
    EXPECT_TRUE(contains(text, "const float k = 2.;")) << text;
    // The comments stay where they were.
    EXPECT_TRUE(contains(text, "// same values")) << text;
}

TEST(GlslEs, DeclaresTheOutputForGlFragColorAndUndefinesEachSourcesMacros)
{
    const std::vector<GlslSource> library = {{"unit", "#define N 2\nfloat unit() { return float(N); }\n"}};
    const std::string text = joined("#define PI radians(180.)\n#define SPB \\\n 2.\nfloat unit();\n"
                                    "// writes gl_FragColor\nvoid main() { gl_FragColor = vec4(PI*unit()); }\n",
                                    library);
    EXPECT_TRUE(contains(text, "out vec4 fragmentColor;\n")) << text;
    EXPECT_TRUE(contains(text, "{ fragmentColor = vec4(PI*unit()); }")) << text;
    EXPECT_TRUE(contains(text, "// writes gl_FragColor")) << text;
    // As each source was compiled alone, no macro reaches the next one.
    EXPECT_LT(text.find("#undef PI\n#undef SPB\n"), text.find("unit unit")) << text;
    EXPECT_TRUE(contains(text, "return float(N); }\n#undef N\n")) << text;

    EXPECT_FALSE(contains(joined("void main() {}\n", {}), "out vec4"));
}

TEST(GlslEs, NamesTheSourceAndLineOfCommentsAndBracketsThatDoNotClose)
{
    const struct {
        const char* unit;
        const char* problem;
    } cases[] = {
        {"void f() {}\n/* open\n", "lib:2: a comment does not close"},
        {"void f() {\n", "lib:2: a bracket does not close"},
        {"void f() {}\n}\n", "lib:2: a } closes no {"},
        {"float x\n", "lib:2: the last declaration has no ;"},
    };
    for(const auto& c : cases)
    {
        std::string text, problem;
        EXPECT_FALSE(joinForGlslEs({"program", "void main() {}\n"}, {{"lib", c.unit}}, text, problem)) << c.unit;
        EXPECT_EQ(problem, c.problem);
    }
}

} // namespace
