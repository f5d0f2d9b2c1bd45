// The pieces of the web backend (build-web/web: index.html, page.js, page.css, icon.svg, vantrel.js, vantrel.wasm):
// OpenGL over WebGL 2 (webgl.cpp), the platform table (web.cpp) and the page's services (library.js).
// Implemented services of the Platform table:
//  - settings: an HTML form on the page, built from the core's lists; every choice goes to the core's handlers.
//    Each show is a fresh instance of the module.
//  - window: a canvas of the picture's size, scaled to fit the page in full screen and letterboxed.
//  - GL context: WebGL 2; quads through a vertex buffer and a pass-through vertex shader, each program one
//    GLSL ES 3.00 source joined at build time; entry points from a static table. While the demo loads, draws
//    into images are made in parts and every wait for the GPU returns to the browser, so the page stays responsive.
//  - present: a return to the browser (ASYNCIFY): at the next animation frame once the music plays, at once
//    while loading; a paused show draws no frame once its picture stands where the sound stopped.
//  - audio clock: Web Audio, one buffer source at a time, the position from what the listener hears (the audio
//    context's output); Space stops the source and starts the next from the same frame. Without a context, or
//    when it does not start, a clock of the page's own.
//  - input: Escape, the right button and leaving full screen end the show (exit 0); Space pauses.
//  - failure messages: on the page under the form (and the console), exit 1; a lost WebGL context is one.
#pragma once

#include <cstdint>

#include <emscripten/html5_webgl.h>

// Once the WebGL 2 context is current: the pass-through vertex shader and the quad's vertex buffer.
void prepareWebGl(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context);
// The entry points beyond OpenGL 1.1 by name: WebGL's own, or the ones that stand in for a desktop call.
void* webGlProcAddress(const char* name);
// From the start of playback on, draws are made whole and waits for the GPU are the browser's own.
void stopDrawingInParts();
// Until the GPU has done every command given so far, returns to the browser (waitForBrowser) again and again.
void waitForGpu();

// Returns to the browser, at its next animation frame or as soon as it has had its turn, and handles the viewer's
// input that came meanwhile.
void waitForBrowser(bool nextFrame);

// Implemented in library.js, on the page's side.
extern "C" {
// Returns to the browser; at the next animation frame when nextFrame is true, else as soon as it has had its turn.
void vantrelYield(bool nextFrame);
// Counts what was drawn, at song time frameSeconds, as shown; the browser shows it once the module returns to it.
// Apart from vantrelYield: an import that sleeps is called again when the module wakes, and would count twice.
void vantrelPresent(double frameSeconds);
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
