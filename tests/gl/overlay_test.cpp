// The text overlay as GLSL on llvmpipe: reading the font block, the text distance functions on the demo's
// own font, the composition over a known picture at chosen times, and the pass inside vantrel-render.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/embedded.h"
#include "core/gl_objects.h"
#include "core/scenes.h"
#include "gl/glsl_harness.h"

namespace {

// ---- the font block, read on the CPU ----

double decodeHalf(uint16_t w)
{
    const int exponent = (w >> 10) & 31, fraction = w & 1023;
    const double magnitude =
        exponent ? std::ldexp(1.0 + fraction / 1024.0, exponent - 15) : std::ldexp(double(fraction), -24);
    return w & 0x8000 ? -magnitude : magnitude;
}

struct Font {
    std::vector<unsigned char> block;
    std::vector<double> words;

    explicit Font(const unsigned char* bytes) : block(bytes, bytes + 1936)
    {
        for(int k = 0; k < 968; ++k) words.push_back(decodeHalf(uint16_t(bytes[2 * k] | bytes[2 * k + 1] << 8)));
    }
    int word(int k) const { return int(words[k]); }
    std::string text(int k) const
    {
        const int S = word(0);
        std::string t;
        for(int i = 0; i < word(S + 2 + 2 * k); ++i) t += char(word(word(S + 1 + 2 * k) + i));
        return t;
    }
    // A glyph's segments as (x1, y1, x2, y2), and the centres of its circles as zero-length segments.
    std::vector<std::array<double, 4>> strokes(int code) const
    {
        std::vector<std::array<double, 4>> s;
        for(int i = 0; i < word(1); ++i)
            if(word(2 + 2 * i) == code)
            {
                int at = word(3 + 2 * i);
                for(int n = word(at++); n > 0; --n, at += 4)
                    s.push_back({words[at], words[at + 1], words[at + 2], words[at + 3]});
                for(int n = word(at++); n > 0; --n, at += 3)
                    s.push_back({words[at], words[at + 1], words[at], words[at + 1]});
            }
        return s;
    }
};

// The block that the font compiler wrote for the build, which the overlay holds decoded.
const Font& font()
{
    static const Font f = [] {
        std::ifstream in(std::string(VANTREL_BINARY_DIR) + "/generated/font.bin", std::ios::binary);
        std::vector<unsigned char> block((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(block.size(), 1936u);
        block.resize(1936);
        return Font(block.data());
    }();
    return f;
}

// ---- running the overlay unit ----

std::string glslFloat(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    std::string s = text;
    if(s.find_first_of(".e") == std::string::npos) s += ".";
    return s;
}

std::string vec(std::initializer_list<double> values)
{
    std::string s = "vec" + std::to_string(values.size()) + "(";
    for(double v : values) s += (s.back() == '(' ? "" : ", ") + glslFloat(v);
    return s + ")";
}

std::string table(const std::string& type, const std::string& name, const std::vector<std::string>& items)
{
    std::string s = "const " + type + " " + name + "[" + std::to_string(items.size()) + "] = " + type + "[](";
    for(size_t i = 0; i < items.size(); ++i) s += (i ? ",\n    " : "\n    ") + items[i];
    return s + ");\n";
}

// Runs the overlay unit with driverMain over a plain picture.
std::vector<Vec4> runOverlay(const std::string& unit, const std::string& driverMain, int cases,
                             std::vector<Uniform> uniforms = {})
{
    static const unsigned char picture[4 * 4] = {51, 102, 153, 255, 51, 102, 153, 255,
                                                 51, 102, 153, 255, 51, 102, 153, 255};
    uniforms.push_back({"iChannel0", {2}, true}); // the harness draws with its own target bound on unit 0
    return evaluate(withDriverMain(unit, driverMain), {}, cases, {{2, 2, 2, picture}}, uniforms);
}

std::vector<Vec4> runOverlay(const std::string& driverMain, int cases)
{
    return runOverlay(embedded::overlayShader.text, driverMain, cases);
}

// ---- the text functions ----

TEST(OverlayText, ReadsEveryWordOfTheFontBlockDecoded)
{
    const auto r =
        runOverlay("void main() { float v; rfloat(gl_FragCoord.x - .5, v); gl_FragColor = vec4(v); }", 968);
    ASSERT_EQ(r.size(), 968u);
    int wrong = 0;
    for(int k = 0; k < 968; ++k)
        if(r[k][0] != float(font().words[k]) && wrong++ < 5)
            ADD_FAILURE() << "word " << k << " reads " << r[k][0] << ", not " << font().words[k];
    EXPECT_EQ(wrong, 0);
}

TEST(OverlayText, MeasuresArcsBetweenTheirAngles)
{
    const double pi = std::acos(-1.0);
    struct Case {
        double x, y, r, p0, p1, expected;
    } cases[] = {
        {1.2, 1.6, 1, 0, pi / 2, 1},                                // within the angles: radial distance
        {1.2, 1.6, 1, pi / 2, 0, 1},                                // either order
        {0, -2, 1, 0, pi / 2, std::sqrt(5.0)},                      // outside: the nearer end point
        {0.5 * std::cos(-3.0), 0.5 * std::sin(-3.0), 1, 3, 4, 0.5}, // atan's -3 is 2 pi - 3 within (3, 4)
        {0.5 * std::cos(3.0), 0.5 * std::sin(3.0), 1, -4, -3, 0.5}, // and 3 is -2 pi + 3 within (-4, -3)
    };
    std::string arrays = "const float cases[" + std::to_string(5 * std::size(cases)) + "] = float[](";
    for(size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        arrays += (i ? ", " : "") + glslFloat(c.x) + ", " + glslFloat(c.y) + ", " + glslFloat(c.r) + ", " +
                  glslFloat(c.p0) + ", " + glslFloat(c.p1);
    }
    const auto r = runOverlay(arrays + R"();
void main()
{
    int i = 5*int(gl_FragCoord.x);
    float d;
    circlesegment(vec2(cases[i], cases[i + 1]), cases[i + 2], cases[i + 3], cases[i + 4], d);
    gl_FragColor = vec4(d);
})",
                              int(std::size(cases)));
    ASSERT_EQ(r.size(), std::size(cases));
    for(size_t i = 0; i < std::size(cases); ++i) EXPECT_NEAR(r[i][0], cases[i].expected, 1e-5) << "case " << i;
}

TEST(OverlayText, DrawsGlyphsFromTheirRecordsWithinTheirBoxes)
{
    // Points and distances in glyph units of the size s.
    struct Case {
        char code;
        double s, x, y, expected;
    } cases[] = {
        {'.', 0.05, 0, -1, 0}, // the dot is a point one unit below the centre line
        {'.', 0.05, 0.3, -1, 0.3},
        {'.', 0.02, 0, 0.5, 1.5},
        {'i', 0.05, 0, 0, 0},                                   // on the stroke's middle
        {'i', 0.05, -0.15, 1, 0.25},                            // beyond its upper end
        {'i', 0.02, 0.5, 0, 0.75 / std::hypot(0.3000488, 1.5)}, // across the slanted stroke
        {' ', 0.05, 0, 0, -2},                                  // a space gives its box distance
        {' ', 0.05, 0.5, 1.5, -0.5},
        {'i', 0.05, 3, 0, 1.5}, // outside the box of twice the extent: box distance + s/2
        {' ', 0.02, 2.5, 2.5, std::sqrt(0.5) + 0.5},
        {'x', 0.05, 0, 0, 1 / 0.05}, // no glyph: 1
        {'A', 0.05, 0.5, 0.5, 1 / 0.05},
        {'\0', 0.05, 0, 0, 1 / 0.05},
    };
    std::vector<std::string> items;
    for(const Case& c : cases) items.push_back(vec({double(c.code), c.s, c.x * c.s, c.y * c.s}));
    const auto r = runOverlay(table("vec4", "cases", items) + R"(
void main()
{
    vec4 c = cases[int(gl_FragCoord.x)];
    float d;
    dglyph(c.zw, c.x, c.y, d);
    gl_FragColor = vec4(d);
})",
                              int(std::size(cases)));
    ASSERT_EQ(r.size(), std::size(cases));
    for(size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(r[i][0], cases[i].expected * cases[i].s, 1e-5) << "'" << cases[i].code << "' case " << i;
}

TEST(OverlayText, LaysOutStringsCellByCell)
{
    // Each case: string k, point, size, and the glyph expected at that point (code, cell centre), checked
    // against dglyph there; or a plain expected distance when the code is negative.
    struct Case {
        double k, x, y, size, code, centre, expected;
    };
    std::vector<Case> cases;
    const double s = 0.03;
    for(double k : {12.0, 40.0}) cases.push_back({k, 0, 0, s, -1, 0, 1}); // no such string
    // "korvex": the "x" at cell 5 has no glyph, and its whole cell gives 1.
    for(double dx : {-0.9, 0.0, 0.9})
        for(double dy : {-0.9, 0.5}) cases.push_back({11, (8 + dx) * s, dy * s, s, -1, 0, 1});
    // The space at cell 6 of "borvek present": its box of 1.4 size, at most -0.4 size within the cell.
    for(auto [qx, qy] : {std::pair{0.0, 0.0}, {0.9, 0.3}, {-0.5, -0.95}})
        cases.push_back({1, (10 + qx) * s, qy * s, s, -1, 0, (std::max(std::fabs(qx), std::fabs(qy)) - 1.4) * s});
    // Outside the box of "vantrel" (x from -3 to 11 sizes, y within one): the box distance + size/2.
    for(auto [x, y, box] :
        {std::tuple{-3.5, 0.0, 0.5}, {0.0, 1.2, 0.2}, {12.0, 2.0, std::sqrt(2.0)}, {4.0, -3.0, 2.0}})
        cases.push_back({6, x * s, y * s, s, -1, 0, (box + 0.5) * s});
    // Every character of every string is the glyph of its code, centred in its cell.
    for(int k = 0; k < 12; ++k)
    {
        const std::string text = font().text(k);
        for(size_t j = 0; j < text.size(); ++j)
            for(auto [qx, qy] : {std::pair{0.0, 0.0}, {0.3, 0.45}, {-0.6, -0.25}})
            {
                const double centre = (2.0 * j - 2) * s;
                cases.push_back({double(k), centre + qx * s, qy * s, s, double((unsigned char)text[j]), centre, 0});
            }
    }

    std::vector<std::string> points, references;
    for(const Case& c : cases)
    {
        points.push_back(vec({c.k, c.x, c.y, c.size}));
        references.push_back(vec({c.code, c.centre}));
    }
    const auto r = runOverlay(table("vec4", "points", points) + table("vec2", "references", references) + R"(
void main()
{
    vec4 p = points[int(gl_FragCoord.x)];
    vec2 ref = references[int(gl_FragCoord.x)];
    float d, expected = 0.;
    dstring(p.yz, p.x, p.w, d);
    if(ref.x >= 0.) dglyph(p.yz - vec2(ref.y, 0.), ref.x, .7*p.w, expected);
    gl_FragColor = vec4(d, expected, 0., 0.);
})",
                              int(cases.size()));
    ASSERT_EQ(r.size(), cases.size());
    for(size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const double expected = c.code >= 0 ? r[i][1] : c.expected;
        EXPECT_NEAR(r[i][0], expected, 1e-6)
            << "string " << c.k << " at (" << c.x / s << ", " << c.y / s << ") sizes, code " << c.code;
    }
    EXPECT_EQ(font().text(11)[5], 'x');
}

// Where each character of a number's text is drawn, in sizes: position n at 2n - 0.7, the point at 2n,
// and a leading "-" at the origin with the rest one position on.
std::vector<std::pair<int, double>> numberLayout(const std::string& text)
{
    std::vector<std::pair<int, double>> layout;
    int n = 0;
    for(size_t i = 0; i < text.size(); ++i, ++n)
    {
        const char ch = text[i];
        const double centre = i == 0 && ch == '-' ? 0 : ch == '.' ? 2 * n : 2 * n - 0.7;
        layout.push_back({(unsigned char)ch, centre});
    }
    return layout;
}

TEST(OverlayText, WritesNumbersInScientificNotation)
{
    // The number's distance field must be that of exactly these characters at these places.
    const struct {
        double num;
        const char* text;
    } numbers[] = {
        {12, "1.20000e01"}, {0.5, "5.00000e-01"}, {0, "0.00000e-15"}, {-12, "-1.20000e01"}, {7, "7.00000e00"}};
    const double size = 0.018; // as in the time display
    std::vector<std::string> points, glyphs;
    int cases = 0;
    for(size_t m = 0; m < std::size(numbers); ++m)
    {
        auto layout = numberLayout(numbers[m].text);
        layout.resize(12, {0, 1000}); // padding, far away
        for(auto [code, centre] : layout) glyphs.push_back(vec({double(code), centre * size}));
        for(double x = -2; x <= 22; x += 0.25)
            for(double y : {-0.5, 0.0, 0.4, 2.1, -3.0}) // the last two above and below the glyph boxes
            {
                points.push_back(vec({double(m), numbers[m].num, x * size, y * size}));
                ++cases;
            }
    }
    const auto r = runOverlay(table("vec4", "points", points) + table("vec2", "glyphs", glyphs) +
                                  "const float size = " + glslFloat(size) + ";\n" + R"(
void main()
{
    vec4 p = points[int(gl_FragCoord.x)];
    float d, expected = 1., g;
    dfloat(p.zw, p.y, size, d);
    for(int i = 0; i < 12; ++i)
    {
        vec2 glyph = glyphs[12*int(p.x) + i];
        dglyph(p.zw - vec2(glyph.y, 0.), glyph.x, .7*size, g);
        expected = min(expected, g);
    }
    gl_FragColor = vec4(d, expected, 0., 0.);
})",
                              cases);
    ASSERT_EQ(int(r.size()), cases);
    for(int i = 0; i < cases; ++i)
    {
        const int m = i / int(r.size() / std::size(numbers));
        EXPECT_NEAR(r[i][0], r[i][1], 1e-6)
            << numbers[m].num << " should read " << numbers[m].text << " (case " << i << ")";
    }
}

