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

// The synthesizer's programs, each made from the one source for one pass (see shaders/sound/synth.frag): the
// plan, which tells which track can sound in which block and holds the search index; one pass per track of the
// song, which adds the track's notes to the sums of the tracks before it; a copy per chain, which carries the sums
// over the rows where a step adds nothing; the mix, which makes the words of the block from the sums. Whoever
// rebuilds them frees those they replace.
constexpr int maxSoundTracks = 32; // the plan's rows; the song compiler accepts no more tracks
// A drum track's pass also has a program for each of a few subsets of its drums (chosen from the plan when it is
// drawn): where only the drums of a subset can sound, its pass holds the code of those drums only. Each program is
// another compile at a first start (about half a second here, while the GPU mostly waits), so they are few: with
// four the song took about a tenth less CPU time on a warm shader cache but 4 s longer on a cold one, with two 1 s
// longer.
constexpr int maxDrumSubsets = 2;
struct SoundPrograms {
    GLuint plan, mix, copies[2], tracks[maxSoundTracks]; // 0: a track's program not built yet
    GLuint drumSubsets[maxSoundTracks][maxDrumSubsets];  // the same, built when the render first needs them
    int trackCount;
    bool drumTrack[maxSoundTracks]; // its pass adds to the drum sums, not to the synthesizer sums
    bool planDrawn;                 // the plan target holds this plan for the song data in use
};
extern SoundPrograms soundPrograms;
// Calls f(program) for every program of `programs` that is built.
template <typename F>
void forEachSoundProgram(const SoundPrograms& programs, F f)
{
    const GLuint passes[] = {programs.plan, programs.mix, programs.copies[0], programs.copies[1]};
    for(GLuint program : passes)
        if(program) f(program);
    for(GLuint program : programs.tracks)
        if(program) f(program);
    for(const auto& subsets : programs.drumSubsets)
        for(GLuint program : subsets)
            if(program) f(program);
}

// Sizes the render from the settings and allocates the zeroed buffer; ends the program when it cannot.
void allocateSampleBuffer();

// Steps of the start-up build. First the song data texture and the sound targets (the pixel-store alignments are
// set with them); later the synthesizer's programs, from the embedded source or another: false (with `problem`
// given, see gl_objects.h) when one cannot be built, and those built before stay. With `problem` given every
// program is built at once; without it, the program of a track that cannot sound in the first block is built
// when the render first needs it (a failure then ends the program), so `source` stays in use until the next
// build.
void prepareMusicRender();
// The sound target and the targets of the sums at side settings.soundTargetSide, made anew (the old ones stay).
void createSoundTargets();
bool buildSoundProgram(const ShaderSource& source = embedded::soundShader, BuildProblem* problem = nullptr);
// The two halves of buildSoundProgram, for a caller that builds in a context of its own (the studio): the
// programs built, not yet drawn nor in use (false, and none kept, when one cannot be built); then, in the
// render's context, put in use. Whoever replaces the programs in use frees them; `source` is kept for the
// programs left to build.
bool buildSoundPrograms(const ShaderSource& source, SoundPrograms& built, BuildProblem* problem);
void useSoundPrograms(const SoundPrograms& programs, const ShaderSource& source);
constexpr int songDataWidth = 59; // texels; the song data texture is square
// The song data texture, which the synthesizer reads on texture unit 0.
extern GLuint songDataTexture;
// Puts a song-data block (59 x 59 RGBA8 texels) into the song data texture.
void uploadSongData(const unsigned char* block);

// Turns the synthesizer's unsigned words (midpoint 32767.5) into signed PCM in place, or into silence.
void convertBlock(uint16_t* words, size_t count, bool mute);

// Draws `blocks` blocks of the synthesizer from block k, pass by pass, and reads them back, converted, into
// `frames` (blockFrames stereo frames each), at most musicRunBlocks() at once. Leaves the sound target bound with
// its viewport. blocksDone, when given, hears of the blocks as the GPU gets through their share of the work (it is
// waited for), at least a block at the default side at a time, the last after the read-back; they add up to `blocks`.
// trackDrawn, when given, has the run drawn track by track and is called after each track's pass with the target
// of the track's chain bound over the run (RGBA32F, side x side * blocks: the sums of that track and of the tracks
// of its kind before it; see synth.frag's chains); a track that cannot sound in these blocks has no pass.
void renderMusicBlocks(int block, int blocks, uint16_t* frames, void (*blocksDone)(int blocks) = nullptr,
                       void (*trackDrawn)(int track, int blocks) = nullptr);
void renderMusicBlock(int block, uint16_t* frames);
// The blocks the sound target holds, which the render draws at once.
int musicRunBlocks();

// Renders every block with the loading screen after each step of the work (a block at the default side).
// afterBlock, when given, hears of each block done (for progress reports). A capture that needs only stereo
// frames firstFrame to endFrame - 1 renders only the blocks that hold them.
void renderMusic(void (*afterBlock)(int blocksDone, int blocksToDo) = nullptr, int32_t firstFrame = 0,
                 int32_t endFrame = INT32_MAX);

// Hands the whole buffer to the audio device, which starts playing it at once.
void startPlayback();

// The Space key: pauses or restarts the device. Ignored until playback has started, so that `paused` always
// tells the device's real state.
void togglePause();
