// The synthesizer shader run as GLSL on llvmpipe: building blocks, the song-data reader, the sequencer on a
// small test song compiled by vantrel-songc, and the sample encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "core/gl_objects.h"
#include "core/music.h"
#include "core/settings.h"
#include "gl/glsl_harness.h"

namespace {

const double pi = std::acos(-1.0);

// The song data goes on unit 1 here: the harness draws with its float target bound on unit 0.
const int dataUnit = 1;

// A song compiled: its song-data block and the synthesizer with the song's layout in place of the include line,
// as the build's embedding step does it.
struct TestSong {
    std::vector<unsigned char> block;
    std::string synth;
};

// The song source `source` compiled (its files named after `name`), with the general form made for its layout.
TestSong compiledSong(const std::string& source, const std::string& name)
{
    const SongFiles files = compileSongText(source, name);
    TestSong song = {files.block, readText(std::string(VANTREL_SOURCE_DIR) + "/shaders/sound/synth.frag")};
    const std::string include = "#include \"song_layout.glsl\"\n";
    const size_t at = song.synth.find(include);
    EXPECT_NE(at, std::string::npos) << "synth.frag has no layout include";
    if(at != std::string::npos) song.synth.replace(at, include.size(), files.layout);
    return song;
}

// The test song (tests/data/sequencer_song.txt), compiled once.
const TestSong& testSong()
{
    static const TestSong song =
        compiledSong(readText(std::string(VANTREL_SOURCE_DIR) + "/tests/data/sequencer_song.txt"), "sequencer_song");
    return song;
}

// The song the build compiled, with the synthesizer as the build expanded it.
const TestSong& realSong()
{
    static TestSong song = [] {
        TestSong s;
        const std::string generated = std::string(VANTREL_BINARY_DIR) + "/generated/";
        const std::string data = readText(generated + "song.bin");
        s.block.assign(data.begin(), data.end());
        s.synth = readText(generated + "expanded/soundShader.frag");
        EXPECT_EQ(s.block.size(), 13924u);
        return s;
    }();
    return song;
}

float half(double v)
{
    return float(_Float16(v));
}

// One case: a GLSL float expression over the synthesizer's functions, with the value it must have.
struct Case {
    std::string expr;
    double want;
    double tolerance;
};

// Runs every expression as one pixel of a driver linked after the synthesizer (its main renamed), with the
// test song bound as the sequence texture.
std::vector<float> evaluateCases(const std::vector<Case>& cases, const std::string& helpers = "",
                                 std::vector<Uniform> uniforms = {})
{
    const TestSong& song = testSong();
    std::string driver = helpers + "\nvoid main() {\n    int c = int(gl_FragCoord.x);\n    float r = 0.;\n";
    for(size_t i = 0; i < cases.size(); ++i)
        driver += "    " + std::string(i ? "else " : "") + "if (c == " + std::to_string(i) + ") r = float(" +
                  cases[i].expr + ");\n";
    driver += "    gl_FragColor = vec4(r, 0., 0., 1.);\n}\n";
    uniforms.push_back({"iSequence", {dataUnit}, true});
    uniforms.push_back({"iSequenceWidth", {59}});
    const auto r = evaluate(withDriverMain(song.synth, driver), {}, int(cases.size()),
                            {DataTexture{dataUnit, 59, 59, song.block.data()}}, uniforms);
    std::vector<float> values;
    for(const Vec4& v : r) values.push_back(v[0]);
    return values;
}

void expectCases(const std::vector<Case>& cases, const std::string& helpers = "")
{
    const auto got = evaluateCases(cases, helpers);
    ASSERT_EQ(got.size(), cases.size());
    for(size_t i = 0; i < cases.size(); ++i) EXPECT_NEAR(got[i], cases[i].want, cases[i].tolerance) << cases[i].expr;
}

// Runs `body` once per row, with the row's eight inputs in vec4 a and b; the body sets vec4 r. One call
// site per function keeps the driver small however many rows there are.
struct TestSong;
const TestSong& testSong();
std::vector<Vec4> evaluateRows(const std::string& body, const std::vector<std::array<double, 8>>& rows,
                               const std::string& helpers = "", const TestSong& song = testSong(),
                               std::vector<Uniform> uniforms = {});

std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    std::string s = buf;
    if(s.find_first_of(".en") == std::string::npos) s += ".";
    return s;
}

std::vector<Vec4> evaluateRows(const std::string& body, const std::vector<std::array<double, 8>>& rows,
                               const std::string& helpers, const TestSong& song, std::vector<Uniform> uniforms)
{
    const std::string n = std::to_string(rows.size());
    std::string a = "const vec4 rowA[" + n + "] = vec4[" + n + "](",
                b = "const vec4 rowB[" + n + "] = vec4[" + n + "](";
    for(size_t i = 0; i < rows.size(); ++i)
    {
        const auto& v = rows[i];
        a += std::string(i ? ", " : "") + "vec4(" + num(v[0]) + ", " + num(v[1]) + ", " + num(v[2]) + ", " +
             num(v[3]) + ")";
        b += std::string(i ? ", " : "") + "vec4(" + num(v[4]) + ", " + num(v[5]) + ", " + num(v[6]) + ", " +
             num(v[7]) + ")";
    }
    const std::string driver = helpers + "\n" + a + ");\n" + b +
                               ");\nvoid main() {\n    vec4 a = rowA[int(gl_FragCoord.x)];\n" +
                               "    vec4 b = rowB[int(gl_FragCoord.x)];\n    vec4 r = vec4(0.);\n    " + body +
                               "\n    gl_FragColor = r;\n}\n";
    uniforms.push_back({"iSequence", {dataUnit}, true});
    uniforms.push_back({"iSequenceWidth", {59}});
    return evaluate(withDriverMain(song.synth, driver), {}, int(rows.size()),
                    {DataTexture{dataUnit, 59, 59, song.block.data()}}, uniforms);
}

double sin1(double cycles)
{
    return std::sin(2 * pi * (cycles - std::floor(cycles)));
}
double satan(double a)
{
    return 2 / pi * std::atan(a);
}

// Partial amplitudes of the basic waveforms in their closed forms, and their blend by MIX.
double partial(int n, double mix, double pw)
{
    const bool odd = n % 2 == 1;
    const double saw = (n % 2 ? -1.0 : 1.0) / n;
    const double tri = odd ? (n % 4 == 1 ? 1.0 : -1.0) / (double(n) * n) : 0;
    const double squ = odd && n % 4 == 3 ? 2.0 / n * std::sin(2 * pi * pw) : 0;
    const double hae = odd ? -(1 + std::cos(2 * pi * pw * n)) / n : 0;
    if(mix < 0) return (mix + 1) * tri - mix * saw;
    if(mix < 1) return mix * tri + (1 - mix) * squ;
    return (mix - 1) * hae + (2 - mix) * squ;
}

