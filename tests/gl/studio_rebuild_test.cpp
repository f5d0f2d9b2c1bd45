// The studio's rebuilds free what they replace: a scene program rebuilt again and again through the core's build
// step, drawn once and put in place of the one before, which the studio frees, leaves no shader of its own
// behind and does not grow the heap beyond the driver's own bookkeeping.
#include <gtest/gtest.h>
#include <malloc.h>

#include <random>
#include <string>

#include "core/build.h"
#include "core/gl_objects.h"
#include "core/platform.h"
#include "gl/glsl_harness.h"
#include "studio/programs.h"

namespace {

typedef GLboolean(GLAPIENTRY* IsShader)(GLuint shader);
typedef void(GLAPIENTRY* GetAttachedShaders)(GLuint program, GLsizei maxCount, GLsizei* count, GLuint* shaders);

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

TEST(StudioRebuild, aReplacedSceneProgramLeavesNeitherItsShaderNorHeapBehind)
{
    ensureContext();
    fetchProgramEntryPoints();
    const auto isShader = reinterpret_cast<IsShader>(platform->getProcAddress("glIsShader"));
    const auto attachedShaders =
        reinterpret_cast<GetAttachedShaders>(platform->getProcAddress("glGetAttachedShaders"));
    for(size_t unit = 0; unit < std::size(libraryUnitShaders); ++unit)
        libraryUnitShaders[unit] = compileShader(embedded::libraryUnits[unit]);

    const int row = graffitiScene - 1;
    GLuint inUse = 0;
    // A save: the scene's text with a comment of its own, which no run before has built, so that the driver's
    // shader cache has nothing for it and the build keeps all that a real one keeps.
    const std::string run = std::to_string(std::random_device()());
    const auto rebuild = [&](int save) {
        const std::string text =
            std::string(scenes[row].shader.text) + "// save " + std::to_string(save) + " of run " + run + "\n";
        const ShaderSource source = {"graffiti.frag", text.c_str(), int(text.size())};
        BuildProblem problem;
        const GLuint built = buildSceneProgram(row, -1, &source, &problem).program;
        ASSERT_NE(built, 0u) << problem.text;
        drawOnce(built, DrawnAs::scene);
        glFinish();
        freeProgram(inUse);
        inUse = built;
    };

    // The first rebuilds fill what the driver keeps for the context; the later ones are measured.
    constexpr int warmUps = 3, measured = 20;
    for(int save = 0; save < warmUps; ++save) rebuild(save);
    GLuint shaders[1 + std::size(libraryUnitShaders)];
    GLsizei count = 0;
    attachedShaders(inUse, GLsizei(std::size(shaders)), &count, shaders);
    ASSERT_EQ(count, GLsizei(1 + scenes[row].libraryUnits.size()));

    const size_t before = heapInUse();
    for(int save = warmUps; save < warmUps + measured; ++save) rebuild(save);
    const double bytesPerRebuild = (double(heapInUse()) - double(before)) / measured;

    for(GLsizei i = 0; i < count; ++i)
    {
        const bool unit = std::find(std::begin(libraryUnitShaders), std::end(libraryUnitShaders), shaders[i]) !=
                          std::end(libraryUnitShaders);
        EXPECT_EQ(bool(isShader(shaders[i])), unit) << "shader " << shaders[i] << " of a replaced program";
    }
    // A scene shader's compiled code kept per rebuild is some 200 KB; the driver's own bookkeeping about 1 KB.
    EXPECT_LT(bytesPerRebuild, 16 * 1024) << "the heap grows by " << bytesPerRebuild << " bytes per rebuild";
    freeProgram(inUse);
}