// ---- the composed picture ----

constexpr double W = 1920, H = 1080;
const double background[3] = {51 / 255.0, 102 / 255.0, 153 / 255.0};
const double orange[3] = {0.99, 0.64, 0.02}, purple[3] = {0.44, 0.07, 0.66};

// The overlay unit with iTime set per case by the driver.
std::string unitWithTimePerCase()
{
    std::string unit = embedded::overlayShader.text;
    const std::string uniform = "uniform float iTime;";
    const size_t at = unit.find(uniform);
    if(at == std::string::npos)
        ADD_FAILURE() << "the overlay has no iTime uniform";
    else
        unit.replace(at, uniform.size(), "float iTime;");
    return unit;
}

struct Probe {
    double x, y, time; // screen units (height 1, origin at the centre) and seconds
};

// The overlay's output at each probe over the plain background.
std::vector<Vec4> renderProbes(const std::vector<Probe>& probes)
{
    std::vector<std::string> items;
    for(const Probe& p : probes) items.push_back(vec({(p.x + W / H / 2) * H, (p.y + 0.5) * H, p.time}));
    return runOverlay(unitWithTimePerCase(), table("vec3", "probes", items) + R"(
void main()
{
    vec3 p = probes[int(gl_FragCoord.x)];
    iTime = p.z;
    vec4 colour;
    mainImage(colour, p.xy);
    gl_FragColor = colour;
})",
                      int(probes.size()), {{"iResolution", {float(W), float(H)}}});
}

