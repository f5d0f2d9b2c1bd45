// The frame loop: the audio device's position is the clock; each frame picks the scene for that time and
// draws the scene, the post pass and the text overlay.
#pragma once

#include "core/gl.h"
#include "core/scenes.h"

struct TimelinePoint {
    Scene scene;     // demoOver when the frame must end the demo
    float sceneTime; // seconds since the scene's start, for the scene pass
    float frameTime; // demo seconds for the post and overlay passes
};

// The demo seconds the frame loop cuts the show at: where each scene starts and where the title sequence ends. The
// production's; the studio puts in those of the production it edits.
struct ShowTimes {
    double sceneStarts[sceneCount];
    double titlesEnd;
};
extern ShowTimes showTimes;

// The scene and times for an audio time in seconds, in all-scenes or single-scene mode.
TimelinePoint timelineAt(double seconds, int sceneSelected, int sceneIndex, double demoEnd);

extern double audioTime; // seconds of audio played, set once per frame

// Draws one frame at audioTime; ends the program when the time is past the demo's end.
void drawFrame();

// When set, hears of each pass of drawFrame once its draw is issued: the studio's GPU timers. Null in the players.
enum FramePass : int { scenePass, postPass, overlayPass };
extern void (*framePassDone)(FramePass pass);
// The framebuffer the overlay pass draws the finished picture into: the window's (0), or the studio's picture.
extern GLuint pictureFramebuffer;

// The three passes of a frame: the scene into offscreenImage, the post pass over it into processedImage,
// and the overlay from processedImage into the window. Times in seconds.
struct SceneProgram;
// The program that draws a scene at a scene time: the one of the early time range that holds it, if any.
const SceneProgram& sceneProgramAt(Scene scene, float sceneTime);
void drawScenePass(const SceneProgram& scene, float sceneTime);
void drawPostPass(float frameTime);
void drawOverlayPass(float frameTime);

// Runs frames until the demo ends or the viewer quits.
void runFrameLoop();
