// Music render on the GPU and the start of playback; the render's own GPU objects live here.
#include "core/music.h"

#include <algorithm>

#include "core/embedded.h"
#include "core/gl.h"
#include "core/gl_objects.h"
#include "core/platform.h"
#include "core/screen.h"
#include "core/settings.h"

int32_t blockCount, totalFrames;
uint16_t* sampleBuffer;
GLuint soundFramebuffer, soundProgram, songDataTexture;

namespace {

static_assert(sizeof embedded::songData == songDataWidth * songDataWidth * 4, "the song data is 59 x 59 RGBA8");

struct SoundUniforms {
    GLint sampleRate, blockOffset, texSize, songData, songDataWidth; // iSequence and iSequenceWidth: the song data
} soundUniforms;
bool playbackStarted;

} // namespace

int32_t musicBlockCount()
{
    return int32_t(double(sampleRate) * settings.songLength / settings.blockFrames + 1.0);
}

void allocateSampleBuffer()
{
    blockCount = musicBlockCount();
    totalFrames = blockCount * settings.blockFrames;
    const size_t bytes = size_t(totalFrames) * 4;
    sampleBuffer = static_cast<uint16_t*>(platform->allocateZeroed(bytes));
    if(!sampleBuffer) failf("Not enough memory for the soundtrack: %lu bytes are needed.", (unsigned long)bytes);
}

void prepareMusicRender()
{
    songDataTexture = createTexture(GL_NEAREST, GL_REPEAT);
    uploadSongData(embedded::songData);

    // Every row in this program is a multiple of 4 bytes.
    gl.genFramebuffers(1, &soundFramebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, soundFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLuint soundTarget = createTexture(GL_NEAREST, GL_CLAMP);
    const int side = int(settings.soundTargetSide);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, soundTarget, 0);
}

void uploadSongData(const unsigned char* block)
{
    glBindTexture(GL_TEXTURE_2D, songDataTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, songDataWidth, songDataWidth, 0, GL_RGBA, GL_UNSIGNED_BYTE, block);
}

bool buildSoundProgram(const ShaderSource& source, BuildProblem* problem)
{
    const GLuint program = buildSingleShaderProgram(source, problem);
    if(program) useSoundProgram(program);
    return program != 0;
}

void useSoundProgram(GLuint program)
{
    soundProgram = program;
    soundUniforms = {gl.getUniformLocation(soundProgram, "iSampleRate"),
                     gl.getUniformLocation(soundProgram, "iBlockOffset"),
                     gl.getUniformLocation(soundProgram, "iTexSize"),
                     gl.getUniformLocation(soundProgram, "iSequence"),
                     gl.getUniformLocation(soundProgram, "iSequenceWidth")};
}

void convertBlock(uint16_t* words, size_t count, bool mute)
{
    for(size_t i = 0; i < count; ++i) words[i] = mute ? 0 : uint16_t(words[i] ^ 0x8000);
}

void renderMusicBlock(int block, uint16_t* frames)
{
    const int side = int(settings.soundTargetSide);
    gl.bindFramebuffer(GL_FRAMEBUFFER, soundFramebuffer);
    gl.useProgram(soundProgram);
    glViewport(0, 0, side, side);
    gl.uniform1f(soundUniforms.sampleRate, float(sampleRate));
    gl.uniform1f(soundUniforms.blockOffset, float(block * settings.blockFrames));
    gl.uniform1i(soundUniforms.texSize, side);
    gl.uniform1i(soundUniforms.songData, 0);
    gl.uniform1f(soundUniforms.songDataWidth, float(songDataWidth));
    gl.activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, songDataTexture);
    drawFullScreenQuad();

    // Rows arrive bottom row first, so pixel (x, y) lands at frame k * blockFrames + y * side + x.
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, frames);
    glFlush();
    convertBlock(frames, size_t(settings.blockFrames) * 2, settings.mute == 1);
}

void renderMusic(void (*afterBlock)(int blocksDone, int blocksToDo), int32_t firstFrame, int32_t endFrame)
{
    const int firstBlock = std::max(firstFrame, 0) / settings.blockFrames;
    // Up to the block that holds frame endFrame - 1, in 32-bit arithmetic: endFrame may be INT32_MAX.
    const int blocksToEnd =
        endFrame > 0 ? endFrame / settings.blockFrames + (endFrame % settings.blockFrames != 0) : 0;
    const int endBlock = std::min(blockCount, blocksToEnd);
    showLoadingScreen();
    for(int k = firstBlock; k < endBlock; ++k)
    {
        renderMusicBlock(k, sampleBuffer + size_t(k) * settings.blockFrames * 2);
        addLoadingProgress(0.5 / blockCount);
        if(afterBlock) afterBlock(k + 1 - firstBlock, endBlock - firstBlock);
        showLoadingScreen();
    }
    gl.useProgram(0);
}

void startPlayback()
{
    platform->startAudio(sampleBuffer, uint32_t(totalFrames), uint32_t(sampleRate), channels);
    playbackStarted = true;
}

void togglePause()
{
    if(!playbackStarted) return;
    settings.paused = 1 - settings.paused;
    if(settings.paused)
        platform->pauseAudio();
    else
        platform->restartAudio();
}