struct Entry {
    int string;
    double x, y, size, halfWidth;
};
// The title cards and credits in drawing order.
const Entry entries[9] = {{1, -0.6, 0, 0.05, 0.01},     {2, -0.6, -0.1, 0.03, 0.005}, {3, -0.6, -0.15, 0.02, 0.005},
                          {5, -0.6, 0, 0.03, 0.005},    {6, -0.6, 0.15, 0.07, 0.015}, {7, -0.6, 0.35, 0.03, 0.005},
                          {8, -0.3, 0.35, 0.03, 0.005}, {9, 0, 0.35, 0.03, 0.005},    {10, 0.3, 0.35, 0.03, 0.005}};

double segmentDistance(double px, double py, const std::array<double, 4>& s)
{
    const double vx = s[2] - s[0], vy = s[3] - s[1], len2 = vx * vx + vy * vy;
    const double u = len2 > 0 ? std::clamp(((px - s[0]) * vx + (py - s[1]) * vy) / len2, 0.0, 1.0) : 0;
    return std::hypot(px - s[0] - u * vx, py - s[1] - u * vy);
}

// Distance from a screen point to the centre lines of an entry's strokes.
double entryDistance(const Entry& e, double x, double y)
{
    const std::string text = font().text(e.string);
    double d = 1e9;
    for(size_t j = 0; j < text.size(); ++j)
        for(auto s : font().strokes((unsigned char)text[j]))
        {
            const double cx = e.x + (2.0 * j - 2) * e.size, g = 0.7 * e.size;
            d = std::min(d, segmentDistance(x, y, {cx + g * s[0], e.y + g * s[1], cx + g * s[2], e.y + g * s[3]}));
        }
    return d;
}

