// The show's scenes and timeline, compiled from shaders/production.txt by vantrel-prodc into core/production.h:
// one row per scene (what the scene list calls it, where it starts, its shader and the library units its program
// links), the stills, the kaleidoscope windows and the title cards. The build sequence, the timeline, the scene
// lists, the renderer, the studio and the tests all read it; this header declares its types.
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

struct SceneStill {
    const char* file; // the picture's name in the directory of stills
    double seconds;   // demo seconds
};

// A window of the post pass's fold: it blends in from start to fullStart and out from fullEnd to end.
struct KaleidoscopeWindow {
    double start, fullStart, fullEnd, end; // demo seconds
};

struct TimelineSpan {
    double start, end; // demo seconds
};

#include "core/production.h"

inline constexpr const auto& scenes = sceneTable::rows;
constexpr int sceneCount = int(std::size(scenes));

constexpr const SceneDefinition& sceneDefinition(int scene)
{
    return scenes[scene - 1];
}