// ---- building blocks ----

TEST(SynthBlocks, ElementaryFunctions)
{
    expectCases({
        {"theta(0.)", 0, 0},
        {"theta(-1.)", 0, 0},
        {"theta(.0005)", .5, 1e-6},
        {"theta(.001)", 1, 0},
        {"theta(5.)", 1, 0},
        {"_sin(.25)", 1, 1e-6},
        {"_sin(-.25)", -1, 1e-6},
        {"_sin(1000.5)", 0, 1e-5},
        {"_sin_(0., .5*PI)", 1, 1e-6},
        {"_tri(0.)", 1, 0},
        {"_tri(.5)", -1, 0},
        {"_sq_(.25, 0.)", -1, 0},
        {"_sq_(.75, 0.)", 1, 0},
        {"_sq_(.25, .9)", 1, 0}, // pwm moves the edge before the quarter cycle
        {"freqC1(0.)", 32.7, 1e-5},
        {"freqC1(12.)", 65.4, 1e-4},
        {"freqC1(45.)", 32.7 * std::pow(2.0, 45 / 12.0), 1e-3},
        {"minus1hochNminus1halbe(1) + 10.*minus1hochNminus1halbe(2) + 100.*minus1hochNminus1halbe(3)", 1 - 100, 0},
        {"s_atan(1e30)", 1, 1e-6},
        {"s_atan(-1.)", -.5, 1e-6},
    });
    const auto noise =
        evaluateCases({{"pseudorandom(.123)", 0, 0}, {"lpnoise(.37, 100.)", 0, 0}, {"hash(.01, 90., .9)", 0, 0}});
    for(float v : noise)
    {
        EXPECT_GE(v, 0.f);
        EXPECT_LT(v, 1.f);
    }
}

TEST(SynthBlocks, EnvelopeReleaseStartsFromOne)
{
    // L 1, attack .1, no hold, decay .1 to sustain .5, release .2: the ramp jumps from S up to 1 at L - R
    const std::string env = "env_AHDSR(%, 1., .1, 0., .1, .5, .2)";
    auto at = [&](const char* x) {
        std::string e = env;
        e.replace(e.find('%'), 1, x);
        return e;
    };
    expectCases({
        {at("-.1"), -1, 1e-6}, // linear attack, negative before the start
        {at(".05"), .5, 1e-6},
        {at(".15"), .75, 1e-6},
        {at(".5"), .5, 0},
        {at(".8"), .5, 0},
        {at(".8001"), .9995, 1e-4},
        {at(".9"), .5, 1e-6},
        {at("1."), 0, 1e-6},
        {at("1.01"), 0, 0},
        // no release: sustain up to L, then 0
        {"env_AHDSR(1., 1., .1, 0., .1, .5, 0.)", .5, 0},
        {"env_AHDSR(1.001, 1., .1, 0., .1, .5, 0.)", 0, 0},
        // a note shorter than attack + hold + decay is still decaying at its end
        {"env_AHDSR(.19, .15, .1, 0., .1, .5, .05)", .55, 1e-5},
        {"env_limit_length(.5, 1., .25)", 1, 0},
        {"env_limit_length(1.125, 1., .25)", .5, 1e-6},
        {"env_limit_length(-.01, 1., .25)", 0, 0},
        {"doubleslope(.03, .03, .1, .1)", 1, 1e-6},
        {"doubleslope(1., .03, .1, .1)", .1, 1e-6},
    });
}

TEST(SynthBlocks, DropPhaseIsContinuousWithSlopeF1AfterTheSweep)
{
    // drum 23's sweep: 607 Hz down to 288 Hz over 0.04 s
    const double t1 = .04, f0 = 607, f1 = 288, h = 1e-4;
    const double at = .5 * (f0 + f1) * t1;
    expectCases({
        {"drop_phase(0., .04, 607., 288.)", 0, 0},
        {"(drop_phase(1e-4, .04, 607., 288.) - drop_phase(0., .04, 607., 288.))/1e-4", f0 - (f0 - f1) / t1 * h / 2,
         .1},
        {"drop_phase(.04, .04, 607., 288.)", at, 1e-4},
        {"drop_phase(.0399, .04, 607., 288.)", at - f1 * h - .5 * (f0 - f1) / t1 * h * h, 1e-4},
        {"drop_phase(.0401, .04, 607., 288.)", at + f1 * h, 1e-4},
        {"drop_phase(1.04, .04, 607., 288.)", at + f1, 1e-3},
    });
}