// Two points on the centre lines of an entry's strokes that no other entry's strokes come near.
std::vector<Probe> strokeProbes(int n)
{
    const Entry& e = entries[n];
    const std::string text = font().text(e.string);
    std::vector<Probe> probes;
    for(size_t j = 0; j < text.size() && probes.size() < 2; ++j)
        for(auto s : font().strokes((unsigned char)text[j]))
        {
            const double g = 0.7 * e.size, x = e.x + (2.0 * j - 2) * e.size + g * (s[0] + s[2]) / 2,
                         y = e.y + g * (s[1] + s[3]) / 2;
            bool clear = true;
            for(int m = 0; m < 9; ++m)
                if(m != n) clear = clear && entryDistance(entries[m], x, y) > entries[m].halfWidth + 3 / H;
            if(clear)
            {
                probes.push_back({x, y, 0});
                j += text.size() / 2; // the second probe further along the line
                break;
            }
        }
    EXPECT_EQ(probes.size(), 2u) << "entry " << n + 1;
    return probes;
}

// A spot of the time display's orange bar between the number and the purple bar, and one of the purple
// bar in the label's space, each away from every stroke, at time t (the display sways by 0.03 sin t).
Probe displayProbe(bool orangeBar, double t)
{
    return {(orangeBar ? -0.2915 : -0.1884) + 0.03 * std::sin(t), 0.45, t};
}

