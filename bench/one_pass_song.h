// The song drawn as a synthesizer of one program draws it (the general form, or the build before a change): one
// draw per block of side x side frames, each read back at 4 bytes a frame into `out`. With `warmUp`, one pixel of
// the first block only, which makes the driver compile the program for the draw.
#pragma once

#include <cstddef>

#include "core/gl.h"
#include "core/screen.h"

inline void drawSongInOnePass(GLuint program, GLuint songTexture, GLuint framebuffer, int side, int blocks,
                              unsigned char* out, bool warmUp)
{
    const int blockFrames = side * side;
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.useProgram(program);
    glViewport(0, 0, warmUp ? 1 : side, warmUp ? 1 : side);
    auto set = [&](const char* name, float value) { gl.uniform1f(gl.getUniformLocation(program, name), value); };
    set("iVolume", 1);
    set("iSampleRate", 44100);
    set("iSequenceWidth", 59);
    gl.uniform1i(gl.getUniformLocation(program, "iTexSize"), side);
    gl.uniform1i(gl.getUniformLocation(program, "iSequence"), 0);
    gl.activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, songTexture);
    for(int k = 0; k < (warmUp ? 1 : blocks); ++k)
    {
        set("iBlockOffset", float(k * blockFrames));
        drawFullScreenQuad();
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, out + size_t(k) * blockFrames * 4);
    }
}