TEST(SynthBlocks, MaddEndsAtTheFirstNegligiblePartial)
{
    // Both channels in one call, at their own times; the partials' weights and the end of the sum are shared.
    const double times[2] = {.003, .0041}, f = 110, co = 1000, ndecay = 4, res = .5, resq = 3, det = .004;
    auto madd = [&](double t, int nmax, int ninc, double mix, double pw, bool earlyExit = true) {
        double ret = 0;
        for(int n = 1; n <= nmax; n += ninc)
        {
            const double c = partial(n, mix, pw);
            const double r = (n * f - co) / (resq * f);
            const double filter = std::pow(1 + std::pow(n * f / co, ndecay), -.5) + res * std::exp(-r * r);
            if(earlyExit && std::fabs(filter * c) < 1e-6) break;
            ret += c * filter * (sin1(n * f * t) + sin1(n * f * t * (1 + det)));
        }
        return satan(ret);
    };
    // Between triangle and square only the fundamental is summed: partial 2 is zero and ends the sum,
    // although partial 3 is not. With MIX 0 the fundamental's weight is zero as well.
    ASSERT_GT(std::fabs(madd(.003, 256, 1, .5, .1, false) - madd(.003, 1, 1, .5, .1)), 1e-3)
        << "partial 3 must matter here";
    struct Row {
        int nmax, ninc, nsum; // nsum: the partials the sum must reach
        double mix, pw, tolerance;
    };
    const Row rows[] = {
        {256, 1, 1, .5, .1, 1e-5},       {256, 1, 0, 0, .1, 0},
        {256, 1, 256, -.523, .68, 1e-4}, // saw-triangle: many partials
        {256, 2, 256, 1.5, .3, 1e-4},    // odd partials only
        {8, 1, 8, -1, 0, 1e-5},          // NMAX bounds the sum
    };
    std::vector<std::array<double, 8>> inputs;
    for(const Row& r : rows) inputs.push_back({double(r.nmax), double(r.ninc), r.mix, r.pw});
    const auto got = evaluateRows("r.xy = MADD(vec2(.003, .0041), 110., 0., int(a.x), int(a.y), mix_range(a.z), "
                                  "a.z, 1000., 4., .5, 3., .004, a.w, 0);",
                                  inputs);
    ASSERT_EQ(got.size(), std::size(rows));
    for(size_t i = 0; i < std::size(rows); ++i)
        for(int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR(got[i][ch], madd(times[ch], rows[i].nsum, rows[i].ninc, rows[i].mix, rows[i].pw),
                        rows[i].tolerance)
                << "row " << i << ", channel " << ch;
}

TEST(SynthBlocks, BaddSumsTheBandAndIsSilentForNonPositiveFrequency)
{
    const double t = .004, f = 100, det = .007;
    double band = 0;
    // FPEAK 800, BW 100, NCUT 4: partials int(400/100) = 4 up to int(1200/100) + 1 = 13, exclusive
    for(int n = 4; n < 13; ++n)
    {
        const double r = (n * f - 800) / 100;
        band += partial(n, 1.4, 0) * std::exp(-r * r) * (sin1(n * f * t) + sin1(n * f * t * (1 + det)));
    }
    const auto got = evaluateRows("r.x = BADD(.004, a.x, 0., 1.4, 3., 800., 100., 4., .007, 0.);",
                                  {{100}, {0}, {-50}, {1e-3}, {1e-9}});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_NEAR(got[0][0], satan(3 * band), 1e-5);
    EXPECT_EQ(got[1][0], 0.f);
    EXPECT_EQ(got[2][0], 0.f);
    // a slide passing near 0 Hz: bounded work, still a value in [-1, 1] (NaN fails these)
    for(int i : {3, 4})
    {
        EXPECT_GE(got[i][0], -1.f) << "row " << i;
        EXPECT_LE(got[i][0], 1.f) << "row " << i;
    }
}

TEST(SynthBlocks, QfmRoutesEachAlgorithm)
{
    const double t = .0123, f = 220, lv[4] = {.6, .5, .4, .7}, fr[4] = {.5, 1, 1.001, 2}, fb[4] = {.3, -.2, 0, .5};
    // modulators of operators 3, 2, 1 and the operators heard, per algorithm (x->y: x modulates y)
    struct Route {
        int algo;
        bool m43, m42, m41, m32, m31, m21, h2, h3, h4;
    };
    const Route routes[] = {
        {1, 1, 0, 0, 1, 0, 1, 1, 1, 1},  {2, 0, 1, 0, 1, 0, 1, 1, 1, 1},  {3, 0, 0, 1, 1, 0, 1, 1, 1, 1},
        {4, 1, 1, 0, 0, 1, 0, 1, 1, 1},  {5, 0, 0, 1, 0, 1, 0, 1, 1, 1},  {6, 1, 0, 0, 1, 0, 1, 0, 1, 1},
        {7, 1, 0, 0, 1, 1, 1, 0, 1, 1},  {8, 1, 0, 0, 0, 0, 0, 1, 0, 1},  {9, 1, 1, 1, 0, 0, 0, 0, 0, 1},
        {10, 1, 1, 0, 0, 0, 0, 0, 0, 1}, {11, 1, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {12, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    auto feedback = [](double ph, double k) {
        return k > 0 ? std::fabs(k) * .8 * sin1(ph + .35 * sin1(ph)) : std::fabs(k) * sin1(ph + .5 * pi);
    };
    std::vector<Case> cases;
    for(const Route& r : routes)
    {
        double ph[4], op[4];
        for(int k = 0; k < 4; ++k) ph[k] = fr[k] * f * t;
        op[3] = lv[3] * sin1(ph[3] + feedback(ph[3], fb[3]));
        op[2] = lv[2] * sin1(ph[2] + feedback(ph[2], fb[2]) + r.m43 * op[3]);
        op[1] = lv[1] * sin1(ph[1] + feedback(ph[1], fb[1]) + r.m42 * op[3] + r.m32 * op[2]);
        op[0] = lv[0] * sin1(ph[0] + feedback(ph[0], fb[0]) + r.m41 * op[3] + r.m31 * op[2] + r.m21 * op[1]);
        const double want = satan(op[0] + r.h2 * op[1] + r.h3 * op[2] + r.h4 * op[3]);
        cases.push_back(
            {"QFM(.0123, 220., 0., .6, .5, .4, .7, .5, 1., 1.001, 2., .3, -.2, 0., .5, " + num(r.algo) + ")", want,
             2e-5});
    }
    expectCases(cases);
}

TEST(SynthBlocks, SlideGlidesFromTheStartFactorToOne)
{
    // a slide of -12 semitones over 0.25 beats: fac = -ln 2; the factor runs 1 + .333 fac (3 - 3u + u^2)
    const double fac = -12 * std::log(2.0) / 12, bslide = .25;
    auto during = [&](double bprog) {
        const double u = bprog / bslide;
        return 1 + .333 * fac * (3 - 3 * u + u * u);
    };
    expectCases({
        {"slide_factor(1e-4, .25, -12.)", 1 + .999 * fac, 1e-3},
        {"slide_factor(.1, .25, -12.)", during(.1), 1e-5},
        {"slide_factor(.25, .25, -12.)", during(.25), 1e-5},
        {"slide_factor(.2501, .25, -12.)", during(.25), 1e-3}, // continuous at the slide's end
        {"slide_factor(1., .25, -12.)", 1 + bslide * .333 * fac / 1, 1e-5},
        // the note's very first sample: the closed form would divide 0 by 0
        {"slide_factor(0., .25, -12.)", 1, 0},
        {"slide_factor(-.5, .25, -12.)", 1, 0},
    });
}

TEST(SynthBlocks, GatesAutomationsAndFadeIn)
{
    expectCases({
        {"release_gate(.9, 1., 0.)", 1, 0}, // no release: closes at note_off
        {"release_gate(1., 1., 0.)", 0, 0},
        {"release_gate(1.25, 1.5, .5)", .5, 1e-6},
        {"strichr10_volume(-1.)", 0, 0},
        {"strichr10_volume(16.)", .5, 1e-6},
        {"strichr10_volume(30.)", 1, 0},
        {"strichr10_volume(68.)", .05 + .24 / 2, 1e-6},
        {"strichr10_volume(72.)", .2, 1e-6},
        {"strichr10_volume(73.)", 1.2, 1e-6}, // not capped at 1
        {"strichr11_volume(10.)", .7, 1e-6},
        {"syn80_volume(4.)", .475, 1e-6},
        {"syn80_volume(12.)", .525, 1e-6},
        {"syn80_volume(16.)", 1, 0},
        {"fade75(.1, .3)",
         [] {
             double x = .1 / (1.19701 * .301);
             return x * x * (3 - 2 * x);
         }(),
         1e-3},
        {"fade75(0., " + num(half(.601)) + ")", 1, 0}, // a loud note starts at full level
        {"fade75(.01, " + num(half(.6)) + ")", 1, 0},
    });
}

// ---- song data ----

TEST(SynthSongData, ReadsEveryWordOfTheTextureGeometry)
{
    // 59 x 59 texels holding the word index in each word: every word the song data can use
    const int words = 59 * 59 * 2;
    std::vector<unsigned char> block(words * 2);
    for(int i = 0; i < words; ++i)
    {
        block[2 * i] = i & 0xff;
        block[2 * i + 1] = i >> 8;
    }
    const auto r = evaluate(withDriverMain(testSong().synth,
                                           "void main() { gl_FragColor = vec4(rshort(gl_FragCoord.x - .5)); }"),
                            {}, words, {DataTexture{dataUnit, 59, 59, block.data()}},
                            {{"iSequence", {dataUnit}, true}, {"iSequenceWidth", {59}}});
    ASSERT_EQ(int(r.size()), words);
    int wrong = 0;
    for(int i = 0; i < words; ++i)
        if(r[i][0] != float(i) && wrong++ < 5) ADD_FAILURE() << "word " << i << " read as " << r[i][0];
    EXPECT_EQ(wrong, 0);
}

TEST(SynthSongData, DecodesEveryBinary16Word)
{
    // 256 x 256 texels: word i holds i, so every bit pattern is read once
    std::vector<unsigned char> block(256 * 256 * 4);
    for(int i = 0; i < 256 * 256 * 2; ++i)
    {
        block[2 * i] = i & 0xff;
        block[2 * i + 1] = (i >> 8) & 0xff;
    }
    const int chunk = 16384;
    for(int base = 0; base < 65536; base += chunk)
    {
        const auto r =
            evaluate(withDriverMain(testSong().synth,
                                    "uniform int iBase;\n"
                                    "void main() { gl_FragColor = vec4(rfloat(iBase + int(gl_FragCoord.x))); }"),
                     {}, chunk, {DataTexture{dataUnit, 256, 256, block.data()}},
                     {{"iSequence", {dataUnit}, true}, {"iSequenceWidth", {256}}, {"iBase", {float(base)}, true}});
        ASSERT_EQ(int(r.size()), chunk);
        int wrong = 0;
        for(int k = 0; k < chunk; ++k)
        {
            const uint16_t bits = uint16_t(base + k);
            const int e = (bits >> 10) & 31;
            float want;
            if(e == 31)
            { // no infinity or NaN: the same formula
                want = std::ldexp(1.f + (bits & 1023) / 1024.f, 16) * (bits & 0x8000 ? -1 : 1);
            }
            else
            {
                _Float16 h;
                __builtin_memcpy(&h, &bits, 2);
                want = float(h);
            }
            if(r[k][0] != want && wrong++ < 5)
                ADD_FAILURE() << "word 0x" << std::hex << bits << " decoded as " << r[k][0] << ", not " << want;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(SynthSongData, AccessorsReadTheCompiledLayout)
{
    // first and last entries of each array of the test song
    expectCases({
        {"trk_sep(0)", 0, 0},      {"trk_sep(1)", 3, 0},    {"trk_sep(3)", 7, 0},
        {"trk_syn(0)", 0, 0},      {"trk_syn(2)", 82, 0},   {"trk_norm(1)", half(.8), 0},
        {"trk_norm(2)", 1, 0},     {"trk_rel(0)", .5, 0},   {"trk_rel(2)", 0, 0},
        {"trk_slide(0)", .25, 0},  {"trk_slide(2)", 0, 0},  {"mod_on(0)", 2, 0},
        {"mod_on(6)", 30, 0},      {"mod_off(0)", 4, 0},    {"mod_off(6)", 31, 0},
        {"mod_ptn(0)", 0, 0},      {"mod_ptn(6)", 4, 0},    {"mod_transp(1)", 12, 0},
        {"mod_transp(6)", 0, 0},   {"ptn_sep(0)", 0, 0},    {"ptn_sep(2)", 4, 0},
        {"ptn_sep(5)", 10, 0},     {"note_on(0)", 0, 0},    {"note_on(9)", .25, 0},
        {"note_off(2)", 1.5, 0},   {"note_off(9)", 1, 0},   {"note_pitch(0)", 33, 0},
        {"note_pitch(1)", 40, 0},  {"note_pitch(9)", 0, 0}, {"note_pan(0)", -.5, 0},
        {"note_pan(4)", .25, 0},   {"note_vel(0)", .5, 0},  {"note_vel(9)", half(.9), 0},
        {"note_slide(0)", -12, 0}, {"note_slide(9)", 0, 0}, {"drum_rel(1)", 3, 0},
        {"drum_rel(4)", .5, 0},    {"drum_rel(8)", 0, 0},
    });
}

// ---- sequencer ----

// Helpers in the driver: one track's sums, the sidechain gain after both drum tracks, the window searches.
const char* trackHelpers = R"(
vec4 track(int trk, float BT)
{
    vec4 s = vec4(0.);
    float g = 1.;
    play_track(trk, trk_syn(trk), -1, BT, s, g);
    return s;
}
float duck(float BT)
{
    vec4 s = vec4(0.);
    float g = 1.;
    play_track(1, trk_syn(1), -1, BT, s, g);
    play_track(2, trk_syn(2), -1, BT, s, g);
    return g;
}
float modL(int trk, float BT) { return float(lower_module(trk_sep(trk), trk_sep(trk + 1), BT, trk_rel(trk))); }
float modU(int trk, float BT) { return float(upper_module(trk_sep(trk), trk_sep(trk + 1), BT)); }
float noteL(int ptn, float B, float rel) { return float(lower_note(ptn_sep(ptn), ptn_sep(ptn + 1), B, rel)); }
float noteU(int ptn, float B) { return float(upper_note(ptn_sep(ptn), ptn_sep(ptn + 1), B)); }
)";

TEST(SynthSequencer, ModuleWindows)
{
    // track 0 (release .5): modules 0 at 2-4, 1 at 10-12, 2 at 29-37; track 1 (release 3): 3 at 30-31,
    // 4 at 48-52, 5 at 52-56; track 2: module 6 alone. Each row: track, beat, lower and upper module.
    struct Row {
        int trk;
        double beat;
        int lower, upper;
    };
    const Row rows[] = {
        {0, 0, 0, 0},                      // before the first module: it is processed, with negative B
        {0, 4.4, 0, 0},                    // within the release after its end
        {0, 4.5, 1, 0},                    // end plus release reached: the gap, nothing processed
        {0, 10, 1, 0},                     // a module whose start equals BT has not started
        {0, 10.01, 1, 1}, {0, 20, 2, 1},   // the next gap
        {0, 1000, 2, 2},                   // the last module is never passed: processed with gates 0
        {1, 40, 4, 3},    {1, 53.2, 4, 5}, // both 4-beat modules within the release of 3 beats
        {1, 58, 5, 5},    {2, 0, 6, 6},    {2, 1000, 6, 6},
    };
    std::vector<std::array<double, 8>> inputs;
    for(const Row& r : rows) inputs.push_back({double(r.trk), r.beat});
    const auto got = evaluateRows("r.xy = vec2(modL(int(a.x), a.y), modU(int(a.x), a.y));", inputs, trackHelpers);
    ASSERT_EQ(got.size(), std::size(rows));
    for(size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_EQ(got[i][0], rows[i].lower) << "track " << rows[i].trk << " at beat " << rows[i].beat;
        EXPECT_EQ(got[i][1], rows[i].upper) << "track " << rows[i].trk << " at beat " << rows[i].beat;
    }
}

TEST(SynthSequencer, NoteWindows)
{
    // pattern 0: notes 0 at 0-1, 1 at 1-2, 2 at 1-1.5; pattern 2: notes 4 at 0-.25, 5 at 1-1.25, 6 at 1.875-2.25
    struct Row {
        int ptn;
        double B, rel;
        int lower, upper;
    };
    const Row rows[] = {
        {0, 1, .5, 0, 0},      // a later note starting exactly at B is not yet in the window
        {0, 1.0001, .5, 0, 2}, // both notes of the chord
        {0, 1.5, .5, 1, 2},    // end plus release reached
        {0, 3, .5, 2, 2},      // the last note is never passed
        {0, -1, .5, 0, 0},     {2, 1.2, 0, 5, 5}, {2, 1.2, 3, 4, 5},
    };
    std::vector<std::array<double, 8>> inputs;
    for(const Row& r : rows) inputs.push_back({double(r.ptn), r.B, r.rel});
    const auto got =
        evaluateRows("r.xy = vec2(noteL(int(a.x), a.y, a.z), noteU(int(a.x), a.y));", inputs, trackHelpers);
    ASSERT_EQ(got.size(), std::size(rows));
    for(size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_EQ(got[i][0], rows[i].lower) << "row " << i;
        EXPECT_EQ(got[i][1], rows[i].upper) << "row " << i;
    }
}

TEST(SynthSequencer, DrumTrackCarriesTheReleaseIntoTheNextModule)
{
    // Track 1 plays pattern 2 at 48 and at 52. Its first note is drum 1 (sustained noise, release 3) at
    // 0-.25; its last, processed in the module at 48, is a drum of release 0. At 53.2 the module at 52 is
    // searched with that release, so its drum 1 note is no longer processed although its own release has
    // not run out: the whole song is silent there. At 52.1 the same note sounds.
    const auto got = evaluateRows("r = track(1, a.x); r.xy += song_at(a.x) - r.zw; r.z *= 1. + 0.*a.y;\n"
                                  "    if (a.y > 0.) r = vec4(drum(-1, 1, 1.2*SPB, 1.2, 1.2, 1., 3.25, 3.));",
                                  {{53.2}, {52.1}, {0, 1}}, trackHelpers);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0][2], 0.f);
    EXPECT_EQ(got[0][3], 0.f);
    EXPECT_EQ(got[0][0], 0.f) << "song_at(53.2) left";
    EXPECT_EQ(got[0][1], 0.f) << "song_at(53.2) right";
    EXPECT_NE(got[1][2], 0.f) << "the note sounds 0.1 beat after its start";
    EXPECT_NE(got[1][3], 0.f);
    // what the note would add at 53.2 if it were processed (1.2 beats in, L 3.25, release 3)
    EXPECT_NE(got[2][0], 0.f);
}

TEST(SynthSequencer, SineNotesFormPitchTimeGateAndPan)
{
    // Instrument 0 on track 0 (gain 1): sL = amtL s_atan(env sin(f t)), sR the same from t - 0.2 ms. The
    // expected value is written out in plain GLSL in the driver so that it rounds like the shader's own
    // arithmetic. Row: beat, module start, pitch with transposition, slide factor, env, pan.
    const double fac = -12 * std::log(2.0) / 12;
    const std::vector<std::array<double, 8>> rows = {
        {30.2, 29, 21, 1, 1, 0},   // module at 29: A2, one long note
        {37.25, 29, 21, 1, .5, 0}, // half way through its release of .5 beat
        // module at 10, transposed +12: A4 with a slide of -12 over .25 beat, done at .5 beat
        {10.5, 10, 45, 1 + .25 * .333 * fac / .5, 1, -.5},
        {2, 2, 33, 1, 0, -.5}, // a slide note's very first sample: silent, not NaN
    };
    const auto got = evaluateRows(R"(vec4 s = track(0, a.x);
    float f = 32.7*pow(2., a.z/12.)*a.w;
    float t = (a.x - a.y)*(60./29.);
    vec2 amt = clamp(vec2(1. - b.y, 1. + b.y), 0., 1.);
    r = vec4(s.xy, amt*vec2(s_atan(b.x*sin(2.*PI*fract(f*t))), s_atan(b.x*sin(2.*PI*fract(f*(t - 2e-4))))));)",
                                  rows, trackHelpers);
    ASSERT_EQ(got.size(), rows.size());
    for(size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_NEAR(got[i][0], got[i][2], 2e-4) << "left at beat " << rows[i][0];
        EXPECT_NEAR(got[i][1], got[i][3], 2e-4) << "right at beat " << rows[i][0];
    }
    EXPECT_EQ(got[3][0], 0.f);
    EXPECT_EQ(got[3][1], 0.f);
}

TEST(SynthSequencer, SidechainTakesTheLowerGainOfOverlappingNotes)
{
    // drum 0 on track 1 at 30-30.5 (vel .6) and on track 2 at 30.25-31 (vel .9); track 0 holds a sine
    const double v1 = half(.6), v2 = half(.9);
    auto gain = [](double vel, double bprog, double length) {
        const double x = bprog / length;
        return 1 - vel * (std::clamp(1e4 * bprog, 0.0, 1.0) - std::pow(x, 8));
    };
    const double beats[] = {29.9, 30.2, 30.3, 30.45, 30.9, 31.5};
    std::vector<std::array<double, 8>> rows;
    for(double bt : beats) rows.push_back({bt});
    // the gain multiplies the synthesizer sums (track 0, summed before the drum tracks) in the output
    const auto got = evaluateRows(R"(float g = duck(a.x); vec4 s = track(0, a.x); vec2 out_ = song_at(a.x);
    r = vec4(g, out_ - vec2(s_atan(g*s.x), s_atan(g*s.y)), s.x);)",
                                  rows, trackHelpers);
    ASSERT_EQ(got.size(), rows.size());
    for(size_t i = 0; i < rows.size(); ++i)
    {
        const double bt = beats[i];
        EXPECT_NEAR(got[i][0], std::min({1.0, gain(v1, bt - 30, .5), gain(v2, bt - 30.25, .75)}), 2e-5) << bt;
        EXPECT_NEAR(got[i][1], 0, 1e-6) << bt;
        EXPECT_NEAR(got[i][2], 0, 1e-6) << bt;
    }
    EXPECT_NE(got[2][3], 0.f) << "the ducked sine must sound";
}

TEST(SynthSequencer, RealSongCarriesADrumReleaseAtBeat53)
{
    // Track 9 at beat 53.2: its module at 48 from the note at 1.875-2.25 (the first whose end lies less
    // than its release of 3 beats back) to its last, a drum of release 0; the module at 52 then only from
    // its note at 1.0-1.25, so the drum 6 note at 0-0.25 there is no longer processed.
    const auto got = evaluateRows(R"(float BT = 53.2;
    int m0 = lower_module(trk_sep(9), trk_sep(10), BT, trk_rel(9));
    int m1 = upper_module(trk_sep(9), trk_sep(10), BT);
    int p0 = mod_ptn(m0), p1 = mod_ptn(m1);
    int n0 = lower_note(ptn_sep(p0), ptn_sep(p0 + 1), BT - mod_on(m0), trk_rel(9));
    int u0 = upper_note(ptn_sep(p0), ptn_sep(p0 + 1), BT - mod_on(m0));
    float carried = drum_rel(int(note_pitch(u0)));
    int n1 = lower_note(ptn_sep(p1), ptn_sep(p1 + 1), BT - mod_on(m1), carried);
    int u1 = upper_note(ptn_sep(p1), ptn_sep(p1 + 1), BT - mod_on(m1));
    int first = ptn_sep(p1);
    if (a.x == 0.) r = vec4(mod_on(m0), mod_on(m1), note_on(n0), note_off(n0));
    if (a.x == 1.) r = vec4(carried, note_on(n1), note_off(n1), float(u1 - n1));
    if (a.x == 2.) r = vec4(note_pitch(first + 2), note_off(first + 2), float(n1 > first + 2), float(m1 - m0));)",
                                  {{0}, {1}, {2}}, trackHelpers, realSong());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Vec4{48, 52, 1.875, 2.25}));
    EXPECT_EQ(got[1], (Vec4{0, 1, 1.25, 0})) << "release carried, then the one note at 1.0-1.25";
    EXPECT_EQ(got[2], (Vec4{6, .25, 1, 1})) << "the drum 6 note at 0-0.25 of the module at 52 is skipped";
}

