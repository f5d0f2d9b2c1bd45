// The Voronoi Canyon scene drawn headless at small sizes: fades, the beads' pulse, the desaturation and the
// terraced walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gl/scene_picture.h"

namespace {

using namespace embedded;

const std::vector<const ShaderSource*> canyonUnits = linkedUnits(canyonScene);

constexpr float beat = 60.f / 29.f; // pulse period, seconds

ScenePicture canyonAt(float time)
{
    return renderScene(canyonShader, canyonUnits, time, 160, 90);
}

float saturation(const Vec4& p)
{
    const float high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
    return high > 0.f ? (high - low) / high : 0.f;
}

struct Statistics {
    double meanLevel = 0, meanSaturation = 0;
    int bluerThanGreen = 0; // pixels whose blue exceeds their green by more than rounding: purple beads
};

Statistics statistics(const ScenePicture& picture)
{
    Statistics s;
    int lit = 0;
    for(const Vec4& p : picture.pixels)
    {
        s.meanLevel += (p[0] + p[1] + p[2]) / 3;
        if(p[2] > p[1] + 1e-5f) ++s.bluerThanGreen;
        if(std::max({p[0], p[1], p[2]}) > 0.01f)
        {
            s.meanSaturation += saturation(p);
            ++lit;
        }
    }
    s.meanLevel /= double(picture.pixels.size());
    if(lit) s.meanSaturation /= lit;
    return s;
}

TEST(CanyonScene, BlackAtTheStartAndFromTheEndOfTheFadeOut)
{
    for(float time : {0.f, 16.55f, 17.f, 40.f})
    {
        const ScenePicture picture = canyonAt(time);
        ASSERT_FALSE(picture.pixels.empty());
        int lit = 0;
        for(const Vec4& p : picture.pixels) lit += p[0] != 0.f || p[1] != 0.f || p[2] != 0.f;
        EXPECT_EQ(lit, 0) << "at " << time << " s";
    }
    EXPECT_GT(statistics(canyonAt(8.f)).meanLevel, 0.05) << "the valley shows between the fades";
}

// Between pulses every colour of the scene (olive ground, salmon and orange cracks, orange beads, grey) has
// its blue at or below its green; at a pulse peak the beads move towards purple and the picture loses half of
// its saturation.
TEST(CanyonScene, BeadsTurnPurpleAndThePicturePalesOnlyAtPulsePeaks)
{
    for(int period : {2, 5})
    {
        const float peakTime = period * beat + 30.f / 29.f;
        double calmSaturation = 0;
        for(float calmTime : {period * beat + 0.2f, period * beat + 1.5f})
        {
            const Statistics calm = statistics(canyonAt(calmTime));
            EXPECT_EQ(calm.bluerThanGreen, 0) << "between pulses, at " << calmTime << " s";
            calmSaturation += calm.meanSaturation / 2;
        }
        const Statistics peak = statistics(canyonAt(peakTime));
        EXPECT_GE(peak.bluerThanGreen, 5) << "purple beads at the peak, " << peakTime << " s";
        EXPECT_LT(peak.meanSaturation, 0.75 * calmSaturation) << "at " << peakTime << " s";
        EXPECT_GT(peak.meanSaturation, 0.3 * calmSaturation) << "only half of the saturation goes";
    }
}

// The plates are lifted by 0.4 times the product of their feature points' x, so the ground stays below the
// march's start plane z = 0.2 along the valley's centre line and rises above it far to either side, where the
// walls end in flat tops.
TEST(CanyonScene, TerracesRiseAboveTheStartPlaneOnBothSides)
{
    const float sides[] = {-1.1f, -0.05f, 0.f, 0.05f, 1.1f};
    const int alongValley = 48;
    const std::string driver = withDriverMain(canyonShader.text, R"(
void main()
{
    int i = int(gl_FragCoord.x);
    const float sides[5] = float[5](-1.1, -.05, 0., .05, 1.1);
    vec2 s;
    scene(vec3(sides[i/48], -.5+float(i%48)*.04, .2), s);
    gl_FragColor = vec4(s, 0., 0.);
})");
    std::vector<std::string> texts;
    for(const ShaderSource* unit : canyonUnits) texts.push_back(unit->text);
    for(float time : {3.f, 11.f})
    {
        const auto r = evaluate(driver, texts, 5 * alongValley, {}, {{"iTime", {time}}, {"iResolution", {160, 90}}});
        ASSERT_EQ(r.size(), 5u * alongValley);
        for(int i = 0; i < 5 * alongValley; ++i)
        {
            const float x = sides[i / alongValley];
            if(std::abs(x) > 1.f)
                EXPECT_LT(r[i][0], 0.f) << "wall at x " << x << ", case " << i << ", " << time << " s";
            else
                EXPECT_GT(r[i][0], 0.f) << "valley floor at x " << x << ", case " << i << ", " << time << " s";
        }
    }
}

// The highlights lie far above 1 before the clamp; the fades still reach black.
TEST(CanyonScene, FadesInAndOutAreRealFades)
{
    expectFade(canyonShader, canyonUnits, 0.f, 1.f);
    expectFade(canyonShader, canyonUnits, 16.55f, 15.55f);
}

} // namespace
