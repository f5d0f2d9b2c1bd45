// The pieces of the web backend (build-web/web: index.html, vantrel.js, vantrel.wasm): OpenGL over WebGL 2
// (webgl.cpp) and the page's services (library.js).
// Implemented services of the Platform table:
//  - settings: an HTML form on the page, built from the core's lists; every choice goes to the core's handlers.
//    Each show is a fresh instance of the module.
//  - window: a canvas of the picture's size in the lower-left corner of the page in full screen.
//  - GL context: WebGL 2; quads through a vertex buffer and a pass-through vertex shader, each program one
//    GLSL ES 3.00 source joined at build time; entry points from a static table.
//  - present: a return to the browser (ASYNCIFY): at the next animation frame once the music plays, at once
//    while loading.
//  - audio clock: Web Audio, one buffer source, the position from the audio context's clock; Space suspends
//    and resumes the context. Without a context, a clock of its own.
//  - input: Escape, the right button and leaving full screen end the show (exit 0); Space pauses.
//  - failure messages: on the page under the form (and the console), exit 1; a lost WebGL context is one.
#pragma once

#include <cstdint>

// Once the WebGL 2 context is current: the pass-through vertex shader and the quad's vertex buffer.
void prepareWebGl();
// The entry points beyond OpenGL 1.1 by name: WebGL's own, or the ones that stand in for a desktop call.
void* webGlProcAddress(const char* name);

// Implemented in library.js, on the page's side.
extern "C" {
// Returns to the browser, which shows what was drawn; at the next animation frame when nextFrame is true
// (as a buffer swap waits for the display), else as soon as the browser has had its turn.
void vantrelYield(bool nextFrame);
// The viewer's next input since the last call, or noInput.
int vantrelNextInput();
void vantrelStartAudio(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels);
void vantrelPauseAudio();
void vantrelRestartAudio();
uint32_t vantrelAudioPosition();
// Hands the page the message of a show that cannot go on.
void vantrelReportFailure(const char* message);
}

// What vantrelNextInput reports.
enum WebInput : int { noInput = 0, quitInput = 1, pauseInput = 2, contextLostInput = 3 };
