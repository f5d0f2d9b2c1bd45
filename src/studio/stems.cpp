// Stems taken from the chains of the music render, and their mix on the CPU.
#include "studio/stems.h"

#include <cmath>

#include "core/gl.h"
#include "core/settings.h"

size_t StemBlock::bytes() const
{
    size_t total = sidechain.size() * sizeof(float);
    for(const std::vector<float>& track : tracks) total += track.size() * sizeof(float);
    return total;
}

TrackGains::TrackGains()
{
    for(float& g : gain) g = 1.0f;
}

bool TrackGains::asWritten() const
{
    for(float g : gain)
        if(g != 1.0f) return false;
    return true;
}

TrackGains gainsOf(const std::vector<TrackMix>& tracks)
{
    bool anySoloed = false;
    for(const TrackMix& track : tracks) anySoloed = anySoloed || track.soloed;
    TrackGains gains;
    for(size_t t = 0; t < tracks.size() && t < size_t(maxSoundTracks); ++t)
        gains.gain[t] = tracks[t].muted || (anySoloed && !tracks[t].soloed) ? 0.0f : tracks[t].gain;
    return gains;
}

void mixStemFrame(const StemBlock& block, int frame, const TrackGains& gains, int16_t words[2])
{
    float sums[4] = {0, 0, 0, 0}; // the synthesizer's left and right, the drums' left and right
    for(size_t t = 0; t < block.tracks.size(); ++t)
    {
        const std::vector<float>& stem = block.tracks[t];
        if(stem.empty() || gains.gain[t] == 0.0f) continue;
        float* kind = sums + (block.drums[t] ? 2 : 0);
        kind[0] += gains.gain[t] * stem[2 * size_t(frame)];
        kind[1] += gains.gain[t] * stem[2 * size_t(frame) + 1];
    }
    const float sidechain = block.sidechain.empty() ? 1.0f : block.sidechain[size_t(frame)];
    for(int channel = 0; channel < 2; ++channel)
    {
        // synth.frag's mixdown and encode: s_atan(a) = 2/PI atan(a), then the unsigned word around 32767.5.
        const float y = float(2.0 / M_PI) * std::atan(sidechain * sums[channel] + sums[2 + channel]);
        const float word = std::floor((0.5f + 0.5f * y) * 65535.0f);
        words[channel] = int16_t(int(word) - 32768);
    }
}

namespace {

StemBlock* capturing;
// The texels of each chain as the track before drew them (empty: the cleared chain, every sum 0), and the last read.
std::vector<float> chainBefore[2], texels;

// After a track's pass: its stem is its chain's sums less those before it; the drum chain also gives the
// sidechain gain so far (synth.frag's sidechain_of), which after the last drum track is the song's.
void takeTrackSums(int track, int blocks)
{
    const size_t frames = size_t(settings.blockFrames) * size_t(blocks);
    const int side = int(settings.soundTargetSide);
    texels.resize(frames * 4);
    glReadPixels(0, 0, side, side * blocks, GL_RGBA, GL_FLOAT, texels.data());
    const bool drums = soundPrograms.drumTrack[track];
    std::vector<float>& before = chainBefore[drums];
    std::vector<float> stem(frames * 2);
    bool sounds = false;
    for(size_t i = 0; i < frames * 2; ++i)
    {
        stem[i] = texels[i / 2 * 4 + i % 2] - (before.empty() ? 0.0f : before[i / 2 * 4 + i % 2]);
        sounds = sounds || stem[i] != 0.0f;
    }
    if(sounds) capturing->tracks[size_t(track)] = std::move(stem);
    if(drums)
    {
        std::vector<float>& sidechain = capturing->sidechain;
        sidechain.resize(frames);
        bool ducks = false;
        for(size_t i = 0; i < frames; ++i)
        {
            sidechain[i] = texels[4 * i + 3] > 0.0f ? texels[4 * i + 2] : 1.0f;
            ducks = ducks || sidechain[i] != 1.0f;
        }
        if(!ducks) sidechain.clear();
    }
    before.swap(texels);
}

} // namespace

StemBlock renderStemBlock(int block, uint16_t* frames)
{
    StemBlock stems;
    stems.tracks.resize(size_t(soundPrograms.trackCount));
    stems.drums.assign(soundPrograms.drumTrack, soundPrograms.drumTrack + soundPrograms.trackCount);
    chainBefore[0].clear();
    chainBefore[1].clear();
    capturing = &stems;
    renderMusicBlocks(block, 1, frames, nullptr, takeTrackSums);
    capturing = nullptr;
    return stems;
}
