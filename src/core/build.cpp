// The start-up build: programs, library units, images, targets and data textures, in one fixed order.
#include "core/build.h"

#include "core/embedded.h"
#include "core/gl_objects.h"
#include "core/music.h"
#include "core/screen.h"
#include "core/settings.h"

SceneProgram scenePrograms[sceneCount];
GLuint overlayProgram;
OverlayUniforms overlayUniforms;
GLuint postFramebuffer, processedImage, fontTexture;

static_assert(sizeof embedded::fontData == fontDataWidth * fontDataWidth * 4, "the font data is 22 x 22 RGBA8");

namespace {

SceneProgram buildSceneProgram(const SceneDefinition& scene, const GLuint* units)
{
    GLuint shader = compileShader(scene.shader), program = gl.createProgram();
    gl.attachShader(program, shader);
    for(int unit : scene.libraryUnits) gl.attachShader(program, units[unit]);
    linkAndUse(program, scene.shader.name);
    SceneProgram built = {program, gl.getUniformLocation(program, "iTime"),
                          gl.getUniformLocation(program, "iResolution")};
    addLoadingProgress(0.05);
    return built;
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
                showLoadingScreen();
            }

    overlayProgram = buildSingleShaderProgram(embedded::overlayShader);
    overlayUniforms = {gl.getUniformLocation(overlayProgram, "iTime"),
                       gl.getUniformLocation(overlayProgram, "iResolution"),
                       gl.getUniformLocation(overlayProgram, "iFont"),
                       gl.getUniformLocation(overlayProgram, "iFontWidth"),
                       gl.getUniformLocation(overlayProgram, "iChannel0")};
    fontTexture = createTexture(GL_NEAREST, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fontDataWidth, fontDataWidth, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 embedded::fontData);
    addLoadingProgress(0.025);
}
