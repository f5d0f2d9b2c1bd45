// The Blood Cells scene drawn headless at small sizes: fades, the pulse that swells the rings over the floor
// and stops after 52 s, and the cells' change of scale between 10 s and 12 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gl/scene_picture.h"

namespace {

using namespace embedded;

const std::vector<const ShaderSource*> cellsUnits = linkedUnits(cellsScene);

constexpr float beat = 60.f / 29.f; // pulse period, seconds
constexpr float peak = 30.f / 29.f; // pulse peak within the period
constexpr float calm = 0.3f;        // a moment of the period without pulse

// What a pixel shows: the floor is grey (equal channels) whatever the pulse does to it, the rings are orange
// to purple, reddened further by the final colour steps. Black pixels (rays that ran out of steps) and
// saturated ones (white highlights) say nothing.
enum class Shows { nothing, floor, ring };

Shows shows(const Vec4& p)
{
    const float high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
    if(high <= 0.f || high >= 0.999f) return Shows::nothing;
    return high - low <= 0.01f * high ? Shows::floor : Shows::ring;
}

ScenePicture cellsAt(float time, int width, int height, int row = 0, int rows = -1)
{
    return renderScene(cellsShader, cellsUnits, time, width, height, 0, row, width, rows);
}

double floorShare(const ScenePicture& picture)
{
    int floor = 0, ring = 0;
    for(const Vec4& p : picture.pixels)
    {
        const Shows s = shows(p);
        floor += s == Shows::floor;
        ring += s == Shows::ring;
    }
    return floor + ring ? double(floor) / (floor + ring) : 0;
}

TEST(CellsScene, BlackAtTheStartAndFromTheEndOfTheFadeOut)
{
    for(float time : {0.f, 54.69f, 56.f, 57.69f})
    {
        const ScenePicture picture = cellsAt(time, 160, 90);
        ASSERT_FALSE(picture.pixels.empty());
        int lit = 0;
        for(const Vec4& p : picture.pixels) lit += p[0] != 0.f || p[1] != 0.f || p[2] != 0.f;
        EXPECT_EQ(lit, 0) << "at " << time << " s";
    }
    const ScenePicture shown = cellsAt(20.f, 160, 90);
    EXPECT_GT(std::count_if(shown.pixels.begin(), shown.pixels.end(), [](const Vec4& p) { return p[0] > 0.1f; }),
              1000)
        << "the cells show between the fades";
}

// Between pulses the rings are flat sheets over half of each band and the floor shows through the gaps; at a
// pulse peak they swell into ribbons that cover it. From 52 s on there is no pulse, so the peak of the period
// looks like the calm.
TEST(CellsScene, RingsCoverTheFloorAtPulsePeaksUntilThePulsesStop)
{
    struct Case {
        float time;
        bool covered;
    } cases[] = {
        {2 * beat + calm, false},  {2 * beat + peak, true},  // 4.44 s, 5.17 s
        {20 * beat + calm, false}, {20 * beat + peak, true}, // 41.68 s, 42.41 s
        {24 * beat + peak, true},                            // 50.69 s: the last full pulse
        {25 * beat + peak, false}, {25 * beat + calm, false} // 52.76 s, 52.02 s
    };
    for(const Case& c : cases)
    {
        const double share = floorShare(cellsAt(c.time, 160, 90));
        if(c.covered)
            EXPECT_LT(share, 0.05) << "floor seen at " << c.time << " s";
        else
            EXPECT_GT(share, 0.5) << "floor seen at " << c.time << " s";
    }
}

// The cells shrink to two thirds of their size between 10 s and 12 s, so a row of the picture crosses half as
// many rings again. Counted at a size where the rings are several pixels apart, as floor-ring changes along
// rows spread over the picture, at calm moments.
TEST(CellsScene, CellsShrinkBetweenTenAndTwelveSeconds)
{
    auto changesPerRow = [](float time) {
        int changes = 0, rows = 0;
        for(int row = 45; row < 900; row += 90, ++rows)
        {
            const ScenePicture line = cellsAt(time, 1600, 900, row, 1);
            Shows last = Shows::nothing;
            for(const Vec4& p : line.pixels)
            {
                const Shows s = shows(p);
                if(s == Shows::nothing) continue;
                changes += last != Shows::nothing && s != last;
                last = s;
            }
        }
        return double(changes) / rows;
    };
    const double before = changesPerRow(3 * beat + calm) + changesPerRow(4 * beat + calm); // 6.5 s, 8.6 s
    const double after = changesPerRow(6 * beat + calm) + changesPerRow(7 * beat + calm);  // 12.7 s, 14.8 s
    EXPECT_GT(after, 1.15 * before) << "changes per row before 10 s: " << before / 2 << ", after 12 s: " << after / 2;
    EXPECT_LT(after, 2.0 * before) << "changes per row before 10 s: " << before / 2 << ", after 12 s: " << after / 2;
}

// Where a ray starts inside a swollen ribbon, or a long step lands deep in one, the distance field is flat and
// has no gradient; such points still get a colour. Looked at before the final clamp, which would hide a NaN.
TEST(CellsScene, EveryPixelGetsAColourWhileTheRibbonsSwell)
{
    for(float time : {2 * beat + peak, 3 * beat + 1.15f, 17 * beat + 1.2f}) // 5.17 s, 7.36 s, 36.38 s
    {
        const ScenePicture picture = renderUnclamped(cellsShader, cellsUnits, time, 160, 90);
        ASSERT_FALSE(picture.pixels.empty());
        EXPECT_EQ(undefinedPixels(picture), 0) << "at " << time << " s";
    }
}

// The rings' highlights lie far above 1 before the clamp; the fades still reach black.
TEST(CellsScene, FadesInAndOutAreRealFades)
{
    expectFade(cellsShader, cellsUnits, 0.f, 1.f);
    expectFade(cellsShader, cellsUnits, 54.69f, 53.69f);
}

} // namespace