TEST(OverlayPicture, FadesTheDisplayTheCardsAndTheCreditsInAndOutAtTheirTimes)
{
    // Strength of the time display and of entries 1 to 9: '.' hidden, 'h' half, '#' full.
    const struct {
        double time;
        char display;
        const char* entries;
    } timeline[] = {
        {0.0, '.', "........."},   {1.5, '.', "........."},  {2.0, '.', "h........"},  {2.5, '.', "#........"},
        {4.0, '.', "#h......."},   {5.0, 'h', "##......."},  {5.5, '#', "##......."},  {6.5, '#', "###......"},
        {7.5, '#', "###......"},   {8.0, '#', "hhh......"},  {8.5, '#', "........."},  {9.5, '#', "...#....."},
        {11.0, '#', "...#h...."},  {11.5, '#', "...##...."}, {14.5, '#', "...##...."}, {15.0, '#', "...hh...."},
        {15.5, '#', "........."},  {29.5, '#', "........."}, {30.5, '#', ".....#..."}, {31.0, '#', ".....#h.."},
        {33.5, '#', ".....####"},  {36.5, '#', ".....####"}, {37.5, '#', "......###"}, {38.5, '#', ".......##"},
        {39.5, '#', "........#"},  {40.5, '#', "........."}, {49.7, '#', "........."}, {100.0, '#', "........."},
        {156.9, '#', "........."},
    };
    std::vector<Probe> strokes[9];
    for(int n = 0; n < 9; ++n) strokes[n] = strokeProbes(n);

    // Entries 1 and 2 tint the picture towards white by 0.6, each later one the entry before it.
    double tint[9][3];
    for(int n = 0; n < 9; ++n)
        for(int ch = 0; ch < 3; ++ch) tint[n][ch] = 1 - std::pow(0.4, n < 2 ? 1 : n) * (1 - background[ch]);

    struct Expectation {
        double strength;
        const double* colour;
        std::string what;
    };
    std::vector<Probe> probes;
    std::vector<Expectation> expected;
    auto strength = [](char c) { return c == '#' ? 1.0 : c == 'h' ? 0.5 : 0.0; };
    double displayColour[2][3];
    for(int ch = 0; ch < 3; ++ch)
    {
        displayColour[0][ch] = background[ch] + 0.8 * (orange[ch] - background[ch]); // the scene shows at 20 %
        displayColour[1][ch] = background[ch] + 0.8 * (purple[ch] - background[ch]);
    }
    for(const auto& row : timeline)
    {
        const std::string at = " at " + std::to_string(row.time) + " s";
        for(int bar = 0; bar < 2; ++bar)
        {
            probes.push_back(displayProbe(bar == 0, row.time));
            expected.push_back({strength(row.display), displayColour[bar], (bar ? "purple bar" : "orange bar") + at});
        }
        for(int n = 0; n < 9; ++n)
            for(Probe p : strokes[n])
            {
                p.time = row.time;
                probes.push_back(p);
                expected.push_back({strength(row.entries[n]), tint[n], "entry " + std::to_string(n + 1) + at});
            }
    }

    const auto r = renderProbes(probes);
    ASSERT_EQ(r.size(), probes.size());
    for(size_t i = 0; i < probes.size(); ++i)
    {
        const Expectation& e = expected[i];
        for(int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(r[i][ch], background[ch] + e.strength * (e.colour[ch] - background[ch]), 1e-5)
                << e.what << ", channel " << ch;
        EXPECT_EQ(r[i][3], 1.0f) << e.what << ": the output is opaque";
    }
}

TEST(OverlayPicture, ShowsThePictureAloneBeforeTheFirstCard)
{
    // Every 20th pixel of the image at 0, 1 and 1.5 s.
    const int columns = 96, rows = 54, cases = 3 * columns * rows;
    const auto r =
        runOverlay(unitWithTimePerCase(),
                   "const int columns = " + std::to_string(columns) + ", rows = " + std::to_string(rows) + ";\n" + R"(
void main()
{
    int i = int(gl_FragCoord.x), pixel = i % (columns*rows);
    iTime = float[3](0., 1., 1.5)[i/(columns*rows)];
    vec4 colour;
    mainImage(colour, 20.*vec2(pixel % columns, pixel/columns) + 10.5);
    gl_FragColor = colour;
})",
                   cases, {{"iResolution", {float(W), float(H)}}});
    ASSERT_EQ(int(r.size()), cases);
    int differing = 0;
    for(int i = 0; i < cases; ++i)
        for(int ch = 0; ch < 3; ++ch) differing += std::fabs(r[i][ch] - background[ch]) > 1e-6;
    EXPECT_EQ(differing, 0);
}

