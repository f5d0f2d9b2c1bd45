// vantrel-fontc: the block layout it writes, its rejections, and the overlay's own font compiled by it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Compiled {
    int exitCode = -1;
    std::string errors;
    std::vector<uint16_t> words; // the block, when one was written
    bool wrote = false;
};

fs::path scratchDir()
{
    fs::path dir = fs::temp_directory_path() / ("vantrel-fontc-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Compiled compileFile(const fs::path& font)
{
    const fs::path out = scratchDir() / "font.bin", err = scratchDir() / "errors.txt";
    fs::remove(out);
    const std::string command =
        std::string(VANTREL_FONTC) + " '" + font.string() + "' --out '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    Compiled run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = readFile(err);
    run.wrote = fs::exists(out);
    if(run.wrote)
    {
        const std::string bytes = readFile(out);
        for(size_t i = 0; i + 1 < bytes.size(); i += 2)
            run.words.push_back(uint16_t((unsigned char)bytes[i] | (unsigned char)bytes[i + 1] << 8));
        if(bytes.size() != 1936) ADD_FAILURE() << "the block has " << bytes.size() << " bytes";
    }
    return run;
}

Compiled compileText(const std::string& source)
{
    const fs::path font = scratchDir() / "font.txt";
    std::ofstream(font, std::ios::binary) << source;
    return compileFile(font);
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
    const Compiled run = compileFile(fs::path(VANTREL_SOURCE_DIR) / "tests/data/font_small.txt");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.words.size(), 968u);
    const std::vector<double> v = decodeAll(run.words);

    const double third = 0.66650390625, eight = 0.7998046875; // nearest binary16 of 2/3 and 0.8
    const std::vector<double> expected = {
        45, 4,                                        // S, G
        32, 10, 45, 13, 46, 20, 97, 26,               // glyph index: code, record
        0, 0, 0,                                      // " ": no primitive
        1, -third, 0, third, 0, 0, 0,                 // "-": one segment
        0, 1, 0, -1, 0, 0,                            // ".": one circle
        2, -0.5, -eight, 0, eight, 0, eight, 0.5, -eight, // "a": segments first, whatever the source order,
        1, 0.0999755859375, 0.199951171875, 0.300048828125, // then circles
        1, 0, 0, 0.5, 0, 3.140625,                    // then arcs
        3, 52, 3, 55, 0, 55, 3,                       // N, then (first character, length) per string
        97, 45, 97, 97, 46, 120};                     // "a-a", "", "a.x"
    for(size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(v[k], expected[k]) << "word " << k;
    for(size_t k = expected.size(); k < v.size(); ++k) ASSERT_EQ(run.words[k], 0) << "word " << k;

    // Raw words, little-endian: 45, -0.8, -2/3 and pi rounded.
    EXPECT_EQ(run.words[0], 0x51A0);
    EXPECT_EQ(run.words[28], 0xBA66);
    EXPECT_EQ(run.words[14], 0xB955);
    EXPECT_EQ(run.words[44], 0x4248);
}

TEST(FontCompiler, RejectsWhatTheBlockCannotHoldNamingTheLine)
{
    std::string manySegments = "glyph \"a\"\n", longString = "glyph \"a\"\n    line 0 0 1 1\nstring 0 \"";
    for(int i = 0; i < 250; ++i) manySegments += "    line 0 0 1 1\n";
    longString += std::string(960, 'a') + "\"\n";

    struct Case {
        const char* what;
        std::string source;
        int line;
        const char* message;
    } cases[] = {
        {"records beyond 968 words", manySegments, 1, "does not fit its 968 words"},
        {"strings beyond 968 words", longString, 3, "does not fit its 968 words"},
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
    for(const Case& c : cases)
    {
        const Compiled run = compileText(c.source);
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_FALSE(run.wrote) << c.what << ": no block is written";
        const std::string where = "font.txt:" + std::to_string(c.line) + ": ";
        EXPECT_NE(run.errors.find(where), std::string::npos) << c.what << ": " << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
    }
}

TEST(FontCompiler, RejectsAMissingArgumentWithItsUsage)
{
    const int status = std::system((std::string(VANTREL_FONTC) + " 2> /dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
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
            for(int k = 0; k < 4; ++k) EXPECT_NEAR(g.segments[s][k], given[s][k], 2.5e-4) << "glyph " << ch << " segment " << s;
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
    expectSegments('e', {{0.4, 0.7, -0.7, 0.6}, {-0.7, 0.6, -0.4, -0.8}, {-0.4, -0.8, 0.6, -0.6}, {-0.65, 0, 0.5, 0}});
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
    const char* given[12] = {"0123456789+-e.,", "borvek present", "no partycoding this time!", "well, shit.",
                             "24 kilobyte", "anyway. we present", "vantrel", "tavo", "pelo", nullptr, nullptr,
                             "korvex"};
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
