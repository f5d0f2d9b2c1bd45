// The start-up build: programs, library units, images, targets and data textures, in one fixed order.
#include "core/build.h"

#include <string>

#include "core/embedded.h"
#include "core/music.h"
#include "core/platform.h"
#include "core/settings.h"

GLuint loadingProgram, postProgram, soundProgram, overlayProgram;
SceneProgram canyonProgram, blocksProgram, graffitiProgram, cellsProgram;
LoadingUniforms loadingUniforms;
PostUniforms postUniforms;
SoundUniforms soundUniforms;
OverlayUniforms overlayUniforms;
GLuint sceneFramebuffer, offscreenImage, postFramebuffer, processedImage;
GLuint sequenceTexture, fontTexture, soundFramebuffer;

namespace {

std::string infoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    (isProgram ? gl.getProgramiv : gl.getShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(length > 1 ? length : 1, '\0');
    (isProgram ? gl.getProgramInfoLog : gl.getShaderInfoLog)(object, GLsizei(log.size()), nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// Hands the whole source to GL with its explicit length and compiles it.
void compileSource(GLuint shader, const ShaderSource& source)
{
    gl.shaderSource(shader, 1, &source.text, &source.length);
    gl.compileShader(shader);
    GLint compiled = 0;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if(!compiled) failf("The shader \"%s\" does not compile:\n%s", source.name, infoLog(shader, false).c_str());
}

GLuint compileShader(const ShaderSource& source)
{
    GLuint shader = gl.createShader(GL_FRAGMENT_SHADER);
    compileSource(shader, source);
    return shader;
}

void linkAndUse(GLuint program, const char* name)
{
    gl.linkProgram(program);
    GLint linked = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    if(!linked) failf("The program \"%s\" does not link:\n%s", name, infoLog(program, true).c_str());
    gl.useProgram(program);
}

GLuint buildSingleShaderProgram(const ShaderSource& source)
{
    GLuint shader = gl.createShader(GL_FRAGMENT_SHADER), program = gl.createProgram();
    compileSource(shader, source);
    gl.attachShader(program, shader);
    linkAndUse(program, source.name);
    return program;
}

SceneProgram buildSceneProgram(const ShaderSource& scene, std::initializer_list<GLuint> units)
{
    GLuint shader = compileShader(scene), program = gl.createProgram();
    gl.attachShader(program, shader);
    for(GLuint unit : units) gl.attachShader(program, unit);
    linkAndUse(program, scene.name);
    SceneProgram built = {program, gl.getUniformLocation(program, "iTime"),
                          gl.getUniformLocation(program, "iResolution")};
    addLoadingProgress(0.05);
    return built;
}

GLuint createTexture(GLint filter, GLint wrap)
{
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return texture;
}

// An RGBA8 image of the demo's size with a framebuffer that draws into it.
void createImageTarget(GLuint& framebuffer, GLuint& image)
{
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    image = createTexture(GL_LINEAR, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, settings.width, settings.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
}

} // namespace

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

    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, settings.width, settings.height);
    drawPostProcess(0.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    return platform->pumpMessages();
}

void drawPostProcess(float time)
{
    gl.useProgram(postProgram);
    gl.uniform2f(postUniforms.resolution, float(settings.width), float(settings.height));
    gl.uniform1f(postUniforms.fsaa, float(settings.fsaa));
    gl.uniform1i(postUniforms.channel0, 0);
    gl.uniform1f(postUniforms.time, time);
    gl.activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, offscreenImage);
    drawFullScreenQuad();
}

void buildEverything()
{
    loadingProgram = buildSingleShaderProgram(embedded::loadingShader);
    loadingUniforms = {gl.getUniformLocation(loadingProgram, "iProgress"),
                       gl.getUniformLocation(loadingProgram, "iTime"),
                       gl.getUniformLocation(loadingProgram, "iResolution")};

    postProgram = buildSingleShaderProgram(embedded::postShader);
    postUniforms = {gl.getUniformLocation(postProgram, "iChannel0"), gl.getUniformLocation(postProgram, "iFSAA"),
                    gl.getUniformLocation(postProgram, "iResolution"),
                    gl.getUniformLocation(postProgram, "iTime")};

    createImageTarget(sceneFramebuffer, offscreenImage);
    createImageTarget(postFramebuffer, processedImage);

    sequenceTexture = createTexture(GL_NEAREST, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, embedded::songDataWidth, embedded::songDataWidth, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, embedded::songData);

    // Every row in this program is a multiple of 4 bytes.
    gl.genFramebuffers(1, &soundFramebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, soundFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLuint soundTarget = createTexture(GL_NEAREST, GL_CLAMP);
    const int side = int(settings.soundTargetSide);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, soundTarget, 0);

    allocateSampleBuffer();
    showLoadingScreen();

    soundProgram = buildSingleShaderProgram(embedded::soundShader);
    soundUniforms = {gl.getUniformLocation(soundProgram, "iSampleRate"),
                     gl.getUniformLocation(soundProgram, "iBlockOffset"),
                     gl.getUniformLocation(soundProgram, "iVolume"),
                     gl.getUniformLocation(soundProgram, "iTexSize"),
                     gl.getUniformLocation(soundProgram, "iSequence"),
                     gl.getUniformLocation(soundProgram, "iSequenceWidth")};
    addLoadingProgress(0.025);
    showLoadingScreen();

    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);

