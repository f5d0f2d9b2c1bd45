// The shared shader functions, run as GLSL on llvmpipe over tables of inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "core/embedded.h"
#include "gl/glsl_harness.h"

namespace {

using namespace embedded;

std::vector<std::string> sources(std::initializer_list<int> units)
{
    std::vector<std::string> texts;
    for(int unit : units) texts.push_back(libraryUnits[unit].text);
    return texts;
}

TEST(Library, AddKeepsTheNearerPairAndTheSecondOnTies)
{
    const auto r = evaluate(R"(#version 130
void add(in vec2 sda, in vec2 sdb, out vec2 sdf);
void main() {
    const vec4 cases[3] = vec4[3](vec4(1., 5., 2., 7.), vec4(3., 5., 2., 7.), vec4(1., 5., 1., 7.));
    vec4 x = cases[int(gl_FragCoord.x)];
    vec2 sdf;
    add(x.xy, x.zw, sdf);
    gl_FragColor = vec4(sdf, 0., 0.);
})",
                            sources({addUnit}), 3);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][1], 5.f);
    EXPECT_EQ(r[1][1], 7.f);
    EXPECT_EQ(r[2][1], 7.f) << "equal distances give the second pair, material included";
}

TEST(Library, StrokeZextrudeAndSmoothmin)
{
    // x: stroke(0.3, -0.1): a negative width never gives a negative distance
    // y: zextrude inside the solid (d2d >= 0, |z| <= h/2) is exactly 0; z: outside above, the distance
    // w: smoothmin of equal values is a - k/6; case 1: on the boundary, below a corner, far apart
    const auto r = evaluate(R"(#version 130
void stroke(in float d0, in float s, out float d);
void zextrude(in float z, in float d2d, in float h, out float d);
void smoothmin(in float a, in float b, in float k, out float dst);
void main() {
    int i = int(gl_FragCoord.x);
    vec4 o;
    if(i == 0) {
        stroke(0., -.1, o.x);
        zextrude(.1, .2, .4, o.y);
        zextrude(.5, .2, .4, o.z);
        smoothmin(.3, .3, .6, o.w);
    } else {
        stroke(.05, .1, o.x);
        zextrude(-.2, 0., .4, o.y);
        zextrude(.5, -.4, .4, o.z);
        smoothmin(.3, 1.2, .6, o.w);
    }
    gl_FragColor = o;
})",
                            sources({strokeUnit, zextrudeUnit, smoothminUnit}), 2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0][0], 0.1f, 1e-6);
    EXPECT_EQ(r[0][1], 0.f);
    EXPECT_NEAR(r[0][2], 0.3f, 1e-6);
    EXPECT_NEAR(r[0][3], 0.3f - 0.1f, 1e-6);
    EXPECT_NEAR(r[1][0], -0.05f, 1e-6);
    EXPECT_EQ(r[1][1], 0.f) << "the solid's boundary counts as inside";
    EXPECT_NEAR(r[1][2], std::hypot(0.4f, 0.3f), 1e-6) << "Euclidean distance from outside the corner";
    EXPECT_EQ(r[1][3], 0.3f);
}

TEST(Library, DboxIsSignedAndExact)
{
    const auto r = evaluate(R"(#version 130
void dbox(in vec2 x, in vec2 b, out float d);
void main() {
    const vec2 points[3] = vec2[3](vec2(0.), vec2(2., 0.), vec2(2., 2.));
    float d;
    dbox(points[int(gl_FragCoord.x)], vec2(1., .5), d);
    gl_FragColor = vec4(d);
})",
                            sources({dboxUnit}), 3);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[0][0], -0.5f, 1e-6);
    EXPECT_NEAR(r[1][0], 1.0f, 1e-6);
    EXPECT_NEAR(r[2][0], std::hypot(1.0f, 1.5f), 1e-6);
}

