// The start-up build: programs, library units, images, targets and data textures, in one fixed order.
#include "core/build.h"

#include "core/embedded.h"
#include "core/gl_objects.h"
#include "core/music.h"
#include "core/settings.h"

SceneProgram scenePrograms[sceneCount];
SceneProgram earlyScenePrograms[sceneCount][maxEarlyRanges];
OverlayProgram overlayProgram, overlayAfterTitles;
GLuint postFramebuffer, processedImage;

namespace {

SceneProgram buildSceneProgram(const SceneDefinition& scene, const GLuint* units, const char* definitions = "")
{
    GLuint shader = compileShader(scene.shader, definitions), program = gl.createProgram();
    gl.attachShader(program, shader);
    for(int unit : scene.libraryUnits) gl.attachShader(program, units[unit]);
    linkAndUse(program, scene.shader.name);
    SceneProgram built = {program, gl.getUniformLocation(program, "iTime"),
                          gl.getUniformLocation(program, "iResolution")};
    return built;
}

OverlayProgram buildOverlayProgram(const char* definitions)
{
    GLuint shader = compileShader(embedded::overlayShader, definitions), program = gl.createProgram();
    gl.attachShader(program, shader);
    linkAndUse(program, embedded::overlayShader.name);
    return {program, gl.getUniformLocation(program, "iTime"), gl.getUniformLocation(program, "iResolution"),
            gl.getUniformLocation(program, "iChannel0")};
}

} // namespace

void buildEverything()
{
    buildLoadingScreen();
    createImageTarget(postFramebuffer, processedImage, settings.width, settings.height);

    prepareMusicRender();
    showLoadingScreen();

    buildSoundProgram();
    addLoadingProgress(0.025);
    showLoadingScreen();

    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);

    // Compiled once; each is attached to every scene program that calls it.
    GLuint units[std::size(embedded::libraryUnits)];
    for(size_t i = 0; i < std::size(units); ++i)
    {
        units[i] = compileShader(embedded::libraryUnits[i]);
        addLoadingProgress(0.0125);
        showLoadingScreen();
    }

    for(int step = 0; step < sceneCount; ++step)
        for(int row = 0; row < sceneCount; ++row)
            if(scenes[row].buildStep == step)
            {
                scenePrograms[row] = buildSceneProgram(scenes[row], units);
                addLoadingProgress(0.05);
                showLoadingScreen();
            }

    overlayProgram = buildOverlayProgram("");
    addLoadingProgress(0.025);

    // The programs of the time ranges in which some of a program's work cannot show: a software renderer
    // spends the time of every branch, taken or not, so that work is compiled out of them.
    overlayAfterTitles =
        buildOverlayProgram(TimeRangeDefinitions(sceneDefinition(blocksScene).startSeconds, 1e30).text);
    showLoadingScreen();
    for(int row = 0; row < sceneCount; ++row)
    {
        double start = 0;
        int range = 0;
        for(double end : scenes[row].earlyRangeEnds)
        {
            earlyScenePrograms[row][range++] =
                buildSceneProgram(scenes[row], units, TimeRangeDefinitions(start, end).text);
            showLoadingScreen();
            start = end;
        }
    }
}