TEST(SynthSequencer, PastTheLastNoteTheSongIsSilence)
{
    const auto got = evaluateRows("r.xy = mainSynth(a.x);", {{200 * 60.0 / 29}, {1e4}}, trackHelpers);
    ASSERT_EQ(got.size(), 2u);
    for(const Vec4& v : got)
    {
        EXPECT_EQ(v[0], 0.f);
        EXPECT_EQ(v[1], 0.f);
    }
}

// ---- sample encoding ----

TEST(SynthEncoding, WordsOfSilenceAndTheExtremes)
{
    // y -> the PCM word the host makes of it (flip bit 15 of the little-endian word)
    struct Row {
        double left, right;
        int pcmLeft, pcmRight;
    };
    const Row rows[] = {
        {0, 0, -1, -1}, // silence is -1, not 0
        {-1, 1, -32768, 32767},
        {.5, -.5, 16383, -16385},
        {2e-5, -2e-5, 0, -2}, // the first values either side of silence
    };
    std::vector<Case> cases;
    for(const Row& r : rows)
        for(int k = 0; k < 4; ++k)
            cases.push_back(
                {"255.*encode(vec2(" + num(r.left) + ", " + num(r.right) + "))[" + std::to_string(k) + "]", 0, 0});
    const auto got = evaluateCases(cases);
    ASSERT_EQ(got.size(), cases.size());
    for(size_t i = 0; i < std::size(rows); ++i)
    {
        int bytes[4];
        for(int k = 0; k < 4; ++k)
        {
            const float c = got[4 * i + k];
            bytes[k] = int(std::lround(c));
            EXPECT_NEAR(c, bytes[k], 1e-3) << "component " << k << " of row " << i << " is not a whole byte";
        }
        const int16_t left = int16_t(uint16_t(bytes[0] | bytes[1] << 8) ^ 0x8000);
        const int16_t right = int16_t(uint16_t(bytes[2] | bytes[3] << 8) ^ 0x8000);
        EXPECT_EQ(left, rows[i].pcmLeft) << "row " << i;
        EXPECT_EQ(right, rows[i].pcmRight) << "row " << i;
    }
}

