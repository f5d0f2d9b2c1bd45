// vantrel-fontc: the block layout it writes, its rejections, and the overlay's own font compiled by it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/tool_run.h"

namespace {

namespace fs = std::filesystem;
using toolRun::readFile;

const std::string characterSet = " !+,-.0123456789abcdeghiklmnopqrstvwyz";

struct Compiled {
    int exitCode = -1;
    std::string errors;
    std::string block;           // font.bin as the run left it, when there is one
    std::vector<uint16_t> words; // the block as words, when it is a whole block
    bool wrote = false;
    std::string include;            // font.glsl, when the run wrote one
    std::vector<std::string> files; // what the scratch directory holds afterwards
};

fs::path scratchDir()
{
    fs::path dir = fs::temp_directory_path() / ("vantrel-fontc-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

// Runs the compiler in an emptied scratch directory: `setup` is shell commands run first (in the same shell,
// so a limit it sets applies to the compiler), `arguments` may name font.txt (holding `source`) and font.bin.
Compiled run(const std::string& arguments, const std::string& setup = "", const std::string& source = "")
{
    const fs::path dir = scratchDir();
    for(const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    std::ofstream(dir / "font.txt", std::ios::binary) << source;
    const std::string command =
        "cd '" + dir.string() + "' && " + setup + " " + VANTREL_FONTC + " " + arguments + " 2> errors.txt";
    Compiled run;
    run.exitCode = toolRun::shell(command);
    run.errors = readFile(dir / "errors.txt");
    run.wrote = fs::exists(dir / "font.bin");
    if(run.wrote) run.block = readFile(dir / "font.bin");
    if(fs::exists(dir / "font.glsl")) run.include = readFile(dir / "font.glsl");
    if(run.block.size() == 1936)
        for(size_t i = 0; i + 1 < run.block.size(); i += 2)
            run.words.push_back(uint16_t((unsigned char)run.block[i] | (unsigned char)run.block[i + 1] << 8));
    for(const auto& entry : fs::directory_iterator(dir)) run.files.push_back(entry.path().filename().string());
    std::sort(run.files.begin(), run.files.end());
    return run;
}

Compiled compileFile(const fs::path& font)
{
    const Compiled compiled = run("'" + font.string() + "' --out font.bin");
    if(compiled.wrote && compiled.words.empty())
        ADD_FAILURE() << "the block has " << compiled.block.size() << " bytes";
    return compiled;
}

Compiled compileText(const std::string& source)
{
    return run("font.txt --out font.bin", "", source);
}

// A font the compiler accepts: every glyph of the set drawn with one segment, then strings 0 to 11. `spaceExtra`
// goes into the entry of the space (line 1); `lastString` is the text of string 11, on the last line.
std::string completeFont(const std::string& spaceExtra = "", const std::string& lastString = "a")
{
    std::string source;
    for(char ch : characterSet)
        source += std::string("glyph \"") + ch + "\"\n" + (ch == ' ' ? spaceExtra : "") + "    line 0 0 1 1\n";
    for(int k = 0; k < 12; ++k)
        source += "string " + std::to_string(k) + " \"" + (k == 11 ? lastString : "a") + "\"\n";
    return source;
}

int lineCount(const std::string& source)
{
    return int(std::count(source.begin(), source.end(), '\n'));
}

// binary16 to double: sign, 5 exponent bits (bias 15), 10 fraction bits.
double decode(uint16_t w)
{
    const int exponent = (w >> 10) & 31, fraction = w & 1023;
    const double magnitude =
        exponent ? std::ldexp(1.0 + fraction / 1024.0, exponent - 15) : std::ldexp(double(fraction), -24);
    return w & 0x8000 ? -magnitude : magnitude;
}

std::vector<double> decodeAll(const std::vector<uint16_t>& words)
{
    std::vector<double> values;
    for(uint16_t w : words) values.push_back(decode(w));
    return values;
}

TEST(FontCompiler, LaysOutIndexRecordsAndStrings)
{
    const fs::path source = fs::path(VANTREL_SOURCE_DIR) / "tests/data/font_small.txt";
    const Compiled compiled = compileFile(source);
    ASSERT_EQ(compiled.exitCode, 0) << compiled.errors;
    ASSERT_EQ(compiled.words.size(), 968u);
    const std::vector<double> v = decodeAll(compiled.words);

    const double third = 0.66650390625, eight = 0.7998046875; // nearest binary16 of 2/3 and 0.8
    std::map<char, std::vector<double>> drawn = {
        {'-', {1, -third, 0, third, 0, 0, 0}}, // one segment
        {'.', {0, 1, 0, -1, 0, 0}},            // one circle
        {'a',
         {2, -0.5, -eight, 0, eight, 0, eight, 0.5, -eight,   // segments first, whatever the source order,
          1, 0.0999755859375, 0.199951171875, 0.300048828125, // then circles
          1, 0, 0, 0.5, 0, 3.140625}},                        // then arcs
    };
    std::vector<double> index, records;
    int at = 78; // the records follow the index of 38 glyphs
    for(char ch : characterSet)
    {
        const std::vector<double> record = drawn.count(ch) ? drawn[ch] : std::vector<double>{0, 0, 0};
        index.insert(index.end(), {double((unsigned char)ch), double(at)});
        records.insert(records.end(), record.begin(), record.end());
        at += int(record.size());
    }
    const int S = at, chars = S + 25;
    std::vector<double> expected = {double(S), 38};
    expected.insert(expected.end(), index.begin(), index.end());
    expected.insert(expected.end(), records.begin(), records.end());
    expected.insert(expected.end(), {12, double(chars), 3, double(chars + 3), 0, double(chars + 3), 3});
    for(int k = 3; k < 12; ++k) expected.insert(expected.end(), {double(chars + 3 + k), 1});
    expected.insert(expected.end(), {97, 45, 97, 97, 46, 120}); // "a-a", "", "a.x"
    for(int k = 3; k < 12; ++k) expected.push_back(k % 2 ? 46 : 45);
    for(size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(v[k], expected[k]) << "word " << k;
    for(size_t k = expected.size(); k < v.size(); ++k) ASSERT_EQ(compiled.words[k], 0) << "word " << k;

    // Raw words, little-endian: -0.8, -2/3 and pi rounded.
    const int dash = int(v[3 + 2 * 4]), a = int(v[3 + 2 * 16]);
    EXPECT_EQ(compiled.words[dash + 1], 0xB955);
    EXPECT_EQ(compiled.words[a + 2], 0xBA66);
    EXPECT_EQ(compiled.words[a + 18], 0x4248);

    // CRLF line ends read as LF ones.
    std::string crlf;
    for(char ch : readFile(source)) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const Compiled fromCrlf = compileText(crlf);
    EXPECT_EQ(fromCrlf.exitCode, 0) << fromCrlf.errors;
    EXPECT_EQ(fromCrlf.block, compiled.block);
}

TEST(FontCompiler, RejectsWhatTheOverlayCannotReadNamingTheLine)
{
    std::string manySegments, withoutK = completeFont(), crOnly = completeFont();
    for(int i = 0; i < 250; ++i) manySegments += "    line 0 0 1 1\n";
    withoutK.erase(withoutK.find("glyph \"k\""), std::string("glyph \"k\"\n    line 0 0 1 1\n").size());
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    const std::string elevenStrings = completeFont().substr(0, completeFont().rfind("string 11"));
    const int last = lineCount(completeFont());

    struct Case {
        const char* what;
        std::string source;
        int line;
        const char* message;
    } cases[] = {
        {"records beyond 968 words", completeFont(manySegments), 1, "does not fit its 968 words"},
        {"strings beyond 968 words", completeFont("", std::string(700, 'a')), last, "does not fit its 968 words"},
        {"an empty file", "", 1, "the font has 0 of the 38 glyphs; missing \" !+,-.0123456789abcdeghiklmnop"},
        {"comments only", "# a font\n\n# to come\n", 3, "the font has 0 of the 38 glyphs"},
        {"a glyph missing", withoutK, last - 2, "the font has 37 of the 38 glyphs; missing \"k\""},
        {"a glyph beyond the set", "glyph \"a\"\nglyph \"x\"\n", 2,
         "\"x\" is not one of the overlay's 38 characters"},
        {"a string missing", elevenStrings, last - 1, "the font has 11 of the 12 strings"},
        {"a thirteenth string", completeFont() + "string 12 \"a\"\n", last + 1, "string 12 is one too many"},
        {"a byte-order mark", "\xEF\xBB\xBF" + completeFont(), 1, "byte-order mark"},
        {"CR-only line ends", crOnly, 1, "carriage return alone (CR-only line ends)"},
        {"a code twice", "glyph \"a\"\nglyph \"b\"\nglyph \"b\"\n", 3, "defined twice"},
        {"codes out of order", "glyph \"b\"\nglyph \"a\"\n", 2, "out of order"},
        {"a character without a glyph", "glyph \"a\"\nstring 0 \"ab\"\n", 2, "\"b\", which has no glyph"},
        {"a segment outside the box", "glyph \"a\"\n    line 0 0  1.05 0\n", 2, "outside the glyph box"},
        {"a circle reaching outside the box", "glyph \"a\"\n  circle 0.8 0  0.3\n", 2, "outside the glyph box"},
        {"strings out of order", "glyph \"a\"\nstring 1 \"a\"\n", 2, "expected string 0"},
        {"a primitive before any glyph", "line 0 0 1 1\n", 1, "outside a glyph entry"},
        {"a word that is not a number", "glyph \"a\"\n    line 0 0 one 1\n", 2, "\"one\" is not a number"},
        {"an unknown statement", "glyph \"a\"\n    curve 0 0 1 1\n", 2, "unknown statement"},
    };
    ASSERT_EQ(compileText(completeFont()).exitCode, 0) << "the base of the cases compiles";
    for(const Case& c : cases)
    {
        const Compiled compiled = compileText(c.source);
        EXPECT_EQ(compiled.exitCode, 2) << c.what;
        EXPECT_FALSE(compiled.wrote) << c.what << ": no block is written";
        const std::string where = "font.txt:" + std::to_string(c.line) + ": ";
        EXPECT_EQ(compiled.errors.rfind(where, 0), 0u) << c.what << ": " << compiled.errors;
        EXPECT_NE(compiled.errors.find(c.message), std::string::npos) << c.what << ": " << compiled.errors;
    }
}

// Exit 2 for a bad argument or input, found before anything is written; 1 for a failure while writing, which
// leaves the output as it was.
// The overlay's include: every word of the block decoded, in order, four to a vec4, and whether a glyph has an arc.
TEST(FontCompiler, WritesTheOverlaysIncludeOfTheDecodedWords)
{
    for(const bool arc : {false, true})
    {
        const Compiled c = run("font.txt --out font.bin --glsl font.glsl", "",
                               completeFont(arc ? "    arc 0 0 1 0 1.5\n" : "    circle 0 0 0.5\n"));
        ASSERT_EQ(c.exitCode, 0) << c.errors;
        ASSERT_EQ(c.words.size(), 968u);
        const size_t open = c.include.find("const vec4 fontValues4[242] = vec4[242](");
        ASSERT_NE(open, std::string::npos) << c.include;
        std::vector<double> values;
        for(size_t at = c.include.find("vec4(", open + 30); at != std::string::npos;
            at = c.include.find("vec4(", at + 1))
        {
            std::istringstream numbers(c.include.substr(at + 5, c.include.find(')', at) - at - 5));
            for(std::string number; std::getline(numbers, number, ',');) values.push_back(std::stod(number));
        }
        EXPECT_EQ(values, decodeAll(c.words));
        EXPECT_NE(c.include.find(std::string("#define FONT_HAS_ARCS ") + (arc ? "true" : "false")),
                  std::string::npos);
        EXPECT_EQ(c.include.rfind("// Generated by vantrel-fontc from font.txt; do not edit.\n", 0), 0u);
    }
}

TEST(FontCompiler, DrawsASheetOfEveryGlyphAndString)
{
    // The overlay's own font: 38 glyphs in rows of ten, then a row per string, 48 pixels a cell; every glyph's
    // cell has ink, and so has the cell of every character of a drawn string.
    const fs::path dir = toolRun::scratchDirectory("fontc-sheet");
    const toolRun::Result result = toolRun::run(dir, std::string(VANTREL_FONTC) + " '" + VANTREL_SOURCE_DIR +
                                                         "/shaders/screen/font.txt' --sheet sheet.png");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string png = readFile(dir / "sheet.png");
    ASSERT_GT(png.size(), 24u);
    ASSERT_EQ(png.substr(1, 3), "PNG");
    const auto bigEndian = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 25u * 48) << "as wide as the longest string, no partycoding this time!";
    EXPECT_EQ(bigEndian(20), (4u + 12) * 48) << "four rows of glyphs and twelve strings";
    fs::remove_all(dir);
}

TEST(FontCompiler, ExitsWithTwoForBadInputAndOneForAFailedWrite)
{
    // A file size limit of 1 block (512 bytes or 1 KiB, by the shell) leaves no room for the block.
    const std::string fillAFileSystem = "printf old > font.bin && trap '' XFSZ && ulimit -f 1 &&";
    struct Case {
        const char* what;
        std::string arguments, setup;
        int exitCode;
        const char* message;
    } cases[] = {
        {"no arguments", "", "", 2, "usage: vantrel-fontc FONT [--out FILE]"},
        {"no output", "font.txt", "", 2, "usage:"},
        {"a missing font", "missing.txt --out font.bin", "", 2, "cannot read missing.txt: No such file"},
        {"a directory as the font", ". --out font.bin", "", 2, "cannot read .: Is a directory"},
        {"/dev/null as the font", "/dev/null --out font.bin", "", 2, "/dev/null:1: the font has 0 of the 38 glyphs"},
        {"a directory as the output", "font.txt --out .", "", 2, ". is a directory"},
        {"a full disk", "font.txt --out font.bin", fillAFileSystem, 1, "cannot write font.bin: File too large"},
        {"a size limit that ends the program", "font.txt --out font.bin", "printf old > font.bin && ulimit -f 1 &&",
         1, "File too large"},
    };
    for(const Case& c : cases)
    {
        const Compiled compiled = run(c.arguments, c.setup, completeFont());
        EXPECT_EQ(compiled.exitCode, c.exitCode) << c.what << ": " << compiled.errors;
        EXPECT_NE(compiled.errors.find(c.message), std::string::npos) << c.what << ": " << compiled.errors;
        const bool hadOutput = c.setup.find("printf old") != std::string::npos;
        EXPECT_TRUE(compiled.block == (hadOutput ? "old" : "")) << c.what << ": the output is left as it was";
        std::vector<std::string> files = {"errors.txt", "font.txt"};
        if(hadOutput) files = {"errors.txt", "font.bin", "font.txt"};
        EXPECT_EQ(compiled.files, files) << c.what << ": no temporary file is left";
    }
}

// The overlay's font, read back from the block the compiler makes of it.
class OverlayFont : public ::testing::Test {
protected:
    struct Glyph {
        std::vector<std::vector<double>> segments, circles, arcs;
    };

    static void SetUpTestSuite()
    {
        const Compiled run = compileFile(fs::path(VANTREL_SOURCE_DIR) / "shaders/screen/font.txt");
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        words = decodeAll(run.words);
    }

    static int count(double word)
    {
        EXPECT_EQ(word, std::floor(word));
        return int(word);
    }

    static Glyph glyph(int code)
    {
        const int G = count(words[1]);
        for(int i = 0; i < G; ++i)
            if(words[2 + 2 * i] == code)
            {
                Glyph g;
                int at = count(words[3 + 2 * i]);
                for(auto [group, size] : {std::pair{&g.segments, 4}, {&g.circles, 3}, {&g.arcs, 5}})
                {
                    const int n = count(words[at++]);
                    for(int k = 0; k < n; ++k, at += size)
                        group->push_back(std::vector<double>(words.begin() + at, words.begin() + at + size));
                }
                return g;
            }
        ADD_FAILURE() << "no glyph for code " << code;
        return {};
    }

    static std::string string(int k)
    {
        const int S = count(words[0]), first = count(words[S + 1 + 2 * k]), length = count(words[S + 2 + 2 * k]);
        std::string text;
        for(int i = 0; i < length; ++i) text += char(count(words[first + i]));
        return text;
    }

    // Segments given in glyph units, compared with the stored ones within half a binary16 step.
    static void expectSegments(char ch, const std::vector<std::vector<double>>& given)
    {
        const Glyph g = glyph(ch);
        ASSERT_EQ(g.segments.size(), given.size()) << "glyph " << ch;
        for(size_t s = 0; s < given.size(); ++s)
            for(int k = 0; k < 4; ++k)
                EXPECT_NEAR(g.segments[s][k], given[s][k], 2.5e-4) << "glyph " << ch << " segment " << s;
        EXPECT_TRUE(g.circles.empty() && g.arcs.empty()) << "glyph " << ch;
    }

    static std::vector<double> words;
};

std::vector<double> OverlayFont::words;

TEST_F(OverlayFont, HoldsTheCharacterSetInAscendingOrderWithContiguousRecords)
{
    const std::string set = " !+,-.0123456789abcdeghiklmnopqrstvwyz";
    ASSERT_EQ(count(words[1]), 38);
    int next = 78; // the records follow the index
    for(int i = 0; i < 38; ++i)
    {
        EXPECT_EQ(words[2 + 2 * i], (unsigned char)set[i]) << "index entry " << i;
        EXPECT_EQ(words[3 + 2 * i], next) << "record of \"" << set[i] << "\"";
        const Glyph g = glyph(set[i]);
        next += 3 + 4 * int(g.segments.size()) + 3 * int(g.circles.size()) + 5 * int(g.arcs.size());
    }
    EXPECT_EQ(words[0], next) << "the strings begin right after the last record";
}

TEST_F(OverlayFont, KeepsTheGivenRecordsAndTheSharedStrokes)
{
    const double t = 2.0 / 3.0;
    EXPECT_TRUE(glyph(' ').segments.empty() && glyph(' ').circles.empty() && glyph(' ').arcs.empty());
    expectSegments('!', {{-0.1, -0.4, 0.15, 0.5}, {-0.1, -1, -0.1, -0.95}});
    expectSegments('+', {{-t, 0, t, 0}, {0, -t, 0, t}});
    expectSegments(',', {{-1, -1, -t, -t}});
    expectSegments('-', {{-t, 0, t, 0}});
    expectSegments('1', {{-0.5, 0.5, 0.6, 0.8}, {0.6, 0.8, 0.3, -0.8}});
    expectSegments('i', {{-0.15, 0.75, 0.15, -0.75}});
    expectSegments('e',
                   {{0.4, 0.7, -0.7, 0.6}, {-0.7, 0.6, -0.4, -0.8}, {-0.4, -0.8, 0.6, -0.6}, {-0.65, 0, 0.5, 0}});
    const std::vector<std::vector<double>> o = {{0.5, 0.5, 0, 0.8},      {0, 0.8, -0.7, 0.3},
                                                {-0.7, 0.3, -0.5, -0.6}, {-0.5, -0.6, 0.2, -0.7},
                                                {0.2, -0.7, 0.6, -0.6},  {0.5, 0.5, 0.6, -0.6}};
    expectSegments('o', o);
    expectSegments('0', o);

    const Glyph dot = glyph('.');
    ASSERT_EQ(dot.circles.size(), 1u);
    EXPECT_EQ(dot.circles[0], (std::vector<double>{0, -1, 0}));
    EXPECT_TRUE(dot.segments.empty() && dot.arcs.empty());

    auto plus = [](std::vector<std::vector<double>> base, const std::vector<std::vector<double>>& more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    const std::vector<std::vector<double>> c(o.begin(), o.end() - 1);
    expectSegments('c', c);
    expectSegments('g', plus(c, {{0.6, -0.6, 0.5, 0}, {0.5, 0, 0, 0}}));
    expectSegments('q', plus(o, {{0.3, -0.3, 0.4, -0.9}}));
    expectSegments('b', plus(glyph('3').segments, {{-0.6, -0.7, -0.4, 0.7}}));
    expectSegments('r', plus(glyph('p').segments, {{-0.2, 0.2, 0.7, -0.8}}));
}

TEST_F(OverlayFont, DrawsEveryOtherGlyphWithOneToElevenSegmentsOnTheTwentiethGrid)
{
    for(char ch : std::string("23456789adhklmnpstvwyz"))
    {
        const Glyph g = glyph(ch);
        EXPECT_GE(g.segments.size(), 1u) << ch;
        EXPECT_LE(g.segments.size(), 11u) << ch;
        EXPECT_TRUE(g.circles.empty() && g.arcs.empty()) << ch;
        for(const auto& segment : g.segments)
            for(double v : segment)
            {
                EXPECT_LE(std::fabs(v), 1.0) << ch;
                EXPECT_NEAR(v, std::round(v / 0.05) * 0.05, 2.5e-4) << ch << ": " << v;
            }
    }
}

TEST_F(OverlayFont, HoldsTheTwelveStrings)
{
    const int S = count(words[0]);
    ASSERT_EQ(words[S], 12);
    const char* given[12] = {"0123456789+-e.,", "borvek present", "no partycoding this time!",
                             "well, shit.",     "24 kilobyte",    "anyway. we present",
                             "vantrel",         "tavo",           "pelo",
                             nullptr,           nullptr,          "korvex"};
    int next = S + 25; // the characters follow the table
    for(int k = 0; k < 12; ++k)
    {
        EXPECT_EQ(words[S + 1 + 2 * k], next) << "string " << k;
        next += count(words[S + 2 + 2 * k]);
        if(given[k]) { EXPECT_EQ(string(k), given[k]); }
    }
    EXPECT_LE(next, 968);
    for(int k : {9, 10}) // two more contributors: lower-case handles the glyph set can draw
    {
        const std::string handle = string(k);
        EXPECT_FALSE(handle.empty());
        for(char ch : handle)
        {
            EXPECT_TRUE(ch >= 'a' && ch <= 'z') << handle;
            EXPECT_FALSE(glyph(ch).segments.empty()) << handle;
        }
        std::set<std::string> others = {string(7), string(8), string(k == 9 ? 10 : 9)};
        EXPECT_EQ(others.count(handle), 0u) << handle << " is credited twice";
    }
}

} // namespace
