// The whole show once the backend has a window with a current OpenGL context: the entry points, the shader
// build behind the loading screen, the music render, then playback and the frames until the end.
#pragma once

void playDemo();
