// The pieces of the web backend: OpenGL over WebGL 2 (webgl.cpp) and the page's services (library.js).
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