TEST(SynthEncoding, PixelsMapToSampleIndices)
{
    // with a sample rate of 1 the time is the sample index itself; S = 512, block 26 (the last at that side)
    std::vector<Case> cases;
    struct Row {
        int x, y;
        double index;
    };
    const double first = 26.0 * 512 * 512;
    for(const Row& r : {Row{0, 0, first}, Row{511, 511, first + 512 * 512 - 1}, Row{0, 1, first + 512},
                        Row{5, 3, first + 5 + 3 * 512}})
        cases.push_back({"sample_time(vec2(" + num(r.x + .5) + ", " + num(r.y + .5) + "))", r.index, 0});
    const auto got =
        evaluateCases(cases, "", {{"iBlockOffset", {float(first)}}, {"iTexSize", {512}, true}, {"iSampleRate", {1}}});
    ASSERT_EQ(got.size(), cases.size());
    for(size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].want) << cases[i].expr;

    // and the real rate divides the index into seconds
    const auto seconds =
        evaluateCases({{"sample_time(vec2(100.5, 2.5))", 0, 0}}, "",
                      {{"iBlockOffset", {16384}}, {"iTexSize", {128}, true}, {"iSampleRate", {44100}}});
    ASSERT_EQ(seconds.size(), 1u);
    EXPECT_NEAR(seconds[0], (16384 + 100 + 2 * 128) / 44100.0, 1e-7);
}