    // Compiled once; each is attached to every scene program that calls it.
    const ShaderSource* const unitSources[] = {
        &embedded::hsv2rgbUnit, &embedded::rgb2hsvUnit, &embedded::randUnit, &embedded::lfnoiseUnit,
        &embedded::mfnoiseUnit, &embedded::strokeUnit, &embedded::addUnit, &embedded::dvoronoiUnit,
        &embedded::normalUnit, &embedded::rot3Unit, &embedded::dboxUnit, &embedded::dlinesegment3Unit,
        &embedded::zextrudeUnit, &embedded::dlinesegmentUnit, &embedded::dspline2Unit, &embedded::smoothminUnit};
    GLuint units[16];
    for(int i = 0; i < 16; ++i)
    {
        units[i] = compileShader(*unitSources[i]);
        addLoadingProgress(0.0125);
        showLoadingScreen();
    }
    const GLuint hsv2rgb = units[0], rgb2hsv = units[1], rand = units[2], lfnoise = units[3], mfnoise = units[4],
                 stroke = units[5], add = units[6], dvoronoi = units[7], normal = units[8], rot3 = units[9],
                 dbox = units[10], dlinesegment3 = units[11], zextrude = units[12], dlinesegment = units[13],
                 dspline2 = units[14], smoothmin = units[15];

    canyonProgram = buildSceneProgram(embedded::canyonShader,
                                      {hsv2rgb, rgb2hsv, rand, lfnoise, mfnoise, stroke, add, dvoronoi, normal});
    showLoadingScreen();
    blocksProgram = buildSceneProgram(embedded::blocksShader, {hsv2rgb, rgb2hsv, rand, lfnoise, rot3, dbox,
                                                               dlinesegment3, stroke, zextrude, add, normal});
    showLoadingScreen();
    graffitiProgram = buildSceneProgram(embedded::graffitiShader, {hsv2rgb, rgb2hsv, rand, lfnoise, dlinesegment,
                                                                   dspline2, stroke, zextrude, smoothmin, add,
                                                                   normal});
    showLoadingScreen();
    cellsProgram = buildSceneProgram(embedded::cellsShader,
                                     {hsv2rgb, rgb2hsv, rand, lfnoise, stroke, zextrude, smoothmin, add, normal});
    showLoadingScreen();

    overlayProgram = buildSingleShaderProgram(embedded::overlayShader);
    overlayUniforms = {gl.getUniformLocation(overlayProgram, "iTime"),
                       gl.getUniformLocation(overlayProgram, "iResolution"),
                       gl.getUniformLocation(overlayProgram, "iFont"),
                       gl.getUniformLocation(overlayProgram, "iFontWidth"),
                       gl.getUniformLocation(overlayProgram, "iChannel0")};
    fontTexture = createTexture(GL_NEAREST, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, embedded::fontDataWidth, embedded::fontDataWidth, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, embedded::fontData);
    addLoadingProgress(0.025);
}
