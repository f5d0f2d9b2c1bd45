// The show's scenes, one row each: what the scene list calls it, where it starts, its shader and the library
// units its program links. The build sequence, the timeline, the scene list and the scene tests all read it.
#pragma once

#include <initializer_list>
#include <iterator>

#include "core/embedded.h"

struct SceneDefinition {
    const char* name;    // its entry in the scene list
    double startSeconds; // where it starts in the whole demo; it lasts until the next one
    const ShaderSource& shader;
    int buildStep;                           // its place in the order the programs are built (0 first)
    std::initializer_list<int> libraryUnits; // embedded::libraryUnits attached after the scene shader, in order
    // Ends (scene seconds, ascending) of the scene's early time ranges, from its start: the build makes the scene's
    // program once more for each with TIME_RANGE_END set, and the shader leaves out what cannot show before it.
    std::initializer_list<double> earlyRangeEnds = {};
};
constexpr int maxEarlyRanges = 2;

// In the order of the timeline and of the scene list; the starts fall on song beats 0, 24, 40 and 48. The
// programs are built in an order of their own, kept so that every GL object of the build keeps its place; a
// new scene is built last.
namespace sceneTable {
using namespace embedded;
inline constexpr SceneDefinition rows[] = {
    {.name = "Graffiti",
     .startSeconds = 0.0,
     .shader = graffitiShader,
     .buildStep = 2,
     .libraryUnits = {hsv2rgbUnit, rgb2hsvUnit, randUnit, lfnoiseUnit, dlinesegmentUnit, dspline2Unit, strokeUnit,
                      zextrudeUnit, smoothminUnit, addUnit, normalUnit},
     .earlyRangeEnds = {15.0, 19.0}}, // no letters before 15 s, no solid letters before 19 s
    {.name = "Transparent Blocks",
     .startSeconds = 49.655,
     .shader = blocksShader,
     .buildStep = 1,
     .libraryUnits = {hsv2rgbUnit, rgb2hsvUnit, randUnit, lfnoiseUnit, rot3Unit, dboxUnit, dlinesegment3Unit,
                      strokeUnit, zextrudeUnit, addUnit, normalUnit}},
    {.name = "Voronoi Canyon",
     .startSeconds = 82.76,
     .shader = canyonShader,
     .buildStep = 0,
     .libraryUnits = {hsv2rgbUnit, rgb2hsvUnit, randUnit, lfnoiseUnit, mfnoiseUnit, strokeUnit, addUnit, dvoronoiUnit,
                      normalUnit}},
    {.name = "Blood Cells",
     .startSeconds = 99.31,
     .shader = cellsShader,
     .buildStep = 3,
     .libraryUnits = {hsv2rgbUnit, rgb2hsvUnit, randUnit, lfnoiseUnit, strokeUnit, zextrudeUnit, smoothminUnit,
                      addUnit, normalUnit}},
};
} // namespace sceneTable
inline constexpr const auto& scenes = sceneTable::rows;
constexpr int sceneCount = int(std::size(scenes));

// A scene's number: its entry in the scene list, its row in `scenes` plus one. The names are the rows above.
enum Scene : int { demoOver = 0, graffitiScene = 1, blocksScene = 2, canyonScene = 3, cellsScene = 4 };

constexpr const SceneDefinition& sceneDefinition(int scene)
{
    return scenes[scene - 1];
}

namespace sceneTable {
constexpr bool eachBuildStepOnce()
{
    for(int step = 0; step < sceneCount; ++step)
    {
        int scenesAtStep = 0;
        for(const SceneDefinition& scene : scenes) scenesAtStep += scene.buildStep == step;
        if(scenesAtStep != 1) return false;
    }
    return true;
}
static_assert(eachBuildStepOnce(), "every scene needs a build step of its own, from 0 to the scene count - 1");
constexpr bool earlyRangesFit()
{
    for(const SceneDefinition& scene : scenes)
        if(scene.earlyRangeEnds.size() > maxEarlyRanges) return false;
    return true;
}
static_assert(earlyRangesFit(), "a scene has at most maxEarlyRanges early time ranges");
} // namespace sceneTable