// ---- the passes: the plan, and the song drawn track by track ----

TEST(SynthPlan, IndexHoldsTheRunningMaximaOfTheEndsAndTheTracksWhereTheySound)
{
    const TestSong song = compiledSong(R"(track 0 instrument 72 gain 1 release 0.5 slide 0
track 1 instrument 82 gain 1 release 3 slide 0
drumrelease 0 0
drumrelease 1 0.25
drumrelease 2 0
drumrelease 3 0
drumrelease 4 0
drumrelease 5 0
drumrelease 6 3
module 0 0 0 0 8
module 0 0 0 8 12
module 1 1 0 0 1
module 1 1 0 40 41
pattern 0
note 0 2 C3 1
note 1 1.5 D3 1
note 3 4 E3 1
pattern 1
note 0 1/4 1 1
note 0 1/4 6 1
note 1/2 3/4 0 1
)",
                                       "plan_song");
    // Module ends per track; note ends per pattern (the second note ends before the first); the ends of the notes'
    // sounds as drum notes: drum 1 with its release, drum 6 where its sound ends half a beat after its start
    // rather than 3 beats after its end, drum 0 without release; pattern 0 holds no drum numbers.
    const float want[] = {8, 12, 1, 41, 2, 2, 4, .25, .25, .75, 2, 2, 4, .5, .5, .75};
    std::vector<std::array<double, 8>> rows;
    for(size_t i = 0; i < std::size(want); ++i) rows.push_back({double(i)});
    // Where the tracks can sound at side 128 (16384 frames, 0.1796 beat a block), at the edges: track 0 from its
    // modules' starts (beats 0 and 8) to their last notes' ends plus the release (4.5, 12.5), track 1 around its
    // modules at beats 0 and 40, to the end of drum 6's release (3.25 beats after its start), a sixteenth of a beat
    // of margin either side. The drums that can sound, as bits: drums 1 and 6 from the start, drum 1 to beat
    // 0.5625 (drum 0, which only ducks, has no bit), drum 6 alone after it; a track that is not a drum track has
    // none.
    const struct {
        int track, block;
        bool sounds;
        int drums;
    } blocks[] = {{0, 0, true, 0},   {0, 25, true, 0},  {0, 26, false, 0},   {0, 43, false, 0},
                  {0, 44, true, 0},  {0, 69, true, 0},  {0, 70, false, 0},   {1, 0, true, 66},
                  {1, 3, true, 66},  {1, 4, true, 64},  {1, 18, true, 64},   {1, 19, false, 0},
                  {1, 221, false, 0}, {1, 222, true, 66}, {2, 0, false, 0}};
    for(const auto& b : blocks) rows.push_back({-1, double(b.track), double(b.block)});
    const auto got = evaluateRows("vec4 p = track_plan(int(a.y), int(a.z));"
                                  "r = vec4(a.x >= 0. ? index_entry(int(a.x)) : p.x, p.y + 65536.*p.z, 0., 0.);",
                                  rows, "", song, {{"iTexSize", {128}, true}, {"iSampleRate", {44100}}});
    ASSERT_EQ(got.size(), rows.size());
    for(size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i][0], want[i]) << "index entry " << i;
    for(size_t i = 0; i < std::size(blocks); ++i)
    {
        const auto& b = blocks[i];
        EXPECT_EQ(got[std::size(want) + i][0], b.sounds ? 1.f : 0.f) << "track " << b.track << ", block " << b.block;
        EXPECT_EQ(got[std::size(want) + i][1], float(b.drums)) << "track " << b.track << ", block " << b.block;
    }
}