// The overlay's whole picture at 960x540 over a picture that varies across the image, at each time.
std::vector<std::vector<uint8_t>> overlayPictures(const std::string& unit, const std::vector<double>& times)
{
    static const std::vector<unsigned char> picture = [] {
        std::vector<unsigned char> p;
        for(int y = 0; y < 36; ++y)
            for(int x = 0; x < 64; ++x)
                p.insert(p.end(), {(unsigned char)(4 * x), (unsigned char)(7 * y), (unsigned char)(x ^ y), 255});
        return p;
    }();
    unsigned char block[1936];
    std::copy(font().block.begin(), font().block.end(), block);
    std::vector<std::vector<Uniform>> draws;
    for(double t : times)
        draws.push_back({{"iTime", {float(t)}},
                         {"iResolution", {960, 540}},
                         {"iChannel0", {2}, true},
                         {"iFont", {1}, true},
                         {"iFontWidth", {22}}}); // the last two for the form that reads a texture
    return renderDraws({unit}, 960, 540, {{1, 22, 22, block}, {2, 64, 36, picture.data()}}, draws);
}

TEST(OverlayPicture, IsThePictureOfTheGeneralFormAtEveryCardAndCredit)
{
    // The general form (the same source with the font read from a texture, the party build's) at the fades and
    // holds of every card and credit; after the first scene also the program built without the titles.
    std::ifstream in(std::string(VANTREL_BINARY_DIR) + "/generated/small-forms/expanded/overlayShader.frag");
    const std::string reference((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(reference.empty());
    // Before and at the middle of each fade, and the holds between them; then the times from the end of the titles.
    std::vector<double> titles = {0};
    for(const TimelineSpan& fades : titleCardFades)
        for(double time : {fades.start - 0.5, fades.start, fades.start + 0.5, (fades.start + fades.end) / 2,
                           fades.end - 0.5, fades.end, fades.end + 0.5})
            titles.push_back(time);
    const std::vector<double> later = {titlesEnd, titlesEnd + 0.045, 60, 100, demoLength - 0.1};
    std::vector<double> times = titles;
    times.insert(times.end(), later.begin(), later.end());
    const auto want = overlayPictures(reference, times), got = overlayPictures(embedded::overlayShader.text, times);
    std::string afterTitles = embedded::overlayShader.text;
    afterTitles.insert(afterTitles.find('\n') + 1, TimeRangeDefinitions(titlesEnd, 1e30).text);
    const auto gotAfterTitles = overlayPictures(afterTitles, later);
    ASSERT_EQ(want.size(), times.size());
    ASSERT_EQ(got.size(), times.size());
    ASSERT_EQ(gotAfterTitles.size(), later.size());
    for(size_t i = 0; i < times.size(); ++i) EXPECT_TRUE(got[i] == want[i]) << "at " << times[i] << " s";
    for(size_t i = 0; i < later.size(); ++i)
        EXPECT_TRUE(gotAfterTitles[i] == want[titles.size() + i]) << "without the titles at " << later[i] << " s";
}

// ---- the pass in the renderer ----

Picture renderFrame(const std::string& arguments)
{
    const std::string path = temporaryPath("frame.png");
    EXPECT_EQ(runRender("frame " + arguments + " --size 960x540 --out " + path), 0);
    return loadPng(path);
}

TEST(OverlayInRenderer, LaysTheTimeDisplayOverTheScene)
{
    const double t = 20;
    const Picture frame = renderFrame("--time 20");
    ASSERT_EQ(frame.height, 540);
    for(int bar = 0; bar < 2; ++bar)
    {
        const Probe p = displayProbe(bar == 0, t);
        const int x = int(std::lround((p.x + 480.0 / 540) * 540 - 0.5)),
                  y = int(std::lround((p.y + 0.5) * 540 - 0.5));
        const double* colour = bar ? purple : orange;
        for(int ch = 0; ch < 3; ++ch) // 80 % of the bar's colour over whatever the scene shows
        {
            EXPECT_GE(frame.at(x, y, ch), 255 * 0.8 * colour[ch] - 2) << (bar ? "purple" : "orange") << " " << ch;
            EXPECT_LE(frame.at(x, y, ch), 255 * (0.8 * colour[ch] + 0.2) + 2)
                << (bar ? "purple" : "orange") << " " << ch;
        }
    }
}

TEST(OverlayInRenderer, GivesASingleSceneTheTimeItHasInTheWholeDemo)
{
    // The last scene alone at 10 s is the whole demo's frame at 10 s past its start, time display included.
    const std::string scene = std::to_string(sceneCount),
                      later = std::to_string(sceneDefinition(sceneCount).startSeconds + 10);
    const Picture single = renderFrame("--scene " + scene + " --time 10"), whole = renderFrame("--time " + later);
    ASSERT_EQ(single.rgb.size(), whole.rgb.size());
    size_t differing = 0;
    for(size_t i = 0; i < single.rgb.size(); ++i) differing += single.rgb[i] != whole.rgb[i];
    EXPECT_EQ(differing, 0u);
}

} // namespace
