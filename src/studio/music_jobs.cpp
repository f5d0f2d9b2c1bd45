// Soundtrack jobs: which blocks to render, into which buffer, and when the result is played.
#include "studio/music_jobs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/clock.h"
#include "core/gl.h"
#include "core/music.h"
#include "core/settings.h"
#include "studio/audio.h"
#include "studio/events.h"
#include "studio/song_change.h"
#include "studio/stems.h"

namespace {

struct Soundtrack {
    uint16_t* frames;  // totalFrames stereo frames
    CompiledSong song; // what they were rendered from
    std::string soundSource;
};

Soundtrack playing, spare;
std::vector<uint16_t> spareFrames, blockFrames;
// The stems of the blocks the job into the spare buffer has rendered, played with it.
std::vector<std::pair<int, StemBlock>> spareStems;

struct Job {
    bool live = false;       // into the buffer being played
    std::vector<int> blocks; // still to render, the next first
    int total = 0;
    std::string what;
    double changedAt = 0.0, startedAt = 0.0; // wall-clock seconds of the change, monotonic ones of the start
    bool reloaded = false;                   // the change was a reload of everything rather than a save
} job;

size_t blockWords()
{
    return size_t(settings.blockFrames) * 2;
}

// The blocks in the order they are wanted: the one being heard first, then onward, then from the start.
void orderFromNow(std::vector<int>& blocks)
{
    const int now = int(songFrameNow()) / settings.blockFrames;
    std::sort(blocks.begin(), blocks.end(),
              [now](int a, int b) { return (a < now ? a + blockCount : a) < (b < now ? b + blockCount : b); });
}

std::vector<int> everyBlock()
{
    std::vector<int> blocks(blockCount);
    for(int k = 0; k < blockCount; ++k) blocks[k] = k;
    return blocks;
}

// The blocks that hold the song beats a change reaches, with a little room for the float times of the shader.
std::vector<int> blocksReached(const SongChange& change)
{
    const double framesPerBeat = 60.0 / beatsPerMinute * sampleRate, marginFrames = 0.01 * framesPerBeat;
    std::vector<bool> reached(blockCount);
    for(const auto& [first, last] : change.beats)
    {
        const double from = std::max(0.0, first * framesPerBeat - marginFrames);
        const double to = std::min(double(totalFrames - 1), last * framesPerBeat + marginFrames);
        for(int k = int(from) / settings.blockFrames; k <= int(to) / settings.blockFrames && to >= from; ++k)
            reached[k] = true;
    }
    std::vector<int> blocks;
    for(int k = 0; k < blockCount; ++k)
        if(reached[k]) blocks.push_back(k);
    return blocks;
}

void startJob(bool live, std::vector<int> blocks, const std::string& what, SourceChange change)
{
    orderFromNow(blocks);
    job = {live, blocks, int(blocks.size()), what, change.at, monotonicSeconds(), change.reloaded};
    spareStems.clear();
    if(!live) std::memcpy(spare.frames, playing.frames, size_t(totalFrames) * 4);
}

void finishJob()
{
    const double seconds = monotonicSeconds() - job.startedAt;
    if(!job.live)
    {
        playSoundtrack(spare.frames, spareStems);
        spareStems.clear(); // the stems replaced
        std::swap(playing, spare);
    }
    char message[256];
    std::snprintf(message, sizeof message, "%s: %d of %d blocks rendered in %.2f s (the stems take %.0f MB)",
                  job.what.c_str(), job.total, blockCount, seconds, double(stemBytes()) / 1e6);
    std::string told = message;
    if(job.changedAt > 0)
    {
        std::snprintf(message, sizeof message, "; the new music plays %.2f s after the %s",
                      wallSeconds() - job.changedAt, job.reloaded ? "reload" : "save");
        told += message;
    }
    tellEvent(told);
    job = {};
}

} // namespace

void startSoundtrack(const CompiledSong& song, const std::string& soundSource)
{
    spareFrames.assign(size_t(totalFrames) * 2, 0);
    blockFrames.assign(blockWords(), 0);
    playing = {sampleBuffer, song, soundSource};
    spare = {spareFrames.data(), {}, {}};
    job = {true, everyBlock(), blockCount, "the soundtrack", 0.0, monotonicSeconds(), false};
}

void soundtrackChanged(const CompiledSong& song, const std::string& soundSource, bool whole, const std::string& what,
                       SourceChange change)
{
    // The same song data and synthesizer (the song read for the first time): nothing to render.
    if(!whole && song.block == playing.song.block && soundSource == playing.soundSource)
    {
        playing.song = song;
        if(!job.live)
        {
            job = {};
            spareStems.clear();
        }
        return;
    }
    // While the first render goes on, the buffer being played is not whole yet: it starts again, with the change.
    if(job.live)
    {
        playing.song = song;
        playing.soundSource = soundSource;
        startJob(true, everyBlock(), job.what, change);
        return;
    }
    std::vector<int> blocks;
    if(whole || soundSource != playing.soundSource)
        blocks = everyBlock();
    else
    {
        const SongChange change = songChange(playing.song, song);
        blocks = change.whole ? everyBlock() : blocksReached(change);
    }
    spare.song = song;
    spare.soundSource = soundSource;
    if(blocks.empty())
    {
        playing.song = song;
        tellEvent(what + ": no block of the soundtrack changes");
        job = {};
        spareStems.clear();
        return;
    }
    startJob(false, blocks, what, change);
}

void renderSoundtrackStep(double budgetSeconds)
{
    if(job.blocks.empty()) return;
    const double start = monotonicSeconds();
    do {
        const int k = job.blocks.front();
        job.blocks.erase(job.blocks.begin());
        const uint32_t first = uint32_t(size_t(k) * blockWords());
        if(job.live)
        {
            StemBlock stems = renderStemBlock(k, blockFrames.data());
            writeIntoSoundtrack(blockFrames.data(), first, uint32_t(blockWords()));
            playStemBlock(k, stems);
        }
        else
            spareStems.emplace_back(k, renderStemBlock(k, spare.frames + first));
    } while(!job.blocks.empty() && monotonicSeconds() - start < budgetSeconds);
    // The frame draws with the viewport of the picture and the window's framebuffer.
    gl.useProgram(0);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, settings.width, settings.height);
    if(job.blocks.empty()) finishJob();
}

SoundtrackProgress soundtrackProgress()
{
    if(job.total == 0) return {};
    return {true, job.total - int(job.blocks.size()), job.total, job.what};
}

const uint16_t* playingSoundtrack()
{
    return playing.frames;
}

const CompiledSong& playingSong()
{
    return playing.song;
}
