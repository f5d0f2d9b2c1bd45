// Driver logs in the lines of the files as written: every driver's line format, and the lines of an expanded
// source (an include in place) mapped back through the origins the expansion records.
#include <gtest/gtest.h>

#include "studio/source_lines.h"

namespace {

TEST(SourceLines, EachDriversLineReferenceNamesTheFile)
{
    const struct {
        const char* log;
        const char* want;
    } cases[] = {
        {"0:12(5): error: syntax error\n", "scene.frag:12:5: error: syntax error\n"},
        {"0(12) : error C0000: syntax error\n", "scene.frag:12: error C0000: syntax error\n"},
        {"ERROR: 0:12: 'x' : undeclared\n", "scene.frag:12: ERROR: 'x' : undeclared\n"},
        {"error: linking failed\n", "error: linking failed\n"},
    };
    for(const auto& c : cases) EXPECT_EQ(mapLogLines(c.log, "scene.frag"), c.want);
}

TEST(SourceLines, ExpandedLinesMapBackToTheSourceAndTheInclude)
{
    std::string expanded, missing;
    std::vector<LineOrigin> origins;
    const IncludeReader reader = [](const std::string& name, std::string& text) {
        text = "#define A 1\n#define B 2"; // two lines, the last without its line end
        return name == "layout.glsl";
    };
    ASSERT_TRUE(expandIncludes("#version 130\n#include \"layout.glsl\"\nvoid f() {}\nx\n", reader, expanded, missing,
                               &origins));
    EXPECT_EQ(expanded, "#version 130\n#define A 1\n#define B 2\nvoid f() {}\nx\n");
    const std::string log = "0:1(1): a\n0:3(2): b\n0:5(3): c\n";
    EXPECT_EQ(mapLogLines(log, "synth.frag", origins), "synth.frag:1:1: a\nlayout.glsl:2:2: b\nsynth.frag:4:3: c\n");

    EXPECT_FALSE(expandIncludes("#include \"other.glsl\"\n", reader, expanded, missing));
    EXPECT_EQ(missing, "other.glsl");
}

// Mesa's twelve lines for one call that matches no function fold under their first; another error on the same
// line and the lines that name no place stay lines of their own.
TEST(SourceLines, AnErrorsFurtherLinesFoldUnderItsFirst)
{
    const std::string text =
        "The shader \"shaders/scenes/canyon.frag\" does not compile:\n"
        "shaders/scenes/canyon.frag:136:10: error: no matching function for call to `mix(float)'; "
        "candidates are:\n"
        "shaders/scenes/canyon.frag:136:10: error:    float mix(float, float, float)\n"
        "shaders/scenes/canyon.frag:136:10: error:    vec2 mix(vec2, vec2, float)\n"
        "shaders/scenes/canyon.frag:136:10: error:    vec4 mix(vec4, vec4, bvec4)\n"
        "shaders/scenes/canyon.frag:136:10: error: `col' undeclared\n"
        "shaders/production.txt (its include):7: error: syntax error\n"
        "shaders/production.txt (its include):7: error:    unexpected token\n"
        "(the last good program stays)\n";
    const std::vector<FoldedLine> folded = foldProblem(text);
    ASSERT_EQ(folded.size(), 5u);
    EXPECT_EQ(folded[0].file, "");
    EXPECT_EQ(folded[1].line.substr(folded[1].line.size() - 15), "candidates are:");
    EXPECT_EQ(folded[1].file, "shaders/scenes/canyon.frag");
    EXPECT_EQ(folded[1].lineNumber, 136);
    EXPECT_EQ(folded[1].details.size(), 3u);
    EXPECT_EQ(folded[1].details[2], "shaders/scenes/canyon.frag:136:10: error:    vec4 mix(vec4, vec4, bvec4)");
    EXPECT_EQ(folded[2].line, "shaders/scenes/canyon.frag:136:10: error: `col' undeclared");
    EXPECT_TRUE(folded[2].details.empty());
    EXPECT_EQ(folded[3].file, "shaders/production.txt (its include)");
    EXPECT_EQ(folded[3].lineNumber, 7);
    EXPECT_EQ(folded[3].details.size(), 1u);
    EXPECT_EQ(folded[4].line, "(the last good program stays)");
}

} // namespace
