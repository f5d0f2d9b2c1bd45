// The loading screen and the drawing helpers, over the loading and post programs.
#include "core/screen.h"

#include "core/embedded.h"
#include "core/gl_objects.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sync.h"

// Drawing goes in two passes: a picture is rendered into sceneFramebuffer, then the post program
// reads its colour image, offscreenImage, and draws it into whichever framebuffer is bound.
// Programs come into use through useLoadingProgram and usePostProgram, which store the uniform
// locations the drawing functions rely on. buildLoadingScreen has to run before showLoadingScreen,
// since it makes both programs and the image.
GLuint sceneFramebuffer, offscreenImage;
GLuint loadingProgram, postProgram;

namespace {

struct LoadingUniforms {
    GLint progress, resolution;
} loadingUniforms;
struct PostUniforms {
    GLint channel0, fsaa, resolution, time;
} postUniforms;

} // namespace

// Uniform locations belong to one linked program, so they are looked up again with each
// replacement; setting loadingProgram alone would leave the old ones in use.
void useLoadingProgram(GLuint program)
{
    loadingProgram = program;
    loadingUniforms = {gl.getUniformLocation(loadingProgram, "iProgress"),
                       gl.getUniformLocation(loadingProgram, "iResolution")};
}

void usePostProgram(GLuint program)
{
    postProgram = program;
    postUniforms = {gl.getUniformLocation(postProgram, "iChannel0"), gl.getUniformLocation(postProgram, "iFSAA"),
                    gl.getUniformLocation(postProgram, "iResolution"), gl.getUniformLocation(postProgram, "iTime")};
}

bool buildLoadingProgram(const ShaderSource& source, BuildProblem* problem)
{
    const GLuint program = buildSingleShaderProgram(source, problem);
    // A build that yields 0 leaves the previous program and its locations untouched.
    if(program) useLoadingProgram(program);
    return program != 0;
}

bool buildPostProgram(const ShaderSource& source, BuildProblem* problem)
{
    const GLuint program = buildSingleShaderProgram(source, problem);
    if(program) usePostProgram(program);
    return program != 0;
}

void buildLoadingScreen()
{
    buildLoadingProgram();
    buildPostProgram();
    // The image takes the size in settings at this moment, while the viewports read settings at
    // each draw, so the resolution has to be chosen before.
    createImageTarget(sceneFramebuffer, offscreenImage, settings.width, settings.height);
}

void addLoadingProgress(double amount)
{
    settings.loadingProgress = float(double(settings.loadingProgress) + amount);
}

void drawFullScreenQuad()
{
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(-1, 1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(1, -1, 0);
    glEnd();
    glFlush();
}

bool showLoadingScreen()
{
    gl.bindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    glViewport(0, 0, settings.width, settings.height);
    glClear(GL_COLOR_BUFFER_BIT);
    gl.useProgram(loadingProgram);
    gl.uniform2f(loadingUniforms.resolution, float(settings.width), float(settings.height));
    gl.uniform1f(loadingUniforms.progress, settings.loadingProgress);
    drawFullScreenQuad();

    // drawPostProcess binds no framebuffer itself, so the window is bound here first.
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, settings.width, settings.height);
    drawPostProcess(0.0f);
    // Unbinds the scene image, which the next call draws into again.
    glBindTexture(GL_TEXTURE_2D, 0);
    return platform->pumpMessages();
}

void drawPostProcess(float time)
{
    gl.useProgram(postProgram);
    // Uniform calls act on the program in use, so this follows useProgram. These values come from
    // syncSeconds, not from the time argument.
    setSyncUniforms(postProgram);
    gl.uniform2f(postUniforms.resolution, float(settings.width), float(settings.height));
    gl.uniform1f(postUniforms.fsaa, float(settings.fsaa));
    // A sampler takes the number of a texture unit, not a texture name: 0 matches GL_TEXTURE0
    // below.
    gl.uniform1i(postUniforms.channel0, 0);
    gl.uniform1f(postUniforms.time, time);
    gl.activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, offscreenImage);
    drawFullScreenQuad();
}
