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
GLuint soundFramebuffer, songDataTexture;
SoundPrograms soundPrograms;

namespace {

static_assert(sizeof embedded::songData == songDataWidth * songDataWidth * 4, "the song data is 59 x 59 RGBA8");

// The party build embeds the compact synthesizer (synth_compact.frag), which draws a whole block in one pass: its
// one program is soundPrograms.mix, and the block is drawn straight into the sound target.
#ifdef VANTREL_SYNTH_ONE_PASS
constexpr bool drawnTrackByTrack = false;
#else
constexpr bool drawnTrackByTrack = true;
#endif

// The passes of the synthesizer by TRACK_NUMBER (synth.frag): a track's number, or one of these.
constexpr int mixPass = -2, planPass = -3, copySynthPass = -4, copyDrumsPass = -5;
// The plan target (synth.frag's PLAN_WIDTH, PLAN_SPAN and rows): the kinds of the tracks, whether each track can
// sound in each span of planSpan frames, and the search index, which needs at most 2320 entries (a song of 6960
// words). A span is a whole number of rows of the sound target at every side.
constexpr int planWidth = 512, planSpan = 16384, planRows = 1 + maxSoundTracks + 5;
// The frames drawn at once, at most: a run of blocks is one target of their rows (as many as a texture may have),
// so that the copies and the mix cover many blocks at once and the programs of the tracks are built while the GPU
// draws. 1M frames keep the four float targets of the sums at 64 MB (16 bytes a frame each), which a 32-bit process
// and WebGL on a small device can have; with a track's notes drawn a block at a time, larger runs gain little.
constexpr int runFrames = 1 << 20;

GLuint planTexture, planFramebuffer;
// The sums of the synthesizer tracks (chain 0) and of the drum tracks (chain 1), each in two targets: a pass
// reads one and writes the other.
GLuint chainTextures[2][2], chainFramebuffers[2][2];
// Rows 1 to maxSoundTracks of the plan as drawn for the song data in use; redrawn when that changes.
float planCells[maxSoundTracks][planWidth][4];
bool planStale = true;
// The drum subsets of each drum track for that plan (bit d: drum d), fewest drums first, and the drums that can
// sound in any of its spans, for which the track's own program serves.
unsigned drumSubsets[maxSoundTracks][maxDrumSubsets];
int drumSubsetCount[maxSoundTracks];
unsigned drumsOfSong[maxSoundTracks];
// The source of the programs in use, for the programs of the tracks built when the render first needs them.
ShaderSource soundSource;
bool playbackStarted;

// A square or oblong target of its own framebuffer, bound.
GLuint createTarget(GLuint& framebuffer, int width, int height, GLint format, GLenum type)
{
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLuint texture = createTexture(GL_NEAREST, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, type, nullptr);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return texture;
}

// A float target of createTarget's, checked: some drivers cannot draw into RGBA32F textures, and WebGL 2 only with
// EXT_color_buffer_float; drawn anyway, the render would give silence.
GLuint createFloatTarget(GLuint& framebuffer, int width, int height)
{
    // Errors of earlier calls are not this target's (a driver keeps a few flags; a lost context may report forever).
    for(int flags = 0; flags < 16 && glGetError(); ++flags) {}
    const GLuint texture = createTarget(framebuffer, width, height, GL_RGBA32F, GL_FLOAT);
    if(glGetError() == GL_OUT_OF_MEMORY)
        failf("The GPU has no room for the music render's targets: one of %d x %d texels of 32-bit floats (RGBA32F) "
              "could not be made.", width, height);
    if(gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        failf("The GPU cannot draw into textures of 32-bit floats (RGBA32F), which the music render needs; a "
              "browser needs WebGL 2's EXT_color_buffer_float for them.");
    return texture;
}

// Which target of each chain a pass reads (see drawTracks), for a pass that reads no sums.
constexpr int noSums[2] = {0, 0};

// One pass of the synthesizer over the bound target, for block k: its uniforms (the song data on unit 0, the
// chains' sums on units 1 and 2 as `current` says, the plan on unit 3), then the quad.
void drawSoundPass(GLuint program, int block, const int* current)
{
    gl.useProgram(program);
    auto set = [program](const char* name, float value) {
        gl.uniform1f(gl.getUniformLocation(program, name), value);
    };
    set("iSampleRate", float(sampleRate));
    set("iBlockOffset", float(block * settings.blockFrames));
    gl.uniform1i(gl.getUniformLocation(program, "iTexSize"), int(settings.soundTargetSide));
    set("iSequenceWidth", float(songDataWidth));
    const char* samplers[] = {"iSequence", "iSynthSums", "iDrumSums", "iPlan"};
    const GLuint textures[] = {songDataTexture, chainTextures[0][current[0]], chainTextures[1][current[1]],
                               planTexture};
    const int units = drawnTrackByTrack ? 4 : 1; // the compact synthesizer reads the song data alone
    for(int unit = 0; unit < units; ++unit)
    {
        gl.uniform1i(gl.getUniformLocation(program, samplers[unit]), unit);
        gl.activeTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
    }
    drawFullScreenQuad();
    gl.activeTexture(GL_TEXTURE0);
}

// The plan program over the first `rows` rows of the plan target.
void drawPlan(GLuint program, int rows)
{
    gl.bindFramebuffer(GL_FRAMEBUFFER, planFramebuffer);
    glViewport(0, 0, planWidth, rows);
    drawSoundPass(program, 0, noSums);
}

// Whether track t can sound in the span, as the plan says (it has a column for each of the first planWidth).
bool canSound(int t, int span)
{
    return span >= planWidth || planCells[t][span][0] != 0;
}

// The drums of drum track t that can sound in the span (all past the plan's columns).
unsigned drumsIn(int t, int span)
{
    return span >= planWidth ? ~0u : unsigned(planCells[t][span][1]) | unsigned(planCells[t][span][2]) << 16;
}

int drumCount(unsigned drums)
{
    int count = 0;
    for(; drums; drums &= drums - 1) ++count;
    return count;
}

// Chooses each drum track's subsets: the drums of each span in which it can sound, merged two sets at a time where
// that adds the fewest drums evaluated over the song's spans, until at most maxDrumSubsets are left.
void chooseDrumSubsets(const SoundPrograms& programs)
{
    for(int t = 0; t < maxSoundTracks; ++t)
    {
        unsigned sets[planWidth];
        int spans[planWidth], count = 0;
        drumsOfSong[t] = 0;
        for(int span = 0; t < programs.trackCount && programs.drumTrack[t] && span < planWidth; ++span)
        {
            if(!canSound(t, span)) continue;
            const unsigned drums = drumsIn(t, span);
            drumsOfSong[t] |= drums;
            int i = 0;
            while(i < count && sets[i] != drums) ++i;
            if(i == count) sets[count] = drums, spans[count++] = 0;
            ++spans[i];
        }
        while(count > maxDrumSubsets)
        {
            int bestI = 0, bestJ = 1, bestAdded = -1;
            for(int i = 0; i < count; ++i)
                for(int j = i + 1; j < count; ++j)
                {
                    const int both = drumCount(sets[i] | sets[j]);
                    const int added = spans[i] * (both - drumCount(sets[i])) + spans[j] * (both - drumCount(sets[j]));
                    if(bestAdded < 0 || added < bestAdded) bestI = i, bestJ = j, bestAdded = added;
                }
            sets[bestI] |= sets[bestJ];
            spans[bestI] += spans[bestJ];
            sets[bestJ] = sets[--count];
            spans[bestJ] = spans[count];
        }
        // Fewest drums first, so that a span takes the smallest subset that holds its drums.
        for(int i = 1; i < count; ++i)
            for(int j = i; j > 0 && drumCount(sets[j]) < drumCount(sets[j - 1]); --j) std::swap(sets[j], sets[j - 1]);
        drumSubsetCount[t] = count;
        for(int i = 0; i < count; ++i) drumSubsets[t][i] = sets[i];
    }
}

// The whole plan for the song data in use, read back, and the drum subsets for it: the programs of the subsets
// chosen before are freed.
void drawPlanForSongData(SoundPrograms& programs)
{
    drawPlan(programs.plan, planRows);
    glReadPixels(0, 1, planWidth, maxSoundTracks, GL_RGBA, GL_FLOAT, planCells);
    planStale = false;
    for(auto& subsets : programs.drumSubsets)
        for(GLuint& program : subsets)
            if(program) gl.deleteProgram(program), program = 0;
    chooseDrumSubsets(programs);
}

// The spans of `blocks` blocks from block k.
struct Spans {
    int first, count;
    Spans(int block, int blocks)
        : first(block * settings.blockFrames / planSpan), count(blocks * settings.blockFrames / planSpan)
    {}
};

bool canSoundInBlocks(int t, int block, int blocks)
{
    const Spans spans(block, blocks);
    for(int s = spans.first; s < spans.first + spans.count; ++s)
        if(canSound(t, s)) return true;
    return false;
}

// A track's pass drawn once over one pixel of a target of its chain, for the driver's compile at the first draw;
// the render clears or overwrites that target before it reads it.
void drawOnce(GLuint program, int chain)
{
    gl.bindFramebuffer(GL_FRAMEBUFFER, chainFramebuffers[chain][1]);
    glViewport(0, 0, 1, 1);
    drawSoundPass(program, 0, noSums);
}

// The song's tracks and their kinds, from the plan's first row (the program alone says them), drawn into a target
// of its own: this works in any context, also one that shares the programs with the render's.
void readTrackKinds(SoundPrograms& programs)
{
    GLuint framebuffer;
    const GLuint texture = createTarget(framebuffer, maxSoundTracks, 1, GL_RGBA32F, GL_FLOAT);
    glViewport(0, 0, maxSoundTracks, 1);
    drawSoundPass(programs.plan, 0, noSums);
    float kinds[maxSoundTracks][4];
    glReadPixels(0, 0, maxSoundTracks, 1, GL_RGBA, GL_FLOAT, kinds);
    gl.deleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    programs.trackCount = std::min(int(kinds[0][1]), maxSoundTracks);
    for(int t = 0; t < programs.trackCount; ++t) programs.drumTrack[t] = kinds[t][0] != 0;
}

// "#define TRACK_NUMBER n" for a pass, with "#define DRUM_SUBSET m" for a drum subset's, and a #line directive
// that keeps the driver's line numbers those of the source (GLSL 1.30 numbers the line after "#line 1" as line 2).
constexpr unsigned allDrums = ~0u;
char* putNumber(char* out, unsigned number)
{
    char digits[10];
    int count = 0;
    do digits[count++] = char('0' + number % 10);
    while(number /= 10);
    while(count) *out++ = digits[--count];
    return out;
}
struct PassDefinitions {
    char text[80];
    PassDefinitions(int pass, unsigned drums)
    {
        char* out = putText(text, "#define TRACK_NUMBER ");
        if(pass < 0) out = putText(out, "-");
        out = putNumber(out, unsigned(pass < 0 ? -pass : pass));
        if(drums != allDrums) out = putNumber(putText(out, "\n#define DRUM_SUBSET "), drums);
        *putText(out, "\n#line 1\n") = '\0';
    }
};

GLuint buildSoundPass(const ShaderSource& source, int pass, BuildProblem* problem, unsigned drums = allDrums)
{
    return buildSingleShaderProgram(source, problem, PassDefinitions(pass, drums).text);
}

// The place of the program of track t's pass over the span in `programs`: for a drum track whose source is kept
// for later builds, the smallest of its subsets that holds the drums that can sound there (`drums`); otherwise
// the track's own program (allDrums).
GLuint& trackPassSlot(SoundPrograms& programs, int t, int span, bool sourceKept, unsigned& drums)
{
    drums = allDrums;
    if(!sourceKept || span >= planWidth) return programs.tracks[t];
    const unsigned needed = drumsIn(t, span);
    for(int i = 0; i < drumSubsetCount[t]; ++i)
        if((needed & ~drumSubsets[t][i]) == 0 && drumSubsets[t][i] != drumsOfSong[t])
        {
            drums = drumSubsets[t][i];
            return programs.drumSubsets[t][i];
        }
    return programs.tracks[t];
}

// Builds the programs of the track passes of `blocks` blocks from block k that `programs` lacks (see
// trackPassSlot), each drawn once when `drawn` (a failure ends the program).
void buildPassesFor(SoundPrograms& programs, const ShaderSource& source, int block, int blocks, bool drawn)
{
    const Spans spans(block, blocks);
    for(int t = 0; t < programs.trackCount; ++t)
        for(int s = spans.first; s < spans.first + spans.count; ++s)
        {
            unsigned drums;
            GLuint& program = trackPassSlot(programs, t, s, source.text != nullptr, drums);
            if(program || !canSound(t, s)) continue;
            program = buildSoundPass(source, t, nullptr, drums);
            if(drawn) drawOnce(program, programs.drumTrack[t]);
        }
}

void deleteSoundPrograms(const SoundPrograms& programs)
{
    forEachSoundProgram(programs, gl.deleteProgram);
}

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
    if(drawnTrackByTrack) fetchTrackRenderEntryPoints();
    songDataTexture = createTexture(GL_NEAREST, GL_REPEAT);
    uploadSongData(embedded::songData);
    createSoundTargets();
}

int musicRunBlocks()
{
    if(!drawnTrackByTrack) return 1;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    const int side = int(settings.soundTargetSide);
    return std::max(1, std::min(runFrames / settings.blockFrames, maxSide / side));
}

void createSoundTargets()
{
    const int side = int(settings.soundTargetSide), rows = side * musicRunBlocks();
    if(drawnTrackByTrack)
    {
        planTexture = createFloatTarget(planFramebuffer, planWidth, planRows);
        for(int chain = 0; chain < 2; ++chain)
            for(int k = 0; k < 2; ++k)
                chainTextures[chain][k] = createFloatTarget(chainFramebuffers[chain][k], side, rows);
    }
    createTarget(soundFramebuffer, side, rows, GL_RGBA, GL_UNSIGNED_BYTE);
    // Every row in this program is a multiple of 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void uploadSongData(const unsigned char* block)
{
    glBindTexture(GL_TEXTURE_2D, songDataTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, songDataWidth, songDataWidth, 0, GL_RGBA, GL_UNSIGNED_BYTE, block);
    planStale = true;
}

bool buildSoundPrograms(const ShaderSource& source, SoundPrograms& built, BuildProblem* problem)
{
    built = {};
    if(!drawnTrackByTrack) return (built.mix = buildSingleShaderProgram(source, problem)) != 0;
    bool done = (built.plan = buildSoundPass(source, planPass, problem)) != 0 &&
                (built.mix = buildSoundPass(source, mixPass, problem)) != 0 &&
                (built.copies[0] = buildSoundPass(source, copySynthPass, problem)) != 0 &&
                (built.copies[1] = buildSoundPass(source, copyDrumsPass, problem)) != 0;
    if(done) readTrackKinds(built);
    // A track's program is built now when it can sound in the first block or when the caller wants every failure
    // now (the studio, which may build for a song whose data it uploads after: the plan waits for that); the others
    // are built when the render first needs them.
    if(done && !problem)
    {
        drawPlanForSongData(built);
        built.planDrawn = true;
        buildPassesFor(built, source, 0, 1, false);
    }
    for(int t = 0; done && problem && t < built.trackCount; ++t)
        done = (built.tracks[t] = buildSoundPass(source, t, problem)) != 0;
    if(!done) deleteSoundPrograms(built);
    return done;
}

void useSoundPrograms(const SoundPrograms& programs, const ShaderSource& source)
{
    soundPrograms = programs;
    soundSource = source;
    if(!programs.planDrawn) planStale = true;
}

bool buildSoundProgram(const ShaderSource& source, BuildProblem* problem)
{
    SoundPrograms built;
    if(!buildSoundPrograms(source, built, problem)) return false;
    if(!drawnTrackByTrack) // the compact synthesizer: built once, at start-up
    {
        soundPrograms = built;
        return true;
    }
    deleteSoundPrograms(soundPrograms);
    // Only a build that left programs to build later needs its source, which the caller keeps alive.
    useSoundPrograms(built, problem ? ShaderSource{} : source);
    // The driver compiles a program for its first draw: each pass built is drawn once here, over one pixel.
    for(int t = 0; t < built.trackCount; ++t)
    {
        if(built.tracks[t]) drawOnce(built.tracks[t], built.drumTrack[t]);
        for(GLuint program : built.drumSubsets[t])
            if(program) drawOnce(program, built.drumTrack[t]);
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER, soundFramebuffer);
    glViewport(0, 0, 1, 1);
    drawSoundPass(built.mix, 0, noSums);
    return true;
}

void convertBlock(uint16_t* words, size_t count, bool mute)
{
    for(size_t i = 0; i < count; ++i) words[i] = mute ? 0 : uint16_t(words[i] ^ 0x8000);
}

namespace {

// The program of track t's pass over the span in use, built first when it is not (while the GPU draws the passes
// before it: the driver compiles it at its first draw).
GLuint trackPass(int t, int span)
{
    unsigned drums;
    GLuint& program = trackPassSlot(soundPrograms, t, span, soundSource.text != nullptr, drums);
    if(!program)
    {
        glFlush();
        program = buildSoundPass(soundSource, t, nullptr, drums);
    }
    return program;
}

// The frames of a step of the render, at least: a block at the default side (256K frames, 6 s of the song). A draw
// of a track's notes covers at most a step, and a report (the loading screen and the window's messages) comes
// after each step's share of a run's work; at the smaller sides a step holds several blocks, so that a browser,
// which returns to its page at every wait for the GPU, does not wait thousands of times.
constexpr int stepFrames = 1 << 18;
int stepBlocks()
{
    return std::max(1, stepFrames / settings.blockFrames);
}

// The work of a run as its passes are drawn, counted in spans of a track's notes (a copy costs next to nothing):
// each time the work done reaches another step's share, the GPU is waited for and `blocksDone` hears of the
// step's blocks, so that the loading screen and the window's messages come as often as when the blocks of the
// default side were drawn one at a time. The blocks it hears of add up to the run's, the last after its read-back.
struct RunWork {
    void (*blocksDone)(int blocks);
    int blocks, total, done, reported;
    void add(int spans)
    {
        done += spans;
        const int step = stepBlocks();
        while(blocksDone && reported + step < blocks && done * blocks >= (reported + step) * total)
        {
            glFinish();
            blocksDone(step);
            reported += step;
        }
    }
    void finish()
    {
        if(blocksDone && reported < blocks) blocksDone(blocks - reported);
    }
};

// The spans of a run, at most: a run is at most runFrames, and a block (at most 1024^2 frames) is no more.
constexpr int maxRunSpans = runFrames / planSpan;
constexpr int noTrack = -1;

// One step of `chain`'s passes over a run of blocks from block k: over each stretch of spans with the same entry of
// `tracks`, that track's pass, which adds its notes to the sums, or the chain's copy where the entry is noTrack.
// The chain's other target then holds the sums (`current` says which). A track's notes are drawn at most a step of
// the render at a time, so that the work between two of the run's reports stays near a step's.
void drawChainStep(int chain, int block, const int* tracks, const Spans& spans, int* current, RunWork& work)
{
    const int side = int(settings.soundTargetSide), spanRows = planSpan / side;
    const int pieceSpans = stepBlocks() * settings.blockFrames / planSpan;
    for(int s = 0; s < spans.count;)
    {
        const int t = tracks[s];
        const GLuint program = t == noTrack ? soundPrograms.copies[chain] : trackPass(t, spans.first + s);
        int end = s + 1;
        while(end < spans.count && tracks[end] == t &&
              (t == noTrack || (end - s < pieceSpans && trackPass(t, spans.first + end) == program)))
            ++end;
        // Bound for every draw: a report (the loading screen) binds the window.
        gl.bindFramebuffer(GL_FRAMEBUFFER, chainFramebuffers[chain][1 - current[chain]]);
        glViewport(0, s * spanRows, side, (end - s) * spanRows);
        drawSoundPass(program, block, current);
        if(t != noTrack) work.add(end - s);
        s = end;
    }
    current[chain] = 1 - current[chain];
}

// Draws the track passes of `blocks` blocks from block k into the chains; `current` then tells which target of
// each chain holds the sums. trackDrawn: see renderMusicBlocks.
void drawTracks(int block, int blocks, int* current, RunWork& work, void (*trackDrawn)(int track, int blocks))
{
    // Each chain starts from its first target, cleared to the sums of no track (the clear colour is never
    // changed from 0). A track adds nothing where it cannot sound: it has no pass in a span where it cannot.
    const int side = int(settings.soundTargetSide);
    glViewport(0, 0, side, side * blocks);
    for(int chain = 0; chain < 2; ++chain)
    {
        gl.bindFramebuffer(GL_FRAMEBUFFER, chainFramebuffers[chain][0]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const Spans spans(block, blocks);
    for(int t = 0; t < soundPrograms.trackCount; ++t)
        for(int s = 0; s < spans.count; ++s) work.total += canSound(t, spans.first + s);
    int tracks[maxRunSpans];
    if(trackDrawn)
    {
        // Track by track, so that the sums of each track and the tracks before it are there after its pass.
        for(int t = 0; t < soundPrograms.trackCount; ++t)
        {
            if(!canSoundInBlocks(t, block, blocks)) continue;
            for(int s = 0; s < spans.count; ++s) tracks[s] = canSound(t, spans.first + s) ? t : noTrack;
            const int chain = soundPrograms.drumTrack[t];
            drawChainStep(chain, block, tracks, spans, current, work);
            gl.bindFramebuffer(GL_FRAMEBUFFER, chainFramebuffers[chain][current[chain]]);
            glViewport(0, 0, side, side * blocks);
            trackDrawn(t, blocks);
        }
        return;
    }
    // Otherwise each step draws, in every span, the next of the chain's tracks that can sound there. A step then
    // covers the whole run, which keeps all of the GPU's threads busy, where a track that sounds in few spans would
    // keep few of them busy over a pass of its own; each span still gets its tracks' notes in the song's order.
    for(int chain = 0; chain < 2; ++chain)
    {
        int last[maxRunSpans]; // the track last drawn in each span
        for(int s = 0; s < spans.count; ++s) last[s] = noTrack;
        for(bool drawing = true; drawing;)
        {
            drawing = false;
            for(int s = 0; s < spans.count; ++s)
            {
                int t = last[s] + 1;
                while(t < soundPrograms.trackCount &&
                      (soundPrograms.drumTrack[t] != (chain == 1) || !canSound(t, spans.first + s)))
                    ++t;
                last[s] = t;
                tracks[s] = t < soundPrograms.trackCount ? t : noTrack;
                drawing = drawing || tracks[s] != noTrack;
            }
            if(drawing) drawChainStep(chain, block, tracks, spans, current, work);
        }
    }
}

} // namespace

void renderMusicBlocks(int block, int blocks, uint16_t* frames, void (*blocksDone)(int blocks),
                       void (*trackDrawn)(int track, int blocks))
{
    if(drawnTrackByTrack && planStale) drawPlanForSongData(soundPrograms);
    int current[2] = {0, 0};
    RunWork work = {blocksDone, blocks, 0, 0, 0};
    if(drawnTrackByTrack) drawTracks(block, blocks, current, work, trackDrawn);
    const int side = int(settings.soundTargetSide);
    gl.bindFramebuffer(GL_FRAMEBUFFER, soundFramebuffer);
    glViewport(0, 0, side, side * blocks);
    drawSoundPass(soundPrograms.mix, block, current);
    const int next = block + blocks;
    if(drawnTrackByTrack && next < musicBlockCount())
    {
        // The programs the next blocks need are built while the GPU draws these (the driver's compile for their
        // first draw too), rather than between them, when it waits.
        glFlush();
        buildPassesFor(soundPrograms, soundSource, next,
                       std::min({2 * blocks, musicRunBlocks(), musicBlockCount() - next}), true);
        gl.bindFramebuffer(GL_FRAMEBUFFER, soundFramebuffer);
        glViewport(0, 0, side, side * blocks);
    }

    // Rows arrive bottom row first, so pixel (x, y) lands at frame k * blockFrames + y * side + x.
    glReadPixels(0, 0, side, side * blocks, GL_RGBA, GL_UNSIGNED_BYTE, frames);
    glFlush();
    convertBlock(frames, size_t(settings.blockFrames) * 2 * size_t(blocks), settings.mute == 1);
    work.finish();
}

void renderMusicBlock(int block, uint16_t* frames)
{
    renderMusicBlocks(block, 1, frames);
}

namespace {

void showBlocksDone(int blocks)
{
    addLoadingProgress(0.5 * blocks / blockCount);
    showLoadingScreen();
}

} // namespace

void renderMusic(void (*afterBlock)(int blocksDone, int blocksToDo), int32_t firstFrame, int32_t endFrame)
{
    const int firstBlock = std::max(firstFrame, 0) / settings.blockFrames;
    // Up to the block that holds frame endFrame - 1, in 32-bit arithmetic: endFrame may be INT32_MAX.
    const int blocksToEnd =
        endFrame > 0 ? endFrame / settings.blockFrames + (endFrame % settings.blockFrames != 0) : 0;
    const int endBlock = std::min(blockCount, blocksToEnd);
    showLoadingScreen();
    for(int k = firstBlock; k < endBlock;)
    {
        // The runs grow from one block: the programs of the tracks that cannot sound in the first block are built
        // while the GPU draws the runs before theirs.
        const int blocks =
            drawnTrackByTrack ? std::min({std::max(1, k - firstBlock), musicRunBlocks(), endBlock - k}) : 1;
        // The one-pass synthesizer draws one block and reports it here (which costs the party build less).
        renderMusicBlocks(k, blocks, sampleBuffer + size_t(k) * settings.blockFrames * 2,
                          drawnTrackByTrack ? showBlocksDone : nullptr);
        if(!drawnTrackByTrack) showBlocksDone(1);
        for(const int end = k + blocks; k < end; ++k)
            if(afterBlock) afterBlock(k + 1 - firstBlock, endBlock - firstBlock);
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