TEST(Library, LfnoiseHitsTheHashAtLatticePointsAndStaysInRange)
{
    // Even cases: a lattice point, giving (lfnoise, 2 rand - 1); odd cases: a point inside a cell.
    const auto r = evaluate(R"(#version 130
void rand(in vec2 x, out float n);
void lfnoise(in vec2 t, out float n);
void main() {
    int i = int(gl_FragCoord.x);
    vec2 p = vec2(float(i/2)*7.-300., float(i/2)*-3.+11.);
    if(i % 2 == 1) p += vec2(.37, .81);
    float n, h;
    lfnoise(p, n);
    rand(floor(p), h);
    gl_FragColor = vec4(n, 2.*h-1., 0., 0.);
})",
                            sources({randUnit, lfnoiseUnit}), 200);
    ASSERT_EQ(r.size(), 200u);
    for(size_t i = 0; i < r.size(); ++i)
    {
        if(i % 2 == 0) { EXPECT_NEAR(r[i][0], r[i][1], 1e-5) << "lattice point " << i / 2; }
        EXPECT_GE(r[i][0], -1.f);
        EXPECT_LE(r[i][0], 1.f);
    }
}

TEST(Library, MfnoiseIsNormalisedByTheAmplitudesUsed)
{
    // Octaves 2, 4, 8 below 12 with weights 1, 1/4, 1/16.
    const auto r = evaluate(R"(#version 130
void lfnoise(in vec2 t, out float n);
void mfnoise(in vec2 x, in float d, in float b, in float e, out float n);
void main() {
    vec2 x = vec2(gl_FragCoord.x*.173, .61);
    float n, a, b, c;
    mfnoise(x, 2., 12., .25, n);
    lfnoise(2.*x, a); lfnoise(4.*x, b); lfnoise(8.*x, c);
    gl_FragColor = vec4(n, (a+.25*b+.0625*c)/(1.+.25+.0625), 0., 0.);
})",
                            sources({randUnit, lfnoiseUnit, mfnoiseUnit}), 64);
    ASSERT_EQ(r.size(), 64u);
    for(const Vec4& v : r) EXPECT_NEAR(v[0], v[1], 1e-5);
}

TEST(Library, DvoronoiBorderDistanceIsBoundedAndTheFeaturePointIsACandidate)
{
    // x: d, yz: feature point, w: 1 when z lies on the diagonal of one of the nine cells around floor(x)
    const auto r = evaluate(R"(#version 130
void rand(in vec2 x, out float n);
void dvoronoi(in vec2 x, out float d, out vec2 z);
void main() {
    vec2 x = vec2(gl_FragCoord.x*.0731-9., gl_FragCoord.x*.0417+3.);
    float d, h;
    vec2 z;
    dvoronoi(x, d, z);
    float candidate = 0.;
    for(int i=-1; i<=1; ++i) for(int j=-1; j<=1; ++j) {
        vec2 cell = floor(x)+vec2(float(i), float(j));
        rand(cell, h);
        if(length(z-(cell+h)) == 0.) candidate = 1.;
    }
    gl_FragColor = vec4(d, length(x-z), candidate, 0.);
})",
                            sources({randUnit, dvoronoiUnit}), 500);
    ASSERT_EQ(r.size(), 500u);
    for(const Vec4& v : r)
    {
        EXPECT_LE(v[0], 1.f);
        EXPECT_GE(v[0], 0.f);
        EXPECT_EQ(v[2], 1.f) << "z is one of the nine feature points";
        EXPECT_LT(v[1], 1.5f) << "the nearest feature point is near";
    }
}

