// vantrel-prodc on small productions: what it derives, the forms it writes, and every rejection with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tool_run.h"

namespace {

namespace fs = std::filesystem;

// A production of two scenes over a tree of its own (scenes/one.frag, scenes/two.frag, lib/u.frag, lib/v.frag).
const std::string twoScenes = "tempo 30\n"
                              "length 20\n"
                              "library u v\n"
                              "scene \"One\"\n"
                              "    start 0 beats\n"
                              "    shader one\n"
                              "    units v u\n"
                              "    early 1.5\n"
                              "    still 2\n"
                              "scene \"Two\"\n"
                              "    start 5 beats # 10 s at 30 per minute\n"
                              "    shader two\n"
                              "    build 0\n"
                              "    still 12.5\n"
                              "kaleidoscope 11 15.3 blend 0.7\n"
                              "card 1 at -0.6 0 size 0.05 stroke 0.01 fade 2 8\n"
                              "card 3 at 0.3 .35 size 0.03 stroke 0.005 fade 4 11\n";

// Gives each test a directory holding the four shader files that `twoScenes` names. `compile` runs
// the tool there, and `written` reads back what it produced.
class Prodc : public testing::Test {
protected:
    void SetUp() override
    {
        // Named after the running test, so that tests of this fixture don't share files.
        dir = toolRun::scratchDirectory(testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "lib");
        // The set of names matters more than the contents: the rejection cases rely on
        // scenes/three.frag and lib/w.frag being absent.
        for(const char* file : {"scenes/one.frag", "scenes/two.frag", "lib/u.frag", "lib/v.frag"})
            toolRun::writeFile(dir / file, "#version 130\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Overwrites production.txt on each call but does not remove the outputs of an earlier one. A
    // test that checks for a missing output therefore must not have compiled a good production
    // before it in the same directory.
    toolRun::Result compile(const std::string& production)
    {
        toolRun::writeFile(dir / "production.txt", production);
        // The production is passed by its bare name, which is why the expected errors begin with
        // "production.txt:" and not with the scratch path.
        return toolRun::run(dir, std::string(VANTREL_PRODC) +
                                     " production.txt --glsl p.glsl --header p.h --list timeline.txt");
    }
    std::string written(const char* name) { return toolRun::readFile(dir / name); }

    fs::path dir;
};

// One compile feeds all the checks. They search for exact pieces of text, line breaks and
// indentation included, so a change of the written layout fails here even if the values stay
// right.
TEST_F(Prodc, DerivesWhatTheProductionLeavesOut)
{
    const toolRun::Result result = compile(twoScenes);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string header = written("p.h"), glsl = written("p.glsl"), timeline = written("timeline.txt");
    // the start in seconds from the beats; the scene without a build step takes the first free one
    EXPECT_NE(header.find(".startSeconds = 10.0, // 5 beats\n     .shader = twoShader,\n     .buildStep = 0,"),
              std::string::npos)
        << header;
    // Scene Two claims build step 0, which leaves 1 for scene One although it comes first in the
    // file. The units keep the scene's own order, v before u, not that of the library line.
    EXPECT_NE(header.find(".shader = oneShader,\n     .buildStep = 1,\n     .libraryUnits = {vUnit, uUnit},\n"
                          "     .earlyRangeEnds = {1.5}},"),
              std::string::npos)
        << header;
    // The enumerators take the shader's name, not the quoted one, and count from 1 in file order
    // whatever the build steps are; 0 is kept for `demoOver`.
    EXPECT_NE(header.find("enum Scene : int {\n    demoOver = 0,\n    oneScene = 1,\n    twoScene = 2,\n};"),
              std::string::npos);
    // Still times count from the start of the demo, not of the scene: 12.5 lies 2.5 s into scene
    // Two.
    EXPECT_NE(header.find("{\"one.png\", 2.0},\n    {\"two.png\", 12.5},"), std::string::npos);
    // the last card has faded out at 11.5 s, within scene Two: the titles last to the end of the demo
    EXPECT_NE(header.find("constexpr double titlesEnd = 20.0;"), std::string::npos);
    // the fold's blend edges as the shortest decimals of their doubles, the written numbers as written
    EXPECT_NE(glsl.find("vec4(11., 11.7, 14.600000000000001, 15.3)"), std::string::npos) << glsl;
    // The card's string number, x, y and size. Only the whole number gains a point, to be a float
    // in GLSL; `.35` stays without its leading zero.
    EXPECT_NE(glsl.find("vec4(3., 0.3, .35, 0.03)"), std::string::npos) << glsl;
    EXPECT_NE(glsl.find("const float BPM = 30.;"), std::string::npos);
    EXPECT_NE(glsl.find("const float titlesEnd = 20.;"), std::string::npos);
    // After the scene's number come its start in seconds and in beats, then the still's time, the
    // shader and the quoted name.
    EXPECT_NE(timeline.find("scene 2 10 5 12.5 two \"Two\"\n"), std::string::npos) << timeline;
    // The window in seconds, then in beats: at 30 per minute a beat lasts 2 s, so 11 and 15.3
    // become 5.5 and 7.65.
    EXPECT_NE(timeline.find("kaleidoscope 11 15.3 5.5 7.65\n"), std::string::npos) << timeline;
}

// A start may give rounded seconds beside its beats, and these are then written instead of the
// computed value. Here they differ by less than 0.0002 s; the table of faults below has 10.01 s
// refused for 10 s.
TEST_F(Prodc, KeepsTheSecondsWrittenBesideTheBeats)
{
    // 24 beats at 29 per minute are 49.6551724... s: the demo's own start of its second scene
    std::string production = twoScenes;
    production.replace(production.find("tempo 30"), 8, "tempo 29");
    production.replace(production.find("start 5 beats"), 13, "start 24 beats 49.655 s");
    // The later start needs the next two changes as well: 49.655 s is past a length of 20, and a
    // still at 12.5 s would fall before the scene begins.
    production.replace(production.find("length 20"), 9, "length 157");
    production.replace(production.find("still 12.5"), 10, "still 60");
    ASSERT_EQ(compile(production).exitCode, 0);
    EXPECT_NE(written("p.h").find(".startSeconds = 49.655, // 24 beats"), std::string::npos);
}

// Each case puts one fault into the good production and expects exit code 2, the error on the
// right line and no header.
TEST_F(Prodc, NamesTheLineOfEveryFault)
{
    struct Case {
        std::string from, to; // the first `from` of the good production becomes `to`
        int line;
        std::string message;
    };
    // Since only the first match is replaced, `from` must be long enough to pick its line: "
    // start 5 beats" reaches scene Two, where "    start" alone would change scene One.
    const Case cases[] = {
        {"tempo 30", "tempo 0", 1, "the tempo must be above 0"},
        {"tempo 30", "tempo 1e3", 1, "the tempo must be a plain decimal number, not 1e3"},
        {"length 20", "length 20\nlength 30", 3, "length is given twice (first on line 2)"},
        {"library u v", "library u w", 3, "library unit w has no file lib/w.frag"},
        {"library u v", "library u v u", 3, "library unit u is listed twice"},
        {"scene \"One\"", "    still 1\nscene \"One\"", 4, "an indented line belongs to a scene"},
        {"scene \"One\"", "scene One", 4, "scene needs its name in double quotes"},
        {"scene \"Two\"", "scene \"One\"", 10, "scene One is named twice"},
        {"    shader one", "    shader three", 6, "shader three has no file scenes/three.frag"},
        {"    shader two", "    shader one", 12, "shader one belongs to scene One too"},
        {"    units v u", "    units v x", 7, "unit x is not in the library line"},
        {"    early 1.5", "    early 2 1", 8, "the early ranges' ends ascend"},
        {"    early 1.5", "    early 1 2 3", 8, "a scene has at most 2 early time ranges"},
        {"    start 5 beats", "    start 5 beats 10.01 s", 11, "5 beats are 10 s at 30 per minute, not 10.01 s"},
        {"    start 5 beats", "    start 5", 11, "start needs beats"},
        {"    start 5 beats", "    start 0 beats", 11, "scene Two starts before the scene above it ends"},
        {"    start 5 beats", "    start 50 beats", 11, "scene Two starts after the demo's length"},
        {"    build 0", "    build 2", 13, "build step 2 is past the last of 2 scenes (0 to 1)"},
        {"    still 12.5", "    still 9", 14, "the still of Two lies outside the scene (10 to 20 s)"},
        {"    still 12.5", "    still 12.5\n    still 13", 15, "still is given twice for scene Two"},
        {"    still 12.5", "    colour red", 14, "unknown scene line colour"},
        {"kaleidoscope 11 15.3 blend 0.7", "kaleidoscope 11 12 blend 0.7", 15,
         "the window is shorter than its blend in and out"},
        {"kaleidoscope 11 15.3 blend 0.7", "kaleidoscope 11 25 blend 0.7", 15, "the window ends after the demo's"},
        {"fade 2 8", "fade 8 2", 16, "a card fades out after it fades in"},
        {"card 1 at", "card 1.5 at", 16, "the font's string number must be a whole number, not 1.5"},
        {"size 0.05", "size 0.05 extra", 16, "card: expected stroke, not extra"},
        {"card 3 at 0.3 .35 size 0.03 stroke 0.005 fade 4 11", "title 3", 17, "unknown statement title"},
        {"scene \"One\"", "scene \"One", 4, "a quoted name does not close"},
        {"tempo 30\n", "", 4, "the tempo comes before the first start: a start is in beats"},
        {"card 1 at -0.6 0 size 0.05 stroke 0.01 fade 2 8\ncard 3 at 0.3 .35 size 0.03 stroke 0.005 fade 4 11\n", "",
         15, "the production needs a title card"},
    };
    for(const Case& c : cases)
    {
        std::string production = twoScenes;
        // If `from` is not in the production, `find` returns `npos` and `replace` throws, so a
        // case that has fallen out of step with `twoScenes` fails instead of testing the unchanged
        // text.
        production.replace(production.find(c.from), c.from.size(), c.to);
        const toolRun::Result result = compile(production);
        EXPECT_EQ(result.exitCode, 2) << c.to;
        // `rfind` with position 0 matches only at the very beginning, so this must be the first
        // error printed. The message may go on after the expected part, which lets some rows give
        // just its opening words.
        EXPECT_EQ(result.errors.rfind("production.txt:" + std::to_string(c.line) + ": " + c.message, 0), 0u)
            << c.to << "\n"
            << result.errors;
        // The cases share one directory, so a header left by one of them would still be there for
        // the next.
        EXPECT_FALSE(fs::exists(dir / "p.h")) << "nothing is written after " << c.to;
    }
}

TEST_F(Prodc, RefusesABadCommandLineBeforeAnyWork)
{
    toolRun::writeFile(dir / "production.txt", twoScenes);
    // In turn: no arguments, no output named, an option without its value, an option given twice,
    // and an unknown option after a valid one.
    for(const char* arguments : {"", "production.txt", "production.txt --glsl",
                                 "production.txt --header a --header b", "production.txt --list - --verbose"})
    {
        const toolRun::Result result = toolRun::run(dir, std::string(VANTREL_PRODC) + " " + arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.errors.rfind("usage: vantrel-prodc", 0), 0u) << arguments;
    }
    // The same production with valid arguments is accepted, so the refusals above come from the
    // command line alone. `--list` is enough as the only output, and `-` sends the list to
    // standard output.
    const toolRun::Result listed = toolRun::run(dir, std::string(VANTREL_PRODC) + " production.txt --list -");
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.output.find("scene 1 0 0 2 one \"One\""), std::string::npos) << listed.output;
}

} // namespace
