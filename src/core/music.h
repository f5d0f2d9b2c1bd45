// The soundtrack, rendered whole on the GPU before the demo starts: one square block of stereo frames per
// draw of the synthesizer, read back into one buffer of 16-bit PCM and then played in one write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/embedded.h"
#include "core/gl.h"

struct BuildProblem; // gl_objects.h

extern int32_t blockCount;  // blocks rendered; the last one reaches past the song's end
extern int32_t totalFrames; // blockCount * blockFrames stereo frames
// Interleaved left/right 16-bit words, totalFrames * 2 of them; signed PCM once a block is converted.
extern uint16_t* sampleBuffer;

// Blocks needed for the song at the settings' block size: one more than fit, so the last reaches past the end.
int32_t musicBlockCount();

// The framebuffer of the square sound target, side settings.soundTargetSide; a block is read back from it.
extern GLuint soundFramebuffer;
// The synthesizer program in use; whoever rebuilds it frees the one it replaces.
extern GLuint soundProgram;

// Sizes the render from the settings and allocates the zeroed buffer; ends the program when it cannot.
void allocateSampleBuffer();

// Steps of the start-up build. First the song data texture and the sound target with its framebuffer (the
// pixel-store alignments are set with it bound); later the synthesizer program, from the
// embedded source or another: false (with `problem` given, see gl_objects.h) when it cannot be built, and the
// program built before stays.
void prepareMusicRender();
bool buildSoundProgram(const ShaderSource& source = embedded::soundShader, BuildProblem* problem = nullptr);
// Puts a program built from the synthesizer's shader in use with its uniforms (buildSoundProgram ends so); the
// caller frees the one it replaces.
void useSoundProgram(GLuint program);
constexpr int songDataWidth = 59; // texels; the song data texture is square
// The song data texture, which the synthesizer reads on texture unit 0.
extern GLuint songDataTexture;
// Puts a song-data block (59 x 59 RGBA8 texels) into the song data texture.
void uploadSongData(const unsigned char* block);

// Turns the synthesizer's unsigned words (midpoint 32767.5) into signed PCM in place, or into silence.
void convertBlock(uint16_t* words, size_t count, bool mute);

// Draws block k of the synthesizer and reads it back, converted, into `frames` (blockFrames stereo frames).
// Leaves the sound target bound with its viewport.
void renderMusicBlock(int block, uint16_t* frames);

// Renders every block with the loading screen between blocks. afterBlock, when given, hears of each block
// done (for progress reports). A capture that needs only stereo frames firstFrame to endFrame - 1 renders
// only the blocks that hold them.
void renderMusic(void (*afterBlock)(int blocksDone, int blocksToDo) = nullptr, int32_t firstFrame = 0,
                 int32_t endFrame = INT32_MAX);

// Hands the whole buffer to the audio device, which starts playing it at once.
void startPlayback();

// The Space key: pauses or restarts the device. Ignored until playback has started, so that `paused` always
// tells the device's real state.
void togglePause();
