// The studio's sound: SDL2 audio playing the soundtrack through the transport (seek, speed, loop), with the
// playback clock following the device so that the audio position stays the clock of every frame. Without a
// device the same clock runs on its own.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "studio/stems.h"
#include "studio/transport.h"

// The Platform services: the whole soundtrack of frameCount stereo frames starts playing at once from frame 0.
void startStudioAudio(const void* frames, uint32_t frameCount, uint32_t sampleRate, int channels);
void pauseStudioAudio();
void restartStudioAudio();
// The song frame being heard, whole.
uint32_t studioAudioPosition();

// The song frame being heard, with the fraction a speed off 1x gives.
double songFrameNow();
// A new stretch of playback from `frame` (whole), at the speed and loop of the transport.
void seekToFrame(double frame);
void setPlaybackSpeed(double speed);
// The loop from `start` to `end` song frames, on or off; switched on outside it, playback goes to its start.
void setLoop(bool on, double start, double end);
Transport currentTransport();
// True when the stretch has run up to the last frame that can be shown.
bool playbackEnded();

// The buffer the device plays from now on, of the same length, and the stems of the blocks that differ from the
// buffer before (each swapped with those it replaces, for the caller to free); the position stays.
void playSoundtrack(const uint16_t* frames, std::vector<std::pair<int, StemBlock>>& blocks);
// The stems of block k from now on, swapped with those it replaces.
void playStemBlock(int block, StemBlock& stems);
// The gain of each song track as heard from the next device period on: while they are those of the song as
// written, the device plays the soundtrack's words, otherwise the stems mixed at these gains.
void setTrackGains(const TrackGains& gains);
// The memory the stems of the soundtrack take.
size_t stemBytes();
// Copies `count` 16-bit words into the buffer being played at word `first`, between two device periods.
void writeIntoSoundtrack(const uint16_t* words, uint32_t first, uint32_t count);
