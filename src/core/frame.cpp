// Timeline and frame drawing, shared by every backend.
#include "core/frame.h"

#include "core/build.h"
#include "core/embedded.h"
#include "core/gl.h"
#include "core/platform.h"
#include "core/settings.h"

double audioTime;

namespace {

// Start of each scene in demo seconds, by scene number; they fall on song beats 0, 24, 40 and 48.
constexpr double sceneStart[] = {0.0, 0.0, 49.655, 82.76, 99.31};

} // namespace

TimelinePoint timelineAt(double seconds, int sceneSelected, int sceneIndex, double demoEnd)
{
    const float t = float(seconds);
    const double time = t; // every comparison is made with the float time widened back
    if(time > demoEnd) return {demoOver, 0, 0};

    if(sceneSelected)
    {
        if(sceneIndex == graffitiScene) return {graffitiScene, t, t};
        if(sceneIndex < blocksScene || sceneIndex > cellsScene) return {demoOver, 0, 0};
        // The post and overlay passes see the time they would have within the whole demo.
        const float f = float(seconds + sceneStart[sceneIndex]);
        return {Scene(sceneIndex), float(double(f) - sceneStart[sceneIndex]), f};
    }

    // The first scene whose end lies ahead is the one shown; a start time belongs to the scene starting there.
    const double sceneEnd[] = {0.0, sceneStart[blocksScene], sceneStart[canyonScene], sceneStart[cellsScene], demoEnd};
    for(int scene = graffitiScene; scene <= cellsScene; ++scene)
        if(time < sceneEnd[scene]) return {Scene(scene), float(time - sceneStart[scene]), t};
    return {demoOver, 0, 0};
}

void drawScenePass(const SceneProgram& scene, float sceneTime)
{
    gl.bindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    gl.useProgram(scene.program);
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
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.useProgram(overlayProgram);
    gl.uniform2f(overlayUniforms.resolution, float(settings.width), float(settings.height));
    gl.uniform1f(overlayUniforms.fontWidth, float(embedded::fontDataWidth));
    gl.uniform1f(overlayUniforms.time, frameTime);
    gl.uniform1i(overlayUniforms.channel0, 0);
    gl.uniform1i(overlayUniforms.font, 1);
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
    const SceneProgram* const programs[] = {nullptr, &graffitiProgram, &blocksProgram, &canyonProgram,
                                            &cellsProgram};
    // No viewport is set and nothing is cleared: the last loading screen's viewport holds, and every pass
    // overwrites each pixel of its target.
    drawScenePass(*programs[point.scene], point.sceneTime);
    drawPostPass(point.frameTime);
    drawOverlayPass(point.frameTime);
}

void runFrameLoop()
{
    constexpr double secondsPerFrame = 1.0 / 44100.0;
    bool running = platform->pumpMessages();
    while(running)
    {
        audioTime = double(platform->audioPosition()) * secondsPerFrame;
        drawFrame();
        running = platform->pumpMessages();
    }
    quitNow();
}