// The song rendered block by block at sound target side `side` as the general form draws it, one program for
// every track: the blocks in `blocks` (all when empty), their bytes one after the other.
std::vector<uint8_t> renderSong(const TestSong& song, int side, std::vector<int> blocks = {})
{
    const int blockFrames = side * side, blockCount = int(44100.0 * 157.24 / blockFrames + 1.0);
    if(blocks.empty())
        for(int k = 0; k < blockCount; ++k) blocks.push_back(k);
    std::vector<std::vector<Uniform>> draws;
    for(int k : blocks)
        draws.push_back({{"iBlockOffset", {float(k * blockFrames)}},
                         {"iSampleRate", {44100}},
                         {"iTexSize", {float(side)}, true},
                         {"iVolume", {1}},
                         {"iSequence", {dataUnit}, true},
                         {"iSequenceWidth", {59}}});
    const auto pictures =
        renderDraws({song.synth}, side, side, {DataTexture{dataUnit, 59, 59, song.block.data()}}, draws);
    std::vector<uint8_t> bytes;
    for(const auto& picture : pictures) bytes.insert(bytes.end(), picture.begin(), picture.end());
    return bytes;
}

// The same blocks drawn by the host's music render: the song data uploaded, the programs made from the same source
// pass by pass as the render makes them (those of the drum subsets too, which need the source kept: `song` stays
// while its blocks are drawn), the blocks drawn pass by pass, one by one or, for the whole song, in runs as the
// render draws them; the words back as the synthesizer wrote them (not converted).
void prepareSongByTracks(const TestSong& song, int side)
{
    ensureContext();
    static bool prepared = false;
    if(!prepared) prepareMusicRender();
    prepared = true;
    settings.soundTargetSide = float(side);
    settings.blockFrames = side * side;
    createSoundTargets();
    uploadSongData(song.block.data());
    const ShaderSource source = {"synth.frag", song.synth.c_str(), int(song.synth.size())};
    EXPECT_TRUE(buildSoundProgram(source)); // a program that cannot be built ends the test with its log
}

std::vector<uint8_t> renderSongByTracks(const TestSong& song, int side, std::vector<int> blocks = {})
{
    prepareSongByTracks(song, side);
    const size_t blockBytes = size_t(settings.blockFrames) * 4;
    std::vector<uint8_t> bytes;
    if(blocks.empty())
    {
        const int count = musicBlockCount();
        bytes.resize(size_t(count) * blockBytes);
        for(int k = 0; k < count; k += musicRunBlocks())
        {
            const int run = std::min(musicRunBlocks(), count - k);
            uint16_t* words = reinterpret_cast<uint16_t*>(bytes.data() + size_t(k) * blockBytes);
            renderMusicBlocks(k, run, words);
            convertBlock(words, size_t(settings.blockFrames) * 2 * size_t(run), false); // back to its words
        }
    }
    for(size_t i = 0; i < blocks.size(); ++i)
    {
        bytes.resize((i + 1) * blockBytes);
        uint16_t* words = reinterpret_cast<uint16_t*>(bytes.data() + i * blockBytes);
        renderMusicBlock(blocks[i], words);
        convertBlock(words, size_t(settings.blockFrames) * 2, false); // back to the synthesizer's words
    }
    settings = PlayerSettings{};
    return bytes;
}

