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

GLuint libraryUnitShaders[std::size(embedded::libraryUnits)];

bool buildSceneProgram(int row, const ShaderSource* source, BuildProblem* problem)
{
    const SceneDefinition& scene = scenes[row];
    if(!source) source = &scene.shader;
    GLuint shader = compileShader(*source, problem);
    if(!shader) return false;
    GLuint program = gl.createProgram();
    gl.attachShader(program, shader);
    for(int unit : scene.libraryUnits) gl.attachShader(program, libraryUnitShaders[unit]);
    if(!linkAndUse(program, source->name, problem)) return false;
    scenePrograms[row] = {program, gl.getUniformLocation(program, "iTime"),
                          gl.getUniformLocation(program, "iResolution")};
    return true;
}

bool buildOverlayProgram(const ShaderSource& source, BuildProblem* problem)
{
    const GLuint program = buildSingleShaderProgram(source, problem);
    if(!program) return false;
    overlayProgram = program;
    overlayUniforms = {gl.getUniformLocation(overlayProgram, "iTime"),
                       gl.getUniformLocation(overlayProgram, "iResolution"),
                       gl.getUniformLocation(overlayProgram, "iFont"),
                       gl.getUniformLocation(overlayProgram, "iFontWidth"),
                       gl.getUniformLocation(overlayProgram, "iChannel0")};
    return true;
}

void uploadFontData(const unsigned char* block)
{
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fontDataWidth, fontDataWidth, 0, GL_RGBA, GL_UNSIGNED_BYTE, block);
}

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
    for(size_t i = 0; i < std::size(libraryUnitShaders); ++i)
    {
        libraryUnitShaders[i] = compileShader(embedded::libraryUnits[i]);
        addLoadingProgress(0.0125);
        showLoadingScreen();
    }

    for(int step = 0; step < sceneCount; ++step)
        for(int row = 0; row < sceneCount; ++row)
            if(scenes[row].buildStep == step)
            {
                buildSceneProgram(row);
                addLoadingProgress(0.05);
                showLoadingScreen();
            }

    buildOverlayProgram();
    fontTexture = createTexture(GL_NEAREST, GL_REPEAT);
    uploadFontData(embedded::fontData);
    addLoadingProgress(0.025);
}
