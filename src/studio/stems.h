// The studio's stems, for mute, solo and gain per song track: what each track adds to the sums of its kind
// (synthesizer or drums), frame by frame, as the music render draws the song track by track, and the song's
// sidechain gain. Mixed again on the CPU as the synthesizer's mix pass mixes them, with a gain per track, so that a
// change of the gains is heard at once, with no new render. The words of the song as written are the render's, not
// a mix of stems: the stems serve only while a track is off its default.
#pragma once

#include <cstdint>
#include <vector>

#include "core/music.h"

// The stems of one block of the soundtrack.
struct StemBlock {
    // By song track: what it adds to its kind's sums, left and right of each frame; empty where it adds nothing.
    std::vector<std::vector<float>> tracks;
    std::vector<bool> drums; // by song track: a drum track, whose sums the sidechain gain leaves alone
    // The sidechain gain of each frame, which ducks the synthesizer sums; empty where it is 1 throughout.
    std::vector<float> sidechain;

    size_t bytes() const;
};

// The gain of each song track as heard: 0 when muted, or when another track is soloed and this one is not.
struct TrackGains {
    float gain[maxSoundTracks];
    TrackGains();
    // Every track at 1: the song as written.
    bool asWritten() const;
};

// A track as the panel sets it.
struct TrackMix {
    bool muted = false, soloed = false;
    float gain = 1.0f;
};
TrackGains gainsOf(const std::vector<TrackMix>& tracks);

// The signed 16-bit words of frame i of the block (left, right) with the tracks at `gains`: the synthesizer
// sums, ducked by the sidechain, and the drum sums through the mix's soft clip, encoded as the mix pass encodes.
void mixStemFrame(const StemBlock& block, int frame, const TrackGains& gains, int16_t words[2]);

// Renders block k as renderMusicBlock does, its converted words into `frames`, and returns its stems.
StemBlock renderStemBlock(int block, uint16_t* frames);
