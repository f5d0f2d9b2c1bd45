// The one start-up sequence every player runs once its window has a current OpenGL context.
#include "core/demo.h"

#include "core/build.h"
#include "core/frame.h"
#include "core/gl.h"
#include "core/music.h"

void playDemo()
{
    fetchGlEntryPoints();
    buildEverything();
    renderMusic();
    startPlayback();
    runFrameLoop();
}