TEST(Library, Dspline2MeasuresToTheCurveAndBeyondItsEndsToTheEndPoints)
{
    // Curve (0,0), control (1,2), end (2,0). Cases 0..9: points on the curve; 10: beyond p0; 11: beyond p2;
    // 12: above the apex (apex at (1,1)).
    const auto r = evaluate(R"(#version 130
void dspline2(in vec2 x, in vec2 p0, in vec2 p1, in vec2 p2, out float ds);
void main() {
    int i = int(gl_FragCoord.x);
    vec2 p0 = vec2(0.), p1 = vec2(1., 2.), p2 = vec2(2., 0.), x;
    if(i < 10) { float u = float(i)/9.; x = (1.-u)*(1.-u)*p0+2.*(1.-u)*u*p1+u*u*p2; }
    else if(i == 10) x = vec2(-1., -1.);
    else if(i == 11) x = vec2(3., -2.);
    else x = vec2(1., 1.5);
    float ds;
    dspline2(x, p0, p1, p2, ds);
    gl_FragColor = vec4(ds);
})",
                            sources({dspline2Unit}), 13);
    ASSERT_EQ(r.size(), 13u);
    for(int i = 0; i < 10; ++i) EXPECT_NEAR(r[i][0], 0.f, 1e-4) << "curve point " << i;
    EXPECT_NEAR(r[10][0], std::sqrt(2.f), 1e-4);
    EXPECT_NEAR(r[11][0], std::sqrt(5.f), 1e-4);
    EXPECT_NEAR(r[12][0], 0.5f, 1e-4);
}

TEST(Library, HsvRoundTripAndGreys)
{
    // Colours on a 6x6x6 lattice of [0,1]^3 plus black and a grey; rgb -> hsv -> rgb.
    const auto r = evaluate(R"(#version 130
void rgb2hsv(in vec3 rgb, out vec3 hsv);
void hsv2rgb(in vec3 hsv, out vec3 rgb);
void main() {
    int i = int(gl_FragCoord.x);
    vec3 rgb = vec3(float(i%6), float((i/6)%6), float(i/36))/5., hsv, back;
    rgb2hsv(rgb, hsv);
    hsv2rgb(hsv, back);
    gl_FragColor = vec4(back-rgb, hsv.x);
})",
                            sources({rgb2hsvUnit, hsv2rgbUnit}), 216);
    ASSERT_EQ(r.size(), 216u);
    for(size_t i = 0; i < r.size(); ++i)
    {
        for(int ch = 0; ch < 3; ++ch) EXPECT_NEAR(r[i][ch], 0.f, 1e-5) << "colour " << i;
        EXPECT_GE(r[i][3], 0.f);
        EXPECT_LT(r[i][3], 2 * M_PI);
    }

    const auto greys = evaluate(R"(#version 130
void rgb2hsv(in vec3 rgb, out vec3 hsv);
void main() {
    vec3 hsv;
    rgb2hsv(vec3(gl_FragCoord.x == .5 ? 0. : .4), hsv);
    gl_FragColor = vec4(hsv, 0.);
})",
                                sources({rgb2hsvUnit}), 2);
    ASSERT_EQ(greys.size(), 2u);
    EXPECT_EQ(greys[0], (Vec4{0, 0, 0, 0}));
    EXPECT_NEAR(greys[1][0], 0.f, 1e-7);
    EXPECT_NEAR(greys[1][1], 0.f, 1e-7);
    EXPECT_NEAR(greys[1][2], 0.4f, 1e-7);
}

TEST(Library, Rot3TurnsRzTheOtherWay)
{
    // Rows of rot3((0,0,pi/2)) applied to the x axis, and rot3((pi/2,0,0)) applied to the y axis.
    const auto r = evaluate(R"(#version 130
void rot3(in vec3 p, out mat3 rot);
void main() {
    mat3 m;
    if(gl_FragCoord.x < 1.) { rot3(vec3(0., 0., acos(-1.)/2.), m); gl_FragColor = vec4(m*vec3(1., 0., 0.), 0.); }
    else { rot3(vec3(acos(-1.)/2., 0., 0.), m); gl_FragColor = vec4(m*vec3(0., 1., 0.), 0.); }
})",
                            sources({rot3Unit}), 2);
    ASSERT_EQ(r.size(), 2u);
    // Rz rows (cos g, sin g, 0), (-sin g, cos g, 0): x maps to (0, -1, 0)
    EXPECT_NEAR(r[0][0], 0.f, 1e-6);
    EXPECT_NEAR(r[0][1], -1.f, 1e-6);
    // Rx rows (1,0,0), (0,cos a,-sin a), (0,sin a,cos a): y maps to (0, 0, 1)
    EXPECT_NEAR(r[1][1], 0.f, 1e-6);
    EXPECT_NEAR(r[1][2], 1.f, 1e-6);
}

} // namespace