// Counts the 16-bit words that differ and reports the first few with their sample frames.
int differingWords(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, const std::string& what)
{
    EXPECT_EQ(got.size(), want.size()) << what;
    int differing = 0;
    for(size_t i = 0; i + 1 < std::min(got.size(), want.size()); i += 2)
        if((got[i] != want[i] || got[i + 1] != want[i + 1]) && differing++ < 5)
            ADD_FAILURE() << what << ": frame " << i / 4 << (i % 4 ? " right" : " left") << " is 0x" << std::hex
                          << (got[i] | got[i + 1] << 8) << ", not 0x" << (want[i] | want[i + 1] << 8);
    return differing;
}

TEST(SynthPasses, TheTestSongDrawnTrackByTrackIsTheGeneralFormsWordForWord)
{
    // Every block of the test song's span at side 256 (1.5 s a block): sine notes with slides and transpositions,
    // drum releases carried between modules, overlapping drum 0 notes ducking a track before the drums.
    std::vector<int> blocks;
    for(int k = 0; k < 90; ++k) blocks.push_back(k);
    EXPECT_EQ(differingWords(renderSongByTracks(testSong(), 256, blocks), renderSong(testSong(), 256, blocks),
                             "the test song at side 256"),
              0);
}

TEST(SynthPasses, TheWholeSongDrawnTrackByTrackIsTheGeneralFormsWordForWordAtEverySide)
{
    // The general form at side 512 is the reference; each side's render by tracks covers frames from the start up
    // to its own last block, so every word of every side is compared, and no word depends on the side.
    std::vector<int> longest; // the frames of side 1024's 7 blocks, the most of any side
    for(int k = 0; k < 28; ++k) longest.push_back(k);
    const std::vector<uint8_t> general = renderSong(realSong(), 512, longest);
    for(int side : {128, 256, 512, 1024})
    {
        std::vector<uint8_t> byTracks = renderSongByTracks(realSong(), side);
        const size_t common = std::min(byTracks.size(), general.size());
        byTracks.resize(common);
        const std::vector<uint8_t> want(general.begin(), general.begin() + long(common));
        EXPECT_EQ(differingWords(byTracks, want, "side " + std::to_string(side)), 0);
    }
}

// What a run reports as it goes: the frames of notes drawn since the last report, and the most in one draw.
struct RunReports {
    std::vector<long> framesBetween;
    std::vector<int> blocksReported;
    long framesSince = 0, largestDraw = 0;
    void (*useProgram)(GLuint);
} runReports;

// Whether the program draws a track's notes: a track's own or one of its drum subsets'.
bool isTrackPass(GLuint program)
{
    for(int t = 0; program && t < maxSoundTracks; ++t)
        if(program == soundPrograms.tracks[t] ||
           std::count(std::begin(soundPrograms.drumSubsets[t]), std::end(soundPrograms.drumSubsets[t]), program))
            return true;
    return false;
}

void countTrackDraw(GLuint program)
{
    runReports.useProgram(program);
    if(!isTrackPass(program)) return;
    GLint viewport[4];
    constexpr GLenum GL_VIEWPORT = 0x0BA2;
    glGetIntegerv(GL_VIEWPORT, viewport);
    const long frames = long(viewport[2]) * viewport[3];
    runReports.framesSince += frames;
    runReports.largestDraw = std::max(runReports.largestDraw, frames);
}

// A report that leaves the context as the loading screen does: the window bound, another viewport and program.
void reportBlocksDone(int blocks)
{
    runReports.framesBetween.push_back(runReports.framesSince);
    runReports.blocksReported.push_back(blocks);
    runReports.framesSince = 0;
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 16, 16);
    runReports.useProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(SynthPasses, ARunReportsEachStepsShareOfTheWorkAsItIsDrawn)
{
    // The loading screen and the window's messages come once per step's share of a run, a step being a block at
    // the default side (256K frames, 4 blocks at side 256): a run of 16 blocks (24 s of the song) reports 4 blocks
    // 4 times, draws no track over more than a step at once, between two reports draws about a quarter of its
    // notes, and gives the words of the run drawn without reports.
    constexpr int side = 256, first = 24, step = 4;
    constexpr long stepFrames = long(step) * side * side;
    prepareSongByTracks(realSong(), side);
    const int blocks = std::min(musicRunBlocks(), 16);
    ASSERT_GT(blocks, step);
    const size_t wordCount = size_t(blocks) * side * side * 2;
    std::vector<uint16_t> unreported(wordCount), words(wordCount);
    renderMusicBlocks(first, blocks, unreported.data());
    runReports = {};
    runReports.useProgram = gl.useProgram;
    gl.useProgram = countTrackDraw;
    renderMusicBlocks(first, blocks, words.data(), reportBlocksDone);
    gl.useProgram = runReports.useProgram;
    settings = PlayerSettings{};

    EXPECT_TRUE(words == unreported) << "the words of the run with reports differ";
    EXPECT_EQ(runReports.blocksReported, std::vector<int>(size_t(blocks / step), step));
    EXPECT_EQ(runReports.framesSince, 0) << "notes drawn after the last report";
    EXPECT_LE(runReports.largestDraw, stepFrames);
    const long total = std::accumulate(runReports.framesBetween.begin(), runReports.framesBetween.end(), 0L);
    for(size_t i = 0; i < runReports.framesBetween.size(); ++i)
        EXPECT_LE(runReports.framesBetween[i], total * step / blocks + stepFrames) << "report " << i;
}

GLenum unsupportedFramebuffer(GLenum)
{
    return 0x8CDD; // GL_FRAMEBUFFER_UNSUPPORTED, as a driver without float targets says of them
}

TEST(SynthTargets, ADriverThatCannotDrawIntoFloatTargetsIsToldBeforeTheRender)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the context's threads are not forked
    EXPECT_EXIT(
        {
            ensureContext();
            prepareMusicRender();
            gl.checkFramebufferStatus = unsupportedFramebuffer;
            createSoundTargets();
        },
        testing::ExitedWithCode(1),
        "The GPU cannot draw into textures of 32-bit floats \\(RGBA32F\\), which the music render needs; a browser "
        "needs WebGL 2's EXT_color_buffer_float for them.");
}

} // namespace
