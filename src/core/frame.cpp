// Timeline and frame drawing, shared by every backend.
#include "core/frame.h"

#include "core/build.h"
#include "core/gl.h"
#include "core/platform.h"
#include "core/screen.h"
#include "core/settings.h"
#include "core/sync.h"

double audioTime;
void (*framePassDone)(FramePass pass);
GLuint pictureFramebuffer;

constinit ShowTimes showTimes = [] {
    ShowTimes times{};
    for(int row = 0; row < sceneCount; ++row) times.sceneStarts[row] = scenes[row].startSeconds;
    times.titlesEnd = titlesEnd;
    return times;
}();

TimelinePoint timelineAt(double seconds, int sceneSelected, int sceneIndex, double demoEnd)
{
    const float t = float(seconds);
    const double time = t; // every comparison is made with the float time widened back
    if(time > demoEnd) return {demoOver, 0, 0};

    if(sceneSelected)
    {
        if(sceneIndex < 1 || sceneIndex > sceneCount) return {demoOver, 0, 0};
        // The post and overlay passes see the time they would have within the whole demo.
        const double start = showTimes.sceneStarts[sceneIndex - 1];
        const float f = float(seconds + start);
        return {Scene(sceneIndex), float(double(f) - start), f};
    }

    // The first scene whose end lies ahead is the one shown; a start time belongs to the scene starting there.
    for(int scene = 1; scene <= sceneCount; ++scene)
    {
        const double end = scene < sceneCount ? showTimes.sceneStarts[scene] : demoEnd;
        if(time < end) return {Scene(scene), float(time - showTimes.sceneStarts[scene - 1]), t};
    }
    return {demoOver, 0, 0};
}

const SceneProgram& sceneProgramAt(Scene scene, float sceneTime)
{
    const SceneDefinition& definition = sceneDefinition(scene);
    int range = 0;
    for(double end : definition.earlyRangeEnds)
    {
        if(sceneTime < end) return earlyScenePrograms[scene - 1][range];
        ++range;
    }
    return scenePrograms[scene - 1];
}

void drawScenePass(const SceneProgram& scene, float sceneTime)
{
    gl.bindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    gl.useProgram(scene.program);
    setSyncUniforms(scene.program);
    gl.uniform1f(scene.time, sceneTime);
    gl.uniform2f(scene.resolution, float(settings.width), float(settings.height));
    drawFullScreenQuad();
}

void drawPostPass(float frameTime)
{
    gl.bindFramebuffer(GL_FRAMEBUFFER, postFramebuffer);
    drawPostProcess(frameTime);
}

void drawOverlayPass(float frameTime)
{
    gl.bindFramebuffer(GL_FRAMEBUFFER, pictureFramebuffer);
    const OverlayProgram& overlay = frameTime >= showTimes.titlesEnd ? overlayAfterTitles : overlayProgram;
    gl.useProgram(overlay.program);
    setSyncUniforms(overlay.program);
    gl.uniform2f(overlay.resolution, float(settings.width), float(settings.height));
    gl.uniform1f(overlay.fontWidth, float(fontDataWidth));
    gl.uniform1f(overlay.time, frameTime);
    gl.uniform1i(overlay.channel0, 0);
    gl.uniform1i(overlay.font, 1);
    gl.activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, processedImage);
    gl.activeTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    drawFullScreenQuad();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void drawFrame()
{
    const TimelinePoint point = timelineAt(audioTime, settings.sceneSelected, settings.sceneIndex, settings.demoEnd);
    if(point.scene == demoOver) quitNow();
    syncSeconds = point.frameTime;
    // No viewport is set and nothing is cleared: the last loading screen's viewport holds, and every pass
    // overwrites each pixel of its target.
    drawScenePass(sceneProgramAt(point.scene, point.sceneTime), point.sceneTime);
    if(framePassDone) framePassDone(scenePass);
    drawPostPass(point.frameTime);
    if(framePassDone) framePassDone(postPass);
    drawOverlayPass(point.frameTime);
    if(framePassDone) framePassDone(overlayPass);
}

void runFrameLoop()
{
    const double secondsPerFrame = 1.0 / sampleRate;
    bool running = platform->pumpMessages();
    while(running)
    {
        audioTime = double(platform->audioPosition()) * secondsPerFrame;
        drawFrame();
        running = platform->pumpMessages();
    }
    quitNow();
}
